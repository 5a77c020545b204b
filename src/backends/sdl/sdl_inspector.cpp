// The inspector panel of the window and the web page: drawn with the
// engine's own text after the scene, and the window's events while it is
// open. The values, edits and saving are the model's (platform/inspect.h).
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/component.h"
#include "platform/escape.h"
#include "platform/text_layout.h"
#include "sdl_player.h"

namespace taman::sdl {

namespace {

constexpr float kEm = 13, kRow = 18, kPad = 6;
const Color kPanel{0.08f, 0.09f, 0.12f, 0.92f}, kText{0.92f, 0.93f, 0.96f, 1}, kGrey{0.55f, 0.57f, 0.62f, 1},
    kDesc{0.62f, 0.68f, 0.76f, 1}, kPick{1, 0.85f, 0.2f, 1}, kSel{0.3f, 0.85f, 1, 1}, kRowSel{0.2f, 0.35f, 0.55f, 1},
    kBox{0.16f, 0.18f, 0.23f, 1}, kEdit{0.25f, 0.22f, 0.1f, 1}, kBad{1, 0.45f, 0.4f, 1}, kGood{0.5f, 0.95f, 0.55f, 1};

bool in_box(const SDL_FRect& r, float x, float y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

// A value shown as a JSON string, as typed: without its quotes and escapes.
std::string unquoted(const std::string& v) {
  nlohmann::json j = nlohmann::json::parse(v, nullptr, false);
  return j.is_string() ? j.get<std::string>() : v;
}

std::string choosing_key(int component, const std::string& field) { return std::to_string(component) + "/" + field; }

}  // namespace

const InspectorBox* Player::inspector_box(InspectorBox::What what, const std::string& field) const {
  for (const InspectorBox& b : iv_.boxes) {
    if (b.what != what) continue;
    if (field.empty() || b.field == field) return &b;
    // "TYPE.FIELD": the value of a field of the component of that type.
    if (b.component >= 0 && b.object) {
      const auto& comps = b.object->components();
      if (size_t(b.component) < comps.size() && comps[size_t(b.component)]->type().name + "." + b.field == field)
        return &b;
    }
  }
  return nullptr;
}

// Draws one frame of the inspector: the pen of the panel (text, boxes and
// outlines in frame pixels, y down), where its parts go, and one function
// per part. Each place that takes a click is added to the view's boxes.
struct Player::InspectorDraw {
  Player& p;
  Engine& w;
  Inspector& in;
  InspectorView& iv;
  Object* sel;
  float W, H;  // the frame
  float pw = 0, x0 = 0, top = 0, split = 0;  // the panel's width, its text's left, the tree's top and foot

  void text(const std::string& s, float x, float y, Color c, float em = kEm) {
    TextLayout l = lay_out(w.font(), s, {0, false, Align::Left, false});
    p.draw_layout(l, x, y + (kRow - l.line_height * em) / 2, em, c);
  }
  float width(const std::string& s) {
    TextLayout l = lay_out(w.font(), s, {0, false, Align::Left, false});
    return l.lines.empty() ? 0.0f : l.lines[0].width * kEm;
  }
  void fill(SDL_FRect q, Color c) {
    p.record_fill(q, uint8_t(c.r * 255), uint8_t(c.g * 255), uint8_t(c.b * 255), uint8_t(c.a * 255));
  }
  void outline(SDL_FRect q, Color c, float t) {
    fill({q.x, q.y, q.w, t}, c);
    fill({q.x, q.y + q.h - t, q.w, t}, c);
    fill({q.x, q.y + t, t, q.h - 2 * t}, c);
    fill({q.x + q.w - t, q.y + t, t, q.h - 2 * t}, c);
  }
  // A box of the model (origin bottom left) in frame pixels.
  bool frame_box(const Object& o, SDL_FRect& q) {
    float bx0, by0, bx1, by1;
    if (!in.screen_box(o, bx0, by0, bx1, by1)) return false;
    q = {bx0, H - by1, bx1 - bx0, by1 - by0};
    return true;
  }
  void clip(const SDL_FRect& r) {
    SDL_Rect c{int(r.x), int(r.y), int(r.w), int(r.h)};
    p.record_clip(&c);
  }
  // A row of the values at `at` is inside their part of the panel.
  bool shown(float at) const { return at + kRow > split && at < split + iv.details.h; }

