#pragma once
// A minutes-and-seconds countdown on its object's text label; when it runs
// out it hides the first child of its grandparent and shows the second.
#include <string>

#include "platform/component.h"

namespace taman {

class timer : public Component {
 public:
  float detik = 0;  // seconds part, counted down
  float menit = 0;  // minutes part

  void update() override;
  void check(CheckCtx& ctx) const override;
  // "MM : SS" from the whole parts, each padded to two digits.
  static std::string clock_text(float menit, float detik);

  static void declare(Decl<timer>& d) {
    d.doc("Countdown shown as \"MM : SS\"; at time up switches the first two children of its grandparent.");
    d.field("detik", &timer::detik, "seconds part of the remaining time: the start value, then counted down");
    d.field("menit", &timer::menit, "minutes part of the remaining time: the start value, then counted down");
  }
};

}  // namespace taman
