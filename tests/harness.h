#pragma once
// A headless world built from scene text, for tests.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/register_all.h"
#include "backends/ads_sim/ads_sim.h"
#include "backends/headless/headless.h"
#include "backends/video/ffmpeg_video.h"
#include "platform/playscript.h"
#include "platform/registry.h"
#include "platform/scene_file.h"
#include "platform/world.h"
#include "platform/engine.h"

namespace taman::test {

// Registers the program's types and a test's own component type, once per
// test program (a second registration of a name is an error).
template <class T>
void add_test_type(const char* name) {
  register_all();
  if (!TypeTag<T>::info) registry().add<T>(name);
}

// An app of in-memory scenes: name -> scene JSON. The first scene listed
// by `first` is loaded by start().
using Scenes = std::map<std::string, std::string>;

class Harness {
 public:
  // An app of one scene named "s".
  explicit Harness(const std::string& scene, WorldOptions opt = {}) : Harness(Scenes{{"s", scene}}, "s", opt) {}
  // `edit_app` may change the app's description (app.json) before the world is made.
  explicit Harness(std::map<std::string, std::string> scenes, std::string first = "", WorldOptions opt = {},
                   const std::function<void(AppInfo&)>& edit_app = {})
      : scenes_(std::move(scenes)) {
    register_all();
    AppInfo app;
    app.id = "test";
    app.dir = ".";
    for (auto& [n, t] : scenes_) {
      app.scenes[n] = n + ".json";
      app.scene_order.push_back(n);
    }
    app.first_scene = first.empty() ? scenes_.begin()->first : first;
    if (edit_app) edit_app(app);
    store = std::make_unique<Store>();
    world = std::make_unique<Engine>(app, *store, opt);
    ads = std::make_unique<SimAds>(ad_settings(app));
    ads->connect(world.get());
    video = std::make_unique<FfmpegVideoSource>(app.dir + "/videos");
    services = std::make_unique<HeadlessServices>(*world, ads.get(), video.get());
    world->scene_source = [this](const std::string& n, std::string& text, std::string& file) {
      auto it = scenes_.find(n);
      if (it == scenes_.end()) return false;
      text = it->second;
      file = n + ".json";
      return true;
    };
  }
  // Requests the first scene and runs one frame (which loads it).
  void start() {
    world->load_scene(world->app().first_scene);
    world->frame();
  }
  // Loads a scene now from its text; fails the test on errors.
  bool load(const std::string& name) {
    return world->load_scene_text(name, scenes_.at(name), name + ".json");
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world->frame();
  }
  // Runs a play script given as text; returns the failures.
  std::vector<std::string> play(const std::string& script) {
    PlayScript ps;
    std::vector<std::string> errors;
    if (!parse_script(script, "script", ps, errors)) return errors;
    ScriptHooks h;
    h.frame = [this] { world->frame(); };
    return run_script(*world, ps, h);
  }
  Object* find(const std::string& name) { return world->find(name); }
  // Plugs in the headless services with one of them replaced (null: the
  // headless one again).
  void use_device(Device* d) {
    Services s = services->bundle();
    if (d) s.device = d;
    world->set_services(s);
  }
  void use_renderer(Renderer* r) {
    Services s = services->bundle();
    if (r) s.renderer = r;
    world->set_services(s);
  }
  std::vector<std::string> log_lines() const {
    std::vector<std::string> out;
    for (const auto& e : world->trace().entries())
      if (e.kind == "log") out.push_back(e.text);
    return out;
  }

  std::map<std::string, std::string> scenes_;
  std::unique_ptr<Store> store;
  std::unique_ptr<Engine> world;
  std::unique_ptr<SimAds> ads;               // the simulated ad service, with the app's settings
  std::unique_ptr<FfmpegVideoSource> video;  // the app's videos, as the players decode them
  std::unique_ptr<HeadlessServices> services;  // declared last: unplugged before the world goes
};

// Fails the test with each failure of a play script.
inline void expect_ok(const std::vector<std::string>& failures) {
  for (const auto& f : failures) ADD_FAILURE() << f;
}

// The error lines that loading `text` as "t.json" into `w` would give, with
// the checks run; a scene that builds is discarded again.
inline std::vector<std::string> scene_errors(World& w, const std::string& text) {
  SceneBuild b = build_scene(w, text, "t.json", true);
  if (b.errors.empty()) discard_scene(w, b.roots);
  return b.errors;
}

}  // namespace taman::test
