#pragma once
// Screen fit, orientation, a scroll view back at its top, and the touch
// broadcast to 3D objects (docs/shell.md).
#include <vector>

#include "platform/component.h"
#include "platform/physics3d.h"

namespace taman {

// Sets the orthographic size of the camera on its object from the screen's
// aspect ratio, before its first frame and every frame after.
class screen : public Component {
 public:
  // The size the table gives an aspect ratio; false for "not changed" (1.8 or
  // more, and a ratio that is not a number).
  static bool size_for(float aspect, float& size);
  void fit();
  void start() override { fit(); }
  void update() override { fit(); }
  void check(CheckCtx& ctx) const override;
  static void declare(Decl<screen>& d) {
    d.doc("Fits the camera on its object to the screen: an orthographic size by aspect ratio, 4:3 to about 16:9; "
          "wider screens keep the editor's size.");
  }
};

// Turns the screen to landscape or portrait.
class orientation : public Component {
 public:
  bool lanscape = false;
  bool onstart = false;
  // Landscape when `lanscape`, else portrait.
  void rotate();
  void start() override {
    if (onstart) rotate();
  }
  void pointer_up() override { rotate(); }
  static void declare(Decl<orientation>& d) {
    d.doc("Sets the screen orientation: on a pointer release on its object, before its first frame when onstart, "
          "or through rotate().");
    d.field("lanscape", &orientation::lanscape, "true: landscape (turned counter-clockwise); false: portrait (upright)");
    d.field("onstart", &orientation::onstart, "rotate once before the component's first frame");
    d.op("rotate", &orientation::rotate);
  }
};

// Puts the scroll view on its object back at the top whenever it is shown.
class scrollup : public Component {
 public:
  void on_enable() override;
  void check(CheckCtx& ctx) const override;
  static void declare(Decl<scrollup>& d) {
    d.doc("Sets the vertical position of the scroll view on its object to the top (1) each time it becomes active.");
  }
};

// Sends every touch that lands on a 3D collider as a message to the touched
// object: "OnTouchDown", "OnTouchStay", "OnTouchUp", "OnTouchExit", with the
// world point where the ray met the collider.
class multitouch : public Component {
 public:
  LayerMask touchInputMask;
  std::vector<ObjRef> touchList;   // the objects hit in the current frame, one per hitting touch
  std::vector<ObjRef> touchesOld;  // touchList of the previous frame with touches
  // The latest ray cast; read only within the frame that cast it.
  RayHit hit;

  void update() override;
  void check(CheckCtx& ctx) const override;
  static void declare(Decl<multitouch>& d) {
    d.doc("Turns touches on 3D colliders into messages to the touched objects (OnTouchDown, OnTouchStay, "
          "OnTouchUp, OnTouchExit), casting from the camera on its object.");
    d.field("touchInputMask", &multitouch::touchInputMask, "the layers whose 3D colliders receive touches");
    d.state("touchList", &multitouch::touchList);
    d.state("touchesOld", &multitouch::touchesOld);
  }
};

}  // namespace taman
