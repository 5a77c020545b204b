#pragma once
// A running app: its folder, settings store and world, as `taman play` and
// `taman run` set them up.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/ads_sim/ad_settings.h"
#include "platform/world.h"
#include "platform/engine.h"

namespace taman {

struct SessionOptions {
  std::string app_dir;
  std::string store;        // a store file; empty: see `memory_store`
  bool memory_store = false; // no file at all (headless playtests)
  uint64_t seed = 0;
  std::string platform = "android";
  int width = 1280, height = 720;
  float frame_time = 1.0f / 60.0f;
  std::string store_init;  // a JSON file of values the store starts with (see prefill_store)
  std::string ads;  // --ads: settings of the simulated ad service over app.json's
  std::string scene;  // --scene: start in this scene instead of app.json's first
  // Where the default store file goes instead of the per-user data folder
  // (as DIR/APP_ID/FILE); empty: that folder.
  std::string store_dir;
  // Wraps the store file's backend (the web player copies it out after each commit).
  std::function<std::unique_ptr<StoreBackend>(std::unique_ptr<StoreBackend>)> wrap_store;
};

struct Session {
  AppInfo app;
  AdConfig ads;  // the simulated ad service's: app.json's "ads", then --ads
  std::unique_ptr<Store> store;
  std::unique_ptr<Engine> world;
  std::string store_path;
  std::string start_scene;  // the scene the run opens: --scene, or the app's first
};

// Sets up a session; on failure prints the problems to stderr and returns null.
std::unique_ptr<Session> open_session(const SessionOptions& o, std::vector<std::string>& early_log);

// Puts the values of a JSON file into the store and commits them:
// {"key": {"int"|"float"|"string": value}, ...}. False, with the reason, on a
// file that cannot be read or holds anything else; then nothing is written.
bool prefill_store(const std::string& file, Store& store, std::string& err);

// Reads and parses a play script; prints every problem to stderr, each with
// its line, and counts them in `problems` when given.
struct PlayScript;
bool load_script(const std::string& path, PlayScript& out, size_t* problems = nullptr);

}  // namespace taman
