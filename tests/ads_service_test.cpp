// The simulated ad service's settings (app.json's "ads", --ads) and the
// outcomes a shown full-screen ad takes by itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "harness.h"
#include "backends/ads_sim/ads_sim.h"
#include "platform/app.h"
#include "temp_dir.h"

namespace taman::test {
namespace {

namespace fs = std::filesystem;

// Checks the simulated ad service at two levels. The settings tests feed it JSON through a
// temporary app.json, or an option list through apply_ad_options, and compare the parsed values
// and the exact error lines. The outcome tests build two scenes over a SimAds, tap a button by
// play script, and judge the result from the world's trace and from whether a full-screen ad is
// still up. The last test runs one script under both delivery modes and compares the traces.
// Timings depend on each other: the scripts' waits must outlast the latency and reward delay set
// in AdScenes::config.
struct TempApp {
  TempDir tmp{"taman-ads"};
  // Initialised from tmp, so it must stay declared after it.
  fs::path dir = tmp.path;
  explicit TempApp(const std::string& ads) {
    // The text goes in unquoted, so a case can pass any JSON value, even an array. The stream is a
    // temporary that closes at the end of this statement, so the file is complete before load_app
    // reads it.
    std::ofstream(dir / "app.json") << R"({"id": "t", "first_scene": "s", "scenes": {"s": "s.json"}, "ads": )" << ads
                                    << "}";
  }
  // The error lines, each without the file's path.
  std::vector<std::string> errors(AppInfo& app) {
    register_all();  // the loader checks the "ads" section as the simulated service's settings
    std::vector<std::string> errs, out;
    load_app(dir.string(), app, errs);
    // 10 is the length of "app.json: ", so what remains starts at the JSON path, such as
    // "/ads/latency: ...". Each message is expected to contain that prefix.
    for (auto& e : errs) out.push_back(e.substr(e.find("app.json: ") + 10));
    return out;
  }
};

TEST(AdsConfig, TheAppSectionIsReadAndEachBadValueGetsItsLine) {
  {
    TempApp t(R"({"latency": 1.5, "fill": {"banner": false, "video": 0.25}, "outcome": "leave", "reward_after": 2,
                  "seed": 9, "test_units": {"video": "my-test-video"}, "comment": "for the designer"})");
    AppInfo app;
    EXPECT_TRUE(t.errors(app).empty());
    const AdConfig ads = ad_settings(app);
    EXPECT_EQ(ads.latency, 1.5);
    // The arrays are indexed banner 0, interstitial 1, video 2. False becomes a chance of 0 and a
    // number is kept. The interstitial is not named in the section, so it stays at 1, just as the
    // banner's test unit below keeps its default.
    EXPECT_EQ(ads.fill[0], 0.0);
    EXPECT_EQ(ads.fill[1], 1.0);
    EXPECT_EQ(ads.fill[2], 0.25);
    EXPECT_EQ(ads.outcome, AdOutcome::Leave);
    EXPECT_EQ(ads.reward_after, 2.0);
    EXPECT_EQ(ads.seed, 9u);
    EXPECT_EQ(ads.test_units[2], "my-test-video");
    EXPECT_EQ(ads.test_units[0], "taman-test-banner");
  }
  const std::pair<const char*, const char*> bad[] = {
      {R"([])", "/ads: expected an object"},
      {R"({"latency": -1})", "/ads/latency: expected seconds from 0 to 3600"},
      {R"({"latency": "soon"})", "/ads/latency: expected seconds from 0 to 3600"},
      {R"({"fill": {"banner": 2}})", "/ads/fill/banner: expected true, false or a chance from 0 to 1"},
      {R"({"fill": {"popup": true}})", "/ads/fill/popup: unknown ad kind \"popup\" (banner, interstitial or video)"},
      {R"({"fill": true})", "/ads/fill: expected an object of banner, interstitial and video"},
      {R"({"outcome": "skip"})", "/ads/outcome: expected \"watch\", \"reward\", \"close\" or \"leave\""},
      {R"({"seed": -3})", "/ads/seed: expected a whole number from 0"},
      {R"({"test_units": {"banner": ""}})", "/ads/test_units/banner: expected a unit identifier"},
      {R"({"latncy": 1})", "/ads/latncy: unknown key \"latncy\" (did you mean \"latency\"?)"},
  };
  for (const auto& [ads, line] : bad) {
    SCOPED_TRACE(ads);
    TempApp t(ads);
    AppInfo app;
    // Comparing the whole list also fails on a second message, so each bad value must be reported
    // once and cause no follow-up error.
    EXPECT_EQ(t.errors(app), std::vector<std::string>{line});
  }
}

TEST(AdsConfig, CommandLineListsOverTheAppsSettingsOrChangeNothing) {
  AdConfig c;
  std::string why;
  // Entries apply from left to right: nofill sets all three chances to 0, then video=0.5 raises
  // the third alone. Reversed, the video would end at 0 too.
  ASSERT_TRUE(apply_ad_options("nofill,video=0.5,outcome=reward,latency=0,reward_after=1.5,seed=4", c, why)) << why;
  EXPECT_EQ(c.fill[0], 0.0);
  EXPECT_EQ(c.fill[1], 0.0);
  EXPECT_EQ(c.fill[2], 0.5);
  EXPECT_EQ(c.outcome, AdOutcome::Reward);
  EXPECT_EQ(c.latency, 0.0);
  EXPECT_EQ(c.reward_after, 1.5);
  EXPECT_EQ(c.seed, 4u);
  // This list goes over the result of the first one: fill sets every chance to 1, then the
  // interstitial goes back to 0.
  ASSERT_TRUE(apply_ad_options("fill,interstitial=nofill", c, why));
  EXPECT_EQ(c.fill[0], 1.0);
  EXPECT_EQ(c.fill[1], 0.0);
  for (const char* list : {"", "fill,", "banner=2", "outcome=skip", "latency=-1", "seed=x", "popup=fill", "fill=on"}) {
    SCOPED_TRACE(list);
    // A rejected list must leave the settings whole. "fill," shows why: its first entry is valid,
    // and applying it before finding the empty second one would turn fill[1] from 0 into 1.
    AdConfig before = c;
    EXPECT_FALSE(apply_ad_options(list, c, why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(c.fill[1], before.fill[1]);
    EXPECT_EQ(c.outcome, before.outcome);
  }
}

// The manager, a reward_manager and buttons to show the ads.
const char* kScenes[][2] = {
    {"boot", R"({"objects": [{"id": "m", "name": "myads", "components": [{"type": "myads", "testAds": true}]}]})"},
    {"page", R"({"objects": [
      {"id": "camera", "name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "camera", "size": 5}]},
      {"id": "rm", "name": "reward_manager", "components": [{"type": "reward_manager", "reward_obj": "h", "gagal_obj": "g"}]},
      {"id": "h", "name": "Hadiah", "active": false}, {"id": "g", "name": "Gagal", "active": false},
      {"id": "v", "name": "Video", "position": [-3, 0, 0], "components": [{"type": "box_collider_2d", "size": [1, 1]}, {"type": "video_show"}]},
      {"id": "i", "name": "Inters", "position": [3, 0, 0], "components": [{"type": "box_collider_2d", "size": [1, 1]}, {"type": "inters_show"}]}
    ]})"}};

struct OutcomeCase {
  AdOutcome outcome;
  const char* shown;  // what is tapped: Video or Inters
  // Exact numbers of reward() and gagal() calls traced by the end of the script.
  int rewards, failures;
  bool closed_by_itself;
};

// The two scenes over the simulated service with one outcome, started and
// two frames on; the harness's own services come back before the service goes.
struct AdScenes {
  // Declared before sim, so sim is destroyed first, while the world it is connected to still
  // exists.
  Harness h{Scenes{{kScenes[0][0], kScenes[0][1]}, {kScenes[1][0], kScenes[1][1]}}, "boot"};
  SimAds sim;
  // Static because it runs in the initialiser list, before sim is constructed.
  static AdConfig config(AdOutcome outcome) {
    AdConfig cfg;
    cfg.outcome = outcome;
    cfg.latency = 0.25;
    cfg.reward_after = 1;
    return cfg;
  }
  explicit AdScenes(AdOutcome outcome, SimAds::Delivery delivery = SimAds::Delivery::ServiceThread)
      : sim(config(outcome), delivery) {
    // The service must be connected and in the bundle before start(), so that the boot scene's
    // manager meets it from its first frame. Everything else in the bundle stays the harness's
    // own.
    sim.connect(h.world.get());
    Services s = h.services->bundle();
    s.ads = &sim;
    h.world->set_services(s);
    h.start();
    h.frames(2);
  }
  ~AdScenes() { h.use_device(nullptr); }
};

class AdOutcomes : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(AdOutcomes, AShownAdTakesItsConfiguredCourseByItself) {
  const OutcomeCase& c = GetParam();
  AdScenes ads(c.outcome);
  Harness& h = ads.h;
  // The 0.5 s wait exceeds the 0.25 s latency, so an ad is loaded before the tap, and 3 s leaves
  // room for the reward after 1 s.
  EXPECT_TRUE(h.play("load page\nwait 0.5s\ntap " + std::string(c.shown) + "\nwait 3s").empty());
  auto count = [&](const std::string& text) {
    int n = 0;
    for (const auto& e : h.world->trace().entries()) n += e.kind == "ad" && e.text == text;
    return n;
  };
  EXPECT_EQ(count("myads calls reward_manager.reward()"), c.rewards);
  EXPECT_EQ(count("myads calls reward_manager.gagal()"), c.failures);
  EXPECT_EQ(!ads.sim.full_screen().has_value(), c.closed_by_itself);
}

// Watch rewards but leaves the ad open, as nothing in the script closes it. Leave on a video calls
// gagal() twice, where Close calls it once. Interstitials reach neither call, whatever their
// outcome.
INSTANTIATE_TEST_SUITE_P(Ads, AdOutcomes,
                         ::testing::Values(OutcomeCase{AdOutcome::Watch, "Video", 1, 0, false},
                                           OutcomeCase{AdOutcome::Reward, "Video", 1, 0, true},
                                           OutcomeCase{AdOutcome::Close, "Video", 0, 1, true},
                                           OutcomeCase{AdOutcome::Leave, "Video", 0, 2, true},
                                           OutcomeCase{AdOutcome::Watch, "Inters", 0, 0, false},
                                           OutcomeCase{AdOutcome::Close, "Inters", 0, 0, true},
                                           OutcomeCase{AdOutcome::Leave, "Inters", 0, 0, true}));

// Without a service thread (the web player) the due events are raised on the
// calling thread in the same order: the trace is the same, line for line.
TEST(AdsDelivery, OnTheCallersThreadTheTraceIsTheSame) {
  auto ad_lines = [](SimAds::Delivery delivery) {
    AdScenes ads(AdOutcome::Leave, delivery);
    Harness& h = ads.h;
    EXPECT_TRUE(h.play("load page\nwait 0.5s\ntap Video\nwait 3s\ntap Inters\nwait 3s").empty());
    std::vector<std::string> lines;
    // The frame number is part of each line, so the two modes must agree on timing as well as on
    // order.
    for (const auto& e : h.world->trace().entries())
      if (e.kind == "ad") lines.push_back(std::to_string(e.frame) + " " + e.text);
    return lines;
  };
  const auto threaded = ad_lines(SimAds::Delivery::ServiceThread);
  // Guards the comparison below, which two empty traces would pass.
  EXPECT_GT(threaded.size(), 10u);
  EXPECT_EQ(ad_lines(SimAds::Delivery::CallerThread), threaded);
}

}  // namespace
}  // namespace taman::test
