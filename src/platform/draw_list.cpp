/*
 * Builds the sorted list of what a frame draws from the world's hierarchy, and remembers which
 * objects a list contained so that they can be asked about afterwards.
 */
#include "draw_list.h"

#include <algorithm>

#include "sprite.h"
#include "world.h"
#include "engine.h"

namespace taman {

void collect_draw_items(World& w, float camera_z, std::vector<DrawItem>& out) {
  out.clear();
  const auto& order = Engine::of(w).hierarchy();
  for (size_t i = 0; i < order.size(); ++i) {
    const Object* o = order[i];
    if (!o->active()) continue;
    float z = o->position().z;
    if (z < camera_z) continue;  // behind the camera
    for (const auto& cp : o->components()) {
      const Component* c = cp.get();
      if (!c->enabled()) continue;
      Look look = c->type().caps.look;
      if (look == Look::None) continue;
      int ord = look == Look::Sprite ? static_cast<const Sprite*>(c)->order : 0;
      out.push_back({z, ord, i, look, c});
    }
  }
  // The comparison leaves out the index: items were pushed in hierarchy order, and the stable sort
  // keeps that order among equals.
  std::stable_sort(out.begin(), out.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.z != b.z) return a.z > b.z;
    return a.order < b.order;
  });
}

void DrawnSet::record(const std::vector<DrawItem>& items) {
  drawn_.clear();
  for (const DrawItem& it : items) {
    ObjRef r = it.c->object().ref();
    // Only neighbouring repeats are dropped. An object whose components sort apart is stored
    // twice, which does not alter what contains() answers.
    if (drawn_.empty() || !(drawn_.back() == r)) drawn_.push_back(r);
  }
}

bool DrawnSet::contains(const Object& o) const {
  ObjRef r = o.ref();
  return std::find(drawn_.begin(), drawn_.end(), r) != drawn_.end();
}

}  // namespace taman
