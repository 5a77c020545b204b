#pragma once
// Markers of objects that are shown or hidden per platform. Each hides its
// object once, before its first frame, on the platform it names:
//   objandroid on Android, objdesktop on desktop, objhtml on html, and
//   exitdisable on html (a web page cannot quit, so exit buttons go).
// On every other platform they leave the object as the scene made it.
#include "platform/component.h"
#include "platform/services.h"

namespace taman {

void hide_on(Component& c, Platform p);

class objandroid : public Component {
 public:
  void start() override { hide_on(*this, Platform::Android); }
  static void declare(Decl<objandroid>& d) { d.doc("Hides its object when the app runs on Android."); }
};

class objdesktop : public Component {
 public:
  void start() override { hide_on(*this, Platform::Desktop); }
  static void declare(Decl<objdesktop>& d) { d.doc("Hides its object when the app runs on desktop."); }
};

class objhtml : public Component {
 public:
  void start() override { hide_on(*this, Platform::Html); }
  static void declare(Decl<objhtml>& d) { d.doc("Hides its object when the app runs in a web page (html)."); }
};

class exitdisable : public Component {
 public:
  void start() override { hide_on(*this, Platform::Html); }
  static void declare(Decl<exitdisable>& d) {
    d.doc("Marks an exit control; hides it in a web page (html), where the app cannot quit.");
  }
};

}  // namespace taman