  // The panel at the right of the frame: a header, the tree in the upper
  // third, the values below it, a line for the last outcome at the foot.
  void lay_out_panel() {
    pw = std::min(W, std::max(300.0f, W * 0.42f));
    iv.panel = {W - pw, 0, pw, H};
    x0 = iv.panel.x + kPad;
    top = kRow + 6;
    split = std::round(top + (H - top) * 0.3f);
    iv.tree = {iv.panel.x, top, pw, split - top};
    iv.details = {iv.panel.x, split, pw, H - split - kRow};
    if (!iv.detailed.is(sel)) iv.details_scroll = 0, iv.detailed = ObjRef(sel);
  }

  // On the scene: the selected object, and the one under the pointer with
  // its path; the position of the one being dragged as it moves.
  void scene_marks() {
    SDL_FRect q;
    if (sel && frame_box(*sel, q)) outline(q, kSel, 2);
    Object* hover = iv.pointer_in && !in_box(iv.panel, iv.pointer.x, H - iv.pointer.y) ? in.under(iv.pointer) : nullptr;
    if (hover && frame_box(*hover, q)) {
      if (hover != sel) outline(q, kPick, 2);
      std::string label = printable(hover->path());
      float lw = width(label) + 8;
      float lx = std::clamp(q.x, 0.0f, std::max(0.0f, iv.panel.x - lw));
      float ly = q.y >= kRow + 2 ? q.y - kRow - 2 : q.y + q.h + 2;
      fill({lx, ly, lw, kRow}, {0, 0, 0, 0.75f});
      text(label, lx + 4, ly, kPick);
    }
    if (iv.dragged && sel) {
      std::string pos;
      for (const InspectSection& s : in.sections(*sel))
        for (const InspectField& f : s.fields)
          if (s.component < 0 && f.name == "position") pos = "position " + f.value;
      if (frame_box(*sel, q)) {
        fill({q.x, q.y + q.h + 2, 8 + width(pos), kRow}, {0, 0, 0, 0.75f});
        text(pos, q.x + 4, q.y + q.h + 2, kSel);
      }
    }
  }

  // The panel's ground and header: its title, the "save to scene" button,
  // and the line between the tree and the values.
  void header() {
    fill(iv.panel, kPanel);
    text("Inspector   F2 closes", x0, 2, kText);
    if (in.saving) {
      std::string label = in.unsaved() ? "save to scene (" + std::to_string(in.unsaved()) + ")" : "save to scene";
      float bw = width(label) + 12;
      SDL_FRect b{W - bw - kPad, 2, bw, kRow};
      fill(b, in.unsaved() ? kRowSel : kBox);
      text(label, b.x + 6, b.y, in.unsaved() ? kText : kGrey);
      iv.boxes.push_back({InspectorBox::Save, b});
    }
    fill({iv.panel.x, split - 1, pw, 1}, kGrey);
  }

  // The scene's tree, scrolled: a row per object with its fold mark.
  void tree() {
    clip(iv.tree);
    std::vector<InspectRow> rows = in.tree();
    iv.tree_scroll = std::clamp(iv.tree_scroll, 0.0f, std::max(0.0f, float(rows.size()) * kRow - iv.tree.h));
    float y = top - iv.tree_scroll;
    for (const InspectRow& r : rows) {
      if (y + kRow > top && y < split) {
        SDL_FRect row{iv.panel.x, y, pw, kRow};
        if (r.object.get() == sel) fill(row, kRowSel);
        float x = x0 + float(r.depth) * 14;
        if (r.has_children) {
          text(r.collapsed ? "+" : "-", x, y, kGrey);
          iv.boxes.push_back({InspectorBox::Fold, {x - 3, y, 14, kRow}, r.object});
        }
        text(r.name.empty() ? "(no name)" : printable(r.name), x + 14, y, r.active ? kText : kGrey);
        iv.boxes.push_back({InspectorBox::Row, {x + 12, y, iv.panel.x + pw - x - 12, kRow}, r.object});
      }
      y += kRow;
    }
  }

