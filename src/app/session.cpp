#include "session.h"

#include <iostream>

#include "platform/playscript.h"
#include "platform/scene_file.h"
#include "platform/store_file.h"
#include "register_all.h"

namespace taman {

std::unique_ptr<Session> open_session(const SessionOptions& o, std::vector<std::string>& early_log) {
  register_all();
  auto s = std::make_unique<Session>();
  std::vector<std::string> errors;
  if (!load_app(o.app_dir, s->app, errors)) {
    for (const auto& e : errors) std::cerr << e << "\n";
    return nullptr;
  }
  WorldOptions wo;
  if (!parse_platform(o.platform, wo.platform)) {
    std::cerr << "unknown platform \"" << o.platform << "\" (android, desktop or html)\n";
    return nullptr;
  }
  wo.seed = o.seed;
  wo.width = o.width;
  wo.height = o.height;
  std::unique_ptr<StoreBackend> backend;
  if (!o.memory_store) {
    s->store_path = o.store.empty() ? default_store_path(s->app.id, s->app.store_file) : o.store;
    backend = open_store_file(s->store_path, [&](const std::string& l) { early_log.push_back(l); });
  }
  s->store = std::make_unique<Store>(std::move(backend));
  s->world = std::make_unique<World>(s->app, *s->store, wo);
  s->world->set_frame_time(o.frame_time);
  return s;
}

bool load_script(const std::string& path, PlayScript& out, size_t* problems) {
  bool ok = false;
  std::string text = read_file(path, ok);
  if (!ok) {
    std::cerr << path << ": cannot read the play script\n";
    if (problems) *problems = 1;
    return false;
  }
  std::vector<std::string> errors;
  ok = parse_script(text, path, out, errors);
  for (const auto& e : errors) std::cerr << e << "\n";
  if (problems) *problems = errors.size();
  return ok;
}

}  // namespace taman
