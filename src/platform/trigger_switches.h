#pragma once
// The trigger switches that many components share, each with one meaning,
// and the one place that acts on them.
//
// A component derives from Switched<Self, ActAt<hook, switch>...>: for each
// hook it names, the hook runs Self's act() (or act(At), to know which hook
// it was) when that switch lets it, and the component declares the switches
// it has:
//   class set_box : public Switched<set_box, ActAt<At::Start, When::OnStart>,
//                                   ActAt<At::PointerUp, When::Touched>> { void act(); ... };
//   d.group<TriggerSwitches>(TriggerSwitches::OnStart | TriggerSwitches::Untouch);
// and may narrow a line with d.describe("onstart", "..."), or give a switch
// the name its scene files use with d.field("OnStart", &TriggerSwitches::onstart, ...).
// Only the hooks named are overridden, so the engine calls no others.
#include "component.h"
#include "reflect.h"

namespace taman {

// The hooks a switched component can act at.
enum class At { Enable, Start, PointerDown, PointerUp, UiDown, UiUp };

// The switch that lets it act at one of them.
enum class When {
  Always,
  OnStart,    // onstart set
  OnDown,     // ondown set
  OnUp,       // onup set
  Touched,    // untouch clear
  OnLoad,     // onload set
  NotOnLoad,  // onload clear
  Release,    // onload and ondown both clear: the release, when neither other moment is chosen
};

struct TriggerSwitches {
  bool onstart = false;  // act when the object becomes active (or once, before the first frame)
  bool ondown = false;   // act on the pointer press on the object
  bool onup = false;     // act on the release of a press on the object
  bool untouch = false;  // ignore the pointer on the component's own object
  bool onload = false;   // act by itself instead of on the pointer

  enum Which : unsigned { OnStart = 1, OnDown = 2, OnUp = 4, Untouch = 8, OnLoad = 16 };

  bool lets(When w) const {
    switch (w) {
      case When::Always: return true;
      case When::OnStart: return onstart;
      case When::OnDown: return ondown;
      case When::OnUp: return onup;
      case When::Touched: return !untouch;
      case When::OnLoad: return onload;
      case When::NotOnLoad: return !onload;
      case When::Release: return !onload && !ondown;
    }
    return false;
  }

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

// One hook of a switched component and the switch that lets it act there.
template <At at, When when>
struct ActAt {};

namespace switch_detail {

class Base : public Component, public TriggerSwitches {};

// Runs Self's action for a hook when the switch lets it.
template <class Self, At at, When when>
void act(Self& self) {
  if (!self.lets(when)) return;
  if constexpr (requires { self.act(at); }) self.act(at);
  else self.act();
}

// Each overrides the one engine hook of its At.
template <class Self, class Next, At at, When when>
struct SwitchHook;
template <class Self, class Next, When w>
struct SwitchHook<Self, Next, At::Enable, w> : Next {
  void on_enable() override { act<Self, At::Enable, w>(static_cast<Self&>(*this)); }
};
template <class Self, class Next, When w>
struct SwitchHook<Self, Next, At::Start, w> : Next {
  void start() override { act<Self, At::Start, w>(static_cast<Self&>(*this)); }
};
template <class Self, class Next, When w>
struct SwitchHook<Self, Next, At::PointerDown, w> : Next {
  void pointer_down() override { act<Self, At::PointerDown, w>(static_cast<Self&>(*this)); }
};
template <class Self, class Next, When w>
struct SwitchHook<Self, Next, At::PointerUp, w> : Next {
  void pointer_up() override { act<Self, At::PointerUp, w>(static_cast<Self&>(*this)); }
};
template <class Self, class Next, When w>
struct SwitchHook<Self, Next, At::UiDown, w> : Next {
  void ui_down() override { act<Self, At::UiDown, w>(static_cast<Self&>(*this)); }
};
template <class Self, class Next, When w>
struct SwitchHook<Self, Next, At::UiUp, w> : Next {
  void ui_up() override { act<Self, At::UiUp, w>(static_cast<Self&>(*this)); }
};

template <class Self, class... Rules>
struct Chain {
  using type = Base;
};
template <class Self, At at, When w, class... Rest>
struct Chain<Self, ActAt<at, w>, Rest...> {
  using type = SwitchHook<Self, typename Chain<Self, Rest...>::type, at, w>;
};

}  // namespace switch_detail

// A component with trigger switches that acts at the hooks `Rules` name.
template <class Self, class... Rules>
using Switched = typename switch_detail::Chain<Self, Rules...>::type;

}  // namespace taman
