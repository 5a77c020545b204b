#!/usr/bin/python3
"""The JSON Schemas of `taman schema` and `taman schema --app` under a real
validator: every demo scene and app.json is valid, and typical mistakes are
rejected with the validator's best message at the mistake itself.
Usage: schema_validation.py TAMAN_BINARY SOURCE_DIR"""
import glob
import json
import subprocess
import sys

from jsonschema import Draft202012Validator
from jsonschema.exceptions import best_match

taman, src = sys.argv[1], sys.argv[2]


def schema(*args):
    s = json.loads(subprocess.run([taman, "schema", *args], check=True, capture_output=True, text=True).stdout)
    Draft202012Validator.check_schema(s)
    return Draft202012Validator(s)


scenes, app = schema(), schema("--app")
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


# Every scene and app.json of the kit's own apps is valid.
files = sorted(glob.glob(f"{src}/content/*/scenes/*.json") + glob.glob(f"{src}/examples/*/scenes/*.json"))
check(len(files) > 10, "the demo's scenes were found")
for f in files:
    for e in scenes.iter_errors(json.load(open(f))):
        check(False, f"{f}: /{'/'.join(map(str, e.absolute_path))}: {e.message}")
for f in sorted(glob.glob(f"{src}/content/*/app.json") + glob.glob(f"{src}/examples/*/app.json")):
    for e in app.iter_errors(json.load(open(f))):
        check(False, f"{f}: /{'/'.join(map(str, e.absolute_path))}: {e.message}")


def scene(*components, **keys):
    return {"objects": [dict({"name": "A", "components": list(components)}, **keys)]}


C = "/objects/0/components/0"
# (what, document, the pointer the best error names, a word of its message)
SCENE_MISTAKES = [
    ("unknown component type", scene({"type": "sprit"}), C + "/type", "is not one of"),
    ("misspelt field", scene({"type": "sprite", "colour": "#ffffff"}), C, "colour"),
    ("field of the wrong type", scene({"type": "sprite", "size": "big"}), C + "/size", "is not of type"),
    ("enum name that is not one", scene({"type": "text_label", "align": "middle"}), C + "/align", "middle"),
    ("int field past its range", scene({"type": "sprite", "order": 2 ** 31}), C + "/order", "maximum"),
    ("float field past its range", scene({"type": "camera", "size": 1e39}), C + "/size", "maximum"),
    ("bad colour", scene({"type": "sprite", "color": "#12345"}), C + "/color", "#12345"),
    ("vector of one number", scene(position=[1]), "/objects/0/position", "short"),
    ("layer past 31", scene(layer=32), "/objects/0/layer", "32"),
    ("binding without its op", scene({"type": "button", "on_click": [{"target": "a", "component": "x"}]}),
     C + "/on_click/0", "op"),
    ("binding with a comment", scene({"type": "button", "on_click": [{"target": "a", "component": "x", "op": "y",
                                                                     "comment": "no"}]}), C + "/on_click/0", "comment"),
    ("component without a type", scene({"size": 3}), C, "type"),
    ("unknown object key", scene(colour=1), "/objects/0", "colour"),
    ("unknown top-level key", {"objects": [], "extra": 1}, "", "extra"),
    ("required record key left out", scene({"type": "animator", "states": [{"name": "s", "keys": [{}]}]}),
     C + "/states/0/keys/0", "'t' is a required property"),
]
APP = {"id": "x", "first_scene": "a", "scenes": {"a": "a.json"}}
APP_MISTAKES = [
    ("no id", {k: v for k, v in APP.items() if k != "id"}, "", "'id' is a required property"),
    ("id with a slash", dict(APP, id="a/b"), "/id", "does not match"),
    ("unknown key", dict(APP, scene={}), "", "scene"),
    ("layer past 31", dict(APP, layers={"sky": 40}), "/layers/sky", "maximum"),
    ("scene file outside the folder", dict(APP, scenes={"a": "../a.json"}), "/scenes/a", "should not be valid"),
    ("unknown ad setting", dict(APP, ads={"latncy": 1}), "/ads", "latncy"),
    ("fill chance past 1", dict(APP, ads={"fill": {"banner": 2}}), "/ads/fill/banner", ""),
]
for validator, table in ((scenes, SCENE_MISTAKES), (app, APP_MISTAKES)):
    for what, doc, pointer, says in table:
        e = best_match(validator.iter_errors(doc))
        if e is None:
            check(False, f"{what}: accepted")
            continue
        at = "".join(f"/{p}" for p in e.absolute_path)
        check(at == pointer and says in e.message, f"{what}: the best error is at {at!r}: {e.message} "
                                                   f"(wanted {pointer!r} saying {says!r})")

# Comments are taken wherever the loader takes them.
commented = {"$comment": "c", "comment": "c", "objects": [
    {"name": "A", "$comment": "c", "components": [
        {"type": "animator", "$comment": "c", "states": [{"name": "s", "$comment": "c", "keys": [{"t": 0, "comment": "c"}]}]}]}]}
for e in scenes.iter_errors(commented):
    check(False, f"comments: /{'/'.join(map(str, e.absolute_path))}: {e.message}")
for e in app.iter_errors(dict(APP, **{"$comment": "c", "comment": "c", "ads": {"$comment": "c"}})):
    check(False, f"app comments: {e.message}")

# Every property a designer writes has a description.
def undescribed(node, path, out):
    if isinstance(node, dict):
        for k, p in node.get("properties", {}).items():
            if k != "type" and "description" not in p:
                out.append(f"{path}/properties/{k}")
        for k, x in node.items():
            undescribed(x, f"{path}/{k}", out)
    elif isinstance(node, list):
        for i, x in enumerate(node):
            undescribed(x, f"{path}/{i}", out)
    return out

for name, v in (("scene", scenes), ("app", app)):
    for p in undescribed(v.schema, "", []):
        check(False, f"{name} schema: {p} has no description")

# Fields whose scene value is replaced at run time are readOnly, and only they:
# a drag picture's rest position and scale, a link filled in at start.
read_only = sorted(f"{name[len('component_'):]}.{k}" for name, d in scenes.schema["$defs"].items()
                   if name.startswith("component_") for k, p in d["properties"].items() if p.get("readOnly"))
for want in ("drag_objek.Trans", "drag_objek.Scale", "drag_copy.Trans", "bukalink.link", "linkassets.link"):
    check(want in read_only, f"{want} is not marked readOnly")
for each in read_only:
    check(each.split(".")[1] in ("Trans", "Scale", "link"), f"{each} is marked readOnly")

for f in failures:
    print(f)
print(f"{len(failures)} failure(s)")
sys.exit(1 if failures else 0)
