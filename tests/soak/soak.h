#pragma once
// The soak: seeded random taps, drags, typing and back keys over every scene
// of the demo app, headless, for a number of frames; every few thousand
// frames the next scene of the app is loaded by name. It counts what must
// never happen and samples the resident memory.
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "backends/ads_sim/ads_sim.h"
#include "backends/headless/headless.h"
#include "backends/video/ffmpeg_video.h"
#include "platform/app.h"
#include "platform/world.h"
#include "platform/engine.h"

namespace taman::soak {

struct Result {
  long frames = 0;
  long actions = 0;
  long loads = 0;              // loads asked for by the soak
  long scenes_entered = 0;     // scene changes, asked for or made by the content
  long failed_loads = 0;       // loads that did not happen
  long starts = 0;             // app starts (a quit button ends a run)
  std::vector<long> rss_kb;    // resident memory, one sample per `sample_every` frames
  std::vector<std::string> problems;  // the failed loads' lines (the first few)
};

inline long resident_kb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Plays `frames` frames of the app in `app_dir` with the generator seeded by `seed`.
inline Result run(const std::string& app_dir, uint64_t seed, long frames, long sample_every = 3600) {
  register_all();
  Result r;
  AppInfo app;
  std::vector<std::string> errors;
  if (!load_app(app_dir, app, errors)) {
    r.problems = errors;
    r.failed_loads = 1;
    return r;
  }
  Store store;
  WorldOptions opt;
  opt.seed = seed;
  long f = 0;
  // A quit button ends the app as on a device; the soak then starts it again.
  for (; f < frames; ++r.starts) {
  Engine w(app, store, opt);
  SimAds ads(ad_settings(app));
  ads.connect(&w);
  FfmpegVideoSource video(w.app().dir + "/videos");
  HeadlessServices services(w, &ads, &video);
  w.trace().on_entry = [&](const TraceEntry& e) {
    if (e.kind == "scene") ++r.scenes_entered;
    if (e.kind == "log" && (e.text.find("was not loaded") != std::string::npos ||
                            e.text.find("is not a scene of this app") != std::string::npos)) {
      ++r.failed_loads;
      if (r.problems.size() < 10) r.problems.push_back(e.text);
    }
  };
  std::mt19937_64 rng(seed ^ 0x5eed);
  auto pick = [&](long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng); };
  Input& in = w.input();
  const float W = float(w.screen_width()), H = float(w.screen_height());
  auto random_point = [&] { return Vec3{float(pick(0, long(W))), float(pick(0, long(H))), 0}; };
  // A point on an active object of the scene, else anywhere.
  auto target = [&]() -> Vec3 {
    const auto& all = w.hierarchy();
    for (int tries = 0; tries < 8 && !all.empty(); ++tries) {
      const Object* o = all[size_t(pick(0, long(all.size()) - 1))];
      if (o->active()) return w.world_to_screen(o->position());
    }
    return random_point();
  };
  size_t next_scene = 0;
  w.load_scene(app.first_scene);
  long busy = 0;  // frames the current action still runs
  Vec3 from{}, to{};
  int kind = 0;
  for (; f < frames; ++f) {
    if (f > 0 && f % 3000 == 0 && !app.scene_order.empty()) {
      w.load_scene(app.scene_order[next_scene++ % app.scene_order.size()]);
      ++r.loads;
      busy = 0;
      in.pointer_down = in.back_down = false;
    } else if (busy == 0) {
      ++r.actions;
      kind = int(pick(0, 99));
      in.typed.clear();
      in.backspaces = 0;
      if (kind < 45) {  // tap
        in.pointer = target();
        in.pointer_down = true;
        busy = 2;
      } else if (kind < 70) {  // drag
        from = target();
        to = pick(0, 1) ? target() : random_point();
        in.pointer = from;
        in.pointer_down = true;
        busy = pick(8, 40);
      } else if (kind < 82) {  // typing into whatever has the focus
        static const char* words[] = {"apel", "Siti", "12", " ", "\xc3\xa9t\xc3\xa9", "x\"y\\z"};
        in.typed = words[pick(0, 5)];
        busy = 1;
      } else if (kind < 88) {
        in.backspaces = int(pick(1, 5));
        busy = 1;
      } else if (kind < 92) {  // the back key, rarely: it leaves most scenes
        in.back_down = true;
        busy = 2;
      } else {
        busy = pick(1, 90);  // a pause
      }
    } else if (kind >= 45 && kind < 70 && busy > 1) {
      const float t = 1.0f / float(busy);
      in.pointer = in.pointer + (to - in.pointer) * t;
    } else if (busy == 1) {
      in.pointer_down = false;
      in.back_down = false;
    }
    if (busy > 0) --busy;
    if (w.quit_requested()) break;
    w.frame();
    w.trace().clear();
    in.typed.clear();
    in.backspaces = 0;
    ++r.frames;
    if (sample_every > 0 && (f + 1) % sample_every == 0) r.rss_kb.push_back(resident_kb());
  }
  w.trace().on_entry = nullptr;
  }
  return r;
}

}  // namespace taman::soak
