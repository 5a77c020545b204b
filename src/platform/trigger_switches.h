#pragma once
// The trigger switches that many components share, each with one meaning.
// A component derives from TriggerSwitches and declares the ones it has:
//   d.group<TriggerSwitches>(TriggerSwitches::OnStart | TriggerSwitches::Untouch);
// and may narrow a line with d.describe("onstart", "...").
#include "reflect.h"

namespace taman {

struct TriggerSwitches {
  bool onstart = false;  // act when the object becomes active (or once, before the first frame)
  bool ondown = false;   // act on the pointer press on the object
  bool onup = false;     // act on the release of a press on the object
  bool untouch = false;  // ignore the pointer on the component's own object
  bool onload = false;   // act by itself instead of on the pointer

  enum Which : unsigned { OnStart = 1, OnDown = 2, OnUp = 4, Untouch = 8, OnLoad = 16 };

  template <class T>
  static void declare_group(Decl<T>& d, unsigned which) {
    if (which & OnStart)
      d.field("onstart", &TriggerSwitches::onstart, "true: act when the object becomes active (or once, before the first frame)");
    if (which & OnDown) d.field("ondown", &TriggerSwitches::ondown, "true: act when the pointer is pressed on the object");
    if (which & OnUp) d.field("onup", &TriggerSwitches::onup, "true: act when a press on the object is released");
    if (which & Untouch)
      d.field("untouch", &TriggerSwitches::untouch,
              "true: the pointer on this object does nothing, nor does a bound call of its handler");
    if (which & OnLoad) d.field("onload", &TriggerSwitches::onload, "true: act by itself instead of on the pointer");
  }
};

}  // namespace taman
