// Step 4 of the frame: the pointer's hover, press, hold and release on 2D
// colliders and UI elements, and typed text into the focused input.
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

  // Picking walks the hierarchy; with no live collider nothing can be hit.
  Object* over = physics_->live_count() ? physics_->pick(*this, wp) : nullptr;
  if (!hover_.is(over)) {
    each_component(hover_.get(), H_PEXIT, [](Component& c) { c.pointer_exit(); });
    hover_ = ObjRef(over);
    each_component(over, H_PENTER, [](Component& c) { c.pointer_enter(); });
  }

  if (in.pointer_pressed()) {
    Object* ui_hit = ui_->pick(*this, wp);
    ui_->focused = {};
    ui_->pressed = ObjRef(ui_hit);
    ui_->press_button = in.pointer_button;
    each_component(ui_hit, H_UIDOWN, [](Component& c) { c.ui_down(); });
    Object* hit = physics_->live_count() ? physics_->pick(*this, wp) : nullptr;
    pressed_ = ObjRef(hit);
    each_component(hit, H_PDOWN, [](Component& c) { c.pointer_down(); });
  } else if (in.pointer_down && in.prev_pointer_down) {
    each_component(pressed_.get(), H_PHELD, [](Component& c) { c.pointer_held(); });
  } else if (in.pointer_released()) {
    Object* was = pressed_.get();
    pressed_ = {};
    each_component(was, H_PUP, [](Component& c) { c.pointer_up(); });
    Object* ui_was = ui_->pressed.get();
    ui_->pressed = {};
    if (ui_was) {
      each_component(ui_was, H_UIUP, [](Component& c) { c.ui_up(); });
      if (ui_->pick(*this, wp) == ui_was) {
        int b = ui_->press_button;
        each_component(ui_was, H_UICLICK, [b](Component& c) { c.ui_click(b); });
      }
    }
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
