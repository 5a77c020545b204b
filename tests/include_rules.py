#!/usr/bin/env python3
"""The include rules of src/ (docs/architecture.md, "Who may include what").

include_rules.py SRC_DIR PUBLIC_LIST [--expect FILE]

Reads every #include "..." of every header and source under SRC_DIR and prints
one line for each that breaks a rule; exits 1 if there is any. With --expect,
the lines must be exactly those of FILE instead (the planted fixture tree).
"""
import os
import re
import sys

KIT = {"shell", "drag", "score", "prefs", "toolkit", "nav", "media", "links", "ads"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def room(path):
    """The folder a path (relative to src/) belongs to: "drag", "platform",
    "backends/sdl", "app"."""
    parts = path.split("/")
    if parts[0] == "backends" and len(parts) > 2:
        return "backends/" + parts[1]
    return parts[0]


def resolve(src, including, name):
    """The included file relative to src/, as the compiler finds it: beside the
    including file first, then under src/; None for anything else."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including), name))
    if os.path.isfile(os.path.join(src, beside)):
        return beside
    if os.path.isfile(os.path.join(src, name)):
        return os.path.normpath(name)
    return None


def problem(frm, to, public):
    a, b = room(frm), room(to)
    if a == b and not (frm in public and to not in public):
        return None
    if frm in public and to not in public:
        return "public header includes internal header " + to
    if a in KIT:
        if b in KIT:
            return "kit folder %s includes kit folder %s (%s)" % (a, b, to)
        if to not in public:
            return "kit folder %s includes internal header %s" % (a, to)
        return None
    if a.startswith("backends/"):
        if b.startswith("backends/"):
            return "backend %s includes backend %s (%s)" % (a, b, to)
        if b in KIT:
            return "backend %s includes kit folder %s (%s)" % (a, b, to)
        if b == "app":
            return "backend %s includes the app (%s)" % (a, to)
        return None
    if a == "platform":
        return "src/platform includes %s, above it" % to
    return None


def check(src, public):
    out = []
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for f in sorted(files):
            if not f.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(root, f), src)
            with open(os.path.join(src, path), encoding="utf-8", errors="replace") as text:
                for n, line in enumerate(text, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    to = resolve(src, path, m.group(1))
                    why = to and problem(path, to, public)
                    if why:
                        out.append("%s:%d: %s" % (path, n, why))
    return out


def main(argv):
    if len(argv) not in (3, 5) or (len(argv) == 5 and argv[3] != "--expect"):
        sys.stderr.write(__doc__)
        return 2
    with open(argv[2]) as f:
        public = {l.strip() for l in f if l.strip() and not l.startswith("#")}
    found = check(argv[1], public)
    if len(argv) == 5:
        with open(argv[4]) as f:
            want = [l.rstrip("\n") for l in f if l.strip()]
        if found == want:
            return 0
        print("expected:\n  " + "\n  ".join(want) + "\nfound:\n  " + "\n  ".join(found))
        return 1
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
