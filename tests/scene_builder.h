#pragma once
// Small builders of scenes for tests: as JSON text (scene, obj) and as
// nlohmann::json values (json_obj, box, sound).
#include <nlohmann/json.hpp>
#include <string>

#include "platform/math.h"

namespace taman::test {

using nlohmann::json;

// The main camera that test scenes start with: id "cam", at z -10, half-height 5.
inline const std::string kCamera =
    R"({"id":"cam","name":"Main Camera","position":[0,0,-10],"components":[{"type":"camera","size":5}]})";

// A scene of the camera and the objects (JSON text, separated by commas).
inline std::string scene(const std::string& objects) {
  return R"({"objects":[)" + kCamera + (objects.empty() ? "" : "," + objects) + "]}";
}
// A scene of only these objects.
inline std::string bare_scene(const std::string& objects) { return R"({"objects":[)" + objects + "]}"; }

// An object with the id (also its name), components (JSON text), further keys
// (text starting with a comma, e.g. R"(,"active":false)") and children.
inline std::string obj(const std::string& id, const std::string& comps, const std::string& extra = "",
                       const std::string& children = "") {
  return R"({"id":")" + id + R"(","name":")" + id + "\"" + extra + R"(,"components":[)" + comps + "]" +
         (children.empty() ? "" : R"(,"children":[)" + children + "]") + "}";
}

// The same object as a JSON value: the id (also its name), a position,
// components and further keys.
inline json json_obj(const std::string& id, Vec3 p, json comps = json::array(), json extra = json::object()) {
  json o = {{"id", id}, {"name", id}, {"position", {p.x, p.y, p.z}}, {"components", comps}};
  o.update(extra);
  return o;
}
inline json box(float w = 1, float h = 1) { return {{"type", "box_collider_2d"}, {"size", {w, h}}}; }
// The components of an object that carries one audio source.
inline json sound(const std::string& clip) { return json::array({{{"type", "audio_source"}, {"clip", clip}}}); }

}  // namespace taman::test
