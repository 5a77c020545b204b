#pragma once
// The `taman` subcommands.
#include <string>

#include "session.h"

namespace taman {

struct PlayOptions {
  SessionOptions session;
  std::string script;
  long frames = -1;
  bool quiet = false;
};

int cmd_play(const PlayOptions& o);
int cmd_check(const std::string& app_dir);
int cmd_schema();

// Subcommands added by their own files; run_extra_command runs whichever was parsed.
}  // namespace taman
namespace CLI {
class App;
}
namespace taman {
void add_store_commands(CLI::App& cli);
void add_keys_command(CLI::App& cli);
int run_extra_command(CLI::App& cli);

// Runs a session headless: loads the first scene, plays the script (if any)
// and then `frames` more frames. Returns the failed expectations.
std::vector<std::string> play_headless(Session& s, const std::string& script, long frames, bool print_trace);

}  // namespace taman
