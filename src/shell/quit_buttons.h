#pragma once
// Quit buttons: a pointer release on the object, or a bound Quit(), closes the app.
#include "platform/component.h"
#include "platform/world.h"

namespace taman {

class yes_exit : public Component {
 public:
  void Quit() { world().quit(); }
  void pointer_up() override { Quit(); }
  static void declare(Decl<yes_exit>& d) {
    d.doc("Quits the app on a pointer release or when `Quit` is called (the yes of an exit popup).");
    d.op("Quit", &yes_exit::Quit);
  }
};

class exitapp : public Component {
 public:
  void Quit() { world().quit(); }
  void pointer_up() override { Quit(); }
  static void declare(Decl<exitapp>& d) {
    d.doc("Quits the app on a pointer release or when `Quit` is called.");
    d.op("Quit", &exitapp::Quit);
  }
};

}  // namespace taman
