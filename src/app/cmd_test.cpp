// `taman test APP_DIR`: runs every play script of an app's tests/ folder.
#include <algorithm>
#include <filesystem>
#include <iostream>

#include "commands.h"
#include "platform/playscript.h"
#include "platform/trace.h"

namespace taman {

// Gives each script its own session with a store in memory, so that no script sees what another
// saved. Returns 0 when all pass, 1 when one fails or there are none, and 2 when the app does not
// open.
int cmd_test(const std::string& app_dir) {
  namespace fs = std::filesystem;
  std::vector<fs::path> scripts;
  std::error_code ec;
  // With the error code given, a missing tests folder does not throw but leaves the list empty.
  for (const auto& e : fs::directory_iterator(fs::path(app_dir) / "tests", ec))
    if (e.path().extension() == ".play" && e.is_regular_file(ec)) scripts.push_back(e.path());
  std::sort(scripts.begin(), scripts.end());
  if (scripts.empty()) {
    std::cerr << "test: no play scripts in " << (fs::path(app_dir) / "tests").string() << "\n";
    return 1;
  }
  size_t passed = 0, failed = 0;
  for (const fs::path& script : scripts) {
    SessionOptions so;
    so.app_dir = app_dir;
    so.memory_store = true;
    fs::path init = script;
    // "jump.play" takes its first store values from "jump.store.json", if that exists.
    init.replace_extension(".store.json");
    if (fs::exists(init, ec)) so.store_init = init.string();
    std::vector<std::string> early;
    auto s = open_session(so, early);
    if (!s) return 2;  // the app itself does not open: every script would fail alike
    for (const auto& l : early) s->world->log(l);
    PlayScript ps;
    size_t problems = 0;
    std::vector<std::string> failures;
    // Loaded here to count the errors; play_headless loads the script again from its path.
    if (!load_script(script.string(), ps, &problems)) {
      failures.push_back(std::to_string(problems) + " error(s) in the play script");
    } else {
      // Zero extra frames: only the script moves time on. Nothing is echoed, as the trace is
      // printed below on failure.
      failures = play_headless(*s, script.string(), 0, Echo::Nothing);
    }
    const std::string name = script.filename().string();
    if (failures.empty()) {
      ++passed;
      std::cout << "passed  " << name << "\n";
    } else {
      ++failed;
      // The failures, and the debug-log lines that may tell why.
      for (const auto& e : s->world->trace().entries())
        if (e.kind == "log") std::cout << "        " << format_entry(e) << "\n";
      for (const auto& f : failures) std::cout << "        " << f << "\n";
      std::cout << "FAILED  " << name << " (" << failures.size() << ")\n";
    }
  }
  std::cout << passed << " passed, " << failed << " failed\n";
  return failed ? 1 : 0;
}

}  // namespace taman
