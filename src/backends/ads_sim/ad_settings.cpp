/*
 * Turns the simulated ad service's settings into one AdConfig, from two sources: the "ads" section
 * of app.json and a comma-separated list in the form `--ads` takes. The two fail differently: the
 * section is read key by key, reporting a bad value and going on with the rest, while the list is
 * all or nothing. Both hold values to the same ranges and recognise an outcome by comparing with
 * ad_outcome_name. One key table serves the schema and the test for unknown keys.
 */
#include "ad_settings.h"

#include <cmath>
#include <cstdlib>

#include "platform/escape.h"

namespace taman {

// These words are input as well as output: a changed word changes what both readers accept, and
// the schema's list of outcomes has to follow.
const char* ad_outcome_name(AdOutcome o) {
  switch (o) {
    case AdOutcome::Watch: return "watch";
    case AdOutcome::Reward: return "reward";
    case AdOutcome::Close: return "close";
    case AdOutcome::Leave: return "leave";
  }
  return "?";
}

namespace {

// The whole string has to be the number: for "5s" strtod stops at the "s", so *end is not 0 and
// the value is refused. An empty string would leave *end at 0 too, hence its own test. `out` is
// written even on failure, so callers use it only after true.
bool seconds(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == 0 && std::isfinite(out) && out >= 0 && out <= 3600;
}

// A chance is a word or a number: "on" gives 1, "0.25" gives 0.25, "1.5" is refused. "nan" fails
// as well, since both range comparisons are false for it.
bool fill_value(const std::string& s, double& out) {
  if (s == "fill" || s == "on") return out = 1, true;
  if (s == "nofill" || s == "off") return out = 0, true;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == 0 && out >= 0 && out <= 1;
}

}  // namespace

bool apply_ad_options(const std::string& list, AdConfig& c, std::string& error) {
  // Items go into a copy in list order, a later one winning: "nofill,video=0.5" ends as {0, 0,
  // 0.5}, "video=0.5,nofill" as all zeros. An error returns before the copy is written back.
  AdConfig n = c;
  size_t pos = 0;
  // With <= a trailing comma still yields a last, empty item, which ends in the unknown-setting
  // error; so does an empty list.
  while (pos <= list.size()) {
    size_t end = list.find(',', pos);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(pos, end - pos);
    pos = end + 1;
    auto eq = item.find('=');
    std::string key = item.substr(0, eq), value = eq == std::string::npos ? "" : item.substr(eq + 1);
    double v;
    if (item == "fill" || item == "nofill") {
      for (double& f : n.fill) f = item == "fill" ? 1 : 0;
    } else if (eq != std::string::npos && (key == "banner" || key == "interstitial" || key == "video")) {
      if (!fill_value(value, v)) return error = quoted_value(item) + ": expected fill, nofill or a chance from 0 to 1", false;
      n.fill[key == "banner" ? 0 : key == "interstitial" ? 1 : 2] = v;
    } else if (key == "outcome" && eq != std::string::npos) {
      bool found = false;
      for (AdOutcome o : {AdOutcome::Watch, AdOutcome::Reward, AdOutcome::Close, AdOutcome::Leave})
        if (value == ad_outcome_name(o)) n.outcome = o, found = true;
      if (!found) return error = quoted_value(item) + ": the outcome is watch, reward, close or leave", false;
    } else if ((key == "latency" || key == "reward_after") && eq != std::string::npos) {
      if (!seconds(value, v)) return error = quoted_value(item) + ": expected seconds from 0 to 3600", false;
      (key == "latency" ? n.latency : n.reward_after) = v;
    } else if (key == "seed" && eq != std::string::npos) {
      char* e = nullptr;
      unsigned long long s = std::strtoull(value.c_str(), &e, 10);
      // strtoull takes a minus sign and wraps, turning "-1" into the largest 64-bit number, so the
      // sign is refused here.
      if (value.empty() || !e || *e || value[0] == '-') return error = quoted_value(item) + ": expected a whole number", false;
      n.seed = s;
    } else {
      return error = "unknown ad setting " + quoted_value(item) +
                     " (fill, nofill, banner|interstitial|video=fill|nofill|CHANCE, outcome=watch|reward|close|leave, "
                     "latency=S, reward_after=S, seed=N)",
             false;
    }
    if (end == list.size()) break;
  }
  c = n;
  return true;
}

namespace {

// The position of a name is its index in AdConfig's fill and test_units, the same 0, 1, 2 that
// apply_ad_options picks.
constexpr const char* kKinds[] = {"banner", "interstitial", "video"};

// A new setting needs an entry here and a branch in read_ad_settings: with the entry alone the key
// is accepted and silently does nothing, as the two comment keys do.
constexpr AppKey kAdKeys[] = {
    {"latency", R"({"type": "number", "minimum": 0, "maximum": 3600})",
     "seconds of game time from an ad's load to its event (default 0.5)"},
    {"fill", R"({"type": "object", "additionalProperties": false, "properties": {
       "banner": {"$ref": "#/$defs/fill", "description": "banners"}, "interstitial": {"$ref": "#/$defs/fill", "description": "interstitials"}, "video": {"$ref": "#/$defs/fill", "description": "rewarded videos"}}})",
     "by ad kind: whether a load fills (true, false) or the chance that it does (0 to 1)"},
    {"outcome", R"({"enum": ["watch", "reward", "close", "leave"]})",
     "what the child does with a full-screen ad shown: watch it, watch to the reward, close it, or leave the app"},
    {"reward_after", R"({"type": "number", "minimum": 0, "maximum": 3600})",
     "seconds from a rewarded video's opening to its reward point (default 5)"},
    {"seed", R"({"type": "integer", "minimum": 0})", "the seed of the fill draws"},
    {"test_units", R"({"type": "object", "additionalProperties": false, "properties": {
       "banner": {"$ref": "#/$defs/unit", "description": "banners"}, "interstitial": {"$ref": "#/$defs/unit", "description": "interstitials"}, "video": {"$ref": "#/$defs/unit", "description": "rewarded videos"}}})",
     "by ad kind: the unit identifier the ad manager uses in test mode"},
    {"comment", R"({"type": "string"})", "a note for people; ignored"},
    {"$comment", R"({"type": "string"})", "a note for people; ignored"},
};

}  // namespace

