#include <iostream>

#include "backends/video/ffmpeg_video.h"
#include "commands.h"
#include "platform/files.h"
#include "platform/link.h"
#include "platform/scene_file.h"
#include "register_all.h"

namespace taman {

int cmd_check(const std::string& app_dir) {
  register_all();
  AppInfo app;
  std::vector<std::string> problems, warnings;
  if (load_app(app_dir, app, problems)) {
    Store store;
    // Video files are opened and decoded as the players would.
    FfmpegVideoSource video(app.dir + "/videos");
    World w(app, store);
    Services services;
    services.video = &video;
    w.set_services(services);
    for (const std::string& name : app.scene_order) {
      std::string path = app.scene_path(name);
      std::string text, problem;
      if (!read_app_file(app.dir, app.scenes.at(name), kMaxSceneFileBytes, "scene file", text, problem)) {
        problems.push_back(one_line(path + ": " + problem + " (scene \"" + printable(name) + "\")"));
        continue;
      }
      SceneBuild b = build_scene(w, text, path, true);
      problems.insert(problems.end(), b.errors.begin(), b.errors.end());
      warnings.insert(warnings.end(), b.warnings.begin(), b.warnings.end());
      w.discard_staged(b.roots);
    }
  }
  for (const auto& p : problems) std::cout << p << "\n";
  for (const auto& p : warnings) std::cout << p << "\n";
  if (!warnings.empty()) std::cout << warnings.size() << " warning(s)\n";
  if (!problems.empty()) {
    std::cout << problems.size() << " problem(s)\n";
    return 1;
  }
  return 0;
}

}  // namespace taman
