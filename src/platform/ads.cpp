#include "ads.h"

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
