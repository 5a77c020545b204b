#pragma once
// The ad triggers through which scenes ask the ad manager for ads, and
// reward_manager, which shows a rewarded video's outcome. A trigger finds the
// object "myads" afresh each time it acts. "Press" is a pointer press on the
// object or a UI press on the element; "release" likewise.
#include <span>

#include "platform/component.h"
#include "platform/trigger_switches.h"

namespace taman {

class myads;

// The manager on the active object "myads"; null, with one log line naming
// the trigger, when there is none.
myads* find_myads(const Component& from);

// Declares the trigger's `onload` switch; `desc` narrows its line.
template <class T>
void declare_onload(Decl<T>& d,
                    const char* desc = "act by itself when the object becomes active, instead of on the pointer") {
  d.field("onload", &TriggerSwitches::onload, desc);
}

// The triggers that act when their object becomes active (onload set) or on
// a press (onload clear).
template <class Self>
using ad_simple_trigger = Switched<Self, ActAt<At::Enable, When::OnLoad>, ActAt<At::PointerDown, When::NotOnLoad>,
                                   ActAt<At::UiDown, When::NotOnLoad>>;

class banner_req : public ad_simple_trigger<banner_req> {
 public:
  // The numbers stored for the names of banner_positions() and banner_sizes()
  // (platform/ads.h): "atas" is 1, "SIZE_320X50" is 1; neither has a 0.
  enum class pos : int {};
  enum class size : int {};
  pos posisibanner{};
  size sizebanner{};

  // Writes the position and size names into the manager, then asks for a banner.
  void banner_request();
  void act() { banner_request(); }

  static void declare(Decl<banner_req>& d) {
    d.doc("Asks the ad manager for a banner at `posisibanner` of size `sizebanner`.");
    declare_onload(d);
    d.field("posisibanner", &banner_req::posisibanner, "where the banner goes on the screen")
        .field("sizebanner", &banner_req::sizebanner, "the banner's size, in the ad service's units");
    d.op("banner_request", &banner_req::banner_request);
  }
};
std::span<const EnumName> enum_names(banner_req::pos);
std::span<const EnumName> enum_names(banner_req::size);

class banner_show : public ad_simple_trigger<banner_show> {
 public:
  void act();
  static void declare(Decl<banner_show>& d) {
    d.doc("Asks the ad manager to show its loaded banner.");
    declare_onload(d);
  }
};

class banner_destroy : public ad_simple_trigger<banner_destroy> {
 public:
  bool loop = false;
  void act();
  void update() override {
    if (loop) act();
  }
  static void declare(Decl<banner_destroy>& d) {
    d.doc("Asks the ad manager to destroy its banner; with `loop`, every frame.");
    declare_onload(d);
    d.field("loop", &banner_destroy::loop, "destroy the banner every frame while the object is active");
  }
};

class inters_req : public ad_simple_trigger<inters_req> {
 public:
  void act();
  static void declare(Decl<inters_req>& d) {
    d.doc("Asks the ad manager for a new interstitial.");
    declare_onload(d);
  }
};

class inters_destroy : public ad_simple_trigger<inters_destroy> {
 public:
  void act();
  static void declare(Decl<inters_destroy>& d) {
    d.doc("Asks the ad manager to destroy its interstitial.");
    declare_onload(d);
  }
};

class video_req : public ad_simple_trigger<video_req> {
 public:
  void act();
  static void declare(Decl<video_req>& d) {
    d.doc("Asks the ad manager to load the rewarded video.");
    declare_onload(d);
  }
};

// The moments of the triggers that may act on the press or the release: by
// themselves (onload; `start` names the hook), on a press (ondown, whatever
// onload holds), or on a release (both clear).
template <class Self, At start>
using ad_press_or_release_trigger =
    Switched<Self, ActAt<start, When::OnLoad>, ActAt<At::PointerDown, When::OnDown>, ActAt<At::UiDown, When::OnDown>,
             ActAt<At::PointerUp, When::Release>, ActAt<At::UiUp, When::Release>>;

// Shows a loaded interstitial: when the object becomes active (onload), on a
// press (ondown, whatever onload holds), or on a release (both clear).
class inters_show : public ad_press_or_release_trigger<inters_show, At::Enable> {
 public:
  void act();
  static void declare(Decl<inters_show>& d) {
    d.doc("Asks the ad manager to show its loaded interstitial.");
    declare_onload(d);
    d.field("ondown", &TriggerSwitches::ondown, "act on the press (whatever onload holds) instead of the release");
  }
};

// Counts its moments and asks for the interstitial at every `repmax`-th.
class inters_showrep : public ad_press_or_release_trigger<inters_showrep, At::Start> {
 public:
  int repmax = 3;
  void count();
  void act() { count(); }
  static void declare(Decl<inters_showrep>& d) {
    d.doc("Counts presses or releases (or its start) and asks the ad manager for the interstitial at every "
          "`repmax`-th.");
    declare_onload(d, "count once by itself before the first frame, instead of the pointer");
    d.field("ondown", &TriggerSwitches::ondown, "count the press (whatever onload holds) instead of the release")
        .field("repmax", &inters_showrep::repmax, "counted moments per interstitial asked for; 1 or less: every one");
    d.state("rep", &inters_showrep::rep);
  }

 private:
  int rep = 0;
};

// The moments of the triggers on the reward path: by themselves (onload;
// `start` names the hook), else on the release of a pointer press and on a
// UI press.
template <class Self, At start>
using ad_reward_trigger = Switched<Self, ActAt<start, When::OnLoad>, ActAt<At::PointerUp, When::NotOnLoad>,
                                   ActAt<At::UiDown, When::NotOnLoad>>;

// The reward path: shows a loaded interstitial and stores "reward", or asks
// for one. Once before the first frame (onload), else on the release of a
// pointer press and on a UI press.
class inters_showreward : public ad_reward_trigger<inters_showreward, At::Start> {
 public:
  void act();
  static void declare(Decl<inters_showreward>& d) {
    d.doc("Asks the ad manager for its interstitial on the reward path (shows it and stores \"reward\", or asks "
          "for a new one).");
    declare_onload(d, "act once by itself before the first frame, instead of the pointer");
  }
};

// Shows the rewarded video: when the object becomes active (onload), else on
// the release of a pointer press and on a UI press; loadvideo() at any time.
class video_show : public ad_reward_trigger<video_show, At::Enable> {
 public:
  void loadvideo();
  void act() { loadvideo(); }
  static void declare(Decl<video_show>& d) {
    d.doc("Asks the ad manager to show the rewarded video.");
    declare_onload(d);
    d.op("loadvideo", &video_show::loadvideo);
  }
};

// On the object "reward_manager": shows the scene's reward or failure object.
class reward_manager : public Component {
 public:
  ObjRef reward_obj, gagal_obj;
  void reward() {
    if (Object* o = reward_obj.get()) o->set_active(true);
  }
  void gagal() {
    if (Object* o = gagal_obj.get()) o->set_active(true);
  }
  void video_tidak_ada() {}
  static void declare(Decl<reward_manager>& d) {
    d.doc("Shows `reward_obj` when a rewarded video grants its reward, `gagal_obj` when it ends without one.");
    d.field("reward_obj", &reward_manager::reward_obj, "shown when a rewarded video grants its reward")
        .field("gagal_obj", &reward_manager::gagal_obj, "shown when a rewarded video ends without its reward");
    d.op("reward", &reward_manager::reward).op("gagal", &reward_manager::gagal);
    d.op("video_tidak_ada", &reward_manager::video_tidak_ada);
  }
};

#undef TAMAN_ONLOAD_DOC

}  // namespace taman
