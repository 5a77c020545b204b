/*
 * Moves and scales an object while it is dragged and after it is let go. press_point must fill the
 * DragGrab first, because both held functions read its depth and offset through pointer_world.
 * After release, settle eases the object towards a place, and glide_back towards the position and
 * scale kept in DragMotion.
 */
#include "drag_common.h"

#include <cmath>

#include "platform/world.h"

namespace taman::drag {

float round2_even(float x) {
  double t = double(x) * 100.0;
  if (!std::isfinite(t)) return x;
  double fl = std::floor(t), frac = t - fl;
  double r = fl;
  if (frac > 0.5 || (frac == 0.5 && std::fmod(fl, 2.0) != 0.0)) r = fl + 1.0;
  return static_cast<float>(r / 100.0);
}

void press_point(const Component& c, DragGrab& g) {
  World& w = c.world();
  g.dist = w.world_to_screen(c.object().position());
  Vec3 p = w.input().pointer;
  g.posX = p.x - g.dist.x;
  g.posY = p.y - g.dist.y;
}

namespace {
Vec3 pointer_world(const Component& c, const DragGrab& g, bool nice_drag) {
  World& w = c.world();
  Vec3 p = w.input().pointer;
  // With nice_drag the grab offset stays: pressed at x 110 on an object at 100, a pointer at 150
  // puts it at 140, not 150.
  Vec3 s = nice_drag ? Vec3{p.x - g.posX, p.y - g.posY, g.dist.z} : Vec3{p.x, p.y, g.dist.z};
  return w.screen_to_world(s);
}
}  // namespace

void held_direct(Component& c, const DragMotion& m, const DragGrab& g, bool nice_drag) {
  Object& o = c.object();
  Vec3 w = pointer_world(c, g, nice_drag);
  o.set_local_scale(ease(o.local_scale(), m.newScale_drag, m.backspeed * 3));
  o.set_position({w.x, w.y, m.new_z_Trans * 2});
}

void held_eased(Component& c, const DragMotion& m, const DragGrab& g, bool nice_drag) {
  Object& o = c.object();
  Vec3 w = pointer_world(c, g, nice_drag);
  o.set_local_scale(ease(o.local_scale(), m.newScale_drag, m.backspeed * 3));
  float r = round2_even(o.local_scale().x);
  // Rounding lets an eased scale count as arrived, 1.196 matching 1.2, and the follow speed then
  // doubles.
  float f = r == m.newScale_drag.x ? m.backspeed * 6 : m.backspeed * 3;
  o.set_position(ease(o.position(), {w.x, w.y, m.new_z_Trans * 2}, f));
}

void settle(Object& self, const ObjRef& place, const DragMotion& m) {
  // A place destroyed meanwhile leaves the picture where it is.
  if (Object* p = place.get()) {
    Vec3 g = p->position();
    // The depth comes from the motion alone, half of what the held functions use.
    Vec3 goal{g.x + m.new_x_Trans, g.y + m.new_y_Trans, m.new_z_Trans};
    self.set_position(ease(self.position(), goal, m.backspeed * 3));
  }
  self.set_local_scale(ease(self.local_scale(), m.newScale_tempel, m.backspeed * 3));
}

void glide_back(Object& self, const DragMotion& m) {
  self.set_local_position(ease(self.local_position(), m.Trans, m.backspeed));
  self.set_local_scale(ease(self.local_scale(), m.Scale, m.backspeed));
}

void check_places_have_box(CheckCtx& ctx, const Component& c, const char* field, const std::vector<ObjRef>& places) {
  for (size_t i = 0; i < places.size(); ++i) {
    // Empty entries pass unreported.
    Object* p = places[i].get();
    if (p && !p->get<BoxCollider2D>())
      ctx.error(c, field, "entry " + std::to_string(i) + " (" + quoted_value(p->path()) + ") has no box_collider_2d");
  }
}

}  // namespace taman::drag