std::span<const AppKey> ad_setting_keys() { return kAdKeys; }

// The "ads" section: the simulated ad service's latency, fill per kind,
// outcome of a shown full-screen ad, reward point, seed and test units.
void read_ad_settings(const nlohmann::ordered_json& v, AdConfig& c, const AppError& err) {
  using J = nlohmann::ordered_json;
  auto secs = [&](const J& x, const std::string& ptr, double& out) {
    // The type is tested first because get<double>() throws on a string.
    if (!x.is_number() || x.get<double>() < 0 || x.get<double>() > 3600)
      return err(ptr, "expected seconds from 0 to 3600");
    out = x.get<double>();
  };
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& k = it.key();
    const J& x = it.value();
    const std::string ptr = "/ads/" + k;
    if (k == "latency") {
      secs(x, ptr, c.latency);
    } else if (k == "reward_after") {
      secs(x, ptr, c.reward_after);
    } else if (k == "seed") {
      // Negative numbers and fractions are refused, also 3.0, which the JSON parser keeps as a
      // floating-point number.
      if (!x.is_number_unsigned()) err(ptr, "expected a whole number from 0");
      else c.seed = x.get<uint64_t>();
    } else if (k == "outcome") {
      bool found = false;
      for (AdOutcome o : {AdOutcome::Watch, AdOutcome::Reward, AdOutcome::Close, AdOutcome::Leave})
        if (x.is_string() && x.get<std::string>() == ad_outcome_name(o)) c.outcome = o, found = true;
      if (!found) err(ptr, "expected \"watch\", \"reward\", \"close\" or \"leave\"");
    } else if (k == "fill" || k == "test_units") {
      if (!x.is_object()) {
        err(ptr, "expected an object of banner, interstitial and video");
        continue;
      }
      // Each kind stands alone: {"banner": 2, "video": 0.5} reports /ads/banner, leaves its chance
      // as it was and still sets the video's to 0.5.
      for (auto f = x.begin(); f != x.end(); ++f) {
        size_t i = 0;
        while (i < 3 && f.key() != kKinds[i]) ++i;
        const std::string fp = ptr + "/" + f.key();
        if (i == 3) {
          err(fp, "unknown ad kind " + quoted_value(f.key()) + " (banner, interstitial or video)");
        } else if (k == "fill") {
          const J& y = f.value();
          if (y.is_boolean()) c.fill[i] = y.get<bool>() ? 1 : 0;
          else if (y.is_number() && y.get<double>() >= 0 && y.get<double>() <= 1) c.fill[i] = y.get<double>();
          else err(fp, "expected true, false or a chance from 0 to 1");
        } else if (!f.value().is_string() || f.value().get<std::string>().empty()) {
          err(fp, "expected a unit identifier");
        } else {
          c.test_units[i] = f.value().get<std::string>();
        }
      }
    } else if (!is_app_key(kAdKeys, k)) {
      err(ptr, unknown_key(kAdKeys, k));
    }
  }
}


// Starts from AdConfig's defaults, which stay for keys the section lacks. Errors are dropped, so a
// bad value just leaves its default.
AdConfig ad_settings(const AppInfo& app) {
  AdConfig c;
  read_ad_settings(app.ads, c, [](const std::string&, const std::string&) {});
  return c;
}

void check_ads_section_as_settings() {
  set_ads_section_check([](const nlohmann::ordered_json& section, const AppError& err) {
    // Only the errors matter here; the settings read go into a config that is thrown away.
    AdConfig c;
    read_ad_settings(section, c, err);
  });
}

}  // namespace taman
