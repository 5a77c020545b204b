#pragma once
// The ad manager: the one component that talks to the ad client. It holds at
// most one banner, one interstitial and the rewarded video, persists across
// scene loads, and reports a rewarded video's outcome to "reward_manager".
//
// The client raises its events on its own thread; each handler only posts its
// work to the main thread (World::post), where its steps run in step 7 of a
// frame. Nothing else of the manager is touched off the main thread.
#include <string>

#include "platform/ads.h"
#include "platform/component.h"

namespace taman {

class reward_manager;

class myads : public Component {
 public:
  std::string AndroAppId, AndroBannerId, AndroIntersId, AndroVideoId;
  std::string posisibaner, sizebaner;
  bool testAds = false;

  void reqbanner();
  void showbanner();
  void destroybanner();
  void reqinterstitial();
  void showinterstitial();
  void showinterstitialreward();
  void destroyinterstitial();
  void reqvideoreward();
  void showvideoreward();
  void set_banner_pos_size() {}

  void start() override;

  static void declare(Decl<myads>& d) {
    d.doc("The ad manager on the object \"myads\": requests, shows and destroys banner, interstitial and "
          "rewarded-video ads, and reports a rewarded video's outcome to \"reward_manager\".");
    d.field("AndroAppId", &myads::AndroAppId, "app identifier given to the ad service at start-up, in test mode too")
        .field("AndroBannerId", &myads::AndroBannerId, "banner unit identifier (the service's test unit in test mode)")
        .field("AndroIntersId", &myads::AndroIntersId,
               "interstitial unit identifier (the service's test unit in test mode)")
        .field("AndroVideoId", &myads::AndroVideoId,
               "rewarded-video unit identifier (the service's test unit in test mode)")
        .field("posisibaner", &myads::posisibaner, ("position of the next banner: " + position_names()).c_str())
        .field("sizebaner", &myads::sizebaner, ("size of the next banner: " + size_names()).c_str())
        .field("testAds", &myads::testAds, "test mode: the service's test units and test devices");
    d.state("destroy", &myads::destroy_)
        .state("onloadedbanner", &myads::onloadedbanner_)
        .state("rewarded", &myads::rewarded_)
        .state("ada_video", &myads::ada_video_);
    d.op("reqbanner", &myads::reqbanner)
        .op("showbanner", &myads::showbanner)
        .op("destroybanner", &myads::destroybanner)
        .op("reqinterstitial", &myads::reqinterstitial)
        .op("showinterstitial", &myads::showinterstitial)
        .op("showinterstitialreward", &myads::showinterstitialreward)
        .op("destroyinterstitial", &myads::destroyinterstitial)
        .op("reqvideoreward", &myads::reqvideoreward)
        .op("showvideoreward", &myads::showvideoreward)
        .op("set_banner_pos_size", &myads::set_banner_pos_size);
  }

 private:
  // The scene names of banner_positions() and banner_sizes(): "atas, bawah, ... or tengah".
  static std::string position_names();
  static std::string size_names();
  AdClient* client() const;
  AdRequest request() const;
  std::string unit(AdClient& c, AdKind k, const std::string& own) const;
  void subscribe(AdId ad, std::initializer_list<AdEvent> events);
  void handle(const AdEventArgs& e);  // on the main thread
  // Calls reward_manager's operation by name; one log line when there is none.
  void tell_reward_manager(const char* op);
  void trace(const std::string& line);

  bool destroy_ = false;
  bool onloadedbanner_ = false;
  bool rewarded_ = false;
  bool ada_video_ = true;
  AdId banner_ = 0, interstitial_ = 0, video_ = 0;  // kept after their ad was destroyed
};

}  // namespace taman
