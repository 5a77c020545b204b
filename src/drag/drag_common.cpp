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

void press_point(const Component& c, Vec3& dist, float& posX, float& posY) {
  World& w = c.world();
  dist = w.world_to_screen(c.object().position());
  Vec3 p = w.input().pointer;
  posX = p.x - dist.x;
  posY = p.y - dist.y;
}

namespace {
Vec3 pointer_world(const Component& c, bool nice_drag, Vec3 dist, float posX, float posY) {
  World& w = c.world();
  Vec3 p = w.input().pointer;
  Vec3 s = nice_drag ? Vec3{p.x - posX, p.y - posY, dist.z} : Vec3{p.x, p.y, dist.z};
  return w.screen_to_world(s);
}
}  // namespace

void held_direct(Component& c, bool nice_drag, Vec3 dist, float posX, float posY, Vec3 newScale_drag, float backspeed,
                 float new_z_Trans) {
  Object& o = c.object();
  Vec3 w = pointer_world(c, nice_drag, dist, posX, posY);
  o.set_local_scale(ease(o.local_scale(), newScale_drag, backspeed * 3));
  o.set_position({w.x, w.y, new_z_Trans * 2});
}

void held_eased(Component& c, bool nice_drag, Vec3 dist, float posX, float posY, Vec3 newScale_drag, float backspeed,
                float new_z_Trans) {
  Object& o = c.object();
  Vec3 w = pointer_world(c, nice_drag, dist, posX, posY);
  o.set_local_scale(ease(o.local_scale(), newScale_drag, backspeed * 3));
  float r = round2_even(o.local_scale().x);
  float f = r == newScale_drag.x ? backspeed * 6 : backspeed * 3;
  o.set_position(ease(o.position(), {w.x, w.y, new_z_Trans * 2}, f));
}

void settle(Object& self, const ObjRef& place, float new_x_Trans, float new_y_Trans, float new_z_Trans,
            Vec3 newScale_tempel, float backspeed) {
  // A place destroyed meanwhile leaves the picture where it is.
  if (Object* p = place.get()) {
    Vec3 g = p->position();
    self.set_position(ease(self.position(), {g.x + new_x_Trans, g.y + new_y_Trans, new_z_Trans}, backspeed * 3));
  }
  self.set_local_scale(ease(self.local_scale(), newScale_tempel, backspeed * 3));
}

void glide_back(Object& self, Vec3 Trans, Vec3 Scale, float backspeed) {
  self.set_local_position(ease(self.local_position(), Trans, backspeed));
  self.set_local_scale(ease(self.local_scale(), Scale, backspeed));
}

void check_places_have_box(CheckCtx& ctx, const Component& c, const char* field, const std::vector<ObjRef>& places) {
  for (size_t i = 0; i < places.size(); ++i) {
    Object* p = places[i].get();
    if (p && !p->get<BoxCollider2D>())
      ctx.error(c, field, "entry " + std::to_string(i) + " (\"" + printable(p->path()) + "\") has no box_collider_2d");
  }
}

}  // namespace taman::drag
