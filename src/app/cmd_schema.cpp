/*
 * Prints a JSON Schema for a scene file or for app.json, built from the registered component types
 * and the key tables. For a scene, each component field goes through kind_schema, which hands
 * records to record_schema, which in turn calls kind_schema for the record's own fields. Both add
 * to one shared `defs` object, which ends up as "$defs" and is what the "#/$defs/..." references
 * point into. The component types must be registered before the scene schema is built, or it would
 * describe none.
 */
#include <climits>
#include <iostream>
#include <nlohmann/json.hpp>

#include "backends/ads_sim/ad_settings.h"
#include "commands.h"
#include "platform/app.h"
#include "platform/object_keys.h"
#include "platform/record.h"
#include "platform/registry.h"
#include "register_all.h"

namespace taman {

namespace {
using nlohmann::json;

// The largest magnitude a float field takes (the loader refuses beyond it).
constexpr double kFloatMax = 3.4e38;

// The comment keys, taken wherever a scene file has keys (records included).
json comment_props() {
  json c = json::object();
  // Definitions that set additionalProperties to false refuse unknown keys, so the comment keys
  // have to be merged into their properties to be accepted.
  for (const ObjectKey& k : object_keys())
    if (k.role == ObjectKey::Role::Comment) c[k.name] = {{"type", "string"}, {"description", k.desc}};
  return c;
}

// Declared ahead because it and record_schema call each other.
template <class F>
json kind_schema(Kind k, const F& f, json& defs);

// A record's definition, made once under $defs and referred to by name.
json record_schema(const RecordInfo& ri, json& defs) {
  std::string key = "record_" + ri.name;
  // A second use of the record, or a use from inside itself, finds the key and only gets the
  // reference.
  if (!defs.contains(key)) {
    defs[key] = json::object();  // placed first, so that a record that holds itself ends
    json props = comment_props();
    json required = json::array();
    for (const RecordField& f : ri.fields) {
      json fs = kind_schema(f.kind, f, defs);
      std::string d = f.desc;
      // The field's own text comes first and the kind's follows in parentheses; with no text of
      // its own, a scene name field reads just "(a scene name of app.json)".
      if (fs.contains("description")) d += (d.empty() ? "" : " ") + std::string("(") + fs["description"].get<std::string>() + ")";
      if (!d.empty()) fs["description"] = d;
      props[f.name] = std::move(fs);
      if (f.required) required.push_back(f.name);
    }
    json d = {{"type", "object"}, {"additionalProperties", false}, {"properties", std::move(props)}};
    if (!required.empty()) d["required"] = std::move(required);
    if (!ri.doc.empty()) d["description"] = ri.doc;
    // Replaces the empty placeholder once all fields are known.
    defs[key] = std::move(d);
  }
  return {{"$ref", "#/$defs/" + key}};
}

// Maps one kind to its schema. `f` is a component's field or a record's field; both offer the same
// members for the details, such as text_kind, enum_names and nullable. For an array, `k` is the
// element's kind while `f` stays the array field.
template <class F>
json kind_schema(Kind k, const F& f, json& defs) {
  json s;
  switch (k) {
    case Kind::Bool: s = {{"type", "boolean"}}; break;
    case Kind::Int: s = {{"$ref", "#/$defs/int"}}; break;
    case Kind::Float: s = {{"$ref", "#/$defs/float"}}; break;
    case Kind::String:
      s = {{"type", "string"}};
      if (f.text_kind == TextKind::Scene) s["description"] = "a scene name of app.json";
      else if (const char* dir = text_kind_folder(f.text_kind))
        s["description"] = std::string("a ") + text_kind_name(f.text_kind) + " in " + dir + "/";
      break;
    case Kind::Vec3: s = {{"$ref", "#/$defs/vec3"}}; break;
    case Kind::Color: s = {{"$ref", "#/$defs/color"}}; break;
    case Kind::Enum: {
      json names = json::array();
      for (const auto& n : f.enum_names) names.push_back(n.name);
      // An enum value may be written as a name or as any 32-bit integer, so a number without a
      // name also validates.
      s = {{"anyOf", json::array({json{{"enum", std::move(names)}}, json{{"$ref", "#/$defs/int"}}})}};
      break;
    }
    case Kind::Object: s = {{"type", {"string", "null"}}, {"description", "the id of an object of this scene"}}; break;
    case Kind::Component: {
      // Two levels of pointer are tested, since either may be null; the text then falls back to
      // "component".
      std::string t = f.ref_type && *f.ref_type ? (*f.ref_type)->name : "component";
      s = {{"type", {"string", "null"}}, {"description", "the id of an object carrying a " + t}};
      break;
    }
    case Kind::Binding: s = {{"$ref", "#/$defs/binding"}}; break;
    case Kind::LayerMask: s = {{"$ref", "#/$defs/layer_mask"}}; break;
    case Kind::Array: {
      // The element's schema is made from the same `f`, so a nullable array field allows null as
      // an element. The return below skips the wrapping at the end, so the array itself may not be
      // null.
      json items = kind_schema(f.elem, f, defs);
      json a = {{"type", "array"}};
      // Lifted to the array so that the caller can join it to the field's text. A nullable element
      // has its description inside "anyOf", where this test does not see it.
      if (items.contains("description")) a["description"] = items["description"];
      a["items"] = std::move(items);
      return a;
    }
    // A record field without record information accepts any object.
    case Kind::Record: s = f.record ? record_schema(*f.record, defs) : json{{"type", "object"}}; break;
  }
  // Wrapped by moving: a copy of `s` inside the list assigned to `s` was never
  // freed in the clang build (LeakSanitizer).
  if (!f.nullable) return s;
  json either = json::array();
  either.push_back(std::move(s));
  either.push_back({{"type", "null"}});
  return {{"anyOf", std::move(either)}};
}
}  // namespace

json scene_schema() {
  json defs;
  defs["int"] = {{"type", "integer"}, {"minimum", INT32_MIN}, {"maximum", INT32_MAX}};
  defs["float"] = {{"type", "number"}, {"minimum", -kFloatMax}, {"maximum", kFloatMax}};
  // Two numbers are enough; a third is optional.
  defs["vec3"] = {{"type", "array"}, {"items", {{"$ref", "#/$defs/float"}}}, {"minItems", 2}, {"maxItems", 3}};
  // Three or four numbers, or "#" with exactly six or eight hex digits: "#ff8000" fits, "#f80"
  // does not.
  defs["color"] = {{"anyOf", json::array({json{{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 4}},
                                          json{{"type", "string"}, {"pattern", "^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"}}})}};
  defs["layer"] = {{"anyOf", json::array({json{{"type", "integer"}, {"minimum", 0}, {"maximum", 31}},
                                          json{{"type", "string"}, {"description", "a layer named in app.json"}}})}};
  defs["layer_mask"] = {{"type", "array"}, {"items", {{"$ref", "#/$defs/layer"}}}};
  defs["binding"] = {
      {"type", "object"},
      {"additionalProperties", false},
      {"required", {"target", "component", "op"}},
      {"description", "a call of an operation: of the component of type `component` on the object with the id `target`"},
      {"properties",
       {{"target", {{"type", "string"}, {"description", "the id of the object called"}}},
        {"component", {{"type", "string"}, {"description", "the type of the component called on it"}}},
        {"op", {{"type", "string"}, {"description", "the operation called"}}},
        {"arg", {{"description", "the operation's argument, if it takes one"}}}}}};
  const json comments = comment_props();
  json names = json::array();
  json by_type = json::array();
  for (const TypeInfo* t : registry().all()) {
    json props = comments;
    props["type"] = {{"const", t->name}};
    props["enabled"] = {{"type", "boolean"}, {"description", "whether the component acts and is drawn (default true)"}};
    // A freshly made component supplies the defaults, so the schema shows the values its fields
    // really start with.
    auto instance = t->make();
    for (const FieldInfo& f : t->fields) {
      // A field skipped here is also refused by the schema, because the component takes no
      // additional properties.
      if (!f.editor) continue;
      json fs = kind_schema(f.kind, f, defs);
      fs["default"] = f.save(*instance);
      std::string d = f.desc;
      // Said in the description only; the component's "required" list holds just "type". A
      // required scene field described as "next scene" ends up as "required: next scene (a scene
      // name of app.json)".
      if (f.required) d = d.empty() ? "required" : "required: " + d;
      if (fs.contains("description")) d += (d.empty() ? "" : " ") + std::string("(") + fs["description"].get<std::string>() + ")";
      if (!d.empty()) fs["description"] = d;
      if (f.replaced) fs["readOnly"] = true;
      props[f.name] = std::move(fs);
    }
    json ops = json::array();
    // An operation without an argument reads "loadvideo()"; otherwise the argument's kind stands
    // between the parentheses.
    for (const OpInfo& op : t->ops) ops.push_back(op.name + "(" + (op.arg == ArgKind::None ? "" : arg_kind_name(op.arg)) + ")");
    json c = {{"type", "object"}, {"additionalProperties", false}, {"required", {"type"}}, {"properties", std::move(props)}};
    c["description"] = t->doc + (ops.empty() ? "" : " Operations: " + ops.dump());
    defs["component_" + t->name] = std::move(c);
    names.push_back(t->name);
    // Chosen by its type, so that a validator reports the wrong field of the
    // one definition that applies, not that no definition fits.
    by_type.push_back({{"if", {{"properties", {{"type", {{"const", t->name}}}}}, {"required", {"type"}}}},
                       {"then", {{"$ref", "#/$defs/component_" + t->name}}}});
  }
  // The enum refuses an unknown type by itself: none of the conditions in "allOf" would match it,
  // so they would all let it pass.
  defs["component"] = {{"type", "object"},
                       {"required", {"type"}},
                       {"properties", {{"type", {{"enum", std::move(names)}, {"description", "the component type"}}}}},
                       {"allOf", std::move(by_type)}};
  json oprops = json::object();
  // All object keys are taken, the comment keys among them, so comment_props is not merged in
  // here.
  for (const ObjectKey& k : object_keys()) {
    // The table holds each key's schema as JSON text; parse throws if that text is malformed.
    json ks = json::parse(k.schema);
    ks["description"] = k.desc;
    oprops[k.name] = std::move(ks);
  }
  defs["object"] = {{"type", "object"}, {"additionalProperties", false}, {"properties", std::move(oprops)}};
  json top = comments;
  top["$schema"] = {{"type", "string"}, {"description", "the schema an editor validates the file with; ignored"}};
  top["objects"] = {{"type", "array"}, {"items", {{"$ref", "#/$defs/object"}}}, {"description", "the root objects, in order"}};
  return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
          {"title", "Taman scene file"},
          {"type", "object"},
          {"additionalProperties", false},
          {"properties", std::move(top)},
          {"$defs", std::move(defs)}};
}

