// `taman run`: the app in an SDL window, on the real clock or driven by a
// play script, with optional screenshots.
#include <cstdlib>
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>

#include "backends/sdl/sdl_player.h"
#include "backends/video/ffmpeg_video.h"
#include "backends/ads_sim/ads_sim.h"
#include "platform/escape.h"
#include "platform/playscript.h"
#include "run_window.h"
#include "scene_reload.h"

namespace taman {

namespace fs = std::filesystem;

namespace {

// A file name made of the scene's name: letters, digits, '-' and '_' only.
std::string file_part(const std::string& s) {
  std::string out;
  for (unsigned char c : s) out += std::isalnum(c) || c == '-' || c == '_' ? char(c) : '_';
  return out.empty() ? "scene" : out;
}

sdl::PlayerOptions player_options(const RunOptions& o, const AppInfo& app) {
  sdl::PlayerOptions po;
  po.title = app.title.empty() ? app.id : app.title;
  po.vsync = o.script.empty();
  po.renderer = o.renderer == "software"   ? sdl::RendererChoice::Software
                : o.renderer == "hardware" ? sdl::RendererChoice::Hardware
                                           : sdl::RendererChoice::Auto;
  // Runs that may take screenshots draw every changed frame whole, so that
  // their pictures never depend on which parts of a frame were drawn again.
  po.partial_redraws = o.script.empty() && o.screenshot.empty() && o.screenshot_dir.empty();
  return po;
}

// Why the window did not open; without a display, how to run offscreen or headless.
void tell_no_window(const RunOptions& o, const std::string& err) {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!(display && *display) && !(wayland && *wayland))
    std::cerr << "taman run: no display to open a window on (" << err << "); to run offscreen: SDL_VIDEODRIVER=offscreen "
              << "taman run " << o.session.app_dir << " --frames 300 --screenshot shot.png, or headless: taman play "
              << o.session.app_dir << "\n";
  else
    std::cerr << "taman run: " << err << "\n";
}

// The run's pictures: one per scene into the screenshots folder (numbered),
// and those a script or --screenshot asks for. A picture that cannot be
// saved is told and fails the run.
struct Screenshots {
  sdl::Player& player;
  const RunOptions& o;
  bool ok = true;
  int scenes = 0;
  void save(const std::string& path) {
    std::string why;
    if (!player.save_png(path, why)) {
      std::cerr << "taman run: cannot save " << path << ": " << why << "\n";
      ok = false;
    }
  }
  void of_scene(const std::string& scene) {
    char n[16];
    std::snprintf(n, sizeof n, "%02d-", ++scenes);
    save((fs::path(o.screenshot_dir) / (n + file_part(scene) + ".png")).string());
  }
  // A script's picture: only a file name, into the screenshots folder (or here).
  void named(const std::string& name) {
    std::string file = fs::path(name).filename().string();
    if (file.empty() || file == "." || file == "..") file = "screenshot.png";
    save((o.screenshot_dir.empty() ? fs::path(file) : fs::path(o.screenshot_dir) / file).string());
  }
};

// Scripted: the fixed frame time keeps the run deterministic; --frames more
// follow the script. Returns the failed expectations.
std::vector<std::string> play_scripted(Engine& w, sdl::Player& player, const PlayScript& ps, const RunOptions& o,
                                       Screenshots& shots, const std::function<void()>& one_frame) {
  ScriptHooks hooks;
  hooks.frame = one_frame;
  hooks.inspector = &player.inspector();
  hooks.say = [](const std::string& l) { std::cout << one_line(l) << "\n"; };
  hooks.screenshot = [&](const std::string& name) { shots.named(name); };
  std::vector<std::string> failures = run_script(w, ps, hooks);
  for (long i = 0; i < o.frames && !w.quit_requested(); ++i) one_frame();
  return failures;
}

// On the real clock, at about 60 frames a second, reloading a scene file that
// changed on disk, until the app quits or the --frames are done.
void play_live(Engine& w, sdl::Player& player, SceneReloader& reloader, const RunOptions& o,
               const std::function<void()>& one_frame) {
  long extra = o.frames;
  if (extra < 0 && !o.screenshot.empty()) extra = 1;
  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  // A run of a fixed number of frames draws them all; otherwise a still
  // world rests until input, posted work or its next change, looking at
  // the scene file (and whether a quit signal came, which SDL turns into an
  // event only as it reads events) about four times a second.
  const bool may_rest = extra < 0;
  const double max_rest = 0.25;
  for (long n = 0; (extra < 0 || n < extra) && !w.quit_requested(); ++n) {
    if (!o.no_reload && reloader.poll(w)) player.show_problems(reloader.problems());
    auto t0 = clock::now();
    float dt = std::chrono::duration<float>(t0 - last).count();
    last = t0;
    w.set_frame_time(n == 0 || dt <= 0 ? 1.0f / 60.0f : std::min(dt, 0.1f));
    one_frame();
    if (may_rest) {
      // The time slept is the world's already (World::skip_time), not the
      // next frame's. A rest that ran out with the world still due later
      // only looks at the scene file and rests again, without a frame.
      double slept = 0;
      for (double s; (s = player.rest(w, max_rest)) > 0;) {
        slept += s;
        if (player.woken() || !(player.still_for(w) > 0)) break;
        if (!o.no_reload && reloader.poll(w)) {
          player.show_problems(reloader.problems());
          break;
        }
      }
      if (slept > 0) {
        last += std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(slept));
        continue;
      }
    }
    // Without vsync, keep to about 60 frames a second.
    auto spent = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
    if (spent < 16.0) SDL_Delay(Uint32(16.0 - spent));
  }
}

