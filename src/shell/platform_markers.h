#pragma once
// Markers of objects that are shown or hidden per platform. Each hides its
// object once, at its first activation (so before the object is ever drawn,
// even when a tap shows it in the middle of a frame), on the platform it names:
//   objandroid on Android, objdesktop on desktop, objhtml on html, and
//   exitdisable on html (a web page cannot quit, so exit buttons go).
// On every other platform they leave the object as the scene made it.
#include "platform/component.h"
#include "platform/services.h"

namespace taman {

void hide_on(Component& c, Platform p);

// Acts once, the first time the component is live (enabled on an object
// active in the hierarchy): before the frame that would first draw its
// object, unlike start(), which waits for the next frame's step 2.
class FirstActivation : public Component {
 public:
  void on_enable() override {
    if (acted_) return;
    acted_ = true;
    first_activation();
  }

 protected:
  virtual void first_activation() = 0;

 private:
  bool acted_ = false;
};

class objandroid : public FirstActivation {
 public:
  void first_activation() override { hide_on(*this, Platform::Android); }
  static void declare(Decl<objandroid>& d) { d.doc("Hides its object when the app runs on Android."); }
};

class objdesktop : public FirstActivation {
 public:
  void first_activation() override { hide_on(*this, Platform::Desktop); }
  static void declare(Decl<objdesktop>& d) { d.doc("Hides its object when the app runs on desktop."); }
};

class objhtml : public FirstActivation {
 public:
  void first_activation() override { hide_on(*this, Platform::Html); }
  static void declare(Decl<objhtml>& d) { d.doc("Hides its object when the app runs in a web page (html)."); }
};

class exitdisable : public FirstActivation {
 public:
  void first_activation() override { hide_on(*this, Platform::Html); }
  static void declare(Decl<exitdisable>& d) {
    d.doc("Marks an exit control; hides it in a web page (html), where the app cannot quit.");
  }
};

}  // namespace taman
