// The web player: the app packed at /app in a canvas, the browser driving
// the frames (emscripten_set_main_loop), the settings store in IndexedDB.
// Arguments come from the page's address (see pre.js):
//   --script FILE  play a script at the fixed frame time, then go on live
//   --seed N       seed of the shared random generator
//   --platform P   the platform the app runs as (default html)
#include <emscripten.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/session.h"
#include "app/web/web_video.h"
#include "backends/sdl/sdl_player.h"
#include "backends/ads_sim/ads_sim.h"
#include "platform/escape.h"
#include "platform/playscript.h"
#include "platform/store.h"

namespace taman {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAppDir = "/app";
constexpr const char* kStoreDir = "/store";  // IndexedDB, mounted and loaded by pre.js

// Copies the store's folder to IndexedDB; the page coalesces calls made while
// a copy is running.
void sync_store() {
  EM_ASM({ if (Module.tamanSync) Module.tamanSync(); });
}

// The file store, copied to IndexedDB after every commit so a reload (or a
// closed tab) finds what was committed.
class SyncedStore : public StoreBackend {
 public:
  explicit SyncedStore(std::unique_ptr<StoreBackend> inner) : inner_(std::move(inner)) {}
  std::map<std::string, StoreValue> load() override { return inner_->load(); }
  void commit(bool clear, const std::vector<std::pair<std::string, StoreValue>>& puts) override {
    inner_->commit(clear, puts);
    sync_store();
  }
  void checkpoint() override {
    inner_->checkpoint();
    sync_store();
  }
  uint64_t transactions() const override { return inner_->transactions(); }
  void set_log(std::function<void(const std::string&)> f) override { inner_->set_log(std::move(f)); }
  void set_notice(std::function<void(const std::string&)> f) override { inner_->set_notice(std::move(f)); }
  bool pending() const override { return inner_->pending(); }

 private:
  std::unique_ptr<StoreBackend> inner_;
};

struct WebPlayer {
  std::unique_ptr<Session> session;
  sdl::Player player;
  sdl::Audio audio;
  // The desktop's decoder, FFmpeg built with emcc (the same frames and
  // seeks), with the browser's decoding ahead while a video plays on.
  WebVideoSource video{(fs::path(kAppDir) / "videos").string()};
  std::unique_ptr<SimAds> ads;
  double last = 0;
  bool first = true;
  double rest_until = 0;  // page time (s) up to which a still world skips its frames
};

WebPlayer* g_player = nullptr;

void finish(WebPlayer& p) {
  Engine& w = *p.session->world;
  w.store().commit();
  w.store().checkpoint();
  emscripten_cancel_main_loop();
  EM_ASM({ if (Module.tamanDone) Module.tamanDone(); });
}

// A frame; `show` puts it on the canvas (a script's frames are not shown
// until it ends: the page cannot repaint while it runs).
void one_frame(WebPlayer& p, bool show = true) {
  Engine& w = *p.session->world;
  if (!p.player.pump()) w.quit();
  w.frame();
  if (show) p.player.present();
}

// One browser frame on the real clock.
void live_frame(void* arg) {
  WebPlayer& p = *static_cast<WebPlayer*>(arg);
  Engine& w = *p.session->world;
  double now = emscripten_get_now() / 1000.0;
  if (!p.first && now < p.rest_until) {
    // Still: the frame is skipped until an event, posted work or the world's next change.
    SDL_PumpEvents();
    if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) && w.posted_count() == 0) return;
  }
  float dt = p.first ? 1.0f / 60.0f : float(now - p.last);
  if (!p.first && p.rest_until > 0 && dt > 1.0f / 60.0f) {
    // Back from a rest: the still world's clock takes the time it skipped,
    // the frame its usual length.
    w.skip_time(double(dt) - 1.0 / 60.0);
    dt = 1.0f / 60.0f;
  }
  p.first = false;
  p.last = now;
  w.set_frame_time(dt <= 0 ? 1.0f / 60.0f : std::min(dt, 0.1f));
  one_frame(p);
  const double still = p.player.still_for(w);
  p.rest_until = still > 0 ? now + still : 0;
  if (w.quit_requested()) finish(p);
}

// Tells the page what a play script did: its lines and failed expectations.
void report_script(const std::vector<std::string>& lines, const std::vector<std::string>& failures) {
  EM_ASM({ Module.tamanResult = ({done: false, lines: [], failures: []}); });
  for (const auto& l : lines) EM_ASM({ Module.tamanResult.lines.push(UTF8ToString($0)); }, l.c_str());
  for (const auto& f : failures) EM_ASM({ Module.tamanResult.failures.push(UTF8ToString($0)); }, f.c_str());
  EM_ASM({ Module.tamanResult.done = true; });
}

