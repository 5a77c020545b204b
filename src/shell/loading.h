#pragma once
// The loading screen: writes the start-up sound defaults, pauses, then loads
// the next scene.
#include <string>

#include "platform/component.h"

namespace taman {

class loading : public Component {
 public:
  std::string load;  // the scene loaded after the pause
  float jeda = 0;    // the pause, in seconds of game time

  void pindah() {}  // kept for bindings; does nothing
  void start() override;
  void check(CheckCtx& ctx) const override;

  static void declare(Decl<loading>& d) {
    d.doc("Loading screen: writes the sound defaults, waits `jeda` seconds, loads `load`.");
    d.field("load", &loading::load, TextKind::Scene, "name of the scene loaded when the pause is over");
    d.field("jeda", &loading::jeda, "length of the pause on the loading screen, in seconds");
    d.op("pindah", &loading::pindah);
  }
};

}  // namespace taman
