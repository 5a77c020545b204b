/*
 * Simulates an ad service on game time: the app's calls and the child's actions change the ads'
 * state and queue events, and advance() raises those that have come due. Events run on the thread
 * calling advance(), or on a thread of the service's own while advance() waits for it; either way
 * deliver() updates the ad and then calls its handlers. The mutex mu_ guards the shared state and
 * is free while handlers run, so they can call back in. The `ad` commands at the end let a play
 * script act as the child, set fills and check the screen.
 */
#include "ads_sim.h"

#include <algorithm>
#include <cmath>

#include "platform/escape.h"
#include "platform/world.h"
#include "platform/engine.h"

namespace taman {

namespace {

// Relies on AdKind's values running banner, interstitial, video from 0, the order of the arrays in
// AdConfig.
size_t kind_index(AdKind k) { return static_cast<size_t>(k); }

std::string ad_name(AdKind k, AdId id) { return std::string(ad_kind_name(k)) + " " + std::to_string(id); }

}  // namespace

// The seed is read from the member because the parameter has been moved from, so config_ has to be
// declared before rng_. The thread starts in the body, when the members it uses exist.
SimAds::SimAds(AdConfig config, Delivery delivery) : config_(std::move(config)), rng_(config_.seed) {
  if (delivery == Delivery::ServiceThread) thread_ = std::thread([this] { worker(); });
}

SimAds::~SimAds() {
  {
    // Setting stop_ under the lock keeps the worker from missing it between testing its condition
    // and going to sleep.
    std::lock_guard lock(mu_);
    stop_ = true;
  }
  work_cv_.notify_all();
  // A std::thread destroyed while joinable ends the program; without a service thread there is
  // nothing to join.
  if (thread_.joinable()) thread_.join();
}

// Without a world nothing is recorded, and the time is the one last given to advance().
void SimAds::connect(Engine* w) {
  std::lock_guard lock(mu_);
  world_ = w;
}

// Runs with mu_ held by the caller, so it takes no lock itself.
void SimAds::record(const std::string& line) {
  if (world_) world_->record("ad", line);
}

// Looks up an ad for a client call, with mu_ held. A call on an unknown or destroyed ad is no
// error: it leaves a line such as "show ad 7 ignored: no such ad" and the caller returns on null.
SimAds::Ad* SimAds::find(AdId id, const char* call) {
  auto it = ads_.find(id);
  if (it == ads_.end()) {
    record(std::string(call) + " ad " + std::to_string(id) + " ignored: no such ad");
    return nullptr;
  }
  Ad& a = *it->second;
  if (a.destroyed) {
    record(std::string(call) + " " + ad_name(a.kind, id) + " ignored: destroyed");
    return nullptr;
  }
  return &a;
}

// Queues an event without raising it; the caller holds mu_. The running order number keeps events
// due at the same time in the order they were queued.
void SimAds::schedule(double due, AdId ad, AdEvent e, std::string message) {
  scheduled_.push_back({due, next_order_++, ad, e, std::move(message)});
}

// --- the client's calls ------------------------------------------------------

void SimAds::initialize(const std::string& app_id) {
  std::lock_guard lock(mu_);
  record("initialize app=" + quoted_value(app_id));
}

AdId SimAds::create_banner(const std::string& unit, BannerSize size, BannerPosition pos) {
  std::lock_guard lock(mu_);
  AdId id = next_id_++;
  auto a = std::make_unique<Ad>();
  a->kind = AdKind::Banner;
  a->unit = unit;
  a->size = size;
  a->position = pos;
  ads_[id] = std::move(a);
  record("create banner " + std::to_string(id) + " unit=" + quoted_value(unit) + " size=" + banner_size_name(size) +
         " position=" + banner_position_name(pos));
  return id;
}

AdId SimAds::create_interstitial(const std::string& unit) {
  std::lock_guard lock(mu_);
  AdId id = next_id_++;
  auto a = std::make_unique<Ad>();
  a->kind = AdKind::Interstitial;
  a->unit = unit;
  ads_[id] = std::move(a);
  record("create interstitial " + std::to_string(id) + " unit=" + quoted_value(unit));
  return id;
}

AdId SimAds::rewarded_video() {
  std::lock_guard lock(mu_);
  // There is one rewarded video for the whole run, made on the first call. Zero in video_ means
  // none yet, so ids have to start above 0.
  if (!video_) {
    video_ = next_id_++;
    auto a = std::make_unique<Ad>();
    a->kind = AdKind::Video;
    ads_[video_] = std::move(a);
  }
  record("rewarded video " + std::to_string(video_));
  return video_;
}

void SimAds::subscribe(AdId ad, AdEvent event, AdHandler handler) {
  std::lock_guard lock(mu_);
  Ad* a = find(ad, "subscribe");
  // An empty handler is dropped, since calling an empty std::function throws. Handlers add up: one
  // subscribed twice is called twice.
  if (!a || !handler) return;
  a->handlers[event].push_back(std::move(handler));
  record("subscribe " + ad_name(a->kind, ad) + " " + ad_event_name(event));
}

// Decides a load's result at once but announces it only after the latency: a load at 2.0 s with
// 0.5 s latency raises its event at 2.5 s. Until then the ad counts as not loaded, even if it was
// before.
void SimAds::start_load(AdId id, Ad& a) {
  a.loaded = false;
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  // The draw lies in [0, 1), so with < a chance of 0 never fills and 1 always does. One number is
  // drawn for each load whatever the chance, so changing a fill does not shift the later draws of
  // the same seed.
  const bool filled = chance(rng_) < config_.fill[kind_index(a.kind)];
  double now = world_ ? world_->time() : now_;
  if (filled) schedule(now + config_.latency, id, AdEvent::Loaded);
  else schedule(now + config_.latency, id, AdEvent::FailedToLoad, "no fill");
}

void SimAds::load(AdId ad, const AdRequest& request) {
  std::lock_guard lock(mu_);
  Ad* a = find(ad, "load");
  if (!a) return;
  if (a->kind == AdKind::Video) {
    record("load " + ad_name(a->kind, ad) + " ignored: a rewarded video loads with a unit");
    return;
  }
  record("load " + ad_name(a->kind, ad) + " " + request.describe());
  start_load(ad, *a);
}

void SimAds::load_video(AdId ad, const AdRequest& request, const std::string& unit) {
  std::lock_guard lock(mu_);
  Ad* a = find(ad, "load");
  if (!a) return;
  if (a->kind != AdKind::Video) {
    record("load " + ad_name(a->kind, ad) + " ignored: not the rewarded video");
    return;
  }
  a->unit = unit;
  record("load " + ad_name(a->kind, ad) + " unit=" + quoted_value(unit) + " " + request.describe());
  start_load(ad, *a);
}

bool SimAds::is_loaded(AdId ad) {
  std::lock_guard lock(mu_);
  auto it = ads_.find(ad);
  return it != ads_.end() && !it->second->destroyed && it->second->loaded;
}

// A banner only becomes visible here, loaded or not; banners() lists it once both hold. A
// full-screen ad must be loaded and needs the screen free of another one.
void SimAds::show(AdId ad) {
  std::lock_guard lock(mu_);
  Ad* a = find(ad, "show");
  if (!a) return;
  const std::string name = ad_name(a->kind, ad);
  if (a->kind == AdKind::Banner) {
    a->visible = true;
    record("show " + name);
    return;
  }
  if (!a->loaded) return record("show " + name + " ignored: not loaded");
  if (full_) return record("show " + name + " ignored: " + ad_name(full_->kind, full_->id) + " is on screen");
  const double now = world_ ? world_->time() : now_;
  a->loaded = false;  // a full-screen ad is shown once per load
  full_ = Full{ad, a->kind, now};
  record("show " + name);
  // Both events have the same due time; the order of these calls puts Opening before Started.
  schedule(now, ad, AdEvent::Opening);
  if (a->kind == AdKind::Video) schedule(now, ad, AdEvent::Started);
}

void SimAds::hide(AdId ad) {
  std::lock_guard lock(mu_);
  Ad* a = find(ad, "hide");
  if (!a) return;
  if (a->kind != AdKind::Banner) return record("hide " + ad_name(a->kind, ad) + " ignored: not a banner");
  a->visible = false;
  record("hide " + ad_name(a->kind, ad));
}

void SimAds::destroy(AdId ad) {
  std::lock_guard lock(mu_);
  Ad* a = find(ad, "destroy");
  if (!a) return;
  if (a->kind == AdKind::Video)
    return record("destroy " + ad_name(a->kind, ad) + " ignored: the rewarded video lasts the whole run");
  // The entry stays in ads_, because deliver() may hold a pointer to it. The flag also stops
  // events already taken out of scheduled_, which deliver() drops.
  a->destroyed = true;
  a->loaded = a->visible = false;
  // A destroyed ad raises no event, also none that was on its way.
  std::erase_if(scheduled_, [ad](const Scheduled& s) { return s.ad == ad; });
  if (full_ && full_->id == ad) full_.reset();
  record("destroy " + ad_name(a->kind, ad));
}

bool SimAds::covers_screen() {
  std::lock_guard lock(mu_);
  return full_.has_value();
}

// --- what the child does -----------------------------------------------------

bool SimAds::close() {
  std::lock_guard lock(mu_);
  if (!full_) return false;
  record("child closes " + ad_name(full_->kind, full_->id));
  // Queued before full_ is emptied, as the id comes from it. The screen is free at once, while the
  // Closed event waits for the next advance().
  schedule(world_ ? world_->time() : now_, full_->id, AdEvent::Closed);
  full_.reset();
  return true;
}

bool SimAds::watch() {
  std::lock_guard lock(mu_);
  if (!full_ || full_->kind != AdKind::Video || full_->rewarded) return false;
  record("child watches " + ad_name(full_->kind, full_->id) + " to the reward point");
  // Keeps outcome_steps from giving the reward a second time. The video stays on screen until it
  // is closed.
  full_->rewarded = true;
  schedule(world_ ? world_->time() : now_, full_->id, AdEvent::Rewarded);
  return true;
}

bool SimAds::leave() {
  std::lock_guard lock(mu_);
  if (!full_) return false;
  record("child leaves the app from " + ad_name(full_->kind, full_->id));
  // The ad stays open. With `left` set, outcome_steps no longer rewards a video by itself, and the
  // Leave outcome goes straight to waiting for its closing time.
  full_->left = true;
  schedule(world_ ? world_->time() : now_, full_->id, AdEvent::LeftApplication);
  return true;
}

// Taps the first banner found loaded and visible. Its three events share one due time and go out
// in the order queued; full_ is untouched, so a tapped banner does not cover the screen.
bool SimAds::tap_banner() {
  std::lock_guard lock(mu_);
  for (auto& [id, a] : ads_) {
    if (a->kind != AdKind::Banner || a->destroyed || !a->loaded || !a->visible) continue;
    record("child taps " + ad_name(a->kind, id));
    const double now = world_ ? world_->time() : now_;
    schedule(now, id, AdEvent::Opening);
    schedule(now, id, AdEvent::LeftApplication);
    schedule(now, id, AdEvent::Closed);
    return true;
  }
  return false;
}

std::string SimAds::test_unit(AdKind kind) {
  std::lock_guard lock(mu_);
  return config_.test_units[kind_index(kind)];
}

void SimAds::set_fill(AdKind kind, double chance) {
  std::lock_guard lock(mu_);
  // Affects only loads started from now on, as start_load draws the result when the load begins.
  config_.fill[kind_index(kind)] = std::clamp(chance, 0.0, 1.0);
  record(std::string("service ") + (chance > 0 ? "fills " : "has no fill for ") + ad_kind_name(kind) + " loads");
}

std::vector<AdScreen::Banner> SimAds::banners() {
  std::lock_guard lock(mu_);
  std::vector<Banner> out;
  for (auto& [id, a] : ads_)
    if (a->kind == AdKind::Banner && !a->destroyed && a->loaded && a->visible) out.push_back({id, a->size, a->position});
  return out;
}

std::optional<AdScreen::FullScreen> SimAds::full_screen() {
  std::lock_guard lock(mu_);
  if (!full_) return std::nullopt;
  FullScreen v;
  v.id = full_->id;
  v.kind = full_->kind;
  v.shown_for = (world_ ? world_->time() : now_) - full_->opened_at;
  v.reward_after = config_.reward_after;
  v.rewarded = full_->rewarded;
  return v;
}

size_t SimAds::pending() {
  std::lock_guard lock(mu_);
  // batch_ counts only while it is handed over to the service's thread.
  return scheduled_.size() + (batch_ready_ ? batch_.size() : 0);
}

// --- delivery -----------------------------------------------------------------

// What a shown ad does by itself: the reward point, and the configured outcome.
void SimAds::outcome_steps(double t) {
  if (!full_) return;
  Full& f = *full_;
  const double since = t - f.opened_at;
  const AdOutcome o = config_.outcome;
  // `f` refers into full_, so the event is queued before the reset, and each caller returns or
  // ends right after.
  auto close_now = [&] {
    schedule(t, f.id, AdEvent::Closed);
    full_.reset();
  };
  // With reward_after 5, a video opened at 10 s is rewarded at the first step from 15 s on. Under
  // Reward it closes in that same step; under Watch it stays for the child to close.
  if (f.kind == AdKind::Video && !f.rewarded && !f.left && (o == AdOutcome::Watch || o == AdOutcome::Reward) &&
      since >= config_.reward_after) {
    f.rewarded = true;
    schedule(t, f.id, AdEvent::Rewarded);
    if (o == AdOutcome::Reward) return close_now();
  }
  // The remaining outcomes wait one latency. With 0.5 s, Close ends the ad from 0.5 s on; Leave
  // raises LeftApplication from 0.5 s and closes from 1.0 s, in a later call even if the first
  // step comes after both times.
  if (since < config_.latency) return;
  if (o == AdOutcome::Close || (o == AdOutcome::Reward && f.kind == AdKind::Interstitial)) return close_now();
  if (o == AdOutcome::Leave) {
    if (!f.left) {
      f.left = true;
      schedule(t, f.id, AdEvent::LeftApplication);
    } else if (since >= 2 * config_.latency) {
      close_now();
    }
  }
}

void SimAds::advance(double game_time) {
  std::unique_lock lock(mu_);
  now_ = game_time;
  // Runs before the due events are picked, so what it queues for this time goes out in this same
  // call.
  outcome_steps(game_time);
  if (scheduled_.empty()) return;
  // What is due, in the order it was scheduled (by due time, then by call).
  std::vector<Scheduled> due, later;
  // Due events leave scheduled_ before any handler runs. What a handler queues, even for the
  // current time, therefore waits for the next advance().
  for (auto& s : scheduled_) (s.due <= game_time ? due : later).push_back(std::move(s));
  if (due.empty()) {
    scheduled_ = std::move(later);
    return;
  }
  scheduled_ = std::move(later);
  // The queue is in call order, not time order: a load made at 0 s is due at 0.5 s, but an Opening
  // queued after it for 0.4 s has to go first.
  std::stable_sort(due.begin(), due.end(), [](const Scheduled& a, const Scheduled& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  if (!thread_.joinable()) {  // raised here, in order, without the lock
    // deliver() takes mu_ itself, and so do the calls a handler makes into the service.
    lock.unlock();
    for (const Scheduled& s : due) deliver(s.ad, s.event, s.message);
    return;
  }
  // batch_ready_ stays true until the worker has run the last handler, which is what the wait
  // below relies on. A handler must not wait for the thread that called advance(), or neither
  // would go on.
  batch_ = std::move(due);
  batch_ready_ = true;
  work_cv_.notify_one();
  // The service's thread raises the events; the frame goes on once it has.
  done_cv_.wait(lock, [this] { return !batch_ready_; });
}

// The game time at which advance() next has work, infinity when nothing is queued.
double SimAds::next_due() {
  std::lock_guard lock(mu_);
  if (full_) return now_;  // a full-screen ad plays out step by step
  double next = INFINITY;
  for (const Scheduled& s : scheduled_) next = std::min(next, s.due);
  return next;
}

void SimAds::worker() {
  std::unique_lock lock(mu_);
  for (;;) {
    work_cv_.wait(lock, [this] { return batch_ready_ || stop_; });
    // A batch handed over before the stop is still delivered; the thread ends on the next pass.
    if (!batch_ready_) return;  // stopping
    std::vector<Scheduled> batch = std::move(batch_);
    // A moved-from vector need not be empty, and pending() reads its size while batch_ready_ is
    // still true.
    batch_.clear();
    lock.unlock();
    for (const Scheduled& s : batch) deliver(s.ad, s.event, s.message);
    lock.lock();
    batch_ready_ = false;
    done_cv_.notify_all();
  }
}

// Raises an event at once on the calling thread, past the queue and the latency. False when the ad
// is unknown or destroyed.
bool SimAds::deliver_now(AdId ad, AdEvent event) { return deliver(ad, event, event == AdEvent::FailedToLoad ? "no fill" : ""); }

bool SimAds::deliver(AdId id, AdEvent e, const std::string& message) {
  Ad* a = nullptr;
  {
    std::lock_guard lock(mu_);
    auto it = ads_.find(id);
    if (it == ads_.end()) return false;
    a = it->second.get();  // ads live as long as the service
  }
  // Events of one ad run one after another, even from two threads. mu_ is released before waiting
  // here; held, it would block the service calls of the handler being waited for.
  std::lock_guard one_at_a_time(a->delivering);
  std::vector<AdHandler> handlers;
  AdEventArgs args;
  Engine* w;
  {
    std::lock_guard lock(mu_);
    // Tested only now, as the ad may have been destroyed while this call waited its turn.
    if (a->destroyed) return false;
    // Set before the handlers run, so a Loaded handler can show the ad right away.
    if (e == AdEvent::Loaded) a->loaded = true;
    if (e == AdEvent::FailedToLoad) a->loaded = false;
    args.ad = id;
    args.kind = a->kind;
    args.event = e;
    args.serial = ++serial_;
    args.message = message;
    if (e == AdEvent::Rewarded) args.reward_type = "reward", args.reward_amount = 1;
    // A copy, because a handler may subscribe another to the same event and so change the list;
    // the new one is first called for the next such event.
    if (auto it = a->handlers.find(e); it != a->handlers.end()) handlers = it->second;
    w = world_;
  }
  if (w) {
    std::string line = "event " + ad_name(args.kind, id) + " " + ad_event_name(e) +
                       (message.empty() ? "" : " " + quoted_value(message));
    // Posted rather than recorded directly, because this may be the service's thread. It is queued
    // ahead of anything the handlers post.
    w->post([w, line = std::move(line)] { w->record("ad", line); });
  }
  for (const AdHandler& h : handlers) h(args);
  return true;
}

// --- play-script commands ---------------------------------------------------

namespace {

// `k` is set only when the word names a kind.
bool kind_word(const std::string& s, AdKind& k) {
  for (AdKind x : {AdKind::Banner, AdKind::Interstitial, AdKind::Video})
    if (s == ad_kind_name(x)) return k = x, true;
  return false;
}

// The simulated service of the world the script runs, or null after failing
// the line.
SimAds* sim_of(ScriptContext& r) {
  Engine& w = r.world();
  // The cast gives null both for no ad service and for one of another type.
  SimAds* sim = dynamic_cast<SimAds*>(w.services().ads);
  if (!sim) r.fail("ad: this run has no simulated ad service");
  return sim;
}

void ad_fill(ScriptContext& r, const ScriptWords& a) {
  SimAds* sim = sim_of(r);
  if (!sim) return;
  AdKind k;
  // Words 0 and 1 are "ad" and "fill". The check in ad_subcommand admits only the known kinds,
  // "all", "on" and "off".
  const double chance = a[3] == "on" ? 1 : 0;
  if (a[2] == "all")
    for (AdKind x : {AdKind::Banner, AdKind::Interstitial, AdKind::Video}) sim->set_fill(x, chance);
  else if (kind_word(a[2], k))
    sim->set_fill(k, chance);
}

// The child's actions: each fails the line, running no frame, when there is
// nothing on screen to act on.
void ad_act(ScriptContext& r, const ScriptWords& a) {
  SimAds* sim = sim_of(r);
  if (!sim) return;
  const std::string& sub = a[1];
  bool done = sub == "close" ? sim->close() : sub == "watch" ? sim->watch() : sub == "leave" ? sim->leave() : sim->tap_banner();
  if (!done) {
    if (sub == "tap") return r.fail("ad tap: no banner is on screen");
    if (sub == "watch") return r.fail("ad watch: no rewarded video before its reward point is on screen");
    return r.fail("ad " + sub + ": no full-screen ad is on screen");
  }
  r.frame();
}

// Frames until every ad event on its way has been delivered and handled.
void ad_wait(ScriptContext& r, const ScriptWords&) {
  SimAds* sim = sim_of(r);
  if (!sim) return;
  Engine& w = r.world();
  const float dt = w.frame_time() > 0 ? w.frame_time() : 1.0f / 60.0f;
  // At most about 10 s of game time, at least one frame. With 1/60 s as a float the division gives
  // just under 600, cut to 599, and the 1 added makes 600 frames.
  const long most = long(10.0 / double(dt)) + 1;
  // Posted work counts too, since event lines and whatever handlers post arrive that way. Only ad
  // events left over fail the line.
  for (long i = 0; i < most && (sim->pending() > 0 || w.posted_count() > 0) && !w.quit_requested(); ++i) r.frame();
  if (sim->pending() > 0) r.fail("ad wait: " + std::to_string(sim->pending()) + " ad event(s) still on their way after 10 s");
}

void ad_shows(ScriptContext& r, const ScriptWords& a) {
  SimAds* sim = sim_of(r);
  if (!sim) return;
  auto full = sim->full_screen();
  const bool banner = !sim->banners().empty();
  std::string got = full ? ad_kind_name(full->kind) : banner ? "banner" : "nothing";
  // A banner is looked for even under a full-screen ad: with an interstitial over a banner, both
  // "banner" and "interstitial" pass, and "nothing" fails.
  if (a[2] == "banner" ? !banner : a[2] != got)
    r.fail("expected the screen to show " + a[2] + (a[2] == "nothing" ? "" : " ad") + ", it shows " +
           (full ? std::string("a full-screen ") + ad_kind_name(full->kind) : banner ? "a banner" : "no ad"));
}

ScriptCommand ad_subcommand(const char* name, size_t words, bool runs_frames, std::string usage,
                            void (*run)(ScriptContext&, const ScriptWords&)) {
  ScriptCommand c = script_command(name, words, words, runs_frames, std::move(usage), run);
  if (words == 0) c.wrong_count = "ad " + c.name + " takes no argument";
  // The words of a fill or shows line, checked as the form they break.
  else c.check = [form = "takes the form: " + c.usage](const ScriptWords& w) {
    AdKind k;
    // Anything but "fill" is checked as a shows line, so a new subcommand with arguments needs its
    // own case here.
    const bool ok = w[1] == "fill" ? (w[2] == "all" || kind_word(w[2], k)) && (w[3] == "on" || w[3] == "off")
                                   : w[2] == "nothing" || kind_word(w[2], k);
    return ok ? std::string() : form;
  };
  return c;
}

}  // namespace

ScriptCommand ad_script_command() {
  ScriptCommand ad;
  ad.name = "ad";
  ad.min = 1;
  // Counts the words after "ad": "fill banner on" is the longest form.
  ad.max = 3;
  ad.runs_frames = true;
  ad.usage = "ad WHAT ...";
  ad.subcommands = {
      ad_subcommand("fill", 2, false, "ad fill banner|interstitial|video|all on|off", ad_fill),
      ad_subcommand("close", 0, true, "ad close", ad_act),
      ad_subcommand("watch", 0, true, "ad watch", ad_act),
      ad_subcommand("leave", 0, true, "ad leave", ad_act),
      ad_subcommand("tap", 0, true, "ad tap", ad_act),
      ad_subcommand("wait", 0, true, "ad wait", ad_wait),
      ad_subcommand("shows", 1, false, "ad shows banner|interstitial|video|nothing", ad_shows),
  };
  // Built from the subcommands' own usages, so the message follows the list above. The lambda
  // keeps a copy, as it outlives this function.
  std::string all;
  for (const ScriptCommand& c : ad.subcommands) all += (all.empty() ? "" : ", ") + c.usage;
  ad.unknown = [all](const std::string& sub) { return "unknown ad command " + quoted_value(sub) + " (" + all + ")"; };
  return ad;
}

}  // namespace taman
