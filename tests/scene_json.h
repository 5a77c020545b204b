#pragma once
// Small builders of scene JSON for tests.
#include <nlohmann/json.hpp>
#include <string>

#include "platform/math.h"

namespace taman::test {

using nlohmann::json;

// An object with the id (also its name), a position and components.
inline json obj(const std::string& id, Vec3 p, json comps = json::array(), json extra = json::object()) {
  json o = {{"id", id}, {"name", id}, {"position", {p.x, p.y, p.z}}, {"components", comps}};
  o.update(extra);
  return o;
}
inline json box(float w = 1, float h = 1) { return {{"type", "box_collider_2d"}, {"size", {w, h}}}; }
// The components of an object that carries one audio source.
inline json sound(const std::string& clip) { return json::array({{{"type", "audio_source"}, {"clip", clip}}}); }

}  // namespace taman::test