json app_schema() {
  // Turns a key table into properties and appends the names of its required keys to the list
  // passed in.
  auto props = [](std::span<const AppKey> keys, json& required) {
    json p = json::object();
    for (const AppKey& k : keys) {
      json ks = json::parse(k.schema);
      ks["description"] = k.desc;
      p[k.name] = std::move(ks);
      if (k.required) required.push_back(k.name);
    }
    return p;
  };
  json required = json::array(), no_required = json::array();
  json defs;
  defs["fill"] = {{"anyOf", json::array({json{{"type", "boolean"}}, json{{"type", "number"}, {"minimum", 0}, {"maximum", 1}}})}};
  defs["unit"] = {{"type", "string"}, {"minLength", 1}};
  // The ad settings' required names go to `no_required`, which is not put into the schema, so no
  // ad setting is demanded.
  defs["ads"] = {{"type", "object"}, {"additionalProperties", false}, {"properties", props(ad_setting_keys(), no_required)}};
  // Must run before the return below, which moves `required` out after this call has filled it.
  json top = props(app_keys(), required);
  return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
          {"title", "Taman app.json"},
          {"type", "object"},
          {"additionalProperties", false},
          {"required", std::move(required)},
          {"properties", std::move(top)},
          {"$defs", std::move(defs)}};
}

int cmd_schema(bool app) {
  // Fills the registry that scene_schema walks; the app.json schema does not read it.
  register_all();
  std::cout << (app ? app_schema() : scene_schema()).dump(2) << "\n";
  return 0;
}

}  // namespace taman
