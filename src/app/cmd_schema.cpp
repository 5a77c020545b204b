#include <iostream>
#include <nlohmann/json.hpp>

#include "commands.h"
#include "platform/object_keys.h"
#include "platform/record.h"
#include "platform/registry.h"
#include "register_all.h"

namespace taman {

namespace {
using nlohmann::json;

template <class F>
json kind_schema(Kind k, const F& f, json& defs);

// A record's definition, made once under $defs and referred to by name.
json record_schema(const RecordInfo& ri, json& defs) {
  std::string key = "record_" + ri.name;
  if (!defs.contains(key)) {
    defs[key] = json::object();  // placed first, so that a record that holds itself ends
    json props = json::object();
    json required = json::array();
    props["comment"] = {{"type", "string"}};
    for (const RecordField& f : ri.fields) {
      json fs = kind_schema(f.kind, f, defs);
      if (!f.desc.empty()) fs["description"] = f.desc;
      props[f.name] = fs;
      if (f.required) required.push_back(f.name);
    }
    json d = {{"type", "object"}, {"additionalProperties", false}, {"properties", props}};
    if (!required.empty()) d["required"] = required;
    if (!ri.doc.empty()) d["description"] = ri.doc;
    defs[key] = d;
  }
  return {{"$ref", "#/$defs/" + key}};
}

template <class F>
json kind_schema(Kind k, const F& f, json& defs) {
  json s;
  switch (k) {
    case Kind::Bool: s = {{"type", "boolean"}}; break;
    case Kind::Int: s = {{"type", "integer"}}; break;
    case Kind::Float: s = {{"type", "number"}}; break;
    case Kind::String: s = {{"type", "string"}}; break;
    case Kind::Vec3: s = {{"$ref", "#/$defs/vec3"}}; break;
    case Kind::Color: s = {{"$ref", "#/$defs/color"}}; break;
    case Kind::Enum: {
      json names = json::array();
      for (const auto& n : f.enum_names) names.push_back(n.name);
      s = {{"anyOf", json::array({json{{"enum", names}}, json{{"type", "integer"}}})}};
      break;
    }
    case Kind::Object: s = {{"type", {"string", "null"}}, {"description", "the id of an object of this scene"}}; break;
    case Kind::Component: {
      std::string t = f.ref_type && *f.ref_type ? (*f.ref_type)->name : "component";
      s = {{"type", {"string", "null"}}, {"description", "the id of an object carrying a " + t}};
      break;
    }
    case Kind::Binding: s = {{"$ref", "#/$defs/binding"}}; break;
    case Kind::LayerMask: s = {{"$ref", "#/$defs/layer_mask"}}; break;
    case Kind::Array: return {{"type", "array"}, {"items", kind_schema(f.elem, f, defs)}};
    case Kind::Record: s = f.record ? record_schema(*f.record, defs) : json{{"type", "object"}}; break;
  }
  if (f.nullable) s = {{"anyOf", json::array({s, json{{"type", "null"}}})}};
  return s;
}
}  // namespace

json scene_schema() {
  json comps = json::array();
  json defs;
  defs["vec3"] = {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 2}, {"maxItems", 3}};
  defs["color"] = {{"anyOf", json::array({json{{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 4}},
                                          json{{"type", "string"}, {"pattern", "^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"}}})}};
  defs["layer"] = {{"anyOf", json::array({json{{"type", "integer"}, {"minimum", 0}, {"maximum", 31}},
                                          json{{"type", "string"}, {"description", "a layer named in app.json"}}})}};
  defs["layer_mask"] = {{"type", "array"}, {"items", {{"$ref", "#/$defs/layer"}}}};
  defs["binding"] = {{"type", "object"},
                     {"additionalProperties", false},
                     {"required", {"target", "component", "op"}},
                     {"properties",
                      {{"target", {{"type", "string"}}}, {"component", {{"type", "string"}}}, {"op", {{"type", "string"}}}, {"arg", json::object()}}}};
  // The comment keys, taken wherever a scene file has keys.
  json comments = json::array();
  for (const ObjectKey& k : object_keys())
    if (k.role == ObjectKey::Role::Comment) comments.push_back({k.name, {{"type", "string"}, {"description", k.desc}}});
  for (const TypeInfo* t : registry().all()) {
    json props;
    props["type"] = {{"const", t->name}};
    props["enabled"] = {{"type", "boolean"}};
    for (const json& c : comments) props[c[0].get<std::string>()] = c[1];
    auto instance = t->make();
    for (const FieldInfo& f : t->fields) {
      if (!f.editor) continue;
      json fs = kind_schema(f.kind, f, defs);
      fs["default"] = f.save(*instance);
      std::string d = f.desc;
      if (f.required) d = d.empty() ? "required" : "required: " + d;
      if (fs.contains("description")) d += (d.empty() ? "" : " ") + std::string("(") + fs["description"].get<std::string>() + ")";
      if (!d.empty()) fs["description"] = d;
      props[f.name] = fs;
    }
    json ops = json::array();
    for (const OpInfo& op : t->ops) ops.push_back(op.name + "(" + (op.arg == ArgKind::None ? "" : arg_kind_name(op.arg)) + ")");
    json c = {{"type", "object"}, {"additionalProperties", false}, {"required", {"type"}}, {"properties", props}};
    c["description"] = t->doc + (ops.empty() ? "" : " Operations: " + ops.dump());
    defs["component_" + t->name] = c;
    comps.push_back({{"$ref", "#/$defs/component_" + t->name}});
  }
  defs["component"] = {{"oneOf", comps}};
  json oprops = json::object();
  for (const ObjectKey& k : object_keys()) {
    json ks = json::parse(k.schema);
    ks["description"] = k.desc;
    oprops[k.name] = std::move(ks);
  }
  defs["object"] = {{"type", "object"}, {"additionalProperties", false}, {"properties", oprops}};
  json top = {{"$schema", {{"type", "string"}}}, {"objects", {{"type", "array"}, {"items", {{"$ref", "#/$defs/object"}}}}}};
  for (const json& c : comments) top[c[0].get<std::string>()] = c[1];
  return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
          {"title", "Taman scene file"},
          {"type", "object"},
          {"additionalProperties", false},
          {"properties", top},
          {"$defs", defs}};
}

int cmd_schema() {
  register_all();
  std::cout << scene_schema().dump(2) << "\n";
  return 0;
}

}  // namespace taman
