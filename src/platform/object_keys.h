#pragma once
// Internal to the engine: not installed, not for components (docs/architecture.md).
// The keys of a scene object in a scene file, listed once. The loader
// (scene_file.cpp), the saver, the copier (World::instantiate) and the schema
// (taman schema) all read this list, so they cannot drift apart.
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string_view>

namespace taman {

using json = nlohmann::json;
class Object;
class LoadCtx;

struct ObjectKey {
  enum class Role { Id, Property, Components, Children, Comment };
  const char* name;
  Role role;
  const char* schema;  // the value's JSON Schema, as JSON text
  const char* desc;    // one line for scene designers
  // For a property of the object itself; null for the keys the loader and
  // saver treat as structure (id, components, children) and for comments.
  bool (*load)(Object& o, const json& v, LoadCtx& ctx) = nullptr;
  // Writes the key into the object's entry when it differs from a new object's.
  void (*save)(const Object& o, json& entry) = nullptr;
  void (*copy)(Object& dst, const Object& src) = nullptr;  // null: the copier sets it itself
};

// In the order a saved scene writes them.
std::span<const ObjectKey> object_keys();
const ObjectKey* object_key(std::string_view name);

// Keys that hold a comment and are ignored wherever a scene file has keys:
// the file, an object, a component entry.
bool is_comment_key(std::string_view key);
// Keys of a component entry besides its fields.
inline constexpr const char* kComponentTypeKey = "type";
inline constexpr const char* kComponentEnabledKey = "enabled";

}  // namespace taman
