/*
 * Turns raw fuzz bytes into scenes, input, scripts, store files, text and media, and feeds them to
 * the engine's own parsers and runtime. Rejected input is a normal outcome: the targets here
 * return 0 for it, and a broken self-check calls abort so that the fuzzer records a crash. The
 * targets that need a world build a headless Rig, either kept across inputs or made afresh when
 * frames will change it. Costly setup sits in function statics, so it is paid once per process.
 * The table at the end is how the replay test finds each target by name.
 */
#include "targets.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/register_all.h"
#include "backends/ads_sim/ads_sim.h"
#include "backends/headless/headless.h"
#include "backends/video/ffmpeg_video.h"
#include "platform/app.h"
#include "platform/font.h"
#include "platform/json_text.h"
#include "platform/media_files.h"
#include "platform/inspect.h"
#include "platform/playscript.h"
#include "platform/scene_file.h"
#include "platform/store_file.h"
#include "platform/text_layout.h"
#include "platform/world.h"
#include "platform/engine.h"

namespace taman::fuzz {

namespace {

namespace fs = std::filesystem;

// An app of one in-memory scene "s" (and the demo's scenes by name, for the
// play-script target), headless.
struct Rig {
  // Types are registered before the engine exists, and the world and ads come before the services,
  // which are given both.
  explicit Rig(AppInfo app) {
    register_all();
    world = std::make_unique<Engine>(app, store, WorldOptions{});
    ads = std::make_unique<SimAds>(ad_settings(app));
    ads->connect(world.get());
    video = std::make_unique<FfmpegVideoSource>(app.dir + "/videos");
    services = std::make_unique<HeadlessServices>(*world, ads.get(), video.get());
  }
  // Members are destroyed in reverse order, so the services go first and the store, which the
  // engine was constructed with, goes last.
  Store store;
  std::unique_ptr<Engine> world;
  std::unique_ptr<SimAds> ads;
  std::unique_ptr<FfmpegVideoSource> video;
  std::unique_ptr<HeadlessServices> services;
};

AppInfo one_scene_app() {
  AppInfo app;
  app.id = "fuzz";
  app.dir = ".";
  app.first_scene = "s";
  app.scenes["s"] = "s.json";
  app.scene_order = {"s"};
  return app;
}

// A folder of this process's own for files the targets write.
const fs::path& scratch() {
  // The process id in the name keeps parallel fuzz processes out of each other's files.
  static const fs::path dir = [] {
    fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path d = base / ("taman-fuzz-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

}  // namespace

int scene(const uint8_t* data, size_t size) {
  // One rig serves every input, so a scene that builds must be discarded below or objects would
  // pile up from run to run.
  static Rig rig(one_scene_app());
  const std::string text(reinterpret_cast<const char*>(data), size);
  SceneBuild b = build_scene(*rig.world, text, "f.json", true);
  if (b.errors.empty()) discard_scene(*rig.world, b.roots);
  // `taman check --format json` places each problem by its pointer: always inside the text.
  for (const SceneProblem& p : b.problems)
    if (json_pointer_offset(text, p.pointer) > text.size()) std::abort();
  return 0;
}

int scene_frames(const uint8_t* data, size_t size) {
  const std::string all(reinterpret_cast<const char*>(data), size);
  // Without a NUL the whole input is scene text and no input frames run, since substr(0, npos)
  // takes everything.
  const size_t nul = all.find('\0');
  const std::string text = all.substr(0, nul);
  const std::string input = nul == std::string::npos ? std::string() : all.substr(nul + 1);
  // Made afresh for each input, because running frames changes the world and a crash must be
  // reproducible from its bytes alone.
  Rig rig(one_scene_app());
  Engine& w = *rig.world;
  w.scene_source = [&](const std::string& n, std::string& t, std::string& file) {
    if (n != "s") return false;
    t = text;
    file = "f.json";
    return true;
  };
  if (!w.load_scene_now("s")) return 0;
  Input& in = w.input();
  // At most 64 input frames, then a few more for what they started.
  for (size_t i = 0; i + 1 < input.size() && i < 128 && !w.quit_requested(); i += 2) {
    const uint8_t a = uint8_t(input[i]), b = uint8_t(input[i + 1]);
    // The top six bits of a give x from 0 to 1260 and b gives y from 0 to 765. For example a = 41,
    // b = 100 is a press (41 & 3 = 1) at (200, 300).
    in.pointer = {float((a >> 2) * 20), float(b * 3), 0};
    // The button and back states persist between frames, so a press followed by moves acts as a
    // drag.
    switch (a & 3) {
      case 0: break;                            // move
      case 1: in.pointer_down = true; break;    // press
      case 2: in.pointer_down = false; break;   // release
      case 3: in.back_down = !in.back_down; break;
    }
    w.frame();
  }
  // Lets go of everything, so that the closing frames also run the release handling.
  in.pointer_down = in.back_down = false;
  for (int i = 0; i < 8 && !w.quit_requested(); ++i) w.frame();
  return 0;
}

int app(const uint8_t* data, size_t size) {
  AppInfo out;
  std::vector<std::string> errors;
  parse_app(".", "app.json", std::string(reinterpret_cast<const char*>(data), size), out, errors);
  return 0;
}

int playscript(const uint8_t* data, size_t size) {
  PlayScript ps;
  std::vector<std::string> errors;
  // Parsing comes first, so a rejected script never pays for building a world.
  if (!parse_script(std::string(reinterpret_cast<const char*>(data), size), "f.play", ps, errors)) return 0;
  static const AppInfo demo = [] {
    AppInfo a;
    std::vector<std::string> errs;
    load_app(std::string(TAMAN_SOURCE_DIR "/content/demo"), a, errs);
    return a;
  }();
  Rig rig(demo);
  Engine& w = *rig.world;
  w.load_scene(demo.first_scene);
  // A script may ask for hours of frames: a fuzz run stops after ten seconds' worth.
  long budget = 600;
  ScriptHooks hooks;
  // The 600th call still runs a frame; the 601st takes the budget to -1 and asks the engine to
  // quit instead.
  hooks.frame = [&] {
    if (--budget < 0) w.quit();
    else w.frame();
  };
  Inspector inspector(w);  // `inspect save` must never write into the demo's files
  inspector.saving = false;
  hooks.inspector = &inspector;
  run_script(w, ps, hooks);
  return 0;
}

int store_file(const uint8_t* data, size_t size) {
  const fs::path dir = scratch() / "store";
  std::error_code ec;
  // Clears whatever the previous input left in the folder, so that runs stay independent; the
  // error code overload doesn't throw.
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  const std::string path = (dir / "settings.db").string();
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // it is read.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  {
    std::map<std::string, StoreValue> seen;
    std::string why;
    read_store_file(path, seen, why);
  }
  auto backend = open_store_file(path, [](const std::string&) {});
  if (backend) {
    Store s(std::move(backend));
    for (const auto& [k, v] : s.values()) (void)v.text();
    s.set_int("score", 7);
    s.set_string("nama", "fuzz");
    s.commit();
    // Erasing between two commits makes the second one cover a removal together with a new value.
    s.erase_all();
    s.set_float("volume", 0.5f);
    s.commit();
  }
  return 0;
}

int rich_text(const uint8_t* data, size_t size) {
  static const std::unique_ptr<Font> font = [] {
    std::string err;
    auto f = Font::open(app_font_path("."), err);
    return f ? std::move(f) : Font::fallback();
  }();
  // The two style bytes are read unconditionally below, so shorter input has to stop here.
  if (size < 2) return 0;
  TextStyle style;
  style.wrap = data[0] & 1;
  // The remainder keeps the value within 0 to 2. A first byte of 5 gives wrap on, alignment 2 and
  // markup on; 13 gives wrap on, alignment 0 and markup off, as bit 3 is set.
  style.align = Align((data[0] >> 1) % 3);
  style.rich = !(data[0] & 8);
  style.box_width = float(data[1]) / 8;
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  const TextLayout t = lay_out(*font, text, style);
  // The layout must agree with itself: lines cover the glyphs in order, every
  // coordinate is finite, and the middle of each link box finds a link.
  size_t next = 0;
  // next is the first glyph not yet covered. Lines of 3 and 2 glyphs must start at 0 and 3 and
  // leave next at 5, so a gap or an overlap aborts.
  for (const LaidLine& l : t.lines) {
    if (l.first != next || l.first + l.count > t.glyphs.size() || !std::isfinite(l.x)) std::abort();
    next = l.first + l.count;
  }
  // Catches glyphs left over after the last line, which the loop can't see.
  if (next != t.glyphs.size()) std::abort();
  for (const LaidGlyph& g : t.glyphs)
    if (!std::isfinite(g.x) || !std::isfinite(g.advance)) std::abort();
  for (const TextLink& l : t.links)
    for (const TextBox& b : l.boxes)
      if (t.link_at((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2) < 0) std::abort();
  (void)plain_text(text, style.rich);
  return 0;
}

int media(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string why;
  // Both probes get the same bytes whatever they hold, so each also meets data of the wrong kind.
  probe_media(TextKind::Image, bytes, why);
  probe_media(TextKind::Sound, bytes, why);
#ifdef TAMAN_FUZZ_DRAW
  decode_as_window(bytes);
#endif
  return 0;
}

const std::vector<Named>& targets() {
  // Each name is also a folder under tests/fuzz/repro, and the replay test fails if that folder is
  // missing, so a new entry needs one.
  static const std::vector<Named> all = {
      {"scene", scene}, {"scene_frames", scene_frames}, {"app", app}, {"playscript", playscript}, {"store_file", store_file},
      {"rich_text", rich_text}, {"media", media},
#ifdef TAMAN_FUZZ_DRAW
      {"draw", draw},
#endif
  };
  return all;
}

}  // namespace taman::fuzz
