#pragma once
// Internal to the engine: not installed, not for components (docs/architecture.md).
// Scene files: a JSON tree of objects with their components and field
// values. Loading validates everything before anything of the new scene runs.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace taman {

class World;
class Object;

// One problem of a scene file in its parts, for `taman check --format json`.
// `text` is the whole line as it is printed and logged.
struct SceneProblem {
  std::string file, pointer, object, component, field, message, text;
  bool warning = false;
  bool note = false;  // said by `taman check` only; like a warning, never a failure
  int line = 0, column = 0;  // where the JSON text is broken; else 0 (the pointer tells)
};

struct SceneBuild {
  std::vector<Object*> roots;        // staged: not yet part of the world
  std::vector<std::string> errors;   // one line each
  std::vector<std::string> warnings; // content that loads but the designer should hear about
  std::vector<SceneProblem> problems;  // the errors, then the warnings, then the notes, in parts
};

// Parses and builds a scene into staged objects. With errors, nothing is kept.
SceneBuild build_scene(World& w, const std::string& text, const std::string& file, bool run_checks);
// Throws away the staged objects of a build that is not to be loaded.
void discard_scene(World& w, const std::vector<Object*>& roots);

// Writes objects with their children and components as a scene file: the
// inverse of build_scene. References are written as ids (a referenced object
// without one gets one made from its name); values equal to a new object's or
// component's are left out. Comments are not kept.
std::string save_scene_text(const std::vector<Object*>& roots);
// The entry one object of those trees has in such a file: its keys and its
// components' fields as save_scene_text writes them, without its children and its id.
nlohmann::json save_object_entry(const std::vector<Object*>& roots, const Object& o);

}  // namespace taman
