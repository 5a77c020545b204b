/*
 * Turns command-line options into a running app and reads the two kinds of input file that go with
 * it. Setup runs in dependency order: the app's data is loaded first, the scene, ad and platform
 * options are checked against it, then the store is opened and filled, and last the engine is
 * built on the app and the store. A failed step prints its reason to stderr and gives a null
 * session. Store values pass through a check of the whole file before the first one is written,
 * and play scripts are read under the same size limit as store values.
 */
#include "session.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <iostream>
#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "platform/json_text.h"
#include "platform/escape.h"
#include "platform/playscript.h"
#include "platform/scene_file.h"
#include "platform/store_file.h"
#include "register_all.h"
#include "platform/engine.h"

namespace taman {

std::unique_ptr<Session> open_session(const SessionOptions& o, std::vector<std::string>& early_log) {
  register_all();
  auto s = std::make_unique<Session>();
  std::vector<std::string> errors;
  if (!load_app(o.app_dir, s->app, errors)) {
    for (const auto& e : errors) std::cerr << e << "\n";
    return nullptr;
  }
  // The name is recorded here but no scene is loaded; that is left to the caller.
  s->start_scene = o.scene.empty() ? s->app.first_scene : o.scene;
  if (!o.scene.empty() && !s->app.scenes.contains(o.scene)) {
    std::string names;
    for (const auto& [name, file] : s->app.scenes) names += (names.empty() ? "" : ", ") + (quoted_value(name));
    std::cerr << "--scene: " << quoted_value(o.scene) << " is not a scene of this app (its scenes: " << names << ")\n";
    return nullptr;
  }
  // The app's own ad settings come first, so that the option string changes just what it names.
  s->ads = ad_settings(s->app);
  if (!o.ads.empty()) {
    std::string why;
    if (!apply_ad_options(o.ads, s->ads, why)) {
      std::cerr << "--ads: " << why << "\n";
      return nullptr;
    }
  }
  WorldOptions wo;
  if (!parse_platform(o.platform, wo.platform)) {
    std::cerr << "unknown platform \"" << o.platform << "\" (android, desktop or html)\n";
    return nullptr;
  }
  wo.seed = o.seed;
  wo.width = o.width;
  wo.height = o.height;
  // Stays null for a memory store, and the Store below is then built without a backend.
  std::unique_ptr<StoreBackend> backend;
  if (!o.memory_store) {
    // An explicit file wins over a store folder, which wins over the per-user default.
    if (!o.store.empty()) s->store_path = o.store;
    else if (!o.store_dir.empty()) s->store_path = o.store_dir + "/" + s->app.id + "/" + s->app.store_file;
    else s->store_path = default_store_path(s->app.id, s->app.store_file);
    // No engine exists yet to log to, so messages are collected for the caller to pass on once
    // there is one.
    backend = open_store_file(s->store_path, [&](const std::string& l) { early_log.push_back(l); });
    if (backend && o.wrap_store) backend = o.wrap_store(std::move(backend));
  }
  s->store = std::make_unique<Store>(std::move(backend));
  // Runs before the engine is built, so the engine starts on a store that already holds these
  // values.
  if (!o.store_init.empty()) {
    std::string err;
    if (!prefill_store(o.store_init, *s->store, err)) {
      std::cerr << err << "\n";
      return nullptr;
    }
  }
  s->world = std::make_unique<Engine>(s->app, *s->store, wo);
  s->world->set_frame_time(o.frame_time);
  return s;
}

namespace {

bool read_store_values(const std::string& file, Store& store, std::string& err) {
  std::string text, problem;
  if (!read_regular_file(file, kMaxSceneFileBytes, "store values file", text, problem))
    return err = file + ": " + problem, false;
  nlohmann::json j;
  if (!parse_json_text(text, file, j, err)) return false;
  if (!j.is_object()) return err = file + ": expected an object of keys", false;
  struct Value {
    std::string key;
    StoreType type;
    const nlohmann::json* v;
  };
  // Holds pointers into `j`, which must stay alive and unchanged until the writing loop below is
  // done.
  std::vector<Value> values;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const auto& v = it.value();
    const std::string at = file + ": /" + cut_value(pointer_token(it.key()));
    if (!v.is_object() || v.size() != 1)
      return err = at + ": expected {\"int\"|\"float\"|\"string\": value}", false;
    const std::string& type = v.begin().key();
    const auto& x = v.begin().value();
    const std::string in = at + "/" + cut_value(pointer_token(type)) + ": ";
    if (type == "int") {
      // Unsigned values are compared as unsigned: 18446744073709551615 read as int64_t would
      // become -1 and pass the range check.
      const bool fits = x.is_number_integer() && (x.is_number_unsigned() ? x.get<uint64_t>() <= INT32_MAX
                                                                           : x.get<int64_t>() >= INT32_MIN &&
                                                                                 x.get<int64_t>() <= INT32_MAX);
      if (!fits) return err = in + "expected a whole number from -2147483648 to 2147483647, got " + x.dump(), false;
      values.push_back({it.key(), StoreType::Int, &x});
    } else if (type == "float") {
      // A double beyond a float's range has no float value (and converting it is undefined).
      if (!x.is_number() || std::fabs(x.get<double>()) > double(std::numeric_limits<float>::max()))
        return err = in + "expected a number from -3.4e38 to 3.4e38, got " + x.dump(), false;
      values.push_back({it.key(), StoreType::Float, &x});
    } else if (type == "string") {
      if (!x.is_string()) return err = in + "expected a string, got " + x.dump(), false;
      values.push_back({it.key(), StoreType::String, &x});
    } else {
      return err = at + ": unknown type " + quoted_value(type) + "; expected int, float or string", false;
    }
  }
  // Every entry has passed its checks by now, so a bad last entry cannot leave earlier ones
  // written.
  for (const Value& v : values) {
    if (v.type == StoreType::Int) store.set_int(v.key, v.v->get<int>());
    else if (v.type == StoreType::Float) store.set_float(v.key, static_cast<float>(v.v->get<double>()));
    else store.set_string(v.key, v.v->get<std::string>());
  }
  store.commit();
  return true;
}

}  // namespace

bool prefill_store(const std::string& file, Store& store, std::string& err) {
  if (read_store_values(file, store, err)) return true;
  err = one_line(err);  // keys and values in the message are content: escaped
  return false;
}

// An unreadable file counts as one problem; otherwise the count is the number of parse errors,
// which is also set on success.
bool load_script(const std::string& path, PlayScript& out, size_t* problems) {
  std::string text, problem;
  if (!read_regular_file(path, kMaxSceneFileBytes, "play script", text, problem)) {
    std::cerr << one_line(path) << ": " << problem << "\n";
    if (problems) *problems = 1;
    return false;
  }
  std::vector<std::string> errors;
  const bool ok = parse_script(text, path, out, errors);
  for (const auto& e : errors) std::cerr << e << "\n";
  if (problems) *problems = errors.size();
  return ok;
}

}  // namespace taman
