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
// `taman test`: every tests/*.play of an app, each over a fresh store filled
// from its x.store.json; one line per script and a closing count.
int cmd_test(const std::string& app_dir);
// `taman check`: every scene of an app and the files they name; lines of
// text, or one JSON object per problem for editors and CI.
enum class CheckFormat { Text, Json };
int cmd_check(const std::string& app_dir, CheckFormat format);
// `taman schema`: a JSON Schema of scene files, or with `app` of app.json.
int cmd_schema(bool app);

// `taman keys`: every settings key of the kit.
int cmd_keys();

// `taman store show|clear`, added by their own file; cmd_store returns -1
// when no store subcommand was parsed.
}  // namespace taman
namespace CLI {
class App;
}
namespace taman {
void add_store_commands(CLI::App& cli);
int cmd_store(CLI::App& cli);

// Runs a session headless: loads the first scene, plays the script (if any)
// and then `frames` more frames. Returns the failed expectations.
// What it prints of the trace as it goes: every line, the debug-log lines
// only (they tell why something failed), or nothing.
enum class Echo { All, Logs, Nothing };
std::vector<std::string> play_headless(Session& s, const std::string& script, long frames, Echo echo);

}  // namespace taman