  // The selected object's values, section by section, scrolled.
  void details() {
    clip(iv.details);
    float y = split + 2 - iv.details_scroll;
    if (!sel) {
      text("Click an object in the scene or the tree.", x0, y, kGrey);
    } else {
      if (shown(y))
        text(printable(sel->path()) + (sel->active() ? "" : "  (inactive)"), x0, y, sel->active() ? kSel : kGrey);
      y += kRow;
      for (const InspectSection& s : in.sections(*sel)) {
        const char* off = s.enabled ? "" : s.component < 0 ? "  (inactive)" : "  (disabled)";
        if (shown(y)) text(s.title + off, x0, y, s.enabled ? kText : kGrey);
        y += kRow;
        for (const InspectField& f : s.fields) field(s, f, y);
      }
    }
    const float content = y + iv.details_scroll - split;
    iv.details_scroll = std::clamp(iv.details_scroll, 0.0f, std::max(0.0f, content - iv.details.h));
    p.record_clip(nullptr);
  }

  // One value at `y` (moved below it): its name, its box (being typed in, or
  // showing the value), an enum's names when they are being chosen from,
  // and its description.
  void field(const InspectSection& s, const InspectField& f, float& y) {
    const float vx = x0 + pw * 0.36f;  // where values start
    const bool editing =
        iv.editing && iv.edit_object.get() == sel && iv.edit_component == s.component && iv.edit_field == f.name;
    if (shown(y)) {
      text((f.state ? "~ " : "") + f.name, x0 + 10, y, f.state ? kGrey : kText);
      SDL_FRect vb{vx, y + 1, iv.panel.x + pw - vx - kPad, kRow - 2};
      if (f.editable) fill(vb, editing ? kEdit : kBox);
      text(editing ? iv.edit_text + "|" : one_line(f.value), vx + 3, y, f.state ? kGrey : kText);
      if (f.editable) iv.boxes.push_back({InspectorBox::Value, vb, ObjRef(sel), s.component, f.name});
    }
    y += kRow;
    if (iv.choosing == choosing_key(s.component, f.name) && !f.choices.empty()) {
      for (const std::string& c : f.choices) {
        if (shown(y)) {
          SDL_FRect cb{vx + 10, y + 1, iv.panel.x + pw - vx - kPad - 10, kRow - 2};
          fill(cb, one_line(f.value) == c || f.value == "\"" + c + "\"" ? kRowSel : kBox);
          text(c, cb.x + 3, y, kText);
          iv.boxes.push_back({InspectorBox::Choice, cb, ObjRef(sel), s.component, f.name, c});
        }
        y += kRow;
      }
    }
    if (!f.desc.empty()) {
      if (shown(y)) text(f.desc, x0 + 18, y, kDesc, kEm * 0.85f);
      y += kRow * 0.9f;
    }
  }

