/*
 * Turns ad kinds, events, banner sizes and positions into names and numbers, and puts together ad
 * requests. The banner data sits in two constant tables whose rows stand at their enum's values,
 * so a lookup by enum value is a plain index, while a scene file's name is searched for row by
 * row. The builder gathers its settings in one request, which can then be written out as text.
 */
#include "ads.h"

#include <iterator>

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

namespace {

// The stored number is not the row's index: TopLeft is row 2 but stored as 4.
constexpr BannerPositionEntry kBannerPositions[] = {
    {BannerPosition::Top, "top", "atas", 1},
    {BannerPosition::Bottom, "bottom", "bawah", 2},
    {BannerPosition::TopLeft, "top-left", "ataskiri", 4},
    {BannerPosition::TopRight, "top-right", "ataskanan", 3},
    {BannerPosition::BottomLeft, "bottom-left", "bawahkiri", 6},
    {BannerPosition::BottomRight, "bottom-right", "bawahkanan", 5},
    {BannerPosition::Center, "center", "tengah", 7},
};

constexpr BannerSizeEntry kBannerSizes[] = {
    {BannerSize::Standard, "320x50", "SIZE_320X50", 1, 320, 50},
    {BannerSize::MediumRectangle, "300x250", "SIZE_300X250", 2, 300, 250},
    {BannerSize::FullBanner, "468x60", "SIZE_468X60", 3, 468, 60},
    {BannerSize::Leaderboard, "728x90", "SIZE_728X90", 4, 728, 90},
    {BannerSize::Smart, "smart", "SMART_BANNER", 5, 0, 0},
};

// Each table's entries stand at their enum's values.
constexpr bool in_enum_order() {
  for (size_t i = 0; i < std::size(kBannerPositions); ++i)
    if (static_cast<size_t>(kBannerPositions[i].position) != i) return false;
  for (size_t i = 0; i < std::size(kBannerSizes); ++i)
    if (static_cast<size_t>(kBannerSizes[i].size) != i) return false;
  return true;
}
// Stops the build when a row is out of place, since banner_size_name, banner_position_name and
// banner_units index by enum value without comparing it.
static_assert(in_enum_order());

}  // namespace

std::span<const BannerPositionEntry> banner_positions() { return kBannerPositions; }
std::span<const BannerSizeEntry> banner_sizes() { return kBannerSizes; }

// Matches the whole name, case included: "ataskiri" finds the TopLeft row, "top-left" finds none.
// The pointer leads into a constant table, so it stays valid for the whole run.
const BannerPositionEntry* banner_position_named(const std::string& scene_name) {
  for (const BannerPositionEntry& e : kBannerPositions)
    if (scene_name == e.scene_name) return &e;
  return nullptr;
}

const BannerSizeEntry* banner_size_named(const std::string& scene_name) {
  for (const BannerSizeEntry& e : kBannerSizes)
    if (scene_name == e.scene_name) return &e;
  return nullptr;
}

const char* banner_size_name(BannerSize s) {
  const size_t i = static_cast<size_t>(s);
  return i < std::size(kBannerSizes) ? kBannerSizes[i].name : "?";
}

const char* banner_position_name(BannerPosition p) {
  const size_t i = static_cast<size_t>(p);
  return i < std::size(kBannerPositions) ? kBannerPositions[i].name : "?";
}

// Both outputs are zeroed first, so a size outside the table gives 0 by 0. For the smart banner a
// screen height of 400 gives 32, 401 and 720 give 50, and 721 gives 90.
void banner_units(BannerSize s, int screen_height_units, int& w, int& h) {
  const size_t i = static_cast<size_t>(s);
  w = h = 0;
  if (i >= std::size(kBannerSizes)) return;
  w = kBannerSizes[i].width;
  h = kBannerSizes[i].height;
  // The smart banner, as mobile services do: 32 high on short screens, 50 up
  // to 720, 90 above.
  if (s == BannerSize::Smart) h = screen_height_units <= 400 ? 32 : screen_height_units <= 720 ? 50 : 90;
}

namespace {
// The separator goes before each entry but the first: a and b give ["a","b"], and no entries give
// [].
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

// Passing false still marks the request as tagged, so describe() then writes false and not
// untagged.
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