// The run, in stages: 1. the session and the script, 2. the window, 3. the
// window's services plugged in, 4. the frames (scripted or live), 5. the
// last pictures and the store written, 6. the services unplugged.
int run(const RunOptions& o) {
  // 1
  SessionOptions so = o.session;
  so.frame_time = 1.0f / 60.0f;
  std::vector<std::string> early;
  auto s = open_session(so, early);
  if (!s) return 2;
  Engine& w = *s->world;
  PlayScript ps;
  size_t problems = 0;
  if (!o.script.empty() && !load_script(o.script, ps, &problems)) {
    std::cerr << problems << " error(s) in the play script; nothing was played\n";
    return 1;
  }
  std::error_code ec;
  if (!o.screenshot_dir.empty() && !fs::create_directories(o.screenshot_dir, ec) && ec) {
    std::cerr << "taman run: cannot make the folder " << o.screenshot_dir << ": " << ec.message() << "\n";
    return 2;
  }

  // 2
  sdl::Player player;
  std::string err;
  if (!player.open(w, player_options(o, s->app), err)) {
    tell_no_window(o, err);
    return 2;
  }
  for (const auto& l : early) w.log(l);
  SceneReloader reloader;
  player.inspector().set_open(o.inspect);
  player.inspector().on_saved = [&](const std::string& path) { reloader.written(path); };

  // 3
  sdl::Audio audio;
  audio.open(w, (fs::path(s->app.dir) / "sounds").string());
  SimAds ads(s->ads);  // the simulated ad service, drawn by the player
  ads.connect(&w);
  FfmpegVideoSource video((fs::path(s->app.dir) / "videos").string());  // the same decoder as headless
  Services services = w.services();  // the player's device and renderer
  services.audio = &audio;
  services.ads = &ads;
  services.video = &video;
  w.set_services(services);

  // 4
  Screenshots shots{player, o};
  if (!o.screenshot_dir.empty()) player.on_scene_change = [&](const std::string& scene) { shots.of_scene(scene); };
  auto one_frame = [&] {
    if (!player.pump()) w.quit();  // the window was closed
    w.frame();
    player.present();
  };
  w.load_scene(s->start_scene);
  std::vector<std::string> failures;
  if (!o.script.empty()) failures = play_scripted(w, player, ps, o, shots, one_frame);
  else play_live(w, player, reloader, o, one_frame);

  // 5
  if (!o.screenshot_dir.empty()) shots.of_scene(w.scene_name());
  if (!o.screenshot.empty()) shots.save(o.screenshot);
  w.store().commit();
  w.store().checkpoint();

  // 6
  services.audio = nullptr;
  services.ads = nullptr;
  services.video = nullptr;
  w.set_services(services);
  ads.connect(nullptr);

  if (!failures.empty()) {
    std::cerr << failures.size() << " expectation(s) failed\n";
    return 1;
  }
  return shots.ok ? 0 : 2;
}

}  // namespace

int cmd_run(const RunOptions& o) {
  int rc = run(o);
  SDL_Quit();
  return rc;
}

}  // namespace taman
