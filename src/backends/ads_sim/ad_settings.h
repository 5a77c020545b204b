#pragma once
// The simulated ad service's settings: app.json's "ads" section, then the
// command line's `--ads` over it.
#include <cstdint>
#include <span>
#include <string>

#include "platform/ads.h"
#include "platform/app.h"

namespace taman {

// What the child does with a shown full-screen ad.
enum class AdOutcome {
  Watch,   // waits for the child (close button, play-script commands); a video
           // reaches its reward point by itself after `reward_after`
  Reward,  // a video is watched to its reward point and then closed; an
           // interstitial is closed after the latency
  Close,   // closed after the latency, before a video's reward point
  Leave,   // leaves the app after the latency, closed one latency later
};
const char* ad_outcome_name(AdOutcome o);

struct AdConfig {
  double latency = 0.5;               // seconds of game time from a load to its event
  double fill[3] = {1, 1, 1};         // chance that a load fills, by AdKind
  AdOutcome outcome = AdOutcome::Watch;
  double reward_after = 5;            // seconds from a video's opening to its reward point
  uint64_t seed = 0;                  // the fill draws
  // The service's published test units, used by the ad manager in test mode.
  std::string test_units[3] = {"taman-test-banner", "taman-test-interstitial", "taman-test-rewarded"};
};

// The keys of the "ads" section, its own "comment" keys among them, for the
// schema.
std::span<const AppKey> ad_setting_keys();

// Reads an "ads" section over `c`, calling `err(pointer, what)` for each bad
// value (which leaves its setting as it was).
void read_ad_settings(const nlohmann::ordered_json& section, AdConfig& c, const AppError& err);
// The settings an app's "ads" section gives (checked when the app was read).
AdConfig ad_settings(const AppInfo& app);
// Makes app.json's loader check the "ads" section as these settings.
void check_ads_section_as_settings();

// Applies a comma-separated list of settings, as `--ads` takes it: fill,
// nofill, KIND=fill|nofill|CHANCE (KIND banner, interstitial or video),
// outcome=watch|reward|close|leave, latency=SECONDS, reward_after=SECONDS,
// seed=N. False with a message on the first bad item, `c` unchanged.
bool apply_ad_options(const std::string& list, AdConfig& c, std::string& error);

}  // namespace taman
