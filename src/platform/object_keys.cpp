/*
 * Holds one table that describes the keys an object may have in a scene file: the role, a JSON
 * schema fragment, a description and, for plain properties, functions that convert the value.
 * Loading checks a JSON value and sets it on an object, saving writes it back unless it is the
 * default, and copying carries it from one object to another. Callers walk the table through
 * object_keys or look up one entry with object_key.
 */
#include "object_keys.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "budgets.h"
#include "component.h"
#include "format.h"

namespace taman {

namespace {

using Role = ObjectKey::Role;
// Schema fragments as JSON text. The "$ref" ones point to definitions that the schema around them
// has to supply.
constexpr const char* kString = R"({"type": "string"})";
constexpr const char* kVec3 = R"({"$ref": "#/$defs/vec3"})";

// On a wrong type it reports the error and leaves `out` as it was.
bool load_string(const json& v, std::string& out, LoadCtx& ctx) {
  if (!v.is_string()) return ctx.error("expected a string, got " + jv::type_name(v)), false;
  out = v.get<std::string>();
  return true;
}

// A property's functions stand in the order load, save, copy. The name has no copy function, and
// entries with another role have no functions at all.
const ObjectKey kKeys[] = {
    {"id", Role::Id, kString, "the object's id in this file, by which references name it; unique in the file"},
    {"name", Role::Property, kString, "the object's name, as found by name; the id when left out",
     [](Object&, const json& v, LoadCtx& ctx) {
       std::string s;  // taken when the object is made, before its other keys
       return load_string(v, s, ctx);
     },
     [](const Object& o, json& e) { e["name"] = o.name(); }},
    {"tag", Role::Property, kString, "a word that components compare (for instance \"pos\" marks a wrong place)",
     [](Object& o, const json& v, LoadCtx& ctx) {
       std::string s;
       // The comma expression makes a true result of the setter, which returns nothing; && keeps
       // it from running when the value was refused.
       return load_string(v, s, ctx) && (o.set_tag(std::move(s)), true);
     },
     [](const Object& o, json& e) {
       // Defaults are left out of the saved file, here and in the properties below, whereas the
       // name is written every time.
       if (!o.tag().empty()) e["tag"] = o.tag();
     },
     [](Object& d, const Object& s) { d.set_tag(s.tag()); }},
    {"layer", Role::Property, R"({"$ref": "#/$defs/layer"})", "the layer (0 to 31, or a name from app.json) that the layer masks of ray casts select",
     [](Object& o, const json& v, LoadCtx& ctx) {
       int n = 0;
       return load_layer(v, n, ctx) && (o.set_layer(n), true);
     },
     [](const Object& o, json& e) {
       // Written as a number, even when the file gave the layer by its name.
       if (o.layer() != 0) e["layer"] = o.layer();
     },
     [](Object& d, const Object& s) { d.set_layer(s.layer()); }},
    {"active", Role::Property, R"({"type": "boolean"})", "the object's own active flag; false hides it and its children (default true)",
     [](Object& o, const json& v, LoadCtx& ctx) {
       if (!v.is_boolean()) return ctx.error("expected true or false, got " + jv::type_name(v)), false;
       // Sets the flag alone. set_active would also have the world propagate it through the
       // hierarchy, which is not wanted for an object still being built.
       o.active_self_for_build(v.get<bool>());
       return true;
     },
     [](const Object& o, json& e) {
       if (!o.active_self()) e["active"] = false;
     },
     [](Object& d, const Object& s) { d.active_self_for_build(s.active_self()); }},
    {"position", Role::Property, kVec3, "local position relative to the parent, in world units: [x, y] or [x, y, z]",
     [](Object& o, const json& v, LoadCtx& ctx) {
       Vec3 p;
       return load_vec3(v, p, ctx) && (o.set_local_position(p), true);
     },
     [](const Object& o, json& e) {
       Vec3 p = o.local_position();
       // The test comes first because e["position"] creates the key as soon as it is evaluated.
       if (!(p.x == 0 && p.y == 0 && p.z == 0)) save_vec3(p, e["position"]);
     },
     [](Object& d, const Object& s) { d.set_local_position(s.local_position()); }},
    {"scale", Role::Property, kVec3, "local scale relative to the parent: [x, y] or [x, y, z] (default [1, 1, 1])",
     [](Object& o, const json& v, LoadCtx& ctx) {
       Vec3 p;
       if (!load_vec3(v, p, ctx)) return false;
       // The limit applies to the size without the sign, so mirroring with a negative scale is
       // allowed. The negated comparison also refuses NaN, which no comparison accepts. All three
       // coordinates are checked before the scale is set, so a refused value changes nothing.
       for (float k : {p.x, p.y, p.z})
         if (!(std::fabs(k) <= kMaxScale))  // beyond it a pixel of a picture spans more than the drawing budget
           return ctx.error("a scale of " + format_number(k) + " is beyond the limit of " + format_number(kMaxScale) +
                            " either way"),
                  false;
       o.set_local_scale(p);
       return true;
     },
     [](const Object& o, json& e) {
       Vec3 s = o.local_scale();
       if (!(s.x == 1 && s.y == 1 && s.z == 1)) save_vec3(s, e["scale"]);
     },
     [](Object& d, const Object& s) { d.set_local_scale(s.local_scale()); }},
    {"rotation", Role::Property, R"({"type": "number"})", "rotation about z in degrees, counter-clockwise (default 0)",
     [](Object& o, const json& v, LoadCtx& ctx) {
       if (!v.is_number()) return ctx.error("expected a number of degrees, got " + jv::type_name(v)), false;
       // The angle is not wrapped or limited: 370 stays 370 and is saved as such.
       o.set_local_rotation(v.get<float>());
       return true;
     },
     [](const Object& o, json& e) {
       if (o.local_rotation() != 0) e["rotation"] = double(o.local_rotation());
     },
     [](Object& d, const Object& s) { d.set_local_rotation(s.local_rotation()); }},
    {"components", Role::Components, R"({"type": "array", "items": {"$ref": "#/$defs/component"}})", "the object's components, in order: each {\"type\": NAME, fields...}"},
    {"children", Role::Children, R"({"type": "array", "items": {"$ref": "#/$defs/object"}})", "the objects under this one, in sibling order"},
    {"comment", Role::Comment, kString, "a note for people; ignored"},
    {"$comment", Role::Comment, kString, "a note for people; ignored"},
};

}  // namespace

// A view of the static table, in its order; nothing is copied.
std::span<const ObjectKey> object_keys() { return kKeys; }

// A linear search with exact, case-sensitive comparison. An unknown key gives null, and a found
// entry points into the static table, so the caller does not free it.
const ObjectKey* object_key(std::string_view name) {
  for (const ObjectKey& k : kKeys)
    if (name == k.name) return &k;
  return nullptr;
}

// Repeats the names of the two Comment entries in the table; a comment key added there has to be
// added here as well.
bool is_comment_key(std::string_view key) { return key == "comment" || key == "$comment"; }

}  // namespace taman
