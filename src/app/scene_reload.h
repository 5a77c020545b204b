#pragma once
// Hot reload for `taman run`: watches the file of the scene on screen and
// loads the scene again when the file is saved. Polled between frames on the
// main thread; a file that does not load leaves the scene as it was and
// keeps its problems for the window to show.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace taman {

class SceneReloader {
 public:
  // Looks at the file at most once every `interval` of real time.
  explicit SceneReloader(std::chrono::milliseconds interval = std::chrono::milliseconds(300))
      : interval_(interval) {}

  // Call between frames. Reloads the current scene once a change of its file
  // has held still for one look (so a save caught halfway is not read).
  // True when problems() changed: a failed or good reload, or a new scene.
  bool poll(Engine& w);
  // The lines of the last failed reload; empty after a good one or a new scene.
  const std::vector<std::string>& problems() const { return problems_; }
  size_t reloads() const { return reloads_; }
  // The scene's file was written by the program itself (the inspector's
  // save), which already holds what it says: the write is taken as seen,
  // so it does not load the scene again.
  void written(const std::string& path);

 private:
  struct Stamp {
    bool exists = false;
    std::filesystem::file_time_type time{};
    uintmax_t size = 0;
    bool operator==(const Stamp&) const = default;
  };
  static Stamp stamp(const std::string& path);

  std::chrono::milliseconds interval_;
  std::chrono::steady_clock::time_point next_{};
  std::filesystem::file_time_type last_call_{};  // the file clock at the previous poll
  std::string scene_, path_;
  uint64_t serial_ = 0;
  Stamp seen_, changed_;
  bool pending_ = false;
  size_t reloads_ = 0;
  std::vector<std::string> problems_;
};

}  // namespace taman
