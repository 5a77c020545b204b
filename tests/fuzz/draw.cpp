// The window's drawing path as a fuzz target: each scene is drawn for a few
// frames by the SDL player on SDL's dummy video driver and software renderer,
// so a scene that makes the window allocate gigabytes is a finding (the fuzz
// runs hold an RSS ceiling). Pictures go through the window's budgeted decode.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "app/register_all.h"
#include "backends/headless/headless.h"
#include "backends/sdl/sdl_picture.h"
#include "backends/sdl/sdl_player.h"
#include "platform/world.h"
#include "targets.h"
#include "platform/engine.h"

namespace taman::fuzz {

namespace {

namespace fs = std::filesystem;

// An app folder of this process's own: the demo's pictures and fuzz.png.
fs::path draw_app_path() {
  fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  return base / ("taman-fuzz-draw-" + std::to_string(getpid()));
}

const fs::path& draw_app() {
  static const fs::path dir = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    fs::path d = draw_app_path();
    fs::create_directories(d / "images");
    std::atexit([] {  // the pictures go with the process
      std::error_code ec;
      fs::remove_all(draw_app_path(), ec);
    });
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(TAMAN_SOURCE_DIR) / "content/demo/images", ec))
      fs::copy_file(e.path(), d / "images" / e.path().filename(), fs::copy_options::overwrite_existing, ec);
    register_all();
    return d;
  }();
  return dir;
}

}  // namespace

int draw(const uint8_t* data, size_t size) {
  const std::string all(reinterpret_cast<const char*>(data), size);
  const size_t nul = all.find('\0');
  const std::string text = all.substr(0, nul);
  const fs::path dir = draw_app();
  {
    std::ofstream png(dir / "images" / "fuzz.png", std::ios::binary | std::ios::trunc);
    if (nul != std::string::npos) png << all.substr(nul + 1);
  }
  AppInfo app;
  app.id = "fuzz";
  app.dir = dir.string();
  app.first_scene = "s";
  app.scenes["s"] = "s.json";
  app.scene_order = {"s"};
  Store store;
  WorldOptions opt;
  opt.width = 320;
  opt.height = 200;
  Engine w(app, store, opt);
  HeadlessServices services(w);
  w.scene_source = [&](const std::string& n, std::string& t, std::string& file) {
    if (n != "s") return false;
    t = text;
    file = "f.json";
    return true;
  };
  sdl::Player player;
  std::string error;
  if (!player.open(w, {}, error)) return 0;
  if (!w.load_scene_now("s")) return 0;
  for (int i = 0; i < 3 && !w.quit_requested(); ++i) {
    player.pump();
    w.frame();
    player.present();
  }
  return 0;
}

void decode_as_window(const std::string& bytes) {
  std::string problem;
  if (SDL_Surface* s = sdl::decode_picture(bytes, SDL_PIXELFORMAT_ABGR8888, problem)) SDL_FreeSurface(s);
}

}  // namespace taman::fuzz
