#pragma once
// The scene's camera: orthographic, `size` being half the visible height in
// world units. The first camera of the scene is its main camera.
#include <cmath>
#include <string>

#include "budgets.h"
#include "component.h"
#include "format.h"

namespace taman {

class Camera : public Component {
 public:
  float size = 5.0f;
  Color background{0.53f, 0.81f, 0.98f, 1};

  static void declare(Decl<Camera>& d) {
    d.doc("The scene's orthographic camera; size is half the visible height.");
    d.field("size", &Camera::size, "half the visible height, in world units (orthographic)");
    d.field("background", &Camera::background,
            "colour that fills the screen behind everything (red, green, blue, alpha from 0 to 1)");
  }
  // A smaller size makes a world unit span more pixels than the drawing budget allows.
  void check(CheckCtx& ctx) const override {
    if (!(size >= kMinCameraSize) || !std::isfinite(size))
      ctx.error(*this, "size", "is " + format_number(size) + "; a camera's size must be at least " +
                                   format_number(kMinCameraSize) + " world units");
  }
};

}  // namespace taman
