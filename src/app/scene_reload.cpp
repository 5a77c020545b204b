#include "scene_reload.h"

#include "platform/escape.h"

namespace taman {

SceneReloader::Stamp SceneReloader::stamp(const std::string& path) {
  Stamp s;
  std::error_code ec;
  auto t = std::filesystem::last_write_time(path, ec);
  if (ec) return s;
  auto n = std::filesystem::file_size(path, ec);
  if (ec) return s;
  s.exists = true;
  s.time = t;
  s.size = n;
  return s;
}

void SceneReloader::written(const std::string& path) {
  std::error_code ec;
  if (path_.empty() || !std::filesystem::equivalent(path, path_, ec)) return;
  seen_ = stamp(path_);
  pending_ = false;
}

bool SceneReloader::poll(Engine& w) {
  const auto before = last_call_;
  last_call_ = std::filesystem::file_time_type::clock::now();
  if (w.scene_name().empty()) return false;
  if (w.scene_name() != scene_ || w.scene_serial() != serial_) {
    // Another scene (or this one entered again): watch its file from now on.
    scene_ = w.scene_name();
    serial_ = w.scene_serial();
    path_ = w.app().scene_path(scene_);
    seen_ = stamp(path_);
    pending_ = false;
    // The scene was read after the previous poll; a file written since then
    // (or just before: file times run on a coarse clock) may be newer than
    // what was read, so it counts as changed and loads once more.
    if (seen_.exists && seen_.time > before - std::chrono::milliseconds(50)) seen_ = Stamp{};
    if (problems_.empty()) return false;
    problems_.clear();
    return true;
  }
  auto now = std::chrono::steady_clock::now();
  if (now < next_ || path_.empty()) return false;
  next_ = now + interval_;
  const Stamp st = stamp(path_);
  if (st == seen_) {
    pending_ = false;
    return false;
  }
  if (!pending_ || !(st == changed_)) {
    pending_ = true;
    changed_ = st;
    return false;
  }
  pending_ = false;
  seen_ = st;
  ++reloads_;
  const size_t mark = w.trace().entries().size();
  if (w.load_scene_now(scene_)) {
    serial_ = w.scene_serial();
    w.log("scene " + quoted_value(scene_) + " reloaded from " + one_line(path_));
    problems_.clear();
    return true;
  }
  problems_ = {one_line(path_) + " was saved with problems and not loaded; the scene goes on as it was. "
                                 "Fix the file and save it again:"};
  const auto& entries = w.trace().entries();
  for (size_t i = mark; i < entries.size(); ++i)
    if (entries[i].kind == "log") problems_.push_back(entries[i].text);
  return true;
}

}  // namespace taman
