#pragma once
// The scene's camera: orthographic, `size` being half the visible height in
// world units. The first camera of the scene is its main camera.
#include "component.h"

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
};

}  // namespace taman
