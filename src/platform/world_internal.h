#pragma once
// Internal to the engine (not installed): what only the engine's own files
// use, the helpers shared by the parts of World.
#include "physics2d.h"
#include "world.h"

namespace taman {

// Scene loading (scene_file.cpp) builds a scene's objects staged, outside the
// world, and then lets them join it or throws them away.
struct SceneStaging {
  static Object* create(World& w, std::string name) { return w.create_staged(std::move(name)); }
  static void commit(World& w, const std::vector<Object*>& roots) { w.commit_staged(roots); }
  static void discard(World& w, const std::vector<Object*>& roots) { w.discard_staged(roots); }
};

// Calls `fn` on each live component of `o` that overrides `hook`; stops if a
// call destroys the object.
template <class Fn>
void World::each_component(Object* o, uint32_t hook, Fn&& fn) {
  if (!o) return;
  ObjRef self = o->ref();
  for (size_t i = 0; i < o->comps_.size() && self.get(); ++i) {
    Component& c = *o->comps_[i];
    if ((c.type_->hooks & hook) && c.enabled_h_) {
      physics_->hooks_ran();
      fn(c);
    }
  }
}

}  // namespace taman
