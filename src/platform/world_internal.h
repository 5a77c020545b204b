#pragma once
// What only the engine's own files use: helpers shared by the parts of World.
#include "physics2d.h"
#include "world.h"

namespace taman {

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
