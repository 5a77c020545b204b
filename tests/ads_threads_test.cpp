// The ad manager under events from several threads: the simulated service
// delivers 100,000 events from four threads (two of them to the same ad)
// while the main thread runs frames and triggers call the manager. Built also
// under ThreadSanitizer (./test.sh): no race, every event handled once, in
// delivery order per ad.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "backends/ads_sim/ads_sim.h"
#include "backends/headless/headless.h"
#include "platform/registry.h"
#include "platform/world.h"
#include "platform/engine.h"

namespace taman {
void register_ads(Registry&);
namespace {

void register_once() {
  static bool done = [] {
    register_platform(registry());
    register_ads(registry());
    return true;
  }();
  (void)done;
}

constexpr const char* kScene = R"({"objects": [
  {"id": "myads", "name": "myads", "components": [{"type": "myads", "AndroAppId": "app", "testAds": true}]},
  {"id": "rm", "name": "reward_manager", "components": [{"type": "reward_manager", "reward_obj": "hadiah", "gagal_obj": "gagal"}]},
  {"id": "hadiah", "name": "Hadiah", "active": false},
  {"id": "gagal", "name": "Gagal", "active": false},
  {"id": "banner", "name": "Banner", "active": false, "components": [
    {"type": "banner_req", "onload": true, "posisibanner": "atas", "sizebanner": "SIZE_320X50"}]},
  {"id": "toggler", "name": "Toggler", "active": false, "components": [
    {"type": "banner_show", "onload": true}, {"type": "video_req", "onload": true}, {"type": "inters_show", "onload": true}]}
]})";

TEST(AdsThreads, HundredThousandEventsFromFourThreadsAreHandledOnceEachInDeliveryOrderPerAd) {
  register_once();
  AppInfo app;
  app.id = "ads-threads";
  app.scenes["s"] = "s.json";
  app.first_scene = "s";
  Store store;
  Engine w(app, store);
  w.scene_source = [](const std::string&, std::string& text, std::string& file) {
    text = kScene;
    file = "s.json";
    return true;
  };
  AdConfig settings;
  settings.latency = 0.05;
  SimAds ads(settings);
  ads.connect(&w);
  HeadlessServices hs(w, &ads);
  w.load_scene("s");
  for (int i = 0; i < 3; ++i) w.frame();
  // Start-up took the video (1) and made the interstitial (2); the banner
  // trigger, shown after it, makes banner 3.
  w.find_all("Banner").at(0)->set_active(true);
  ASSERT_TRUE(w.trace().has("ad", "create banner 3 unit=\"taman-test-banner\" size=320x50 position=top"));

  constexpr int kEach = 25000;
  struct Plan {
    AdId ad;
    std::vector<AdEvent> cycle;
  };
  const std::vector<Plan> plans = {
      {1, {AdEvent::Loaded, AdEvent::Opening, AdEvent::Started, AdEvent::Rewarded, AdEvent::Closed}},
      {1, {AdEvent::Started, AdEvent::LeftApplication, AdEvent::Closed, AdEvent::FailedToLoad}},
      {2, {AdEvent::Loaded, AdEvent::Opening, AdEvent::FailedToLoad, AdEvent::LeftApplication}},
      {3, {AdEvent::Loaded, AdEvent::FailedToLoad, AdEvent::Closed, AdEvent::LeftApplication}},
  };
  std::atomic<int> delivered{0}, done{0};
  std::vector<std::thread> threads;
  for (const Plan& p : plans)
    threads.emplace_back([&ads, &delivered, &done, p] {
      for (int i = 0; i < kEach; ++i) delivered += ads.deliver_now(p.ad, p.cycle[size_t(i) % p.cycle.size()]);
      ++done;
    });
  // The main thread runs frames meanwhile; each frame the triggers on the
  // toggled object call the manager (showbanner, reqvideoreward, showinterstitial).
  Object* toggler = w.find_all("Toggler").at(0);
  ASSERT_TRUE(toggler);
  long frames = 0;
  while (done < int(plans.size())) {
    toggler->set_active(!toggler->active_self());
    w.frame();
    ++frames;
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < 600 && (ads.pending() > 0 || w.posted_count() > 0); ++i) w.frame();
  EXPECT_EQ(delivered.load(), 100000);
  EXPECT_EQ(ads.pending(), 0u);
  EXPECT_EQ(w.posted_count(), 0u);
  EXPECT_GT(frames, 0);

  // Per ad: the events as delivered (the service's "event" lines, posted while
  // delivering) and as the manager handled them must be the same sequence.
  std::map<std::string, std::vector<std::string>> as_delivered, as_handled;
  size_t events = 0;
  for (const auto& e : w.trace().entries()) {
    if (e.kind != "ad") continue;
    const std::string& t = e.text;
    auto split = [&](size_t from, std::map<std::string, std::vector<std::string>>& into) {
      // "KIND ID EVENT", then perhaps the failure's reason
      size_t a = t.find(' ', from), b = t.find(' ', a + 1), c = t.find(' ', b + 1);
      into[t.substr(from, b - from)].push_back(t.substr(b + 1, c == std::string::npos ? c : c - b - 1));
    };
    if (t.rfind("event ", 0) == 0) split(6, as_delivered), ++events;
    else if (t.rfind("myads handles ", 0) == 0) split(14, as_handled);
  }
  EXPECT_GE(events, 100000u);
  EXPECT_EQ(as_delivered.size(), as_handled.size());
  for (const auto& [ad, seq] : as_delivered) {
    SCOPED_TRACE(ad);
    const auto& h = as_handled[ad];
    ASSERT_EQ(h.size(), seq.size());
    size_t first_difference = 0;
    while (first_difference < seq.size() && seq[first_difference] == h[first_difference]) ++first_difference;
    EXPECT_EQ(first_difference, seq.size()) << "handled out of delivery order at event " << first_difference;
  }
  EXPECT_TRUE(w.find("Hadiah") && w.find("Gagal")) << "the outcomes reached reward_manager";
}

}  // namespace
}  // namespace taman