int web_main(int argc, char** argv) {
  SessionOptions so;
  so.app_dir = kAppDir;
  so.platform = "html";
  so.frame_time = 1.0f / 60.0f;
  std::string script;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i], v = argv[i + 1];
    if (k == "--script") script = v;
    else if (k == "--seed") so.seed = std::strtoull(v.c_str(), nullptr, 10);
    else if (k == "--platform") so.platform = v;
    else std::cerr << "taman: unknown argument " << k << " (ignored)\n";
  }
  so.wrap_store = [](std::unique_ptr<StoreBackend> b) -> std::unique_ptr<StoreBackend> {
    return std::make_unique<SyncedStore>(std::move(b));
  };
  so.store_dir = kStoreDir;

  auto* p = new WebPlayer;  // lives as long as the page
  g_player = p;
  std::vector<std::string> early;
  p->session = open_session(so, early);
  if (!p->session) return 2;
  Engine& w = *p->session->world;

  PlayScript ps;
  if (!script.empty() && !load_script(script, ps)) {
    report_script({}, {"the play script has errors; nothing was played"});
    return 1;
  }
  sdl::PlayerOptions po;
  po.title = p->session->app.title.empty() ? p->session->app.id : p->session->app.title;
  po.window_keeps_pixels = true;  // SDL never presents the page's window: its surface keeps the frame
  std::string err;
  if (!p->player.open(w, po, err)) {
    std::cerr << "taman: " << err << "\n";
    return 2;
  }
  for (const auto& l : early) w.log(l);
  p->audio.open(w, (fs::path(kAppDir) / "sounds").string());
  p->ads = std::make_unique<SimAds>(p->session->ads, SimAds::Delivery::CallerThread);
  p->ads->connect(&w);
  Services services = w.services();
  services.audio = &p->audio;
  services.ads = p->ads.get();
  services.video = &p->video;
  w.set_services(services);
  // The page's app files are a packed copy: the inspector has nothing to save into.
  p->player.inspector().saving = false;
  w.load_scene(p->session->app.first_scene);

  if (!script.empty()) {
    // The script runs at the fixed frame time, all at once, as in the window
    // player; screenshots go to /shots for the page to read.
    fs::create_directories("/shots");
    std::vector<std::string> lines;
    ScriptHooks hooks;
    hooks.frame = [p] { one_frame(*p, false); };
    hooks.inspector = &p->player.inspector();  // `inspect` lines drive the page's own panel
    hooks.say = [&lines](const std::string& l) {
      std::cout << one_line(l) << "\n";
      lines.push_back(l);
    };
    hooks.screenshot = [p](const std::string& name) {
      std::string file = fs::path(name).filename().string();
      if (file.empty() || file == "." || file == "..") file = "screenshot.png";
      std::string why;
      if (!p->player.save_png("/shots/" + file, why)) std::cerr << "taman: cannot save " << file << ": " << why << "\n";
    };
    std::vector<std::string> failures = run_script(w, ps, hooks);
    p->player.present();
    w.store().commit();
    report_script(lines, failures);
    if (w.quit_requested()) {
      finish(*p);
      return failures.empty() ? 0 : 1;
    }
  }
  emscripten_set_main_loop_arg(live_frame, p, 0, true);
  return 0;
}

}  // namespace
}  // namespace taman

// Plays /run/live.play on the running app at once, between two of the
// browser's frames, as a script given in the address is played (the browser
// test checks a live page this way); its result lands in Module.tamanResult.
extern "C" EMSCRIPTEN_KEEPALIVE void taman_live_script() {
  using namespace taman;
  if (!g_player) return;
  WebPlayer* p = g_player;
  PlayScript ps;
  if (!load_script("/run/live.play", ps)) return report_script({}, {"the play script has errors; nothing was played"});
  std::vector<std::string> lines;
  ScriptHooks hooks;
  hooks.frame = [p] { one_frame(*p); };
  hooks.say = [&lines](const std::string& l) { lines.push_back(l); };
  std::vector<std::string> failures = run_script(*p->session->world, ps, hooks);
  p->rest_until = 0;  // the script may have woken a still world (a video set playing): look again
  report_script(lines, failures);
}

int main(int argc, char** argv) { return taman::web_main(argc, argv); }
