// Step 4 of the frame: the pointer's hover, press, hold and release on 2D
// colliders and UI elements, UI drags and the scroll wheel, and typed text
// into the focused input.
#include "physics2d.h"
#include "ui.h"
#include "world_internal.h"

namespace taman {

void World::run_pointer() {
  Input& in = input_;
  if (covered_) {  // a full-screen ad takes the pointer: a press under way is dropped
    pressed_ = {};
    ui_->pressed = {};
    return;
  }
  CameraView cv = camera_view();
  Vec3 wp = cv.screen_to_world({in.pointer.x, in.pointer.y, -cv.position.z});

  // With no live collider nothing can be hit. Right after the overlap step
  // the pick looks in its grid; once a hook has run it tests the live colliders.
  Object* over = physics_->live_count() ? physics_->pick(*this, wp) : nullptr;
  if (!hover_.is(over)) {
    each_component(hover_.get(), H_PEXIT, [](Component& c) { c.pointer_exit(); });
    hover_ = ObjRef(over);
    each_component(over, H_PENTER, [](Component& c) { c.pointer_enter(); });
  }

  UiSystem& ui = *ui_;
  ui.point = wp;
  const bool moved = !(in.pointer == ui.last_screen);
  ui.last_screen = in.pointer;
  constexpr uint32_t drag_hooks = H_UIDRAGBEGIN | H_UIDRAG | H_UIDRAGEND;
  auto drag = [](Component& c) { c.ui_drag(); };

  if (in.pointer_pressed()) {
    Object* ui_raw = ui.hit(*this, wp);
    Object* ui_hit = UiSystem::bubble(ui_raw, H_UIDOWN | H_UIUP | H_UICLICK);
    ui.focused = {};
    ui.pressed = ObjRef(ui_hit);
    ui.press_button = in.pointer_button;
    ui.drag_target = ObjRef(UiSystem::bubble(ui_raw, drag_hooks));
    ui.dragging = false;
    ui.press_screen = in.pointer;
    ui.press_point = wp;
    each_component(ui_hit, H_UIDOWN, [](Component& c) { c.ui_down(); });
    Object* hit = physics_->live_count() ? physics_->pick(*this, wp) : nullptr;
    pressed_ = ObjRef(hit);
    each_component(hit, H_PDOWN, [](Component& c) { c.pointer_down(); });
  } else if (in.pointer_down && in.prev_pointer_down) {
    each_component(pressed_.get(), H_PHELD, [](Component& c) { c.pointer_held(); });
    Object* target = ui.drag_target.get();
    if (!ui.dragging && target && (in.pointer - ui.press_screen).sqr_length() >= UiSystem::kDragThreshold * UiSystem::kDragThreshold) {
      // The drag begins; a press on another element (a button inside a
      // scroll view) is released without a click.
      ui.dragging = true;
      each_component(target, H_UIDRAGBEGIN, [](Component& c) { c.ui_drag_begin(); });
      if (Object* p = ui.pressed.get(); p && p != target) {
        ui.pressed = {};
        each_component(p, H_UIUP, [](Component& c) { c.ui_up(); });
      }
      each_component(ui.drag_target.get(), H_UIDRAG, drag);
    } else if (ui.dragging && moved) {
      each_component(target, H_UIDRAG, drag);
    }
  } else if (in.pointer_released()) {
    Object* was = pressed_.get();
    pressed_ = {};
    each_component(was, H_PUP, [](Component& c) { c.pointer_up(); });
    Object* dragged = ui.dragging ? ui.drag_target.get() : nullptr;
    if (dragged && moved) each_component(dragged, H_UIDRAG, drag);  // the last stretch, then the release
    Object* ui_was = ui.pressed.get();
    ui.pressed = {};
    if (ui_was) {
      each_component(ui_was, H_UIUP, [](Component& c) { c.ui_up(); });
      if (ui.pick(*this, wp) == ui_was) {
        int b = ui.press_button;
        each_component(ui_was, H_UICLICK, [b](Component& c) { c.ui_click(b); });
      }
    }
    ui.dragging = false;
    ui.drag_target = {};
    each_component(dragged, H_UIDRAGEND, [](Component& c) { c.ui_drag_end(); });
  }

  if (in.wheel.x != 0 || in.wheel.y != 0) {
    Vec3 notches = in.wheel;
    each_component(UiSystem::bubble(ui.hit(*this, wp), H_UISCROLL), H_UISCROLL,
                   [notches](Component& c) { c.ui_scroll(notches); });
  }

  if (Object* f = ui_->focused.get(); f && (!in.typed.empty() || in.backspaces > 0)) {
    auto edit = [&](std::string& text) {
      for (int i = 0; i < in.backspaces && !text.empty(); ++i) {
        size_t k = text.size() - 1;
        while (k > 0 && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80) --k;
        text.erase(k);
      }
      text += in.typed;
    };
    for (const auto& c : f->components())
      if (c->type().caps.typed) {
        edit(as_text(c.get())->text);
        break;
      }
  }
}

}  // namespace taman
