#pragma once
// The ad triggers through which scenes ask the ad manager for ads, and
// reward_manager, which shows a rewarded video's outcome. A trigger finds the
// object "myads" afresh each time it acts. "Press" is a pointer press on the
// object or a UI press on the element; "release" likewise.
#include <span>

#include "platform/component.h"

namespace taman {

class myads;

// The manager on the active object "myads"; null, with one log line naming
// the trigger, when there is none.
myads* find_myads(const Component& from);

#define TAMAN_ONLOAD_DOC "act by itself when the object becomes active, instead of on the pointer"

class banner_req : public Component {
 public:
  // The numbers stored for the names of banner_positions() and banner_sizes()
  // (platform/ads.h): "atas" is 1, "SIZE_320X50" is 1; neither has a 0.
  enum class pos : int {};
  enum class size : int {};
  bool onload = false;
  pos posisibanner{};
  size sizebanner{};

  // Writes the position and size names into the manager, then asks for a banner.
  void banner_request();
  void on_enable() override {
    if (onload) banner_request();
  }
  void pointer_down() override { press(); }
  void ui_down() override { press(); }

  static void declare(Decl<banner_req>& d) {
    d.doc("Asks the ad manager for a banner at `posisibanner` of size `sizebanner`.");
    d.field("onload", &banner_req::onload, TAMAN_ONLOAD_DOC)
        .field("posisibanner", &banner_req::posisibanner, "where the banner goes on the screen")
        .field("sizebanner", &banner_req::sizebanner, "the banner's size, in the ad service's units");
    d.op("banner_request", &banner_req::banner_request);
  }

 private:
  void press() {
    if (!onload) banner_request();
  }
};
std::span<const EnumName> enum_names(banner_req::pos);
std::span<const EnumName> enum_names(banner_req::size);

// The triggers that call one manager operation when their object becomes
// active (onload set) or on a press (onload clear).
template <class Self>
class ad_simple_trigger : public Component {
 public:
  bool onload = false;
  void on_enable() override {
    if (onload) static_cast<Self*>(this)->act();
  }
  void pointer_down() override { press(); }
  void ui_down() override { press(); }

 protected:
  static void declare_onload(Decl<Self>& d) {
    d.field("onload", static_cast<bool Self::*>(&ad_simple_trigger::onload), TAMAN_ONLOAD_DOC);
  }

 private:
  void press() {
    if (!onload) static_cast<Self*>(this)->act();
  }
};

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

// Shows a loaded interstitial: when the object becomes active (onload), on a
// press (ondown, whatever onload holds), or on a release (both clear).
class inters_show : public Component {
 public:
  bool onload = false, ondown = false;
  void act();
  void on_enable() override {
    if (onload) act();
  }
  void pointer_down() override { press(); }
  void ui_down() override { press(); }
  void pointer_up() override { release(); }
  void ui_up() override { release(); }
  static void declare(Decl<inters_show>& d) {
    d.doc("Asks the ad manager to show its loaded interstitial.");
    d.field("onload", &inters_show::onload, TAMAN_ONLOAD_DOC)
        .field("ondown", &inters_show::ondown, "act on the press (whatever onload holds) instead of the release");
  }

 private:
  void press() {
    if (ondown) act();
  }
  void release() {
    if (!onload && !ondown) act();
  }
};

// Counts its moments and asks for the interstitial at every `repmax`-th.
class inters_showrep : public Component {
 public:
  bool onload = false, ondown = false;
  int repmax = 3;
  void count();
  void start() override {
    if (onload) count();
  }
  void pointer_down() override { press(); }
  void ui_down() override { press(); }
  void pointer_up() override { release(); }
  void ui_up() override { release(); }
  static void declare(Decl<inters_showrep>& d) {
    d.doc("Counts presses or releases (or its start) and asks the ad manager for the interstitial at every "
          "`repmax`-th.");
    d.field("onload", &inters_showrep::onload, "count once by itself before the first frame, instead of the pointer")
        .field("ondown", &inters_showrep::ondown, "count the press (whatever onload holds) instead of the release")
        .field("repmax", &inters_showrep::repmax, "counted moments per interstitial asked for; 1 or less: every one");
    d.state("rep", &inters_showrep::rep);
  }

 private:
  int rep = 0;
  void press() {
    if (ondown) count();
  }
  void release() {
    if (!onload && !ondown) count();
  }
};

// The reward path: shows a loaded interstitial and stores "reward", or asks
// for one. Once before the first frame (onload), else on the release of a
// pointer press and on a UI press.
class inters_showreward : public Component {
 public:
  bool onload = false;
  void act();
  void start() override {
    if (onload) act();
  }
  void pointer_up() override {
    if (!onload) act();
  }
  void ui_down() override {
    if (!onload) act();
  }
  static void declare(Decl<inters_showreward>& d) {
    d.doc("Asks the ad manager for its interstitial on the reward path (shows it and stores \"reward\", or asks "
          "for a new one).");
    d.field("onload", &inters_showreward::onload, "act once by itself before the first frame, instead of the pointer");
  }
};

// Shows the rewarded video: when the object becomes active (onload), else on
// the release of a pointer press and on a UI press; loadvideo() at any time.
class video_show : public Component {
 public:
  bool onload = false;
  void loadvideo();
  void on_enable() override {
    if (onload) loadvideo();
  }
  void pointer_up() override {
    if (!onload) loadvideo();
  }
  void ui_down() override {
    if (!onload) loadvideo();
  }
  static void declare(Decl<video_show>& d) {
    d.doc("Asks the ad manager to show the rewarded video.");
    d.field("onload", &video_show::onload, TAMAN_ONLOAD_DOC);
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
