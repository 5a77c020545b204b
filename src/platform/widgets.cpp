#include "widgets.h"

#include <algorithm>
#include <cmath>

#include "sprite.h"
#include "world.h"
#include "engine.h"

namespace taman {

namespace {

void call_all(const std::vector<Binding>& list) {
  std::vector<Binding> calls = list;  // a call may change the list
  for (const Binding& b : calls) b.invoke();
}

// The track of a horizontal or vertical element: its start and length along
// the axis (world units), and the pointer's coordinate along it.
struct Track {
  float start, length;
  Track(const UiElement& e, bool vertical) {
    Vec3 c = e.object().position(), s = e.object().lossy_scale();
    // A mirrored object has a negative scale, hence the absolute value. With centre 3, width 4 and
    // scale -1 the track is 4 long and starts at 1.
    length = vertical ? std::fabs(e.height * s.y) : std::fabs(e.width * s.x);
    start = (vertical ? c.y : c.x) - length / 2;
  }
  static float coord(Vec3 p, bool vertical) { return vertical ? p.y : p.x; }
};

}  // namespace

// --- slider -------------------------------------------------------------------

void Slider::set_value(float v) {
  // std::clamp needs lo <= hi, so the bounds are ordered first. NaN is tested apart because clamp
  // would let it through.
  float lo = std::min(min_value, max_value), hi = std::max(min_value, max_value);
  value = std::isnan(v) ? min_value : std::clamp(v, lo, hi);
}

float Slider::normalized() const {
  float range = max_value - min_value;
  return range > 0 ? clamp01((value - min_value) / range) : 0.0f;
}

float Slider::along(Vec3 p) const {
  Track t(*this, vertical);
  // Subtracting grab_ turns the pointer's coordinate into the handle's centre: with start 1,
  // length 4, pointer 3.5 and grab_ 0.5 the result is (3.5 - 0.5 - 1) / 4 = 0.5.
  return t.length > 0 ? clamp01((Track::coord(p, vertical) - grab_ - t.start) / t.length) : 0.0f;
}

void Slider::ui_down() {
  if (!interactable) return;
  Track t(*this, vertical);
  Vec3 s = object().lossy_scale();
  float p = Track::coord(Engine::of(world()).ui().point, vertical);
  float handle = t.start + normalized() * t.length;
  float radius = std::fabs(handle_size * (vertical ? s.y : s.x)) / 2;
  grab_ = std::fabs(p - handle) <= radius ? p - handle : 0.0f;
  set_value(min_value + along(Engine::of(world()).ui().point) * (max_value - min_value));
}

void Slider::ui_drag() {
  if (!interactable) return;
  set_value(min_value + along(Engine::of(world()).ui().point) * (max_value - min_value));
  call_all(on_drag);
}

void Slider::ui_up() {
  if (!interactable) return;
  call_all(on_up);
}

void Slider::check(CheckCtx& ctx) const {
  if (!(max_value > min_value)) ctx.error(*this, "max_value", "must be greater than min_value");
}

// --- scroll bar -----------------------------------------------------------------

void ScrollBar::set_value(float v) {
  value = std::isnan(v) ? 0.0f : clamp01(v);
  // The value is stored first because bar_changed reads it from the bar. The view may then
  // overwrite it: with content that fits, a horizontal bar goes back to 0 and a vertical one to 1.
  if (view_) view_->bar_changed(*this);
}

void ScrollBar::set_size(float s) { size = std::isnan(s) ? 0.0f : clamp01(s); }

void ScrollBar::on_enable() {
  value = std::isnan(value) ? 0.0f : clamp01(value);
  size = std::isnan(size) ? 0.0f : clamp01(size);
}

float ScrollBar::handle_length() const { return clamp01(size) * Track(*this, vertical).length; }

float ScrollBar::handle_centre() const {
  float h = handle_length();
  // The centre travels the track less one handle length. On a track of 10 with size 0.2 the handle
  // is 2 long and its centre runs from 1 to 9.
  return h / 2 + clamp01(value) * (Track(*this, vertical).length - h);
}

float ScrollBar::track_pos(Vec3 p) const { return Track::coord(p, vertical) - Track(*this, vertical).start; }

void ScrollBar::set_from_pointer() {
  float room = Track(*this, vertical).length - handle_length();
  if (room <= 0) return;
  set_value((track_pos(Engine::of(world()).ui().point) - grab_ - handle_length() / 2) / room);
}

void ScrollBar::ui_down() {
  if (!interactable) return;
  float p = track_pos(Engine::of(world()).ui().point), c = handle_centre();
  if (std::fabs(p - c) <= handle_length() / 2) {
    grab_ = p - c;  // grabbed on the handle: keep the grip
  } else {
    grab_ = 0;  // on the track: the handle jumps under the pointer
    set_from_pointer();
  }
}

void ScrollBar::ui_drag() {
  if (interactable) set_from_pointer();
}

// --- scroll view ----------------------------------------------------------------

namespace {

void add_rect(ScrollView::Box& b, Vec3 c, float w, float h) {
  float x0 = c.x - std::fabs(w) / 2, x1 = c.x + std::fabs(w) / 2;
  float y0 = c.y - std::fabs(h) / 2, y1 = c.y + std::fabs(h) / 2;
  // The first rectangle replaces the box; merging it with the zero defaults would stretch the
  // extent to the world origin.
  if (b.empty) {
    b = {x0, y0, x1, y1, false};
    return;
  }
  b.x0 = std::min(b.x0, x0), b.y0 = std::min(b.y0, y0);
  b.x1 = std::max(b.x1, x1), b.y1 = std::max(b.y1, y1);
}

// Pictures and UI elements of a subtree whose own active flags are on, so
// that the extent is known also while the view itself is being activated.
void add_subtree(ScrollView::Box& b, const Object& o) {
  if (!o.active_self()) return;
  Vec3 s = o.lossy_scale();
  for (const auto& c : o.components()) {
    if (!c->enabled()) continue;
    if (const UiElement* e = as_ui(c.get())) {
      add_rect(b, o.position(), e->width * s.x, e->height * s.y);
    } else if (c->type().caps.look == Look::Sprite) {
      auto* sp = static_cast<const Sprite*>(c.get());
      add_rect(b, o.position(), sp->size.x * s.x, sp->size.y * s.y);
    }
  }
  for (const Object* ch : o.children()) add_subtree(b, *ch);
}

bool same(const ScrollView::Box& a, const ScrollView::Box& b) {
  return a.empty == b.empty && a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

}  // namespace

ScrollView::Box ScrollView::view_box() const {
  Box b;
  Vec3 s = object().lossy_scale();
  add_rect(b, object().position(), width * s.x, height * s.y);
  return b;
}

ScrollView::Box ScrollView::content_box() const {
  Box b;
  const Object* c = content.get();
  if (!c) return b;
  Vec3 s = c->lossy_scale();
  for (const auto& comp : c->components())
    if (const UiElement* e = as_ui(comp.get()); e && comp->enabled()) {
      add_rect(b, c->position(), e->width * s.x, e->height * s.y);
      return b;
    }
  add_subtree(b, *c);
  return b;
}

void ScrollView::on_enable() {
  Engine::of(world()).ui().add_clip(content, this);
  for (ScrollBar* bar : {horizontal_scrollbar.get(), vertical_scrollbar.get()})
    if (bar) bar->view_ = this;
  synced_ = false;
}

void ScrollView::on_disable() {
  Engine::of(world()).ui().remove_clip(this);
  for (ScrollBar* bar : {horizontal_scrollbar.get(), vertical_scrollbar.get()})
    if (bar && bar->view_ == this) bar->view_ = nullptr;
  dragging_ = false;
}

void ScrollView::update() {
  // A bar's value written directly (not through set_value) moves the content too.
  if (synced_) {
    ScrollBar* hb = horizontal_scrollbar.get();
    // Position and bar value are written as the same float, so an exact difference means that
    // other code wrote to the bar.
    if (hb && hb->value != horizontal_normalized_position && !std::isnan(hb->value)) set_axis(true, hb->value);
    ScrollBar* vb = vertical_scrollbar.get();
    if (vb && vb->value != vertical_normalized_position && !std::isnan(vb->value)) set_axis(false, vb->value);
  }
  sync(false);
}

void ScrollView::sync(bool force) {
  Object* c = content.get();
  if (!c) return;
  Box vb = view_box(), cb = content_box();
  if (cb.empty) return;
  if (!force && synced_ && c->position() == synced_pos_ && same(cb, synced_content_) && same(vb, synced_view_)) return;
  float room_x = (cb.x1 - cb.x0) - (vb.x1 - vb.x0), room_y = (cb.y1 - cb.y0) - (vb.y1 - vb.y0);
  Vec3 delta;
  float h = 0, v = 1;
  if (room_x > 0) {
    float off = vb.x0 - cb.x0;  // how far the content is moved left
    if (horizontal) {
      // Keeps both content edges from coming inside the view. With the view at 0 to 4 and the
      // content at -7 to 3, room is 6, off 7 and kept 6, so delta.x is 1 and the content ends at
      // 4.
      float kept = std::clamp(off, 0.0f, room_x);
      delta.x = off - kept;
      off = kept;
    }
    h = clamp01(off / room_x);
  }
  if (room_y > 0) {
    float off = cb.y1 - vb.y1;  // how far the content is moved up
    if (vertical) {
      float kept = std::clamp(off, 0.0f, room_y);
      delta.y = kept - off;
      off = kept;
    }
    v = clamp01(1 - off / room_y);
  }
  if (delta.x != 0 || delta.y != 0) {
    c->set_position(c->position() + delta);
    // Measured again after the move, so that the box stored below matches the position and the
    // next sync can return early.
    cb = content_box();
  }
  horizontal_normalized_position = h;
  vertical_normalized_position = v;
  if (ScrollBar* bar = horizontal_scrollbar.get()) {
    // Written straight into the fields: the bar's set_value would come back through set_axis into
    // sync without end.
    bar->value = h;
    bar->size = room_x > 0 ? clamp01((vb.x1 - vb.x0) / (cb.x1 - cb.x0)) : 1.0f;
  }
  if (ScrollBar* bar = vertical_scrollbar.get()) {
    bar->value = v;
    bar->size = room_y > 0 ? clamp01((vb.y1 - vb.y0) / (cb.y1 - cb.y0)) : 1.0f;
  }
  synced_ = true;
  synced_pos_ = c->position();
  synced_content_ = cb;
  synced_view_ = vb;
}

void ScrollView::set_axis(bool x_axis, float v) {
  Object* c = content.get();
  if (!c || std::isnan(v)) return;
  v = clamp01(v);
  sync(true);  // the content within bounds, the bars sized
  Box vb = view_box(), cb = content_box();
  float room = x_axis ? (cb.x1 - cb.x0) - (vb.x1 - vb.x0) : (cb.y1 - cb.y0) - (vb.y1 - vb.y0);
  if (cb.empty || room <= 0) return;  // nothing to scroll: the bar shows where the view stands
  Vec3 delta;
  // With the view at 0 to 4, content 10 wide and v = 0.5, room is 6 and the content's left edge
  // goes to -3. Vertically, v = 1 aligns the top edges.
  if (x_axis) delta.x = (vb.x0 - v * room) - cb.x0;
  else delta.y = (vb.y1 + (1 - v) * room) - cb.y1;
  c->set_position(c->position() + delta);
  // The value given is kept exactly, not read back from the content's position.
  (x_axis ? horizontal_normalized_position : vertical_normalized_position) = v;
  if (ScrollBar* bar = x_axis ? horizontal_scrollbar.get() : vertical_scrollbar.get()) bar->value = v;
  // Records the new place so that the next sync sees no change and leaves the exact value alone.
  // synced_view_ was stored by the sync above.
  synced_pos_ = c->position();
  synced_content_ = content_box();
}

void ScrollView::set_horizontal_normalized_position(float v) { set_axis(true, v); }
void ScrollView::set_vertical_normalized_position(float v) { set_axis(false, v); }

void ScrollView::bar_changed(ScrollBar& bar) {
  if (&bar == horizontal_scrollbar.get()) set_axis(true, bar.value);
  else if (&bar == vertical_scrollbar.get()) set_axis(false, bar.value);
}

void ScrollView::move_content(Vec3 delta) {
  Object* c = content.get();
  if (!c) return;
  Box vb = view_box(), cb = content_box();
  if (cb.empty) return;
  // Only along an axis the view scrolls and the content is larger than the view.
  if (!horizontal || !((cb.x1 - cb.x0) > (vb.x1 - vb.x0))) delta.x = 0;
  if (!vertical || !((cb.y1 - cb.y0) > (vb.y1 - vb.y0))) delta.y = 0;
  delta.z = 0;
  if (delta.x == 0 && delta.y == 0) return;
  c->set_position(c->position() + delta);
  sync(true);
}

void ScrollView::ui_drag_begin() {
  Object* c = content.get();
  if (!c) return;
  dragging_ = true;
  drag_from_ = Engine::of(world()).ui().press_point;  // the content stays under the finger from the press on
  content_from_ = c->position();
}

void ScrollView::ui_drag() {
  Object* c = content.get();
  if (!c || !dragging_) return;
  Vec3 goal = content_from_ + (Engine::of(world()).ui().point - drag_from_);
  move_content(goal - c->position());
}

void ScrollView::ui_scroll(Vec3 n) {
  float dx = n.x, dy = n.y;
  // A view that scrolls only sideways takes the usual up-down wheel: up goes back.
  if (horizontal && !vertical && std::fabs(dx) < std::fabs(dy)) dx = -dy, dy = 0;
  // With n.y = 1 and wheel_step 0.5 the content goes down by 0.5, which brings what lies above
  // into view.
  move_content({-dx * wheel_step, -dy * wheel_step, 0});
}

void ScrollView::check(CheckCtx& ctx) const {
  const Object* c = content.get();
  if (c && object().is_descendant_of(c)) ctx.error(*this, "content", "is the view's own object or holds it");
}

}  // namespace taman
