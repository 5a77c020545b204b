/*
 * Traces each message before looking for a sprite, so touches are recorded even when no tint
 * changes.
 */
#include "touch_glow.h"

#include "platform/format.h"
#include "platform/world.h"

namespace taman {

void touch_glow::on_touch(const char* message, Vec3 point, bool glow) {
  world().record("touch", object().name() + " " + message + " " + format_number(point.x) + " " +
                              format_number(point.y) + " " + format_number(point.z));
  Sprite* s = sprite ? sprite.get() : get<Sprite>();
  // A repeated OnTouchStay stops here; otherwise before would be overwritten with the tint.
  if (!s || glow == touched) return;
  if (glow) {
    before = s->color;
    s->color = color;
  } else {
    s->color = before;
  }
  touched = glow;
}

}  // namespace taman
