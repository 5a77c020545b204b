#include "screen_fit.h"

#include <algorithm>

#include "platform/camera.h"
#include "platform/widgets.h"
#include "platform/world.h"

namespace taman {

namespace {
void need(CheckCtx& ctx, const Component& c, bool present, const char* what) {
  if (!present) ctx.error(c, "", std::string("needs a ") + what + " on its object");
}
}  // namespace

// The first row whose bound lies above the ratio; the comparisons are strict
// and in single precision, so exactly 1.51 falls in the 5.55 row.
bool screen::size_for(float aspect, float& size) {
  struct Row {
    float below, size;
  };
  static constexpr Row rows[] = {{1.4f, 6.64f}, {1.51f, 5.92f}, {1.65f, 5.55f},
                                 {1.7f, 5.32f}, {1.75f, 5.2f},  {1.8f, 5.0f}};
  for (const Row& r : rows)
    if (aspect < r.below) return size = r.size, true;
  return false;
}

void screen::fit() {
  Camera* own = get<Camera>();
  if (!own) return;
  float size = 0;
  if (size_for(world().camera_view().aspect(), size)) own->size = size;
}

void screen::check(CheckCtx& ctx) const { need(ctx, *this, get<Camera>(), "camera"); }

void orientation::rotate() { world().set_orientation(lanscape ? Orientation::Landscape : Orientation::Portrait); }

void scrollup::on_enable() {
  if (auto* v = get<ScrollView>()) v->set_vertical_normalized_position(1.0f);
}

void scrollup::check(CheckCtx& ctx) const { need(ctx, *this, get<ScrollView>(), "scroll_view"); }

void multitouch::update() {
  World& w = world();
  if (w.input().touches.empty()) return;  // touchList keeps its entries
  touchesOld = touchList;
  touchList.clear();
  Camera* cam = get<Camera>();
  if (!cam) return;
  // A handler may change the input; the touches of this frame are taken as they stand now.
  const std::vector<Touch> touches = w.input().touches;
  for (const Touch& t : touches) {
    hit = w.physics3d().raycast(w, w.screen_ray(*cam, {t.position.x, t.position.y, 0}), touchInputMask);
    if (!hit) continue;
    Object& o = *hit.object;
    touchList.push_back(o.ref());
    const char* msg = t.phase == TouchPhase::Began   ? "OnTouchDown"
                      : t.phase == TouchPhase::Ended ? "OnTouchUp"
                      : t.phase == TouchPhase::Cancelled ? "OnTouchExit"
                                                         : "OnTouchStay";
    w.send_message(o, msg, Arg(hit.point));
  }
  // The point of the last cast of this frame: the zero vector when it met nothing.
  const Vec3 last = hit.point;
  for (const ObjRef& r : touchesOld) {
    if (std::find(touchList.begin(), touchList.end(), r) != touchList.end()) continue;
    if (Object* o = r.get()) w.send_message(*o, "OnTouchExit", Arg(last));
  }
}

void multitouch::check(CheckCtx& ctx) const { need(ctx, *this, get<Camera>(), "camera"); }

}  // namespace taman
