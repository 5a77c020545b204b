/*
 * Runs a scene's banner, interstitial and rewarded video ads through the world's ad client.
 * start() sets up the video ad and requests the first interstitial and video, while a banner waits
 * for reqbanner(). Client events are posted to the world and reach handle(), which updates the
 * flags the show and destroy methods read, requests follow-up ads and passes video outcomes to the
 * reward_manager object. The video methods rely on start() having set video_ and its
 * subscriptions.
 */
#include "myads.h"

#include "platform/escape.h"
#include "platform/settings_keys.h"
#include "platform/world.h"
#include "triggers.h"

namespace taman {

namespace {
template <class Entry>
std::string listed(std::span<const Entry> table) {
  std::string out;
  // The first entry is tested first, so a single name gets no separator. Three names a, b, c give
  // "a, b or c": at i = 1 the sum 2 is not the size, at i = 2 it is.
  for (size_t i = 0; i < table.size(); ++i)
    out += (i == 0 ? "" : i + 1 == table.size() ? " or " : ", ") + std::string(table[i].scene_name);
  return out;
}
}  // namespace

std::string myads::position_names() { return listed(banner_positions()); }
std::string myads::size_names() { return listed(banner_sizes()); }

// Null in a run without an ad client, so the request and show methods test it before use.
AdClient* myads::client() const { return world().services().ads; }

void myads::trace(const std::string& line) { world().record("ad", "myads " + line); }

// Every load of every ad builds a new request this way.
AdRequest myads::request() const {
  AdRequestBuilder b;
  if (testAds) {
    b.add_test_device("SIMULATOR");
    b.add_test_device("0123456789ABCDEF0123456789ABCDEF");
  } else {
    b.tag_for_child_directed_treatment(true);
  }
  b.add_keyword("kids");
  return b.build();
}

// In test mode, the service's own test unit of that kind.
std::string myads::unit(AdClient& c, AdKind k, const std::string& own) const {
  return testAds ? c.test_unit(k) : own;
}

// Callers have already checked that client() is not null. The component is looked up through the
// reference only when the posted job runs, so an event that arrives after the component is gone is
// dropped. The world is held by plain pointer and must outlive the subscriptions.
void myads::subscribe(AdId ad, std::initializer_list<AdEvent> events) {
  World* w = &world();
  CompRef<myads> self(this);
  for (AdEvent e : events)
    // Runs on the client's thread: only hands the event over.
    client()->subscribe(ad, e, [w, self](const AdEventArgs& args) {
      w->post([self, args] {
        if (myads* m = self.get()) m->handle(args);
      });
    });
}

void myads::start() {
  world().persist(&object());
  AdClient* c = client();
  if (!c) {
    world().log("myads: this run has no ad client; no ads are requested");
    return;
  }
  c->initialize(AndroAppId);
  video_ = c->rewarded_video();
  // One video id serves all loads, so it is subscribed once, before the first load can report.
  // Banners and interstitials get a new id per request and are subscribed each time.
  subscribe(video_, {AdEvent::Loaded, AdEvent::FailedToLoad, AdEvent::Opening, AdEvent::Started, AdEvent::Rewarded,
                     AdEvent::Closed, AdEvent::LeftApplication});
  reqinterstitial();
  reqvideoreward();
}

void myads::reqbanner() {
  AdClient* c = client();
  if (!c) return;
  const std::string id = unit(*c, AdKind::Banner, AndroBannerId);
  if (banner_) c->destroy(banner_);
  const BannerPositionEntry* p = banner_position_named(posisibaner);
  const BannerSizeEntry* s = banner_size_named(sizebaner);
  // Both lookups are done before this test, so one log line can name a bad position and a bad size
  // together.
  if (!p || !s) {
    std::string bad;
    if (!p) bad = "position " + quoted_value(posisibaner);
    if (!s) bad += (bad.empty() ? "" : " and ") + std::string("size \"") + printable(sizebaner) + "\"";
    world().log("myads: banner " + bad + " not in the tables; no banner was made");
    return;
  }
  banner_ = c->create_banner(id, s->size, p->position);
  subscribe(banner_, {AdEvent::Loaded, AdEvent::FailedToLoad, AdEvent::Opening, AdEvent::Closed,
                      AdEvent::LeftApplication});
  c->load(banner_, request());
  // Loads out of sight; showbanner() reveals it once Loaded has set onloadedbanner_.
  c->hide(banner_);
}

void myads::showbanner() {
  AdClient* c = client();
  if (c && onloadedbanner_) {
    c->show(banner_);
    // Uses up the Loaded event: another call shows nothing until a banner loads again.
    onloadedbanner_ = false;
  }
  destroy_ = false;
}

void myads::destroybanner() {
  AdClient* c = client();
  if (!c || !banner_) return;
  // Stays set until showbanner(), so a late Opening event makes handle() destroy the banner.
  destroy_ = true;
  c->hide(banner_);
  c->destroy(banner_);
}

void myads::reqinterstitial() {
  AdClient* c = client();
  if (!c) return;
  const std::string id = unit(*c, AdKind::Interstitial, AndroIntersId);
  if (interstitial_) c->destroy(interstitial_);
  interstitial_ = c->create_interstitial(id);
  subscribe(interstitial_, {AdEvent::Loaded, AdEvent::FailedToLoad, AdEvent::Opening, AdEvent::Closed,
                            AdEvent::LeftApplication});
  c->load(interstitial_, request());
}

void myads::showinterstitial() {
  AdClient* c = client();
  if (c && interstitial_ && c->is_loaded(interstitial_)) c->show(interstitial_);
}

void myads::showinterstitialreward() {
  AdClient* c = client();
  if (!c) return;
  // With no loaded ad, this call only requests one and leaves the reward setting untouched.
  if (!interstitial_ || !c->is_loaded(interstitial_)) {
    reqinterstitial();
    return;
  }
  c->show(interstitial_);
  // Written right after show(), without waiting for an ad event.
  world().store().set_int(keys::reward, 1);
}

void myads::destroyinterstitial() {
  AdClient* c = client();
  if (c && interstitial_) c->destroy(interstitial_);
}

void myads::reqvideoreward() {
  AdClient* c = client();
  if (!c) return;
  c->load_video(video_, request(), unit(*c, AdKind::Video, AndroVideoId));
  if (!ada_video_) tell_reward_manager("video_tidak_ada");
}

void myads::showvideoreward() {
  AdClient* c = client();
  if (!c) return;
  if (c->is_loaded(video_)) c->show(video_);
  else world().log("Reward based video ad is not ready yet");
}

void myads::tell_reward_manager(const char* op) {
  // Looked up on each call, because the current scene decides whether the object exists.
  Object* o = world().find("reward_manager");
  reward_manager* rm = o ? o->get<reward_manager>() : nullptr;
  if (!rm) {
    world().log(std::string("myads: no \"reward_manager\" in scene \"") + printable(world().scene_name()) + "\" for " +
                op + "(); the outcome is not shown");
    return;
  }
  trace(std::string("calls reward_manager.") + op + "()");
  // The std::string makes this compare text, not pointer addresses. Any op other than "reward" and
  // "gagal" ends in video_tidak_ada().
  if (op == std::string("reward")) rm->reward();
  else if (op == std::string("gagal")) rm->gagal();
  else rm->video_tidak_ada();
}

// The event table; each handler's steps in order.
void myads::handle(const AdEventArgs& e) {
  trace(std::string("handles ") + ad_kind_name(e.kind) + " " + std::to_string(e.ad) + " " + ad_event_name(e.event));
  switch (e.kind) {
    case AdKind::Banner:
      if (e.event == AdEvent::Loaded) onloadedbanner_ = true;
      if (e.event == AdEvent::Opening && destroy_ && banner_)
        if (AdClient* c = client()) c->destroy(banner_);
      break;
    case AdKind::Interstitial:
      // Prepares the next interstitial; a failed load is not retried here.
      if (e.event == AdEvent::Closed) reqinterstitial();
      break;
    case AdKind::Video:
      switch (e.event) {
        case AdEvent::FailedToLoad:
          // No new request follows, so a failing load cannot loop.
          ada_video_ = false;
          tell_reward_manager("video_tidak_ada");
          break;
        case AdEvent::Rewarded:
          // Set before Closed arrives: Rewarded then Closed reports only the reward, while Closed
          // alone reports gagal.
          rewarded_ = true;
          tell_reward_manager("reward");
          reqvideoreward();
          break;
        case AdEvent::Closed:
          if (!rewarded_) tell_reward_manager("gagal");
          reqvideoreward();
          // Cleared last, after the test above has read it, so the next video starts unrewarded.
          rewarded_ = false;
          break;
        case AdEvent::LeftApplication:
          if (!rewarded_) tell_reward_manager("gagal");
          reqvideoreward();
          break;
        default:
          break;
      }
      break;
  }
}

}  // namespace taman
