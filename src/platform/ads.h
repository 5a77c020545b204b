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

// What the child does with a shown full-screen ad, in a simulated service.
enum class AdOutcome {
  Watch,   // waits for the child (close button, play-script commands); a video
           // reaches its reward point by itself after `reward_after`
  Reward,  // a video is watched to its reward point and then closed; an
           // interstitial is closed after the latency
  Close,   // closed after the latency, before a video's reward point
  Leave,   // leaves the app after the latency, closed one latency later
};
const char* ad_outcome_name(AdOutcome o);

// The simulated service's settings: app.json's "ads" section, then `--ads`.
struct AdConfig {
  double latency = 0.5;               // seconds of game time from a load to its event
  double fill[3] = {1, 1, 1};         // chance that a load fills, by AdKind
  AdOutcome outcome = AdOutcome::Watch;
  double reward_after = 5;            // seconds from a video's opening to its reward point
  uint64_t seed = 0;                  // the fill draws
  // The service's published test units, used by the ad manager in test mode.
  std::string test_units[3] = {"taman-test-banner", "taman-test-interstitial", "taman-test-rewarded"};
};

// Applies a comma-separated list of settings, as `--ads` takes it: fill,
// nofill, KIND=fill|nofill|CHANCE (KIND banner, interstitial or video),
// outcome=watch|reward|close|leave, latency=SECONDS, reward_after=SECONDS,
// seed=N. False with a message on the first bad item, `c` unchanged.
bool apply_ad_options(const std::string& list, AdConfig& c, std::string& error);

class SimAds;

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
  // The controls of a simulated client (play scripts, the window); null for
  // a real one.
  virtual SimAds* simulation() { return nullptr; }
};

}  // namespace taman
