#pragma once
// Internal to the engine: not installed, not for components (docs/architecture.md).
// What a frame draws, in drawing order: every enabled component with a look
// on an object active in the hierarchy and in front of the camera. Both
// renderers draw from it, so a headless run knows what a window would show.
#include <cstddef>
#include <vector>

#include "handle.h"
#include "reflect.h"

namespace taman {

class World;

struct DrawItem {
  float z;           // world depth of its object; far is drawn first
  int order;         // a sprite's order among equal depths (0 for the rest)
  size_t index;      // its object's place in the hierarchy; later on top
  Look look;         // how it is drawn
  const Component* c;
};

// Fills `out` with what `w` draws now, far first; equal depths by sprite
// order, then hierarchy order.
void collect_draw_items(World& w, float camera_z, std::vector<DrawItem>& out);

// The objects a renderer drew in its last frame.
class DrawnSet {
 public:
  void record(const std::vector<DrawItem>& items);
  bool contains(const Object& o) const;

 private:
  std::vector<ObjRef> drawn_;
};

}  // namespace taman
