#pragma once
// Turns its object at a steady speed: a component that acts every frame.
#include "platform/component.h"
#include "platform/object.h"
#include "platform/world.h"

namespace studio {

class spinner : public taman::Component {
 public:
  float speed = 90;  // degrees per second, counter-clockwise

  // Each frame: the turn of the time since the last frame (the frame's delta
  // time, in seconds), so the speed does not depend on the frame rate.
  void update() override {
    taman::Object& o = object();
    o.set_local_rotation(o.local_rotation() + speed * world().delta_time());
  }

  static void declare(taman::Decl<spinner>& d) {
    d.doc("Turns its object about z at `speed` degrees per second.");
    d.field("speed", &spinner::speed, "Degrees turned per second, counter-clockwise (negative: clockwise).");
  }
};

}  // namespace studio
