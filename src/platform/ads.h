#pragma once
// The advertising client library as the engine sees it: initialisation with
// an app identifier; banner, interstitial and rewarded-video ads with load,
// show, hide, destroy and is-loaded; a request builder; events.
//
// Calls are made on the main thread. Events arrive on the client's own
// thread: a handler must not touch the world, only hand its work over with
// `World::post`.
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace taman {

enum class AdKind { Banner, Interstitial, Video };
const char* ad_kind_name(AdKind k);

enum class AdEvent { Loaded, FailedToLoad, Opening, Started, Rewarded, Closed, LeftApplication };
const char* ad_event_name(AdEvent e);

// Banner sizes in the service's units (device-independent pixels).
enum class BannerSize { Standard, MediumRectangle, FullBanner, Leaderboard, Smart };
enum class BannerPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// The banner positions and sizes, one table each, in the order of the enums
// above: the name trace lines use, the name scene files use (the kit's
// `posisibanner` and `posisibaner`, `sizebanner` and `sizebaner`), and the
// number the kit's banner trigger stores it as.
struct BannerPositionEntry {
  BannerPosition position;
  const char* name;        // "top-left"
  const char* scene_name;  // "ataskiri"
  int stored;              // 4
};
struct BannerSizeEntry {
  BannerSize size;
  const char* name;        // "320x50"
  const char* scene_name;  // "SIZE_320X50"
  int stored;              // 1
  int width, height;       // in service units; the smart banner's are chosen by the service
};
std::span<const BannerPositionEntry> banner_positions();
std::span<const BannerSizeEntry> banner_sizes();
// The entry of a scene file's name, or null.
const BannerPositionEntry* banner_position_named(const std::string& scene_name);
const BannerSizeEntry* banner_size_named(const std::string& scene_name);

const char* banner_size_name(BannerSize s);
const char* banner_position_name(BannerPosition p);
// Width and height in service units; the smart banner is 0 wide (the
// screen's width) and as high as the service chooses for the screen.
void banner_units(BannerSize s, int screen_height_units, int& w, int& h);

// One request, as the builder made it.
struct AdRequest {
  std::vector<std::string> test_devices;  // in the order added
  std::vector<std::string> keywords;      // in the order added
  bool child_directed_tagged = false;     // the tag was set at all
  bool child_directed = false;            // its value
  // `devices=[...] child_directed=true|untagged keywords=[...]`, strings escaped.
  std::string describe() const;
};

class AdRequestBuilder {
 public:
  AdRequestBuilder& add_test_device(std::string id);
  AdRequestBuilder& tag_for_child_directed_treatment(bool on);
  AdRequestBuilder& add_keyword(std::string word);
  AdRequest build() const { return r_; }

 private:
  AdRequest r_;
};

// An ad of the client; 0 is none. Ids are never reused within a client.
using AdId = uint32_t;

// What a handler receives: the sender and the event's arguments.
struct AdEventArgs {
  AdId ad = 0;
  AdKind kind = AdKind::Banner;
  AdEvent event = AdEvent::Loaded;
  uint64_t serial = 0;           // the client's delivery number, from 1
  std::string message;           // failed to load: the reason
  std::string reward_type;       // rewarded: the reward's type and amount
  double reward_amount = 0;
};
// Called on the client's thread, never on the main thread.
using AdHandler = std::function<void(const AdEventArgs&)>;

class AdClient {
 public:
  virtual ~AdClient() = default;
  virtual void initialize(const std::string& app_id) = 0;
  // A new banner, not loaded yet.
  virtual AdId create_banner(const std::string& unit, BannerSize size, BannerPosition pos) = 0;
  // A new interstitial, not loaded yet.
  virtual AdId create_interstitial(const std::string& unit) = 0;
  // The client's one rewarded-video ad, the same for the whole run.
  virtual AdId rewarded_video() = 0;
  // Adds a handler for one event of one ad; it stays for every later load.
  virtual void subscribe(AdId ad, AdEvent event, AdHandler handler) = 0;
  // Loads a banner or an interstitial; asynchronous.
  virtual void load(AdId ad, const AdRequest& request) = 0;
  // Loads the rewarded video for a unit; asynchronous.
  virtual void load_video(AdId ad, const AdRequest& request, const std::string& unit) = 0;
  virtual bool is_loaded(AdId ad) = 0;
  virtual void show(AdId ad) = 0;
  virtual void hide(AdId ad) = 0;
  // Releases the ad; later calls on it are ignored and it raises no event.
  virtual void destroy(AdId ad) = 0;
  // Called by the engine once a frame (step 7) with the game time, before
  // posted work runs. A simulated client delivers what is due by then.
  virtual void advance(double game_time) { (void)game_time; }
  // The game time of the client's next event due by itself (a simulated
  // client's scheduled events); infinity for none or a real client.
  virtual double next_due() { return std::numeric_limits<double>::infinity(); }
  // Whether a full-screen ad is shown: the scene then takes no input.
  virtual bool covers_screen() { return false; }
  // The service's published test unit of an ad kind, which the ad manager
  // uses in test mode.
  virtual std::string test_unit(AdKind kind) = 0;
};

// An ad client that draws nothing itself, such as a simulated service, shows
// through the window player: what is on screen, and the child's clicks on it.
// Main thread.
class AdScreen {
 public:
  struct Banner {
    AdId id;
    BannerSize size;
    BannerPosition position;
  };
  struct FullScreen {
    AdId id = 0;
    AdKind kind = AdKind::Interstitial;
    double shown_for = 0;     // seconds of game time since it opened
    double reward_after = 0;  // a video's reward point, seconds after it opened
    bool rewarded = false;    // a video has passed its reward point
  };
  // Banners drawn (loaded, shown, not destroyed), in creation order.
  virtual std::vector<Banner> banners() = 0;
  virtual std::optional<FullScreen> full_screen() = 0;
  // Each returns false, changing nothing, when there is nothing to act on.
  virtual bool close() = 0;       // closes the full-screen ad shown
  virtual bool leave() = 0;       // leaves the app through the full-screen ad shown
  virtual bool tap_banner() = 0;  // taps the banner on screen: opening, leaving the app, closed

 protected:
  ~AdScreen() = default;
};

}  // namespace taman
