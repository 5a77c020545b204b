/*
 * Lays out, hit-tests and arranges UI elements and passes presses and clicks on to their bound
 * calls. For text, text_frame turns the element's scaled size into em units and a LayoutCache
 * reuses the last layout while its inputs stay the same. For the pointer, UiSystem finds the
 * frontmost element's object with hit, leaving out those clipped away at the point, and bubble
 * climbs the parents to a component with a wanted hook.
 */
#include "ui.h"

#include <cmath>
#include <string>

#include "font.h"
#include "escape.h"
#include "world.h"
#include "engine.h"

namespace taman {

// Compares against a box centred on the object, edges included. z and rotation play no part, and
// fabs lets a mirrored (negative) scale keep its size.
bool UiElement::hit(Vec3 p) const {
  Vec3 c = object().position(), s = object().lossy_scale();
  return std::fabs(p.x - c.x) <= std::fabs(width * s.x) / 2 && std::fabs(p.y - c.y) <= std::fabs(height * s.y) / 2;
}

const Font& World::font() {
  if (!font_) {
    std::string error;
    font_ = Font::open_app(app_.dir, error);
    if (!font_) {
      // The app's own font unusable: the system font; without one, fixed widths.
      const std::string path = app_font_path(app_.dir);
      std::string why;
      if (!app_font_file(app_.dir).empty()) font_ = Font::open(kSystemFontPath, why);
      log("font " + quoted_value(path) + " cannot be read (" + error + "); text is " +
          (font_ ? "drawn with the system font" : "laid out with fixed widths"));
      // Comes after the log line, which tells from a null font_ that the system font failed too.
      if (!font_) font_ = Font::fallback();
    }
  }
  return *font_;
}

UiElement::TextFrame UiElement::text_frame(float font_size) const {
  Vec3 c = object().position(), s = object().lossy_scale();
  float w = std::fabs(width * s.x), em = std::fabs(font_size * s.y);
  // A zero em gives a box width of 0 instead of a division by zero. A box 4 wide with an em of 0.5
  // is 8 em wide.
  return {c.x - w / 2, c.y, em, em > 0 ? w / em : 0};
}

const TextLayout& LayoutCache::get(const Font& font, const std::string& text, const TextStyle& style) {
  const bool is_long = text.size() > kMaxShownTextBytes;
  // long_ tells a text of exactly kMaxShownTextBytes from a longer one with the same start, whose
  // layout is marked as cut.
  if (valid_ && font_ == &font && style_ == style && long_ == is_long && text.compare(0, kMaxShownTextBytes, text_) == 0)
    return layout_;
  layout_ = lay_out(font, text, style);
  text_.assign(text, 0, kMaxShownTextBytes);
  long_ = is_long;
  style_ = style;
  font_ = &font;
  valid_ = true;
  return layout_;
}

const TextLayout& Label::layout() const {
  TextFrame f = text_frame(font_size);
  return cache_.get(Engine::of(world()).font(), text, {f.box_em, true, align, rich_});
}

namespace {
void warn_long(CheckCtx& ctx, const Component& c, const char* field, const std::string& text) {
  if (text.size() > kMaxShownTextBytes)
    ctx.warning(c, field,
                "the text is " + std::to_string(text.size()) + " bytes long; only its first " +
                    std::to_string(kMaxShownTextBytes) + " bytes are shown");
}
}  // namespace

void Label::check(CheckCtx& ctx) const { warn_long(ctx, *this, "text", text); }
void InputField::check(CheckCtx& ctx) const {
  warn_long(ctx, *this, "text", text);
  warn_long(ctx, *this, "placeholder", placeholder);
}
const TextLayout& InputField::layout(bool ph) const {
  TextFrame f = text_frame(font_size);
  // Text and placeholder share one cache, so asking for the other one can replace the layout
  // behind an earlier reference.
  return cache_.get(Engine::of(world()).font(), ph ? placeholder : text, {f.box_em, false, Align::Left, rich_});
}

std::string RichTextLabel::plain_text() const { return taman::plain_text(text, true); }

int RichTextLabel::link_at(Vec3 p) const {
  TextFrame f = text_frame(font_size);
  // Written this way round so that a NaN em is turned away as well as zero.
  if (!(f.em > 0)) return -1;
  const TextLayout& l = layout();
  // World y goes up, layout y down from the top. Two lines of 1.2 em at an em of 0.5 are 1.2 high,
  // so the top lies 0.6 above the middle.
  float top = f.middle + l.height() * f.em / 2;
  return l.link_at((p.x - f.left) / f.em, (top - p.y) / f.em);
}

std::string RichTextLabel::link_text(int i) const {
  const TextLayout& l = layout();
  return i >= 0 && size_t(i) < l.links.size() ? l.links[size_t(i)].text : std::string();
}

std::string RichTextLabel::link_id(int i) const {
  const TextLayout& l = layout();
  return i >= 0 && size_t(i) < l.links.size() ? l.links[size_t(i)].id : std::string();
}

void VerticalLayout::arrange() {
  float y = 0;
  for (Object* c : object().children()) {
    if (!c->active_self()) continue;
    float h = 1;
    for (const auto& comp : c->components())
      if (const UiElement* e = as_ui(comp.get())) {
        h = std::fabs(e->height * c->local_scale().y);
        break;
      }
    // An infinite or NaN height would spread through y to the children after it.
    if (!std::isfinite(h)) h = 0;
    Vec3 p = c->local_position();
    // Children are placed by their centre: with heights 1 and 2 and spacing 0.1 they land at -0.5
    // and -2.1.
    float want = y - h / 2;
    if (p.y != want) c->set_local_position({p.x, want, p.z});
    y -= h + spacing;
  }
}

void InputField::ui_down() { Engine::of(world()).ui().focused = object().ref(); }

void Button::ui_click(int button) {
  if (!interactable || button != 0) return;
  std::vector<Binding> calls = on_click;  // a call may change the list
  for (const Binding& b : calls) b.invoke();
}

void UiEvents::ui_down() {
  std::vector<Binding> calls = on_down;
  for (const Binding& b : calls) b.invoke();
}
void UiEvents::ui_up() {
  std::vector<Binding> calls = on_up;
  for (const Binding& b : calls) b.invoke();
}
void UiEvents::ui_click(int button) {
  if (button != 0) return;
  std::vector<Binding> calls = on_click;
  for (const Binding& b : calls) b.invoke();
}

Object* UiSystem::hit(World& w, Vec3 p) {
  if (elements_version_ != Engine::of(w).order_version()) {
    elements_.clear();
    for (Object* o : Engine::of(w).hierarchy()) {
      if (!o->active()) continue;
      for (const auto& c : o->components())
        if (const UiElement* e = as_ui(c.get()); e && c->enabled()) elements_.push_back(e);
    }
    elements_version_ = Engine::of(w).order_version();
  }
  // An object is hit by its first element with raycast on that contains
  // the point, unless a clip leaves the point outside; nearest wins, and a
  // later one in hierarchy order on a tie. An object's elements are neighbours.
  Object* best = nullptr;
  float best_z = 0;
  const Object* done = nullptr;
  for (const UiElement* e : elements_) {
    Object& o = e->object();
    // raycast is read here, not when the list is built, so switching it needs no rebuild.
    if (&o == done || !e->raycast || !e->hit(p)) continue;
    done = &o;
    if (!clips_.empty() && clipped_out(o, p)) continue;
    float z = o.position().z;
    if (!best || z <= best_z) {
      best = &o;
      best_z = z;
    }
  }
  return best;
}

Object* UiSystem::bubble(Object* o, uint32_t hooks) {
  for (; o; o = o->parent())
    for (const auto& c : o->components())
      if (c->type().hooks & hooks) return o;
  return nullptr;
}

void UiSystem::add_clip(ObjRef content, const UiElement* view) {
  // Dropping the old entry first keeps at most one clip per view. The view is a raw pointer, so
  // its clip must be removed before the element is destroyed.
  remove_clip(view);
  clips_.push_back({content, view});
}

void UiSystem::remove_clip(const UiElement* view) {
  std::erase_if(clips_, [view](const Clip& c) { return c.view == view; });
}

bool UiSystem::clipped_out(const Object& o, Vec3 p) const {
  for (const Clip& c : clips_) {
    const Object* content = c.content.get();
    // One clip that misses the point is enough; a clip whose content is gone hides nothing.
    if (content && o.is_descendant_of(content) && !c.view->hit(p)) return true;
  }
  return false;
}

}  // namespace taman
