#include "ads.h"

#include <cmath>
#include <cstdlib>

#include "escape.h"

namespace taman {

const char* ad_kind_name(AdKind k) {
  switch (k) {
    case AdKind::Banner: return "banner";
    case AdKind::Interstitial: return "interstitial";
    case AdKind::Video: return "video";
  }
  return "?";
}

const char* ad_event_name(AdEvent e) {
  switch (e) {
    case AdEvent::Loaded: return "loaded";
    case AdEvent::FailedToLoad: return "failed";
    case AdEvent::Opening: return "opening";
    case AdEvent::Started: return "started";
    case AdEvent::Rewarded: return "rewarded";
    case AdEvent::Closed: return "closed";
    case AdEvent::LeftApplication: return "left";
  }
  return "?";
}

const char* banner_size_name(BannerSize s) {
  switch (s) {
    case BannerSize::Standard: return "320x50";
    case BannerSize::MediumRectangle: return "300x250";
    case BannerSize::FullBanner: return "468x60";
    case BannerSize::Leaderboard: return "728x90";
    case BannerSize::Smart: return "smart";
  }
  return "?";
}

const char* banner_position_name(BannerPosition p) {
  switch (p) {
    case BannerPosition::Top: return "top";
    case BannerPosition::Bottom: return "bottom";
    case BannerPosition::TopLeft: return "top-left";
    case BannerPosition::TopRight: return "top-right";
    case BannerPosition::BottomLeft: return "bottom-left";
    case BannerPosition::BottomRight: return "bottom-right";
    case BannerPosition::Center: return "center";
  }
  return "?";
}

void banner_units(BannerSize s, int screen_height_units, int& w, int& h) {
  switch (s) {
    case BannerSize::Standard: w = 320, h = 50; return;
    case BannerSize::MediumRectangle: w = 300, h = 250; return;
    case BannerSize::FullBanner: w = 468, h = 60; return;
    case BannerSize::Leaderboard: w = 728, h = 90; return;
    case BannerSize::Smart:
      // As mobile services do: 32 on short screens, 50 up to 720, 90 above.
      w = 0;
      h = screen_height_units <= 400 ? 32 : screen_height_units <= 720 ? 50 : 90;
      return;
  }
  w = h = 0;
}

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

bool seconds(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == 0 && std::isfinite(out) && out >= 0 && out <= 3600;
}

bool fill_value(const std::string& s, double& out) {
  if (s == "fill" || s == "on") return out = 1, true;
  if (s == "nofill" || s == "off") return out = 0, true;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == 0 && out >= 0 && out <= 1;
}

}  // namespace

bool apply_ad_options(const std::string& list, AdConfig& c, std::string& error) {
  AdConfig n = c;
  size_t pos = 0;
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
      if (!fill_value(value, v)) return error = "\"" + printable(item) + "\": expected fill, nofill or a chance from 0 to 1", false;
      n.fill[key == "banner" ? 0 : key == "interstitial" ? 1 : 2] = v;
    } else if (key == "outcome" && eq != std::string::npos) {
      bool found = false;
      for (AdOutcome o : {AdOutcome::Watch, AdOutcome::Reward, AdOutcome::Close, AdOutcome::Leave})
        if (value == ad_outcome_name(o)) n.outcome = o, found = true;
      if (!found) return error = "\"" + printable(item) + "\": the outcome is watch, reward, close or leave", false;
    } else if ((key == "latency" || key == "reward_after") && eq != std::string::npos) {
      if (!seconds(value, v)) return error = "\"" + printable(item) + "\": expected seconds from 0 to 3600", false;
      (key == "latency" ? n.latency : n.reward_after) = v;
    } else if (key == "seed" && eq != std::string::npos) {
      char* e = nullptr;
      unsigned long long s = std::strtoull(value.c_str(), &e, 10);
      if (value.empty() || !e || *e || value[0] == '-') return error = "\"" + printable(item) + "\": expected a whole number", false;
      n.seed = s;
    } else {
      return error = "unknown ad setting \"" + printable(item) +
                     "\" (fill, nofill, banner|interstitial|video=fill|nofill|CHANCE, outcome=watch|reward|close|leave, "
                     "latency=S, reward_after=S, seed=N)",
             false;
    }
    if (end == list.size()) break;
  }
  c = n;
  return true;
}

namespace {
std::string list(const std::vector<std::string>& v) {
  std::string out = "[";
  for (size_t i = 0; i < v.size(); ++i) out += (i ? ",\"" : "\"") + printable(v[i]) + "\"";
  return out + "]";
}
}  // namespace

std::string AdRequest::describe() const {
  return "devices=" + list(test_devices) +
         " child_directed=" + (child_directed_tagged ? (child_directed ? "true" : "false") : "untagged") +
         " keywords=" + list(keywords);
}

AdRequestBuilder& AdRequestBuilder::add_test_device(std::string id) {
  r_.test_devices.push_back(std::move(id));
  return *this;
}

AdRequestBuilder& AdRequestBuilder::tag_for_child_directed_treatment(bool on) {
  r_.child_directed_tagged = true;
  r_.child_directed = on;
  return *this;
}

AdRequestBuilder& AdRequestBuilder::add_keyword(std::string word) {
  r_.keywords.push_back(std::move(word));
  return *this;
}

}  // namespace taman
