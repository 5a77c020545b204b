#pragma once
// The simulated ad service: an ad client that never reaches a network. It
// behaves like a mobile ad library: loads end after a latency in loaded or
// failed (fill per ad kind), full-screen ads cover the screen until the child
// closes them, a rewarded video reaches its reward point after a while, and
// every event is raised on the service's own thread. Latency and the reward
// point are game time, so runs are repeatable; the main thread waits in step 7
// until the service's thread has delivered what is due.
//
// Every call and every delivered event is an `ad` trace line of the world it
// is connected to.
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "ad_settings.h"
#include "platform/ads.h"
#include "platform/playscript.h"

namespace taman {

class Engine;

class SimAds : public AdClient, public AdScreen {
 public:
  // Where due events are raised: on the service's own thread, as a mobile ad
  // library does, or on the thread that calls advance() (a player without
  // threads, such as the web build).
  enum class Delivery { ServiceThread, CallerThread };
  explicit SimAds(AdConfig config = {}, Delivery delivery = Delivery::ServiceThread);
  ~SimAds() override;
  SimAds(const SimAds&) = delete;
  SimAds& operator=(const SimAds&) = delete;

  // The world whose trace gets the `ad` lines and whose queue gets the
  // trace lines of delivered events. Null: no lines.
  void connect(Engine* w);
  const AdConfig& config() const { return config_; }

  // AdClient; called on the main thread.
  void initialize(const std::string& app_id) override;
  AdId create_banner(const std::string& unit, BannerSize size, BannerPosition pos) override;
  AdId create_interstitial(const std::string& unit) override;
  AdId rewarded_video() override;
  void subscribe(AdId ad, AdEvent event, AdHandler handler) override;
  void load(AdId ad, const AdRequest& request) override;
  void load_video(AdId ad, const AdRequest& request, const std::string& unit) override;
  bool is_loaded(AdId ad) override;
  void show(AdId ad) override;
  void hide(AdId ad) override;
  void destroy(AdId ad) override;
  void advance(double game_time) override;
  double next_due() override;
  bool covers_screen() override;
  std::string test_unit(AdKind kind) override;

  // --- what the child does (play scripts, the window); main thread ---
  // Each returns false, changing nothing, when there is nothing to act on.
  bool close() override;
  bool watch();  // the shown rewarded video reaches its reward point now
  bool leave() override;
  bool tap_banner() override;
  void set_fill(AdKind kind, double chance);

  // --- what the child sees (AdScreen) ---
  std::vector<Banner> banners() override;
  std::optional<FullScreen> full_screen() override;
  // Events scheduled and not delivered yet.
  size_t pending();

  // Delivers one event of an ad at once on the calling thread, as a library
  // that raises events on several threads does. False (nothing delivered)
  // for a destroyed or unknown ad. Any thread.
  bool deliver_now(AdId ad, AdEvent event);

 private:
  struct Ad {
    AdKind kind;
    std::string unit;
    BannerSize size = BannerSize::Standard;
    BannerPosition position = BannerPosition::Top;
    bool loaded = false, visible = true, destroyed = false;
    std::map<AdEvent, std::vector<AdHandler>> handlers;
    std::mutex delivering;  // one event of an ad at a time, in order
  };
  struct Scheduled {
    double due;
    uint64_t order;
    AdId ad;
    AdEvent event;
    std::string message;
  };
  struct Full {
    AdId id;
    AdKind kind;
    double opened_at;
    bool rewarded = false, left = false;
  };

  void record(const std::string& line);              // main thread
  Ad* find(AdId id, const char* call);               // with mu_ held; traces an ignored call
  void schedule(double due, AdId ad, AdEvent e, std::string message = "");  // with mu_ held
  void start_load(AdId id, Ad& a);                   // with mu_ held
  void outcome_steps(double t);                      // with mu_ held
  bool deliver(AdId id, AdEvent e, const std::string& message);
  void worker();

  AdConfig config_;
  Engine* world_ = nullptr;
  std::mt19937_64 rng_;

  std::mutex mu_;  // guards everything below
  std::map<AdId, std::unique_ptr<Ad>> ads_;
  AdId next_id_ = 1;
  AdId video_ = 0;
  std::vector<Scheduled> scheduled_;
  uint64_t next_order_ = 0;
  uint64_t serial_ = 0;
  double now_ = 0;
  std::optional<Full> full_;
  // The batch handed to the service's thread, and the hand-shake.
  std::vector<Scheduled> batch_;
  bool batch_ready_ = false, stop_ = false;
  std::condition_variable work_cv_, done_cv_;
  std::thread thread_;  // not started for Delivery::CallerThread
};

// The play-script command `ad ...`, which plays the child in front of the
// simulated service of the world a script runs; for `add_script_command`.
ScriptCommand ad_script_command();

}  // namespace taman
