#include "timer.h"

#include "platform/format.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace taman {

std::string timer::clock_text(float m, float s) { return pad2(m) + " : " + pad2(s); }

void timer::update() {
  if (detik >= 0) {
    detik -= world().delta_time();
  } else {
    // Seconds restart at 59, so each shown minute lasts 59 seconds.
    detik = 59.0f;
    if (menit > 0) {
      menit -= 1;
    } else {
      detik = 0;
      Object* p = object().parent();
      Object* g = p ? p->parent() : nullptr;
      if (g && g->child_count() >= 2) {
        Object* first = g->child(0);
        Object* second = g->child(1);
        first->set_active(false);
        second->set_active(true);
      }
    }
  }
  // Our object may have just been switched off; the label is still ours to set.
  if (auto* t = get<TextLabel>()) t->set_text(clock_text(menit, detik));
}

void timer::check(CheckCtx& ctx) const {
  if (!get<TextLabel>()) ctx.error(*this, "", "the object has no text_label to show the time on");
  Object* p = object().parent();
  Object* g = p ? p->parent() : nullptr;
  if (!g || g->child_count() < 2)
    ctx.error(*this, "", "the object needs a grandparent with at least two children (the panels switched at time up)");
}

}  // namespace taman
