#pragma once
// Small builders of scene JSON text for tests (scene_json.h builds the same
// with nlohmann::json values).
#include <string>

namespace taman::test {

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

}  // namespace taman::test
