#pragma once
// A content component for the touch broadcast: tints a sprite while its
// object is touched and writes each touch message to the trace.
#include "platform/component.h"
#include "platform/sprite.h"

namespace taman {

class touch_glow : public Component {
 public:
  CompRef<Sprite> sprite;
  Color color{1.0f, 0.85f, 0.2f, 1.0f};
  bool touched = false;  // tinted now
  Color before;          // the sprite's colour before the tint

  void OnTouchDown(Vec3 point) { on_touch("OnTouchDown", point, true); }
  void OnTouchStay(Vec3 point) { on_touch("OnTouchStay", point, true); }
  void OnTouchUp(Vec3 point) { on_touch("OnTouchUp", point, false); }
  void OnTouchExit(Vec3 point) { on_touch("OnTouchExit", point, false); }

  static void declare(Decl<touch_glow>& d) {
    d.doc("Tints a sprite while its object is touched (OnTouchDown, OnTouchStay) and back on OnTouchUp or "
          "OnTouchExit; each message is a trace line \"touch NAME MESSAGE X Y Z\".");
    d.field("sprite", &touch_glow::sprite, "the sprite to tint; empty: the sprite on its own object");
    d.field("color", &touch_glow::color, "the tint while touched");
    d.state("touched", &touch_glow::touched).state("before", &touch_glow::before);
    d.message("OnTouchDown", &touch_glow::OnTouchDown);
    d.message("OnTouchStay", &touch_glow::OnTouchStay);
    d.message("OnTouchUp", &touch_glow::OnTouchUp);
    d.message("OnTouchExit", &touch_glow::OnTouchExit);
  }

 private:
  void on_touch(const char* message, Vec3 point, bool glow);
};

}  // namespace taman