  // The last outcome along the panel's foot, or how an edit ends.
  void foot() {
    fill({iv.panel.x, H - kRow, pw, kRow}, {0, 0, 0, 0.6f});
    if (!iv.message.empty()) text(one_line(iv.message), x0, H - kRow, iv.message_bad ? kBad : kGood);
    else if (iv.editing) text("Enter sets the value, Escape leaves it", x0, H - kRow, kGrey);
  }
};

// The inspector in stages: 1. where the panel's parts go, 2. the marks on
// the scene, 3. the panel's header, 4. the tree, 5. the selected object's
// values, 6. the last outcome.
void Player::draw_inspector(Engine& w) {
  Inspector& in = *inspector_;
  in.follow();
  iv_.boxes.clear();
  InspectorDraw d{*this, w, in, iv_, in.selected(), float(target_w_), float(target_h_)};
  d.lay_out_panel();  // 1
  d.scene_marks();    // 2
  d.header();         // 3
  d.tree();           // 4
  d.details();        // 5
  d.foot();           // 6
}

void Player::inspector_commit() {
  iv_.editing = false;
  Object* o = iv_.edit_object.get();
  if (!o) return;
  std::string problem;
  if (inspector_->edit(*o, iv_.edit_component, iv_.edit_field, iv_.edit_text, problem)) {
    iv_.message = iv_.edit_field + " set";
    iv_.message_bad = false;
  } else {
    iv_.message = iv_.edit_field + ": " + problem;
    iv_.message_bad = true;
  }
}

void Player::inspector_click(float x, float y) {
  Inspector& in = *inspector_;
  if (iv_.editing) inspector_commit();  // a click elsewhere sets what was typed
  for (const InspectorBox& b : iv_.boxes) {
    if (!in_box(b.rect, x, y)) continue;
    Object* o = b.object.get();
    switch (b.what) {
      case InspectorBox::Fold:
        if (o) in.toggle_collapsed(*o);
        return;
      case InspectorBox::Row:
        in.select(o);
        iv_.choosing.clear();
        return;
      case InspectorBox::Save: {
        std::vector<std::string> problems;
        const bool any = in.unsaved() > 0;
        iv_.message_bad = !in.save(problems);
        iv_.message = iv_.message_bad ? problems.front() + (problems.size() > 1 ? " (and " + std::to_string(problems.size() - 1) + " more)" : "")
                                      : any ? "saved to the scene file" : "nothing changed to save";
        for (const std::string& p : problems) world_->log("inspector: " + p);
        return;
      }
      case InspectorBox::Choice:
        if (o) {
          iv_.edit_object = b.object, iv_.edit_component = b.component, iv_.edit_field = b.field;
          iv_.edit_text = b.choice;
          inspector_commit();
        }
        iv_.choosing.clear();
        return;
      case InspectorBox::Value: {
        if (!o) return;
        std::string value;
        const InspectField* f = nullptr;
        std::vector<InspectSection> secs = in.sections(*o);
        for (const InspectSection& s : secs)
          if (s.component == b.component)
            for (const InspectField& g : s.fields)
              if (g.name == b.field) f = &g;
        if (!f) return;
        if (f->kind == Kind::Bool) {  // a click turns it over
          iv_.edit_object = b.object, iv_.edit_component = b.component, iv_.edit_field = b.field;
          iv_.edit_text = f->value == "true" ? "false" : "true";
          inspector_commit();
        } else if (f->kind == Kind::Enum) {
          std::string k = choosing_key(b.component, b.field);
          iv_.choosing = iv_.choosing == k ? "" : k;
        } else {
          iv_.editing = true;
          iv_.edit_object = b.object, iv_.edit_component = b.component, iv_.edit_field = b.field;
          // A string is typed as it is, without its quotes.
          iv_.edit_text = f->kind == Kind::String && f->value.size() >= 2 && f->value.front() == '"'
                              ? unquoted(f->value)
                              : f->value;
          iv_.message.clear();
        }
        return;
      }
    }
  }
}

// The fingers on the screen, for the three-finger hold: its start when a
// third goes down, its end when the count changes (watched while closed too).
void Player::inspector_fingers(const SDL_Event& e) {
  const size_t before = iv_.fingers.size();
  if (e.type == SDL_FINGERDOWN) iv_.fingers.insert(int64_t(e.tfinger.fingerId));
  else iv_.fingers.erase(int64_t(e.tfinger.fingerId));
  const size_t n = iv_.fingers.size();
  if (n == 3 && before == 2) iv_.three_since = std::max<uint32_t>(1, SDL_GetTicks());
  else if (n != 3) iv_.three_since = 0;
  if (n == 0) iv_.gesture_done = false;
}

void Player::inspector_toggle() {
  Inspector& in = *inspector_;
  in.set_open(!in.is_open());
  iv_.editing = iv_.pressed = false;
  iv_.dragged = {};
  iv_.choosing.clear();
  iv_.message.clear();
  if (in.is_open()) {
    // The game lets go of what it held: the inspector has the pointer now.
    Input& input = world_->input();
    input.pointer_down = false;
    for (Touch& t : input.touches) t.phase = TouchPhase::Cancelled;
    finger_ids_.clear();
    pointer_finger_ = -1;
  }
  stale_ = true;
}

// The mouse, or one finger: a press on the panel clicks it, a press on the
// scene selects what is under it, and moving while pressed drags it.
void Player::inspector_pointer(const SDL_Event& e) {
  Inspector& in = *inspector_;
  const bool finger = e.type == SDL_FINGERDOWN || e.type == SDL_FINGERMOTION || e.type == SDL_FINGERUP;
  if (!finger && e.motion.which == SDL_TOUCH_MOUSEID) return;
  if (finger && (iv_.fingers.size() > 1 || iv_.gesture_done)) return;  // only one finger points
  Vec3 p;
  if (finger) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    p = to_screen(e.tfinger.x * float(ww), e.tfinger.y * float(wh));
  } else if (e.type == SDL_MOUSEMOTION) {
    p = to_screen(float(e.motion.x), float(e.motion.y));
  } else {
    p = to_screen(float(e.button.x), float(e.button.y));
  }
  iv_.pointer = p;
  iv_.pointer_in = true;
  const bool down = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN;
  const bool up = e.type == SDL_MOUSEBUTTONUP || e.type == SDL_FINGERUP;
  const float fx = p.x, fy = float(target_h_) - p.y;
  CameraView cv = world_->camera_view();
  Vec3 wp = cv.screen_to_world({p.x, p.y, -cv.position.z});
  if (down && (finger || e.button.button == SDL_BUTTON_LEFT)) {
    if (in_box(iv_.panel, fx, fy)) return inspector_click(fx, fy);
    if (iv_.editing) inspector_commit();
    Object* o = in.under(p);
    in.select(o);
    iv_.choosing.clear();
    iv_.pressed = o != nullptr;
    iv_.dragged = ObjRef(o);
    if (o) iv_.grab = o->position() - wp;
  } else if (up) {
    iv_.pressed = false;
    iv_.dragged = {};
  } else if (!down && !up && iv_.pressed) {
    if (Object* o = iv_.dragged.get()) in.move(*o, wp + iv_.grab);
  }
}

// The wheel scrolls the part of the panel under the pointer.
void Player::inspector_wheel(const SDL_Event& e) {
  if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
  const float fx = iv_.pointer.x, fy = float(target_h_) - iv_.pointer.y;
  float d = -e.wheel.preciseY * kRow * 3 * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
  if (in_box(iv_.tree, fx, fy)) iv_.tree_scroll = std::max(0.0f, iv_.tree_scroll + d);
  else if (in_box(iv_.details, fx, fy)) iv_.details_scroll = std::max(0.0f, iv_.details_scroll + d);
}

// Keys while typing a value: Enter sets it, Escape leaves it, Backspace
// takes off the last character (UTF-8). Else Escape closes a list of choices.
void Player::inspector_key(SDL_Keycode k) {
  if (!iv_.editing) {
    if (k == SDLK_ESCAPE) iv_.choosing.clear();
    return;
  }
  if (k == SDLK_RETURN || k == SDLK_KP_ENTER) {
    inspector_commit();
  } else if (k == SDLK_ESCAPE) {
    iv_.editing = false;
  } else if (k == SDLK_BACKSPACE && !iv_.edit_text.empty()) {
    size_t n = iv_.edit_text.size() - 1;
    while (n > 0 && (static_cast<unsigned char>(iv_.edit_text[n]) & 0xC0) == 0x80) --n;
    iv_.edit_text.erase(n);
  }
}

// F2 opens and closes the inspector; while it is open it takes the pointer,
// the wheel and the keys (true: the game does not see the event).
bool Player::inspector_event(const SDL_Event& e) {
  if (!inspector_ || !world_) return false;
  if (e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP) inspector_fingers(e);
  if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F2) {
    if (!e.key.repeat) inspector_toggle();
    return true;
  }
  if (!inspector_->is_open()) return false;
  switch (e.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      inspector_pointer(e);
      return true;
    case SDL_MOUSEWHEEL:
      inspector_wheel(e);
      return true;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) iv_.pointer_in = false;
      return false;
    case SDL_KEYDOWN:
      inspector_key(e.key.keysym.sym);
      return true;
    case SDL_KEYUP:
      return true;
    case SDL_TEXTINPUT:
      if (iv_.editing) iv_.edit_text += e.text.text;
      return true;
    default:
      return false;
  }
}

void Player::inspector_tick() {
  if (!inspector_ || iv_.three_since == 0 || iv_.gesture_done) return;
  if (SDL_GetTicks() - iv_.three_since < kThreeFingerMs) return;
  iv_.gesture_done = true;
  iv_.three_since = 0;
  SDL_Event f2{};
  f2.type = SDL_KEYDOWN;
  f2.key.keysym.sym = SDLK_F2;
  inspector_event(f2);
}

}  // namespace taman::sdl
