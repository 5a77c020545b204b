#pragma once
// Internal to the engine: not installed, not for components (docs/architecture.md).
// Play scripts: a line-based text format for automated playtests. Each line
// is one command; input commands run frames, expectations check the state.
#include <functional>
#include <string>
#include <vector>

namespace taman {

class World;

struct ScriptLine {
  int line = 0;
  std::vector<std::string> words;  // the command and its arguments, quotes removed
};

struct PlayScript {
  std::string file;
  std::vector<ScriptLine> lines;
};

// Parses a script; returns false with one error line per problem.
bool parse_script(const std::string& text, const std::string& file, PlayScript& out, std::vector<std::string>& errors);

struct ScriptHooks {
  std::function<void()> frame;                          // runs one frame
  std::function<void(const std::string&)> screenshot;   // saves the last frame (optional)
  std::function<void(const std::string&)> say;          // prints a line
};

// A screen size "WxH", each side a whole number from 1 to 16384.
bool parse_screen_size(const std::string& s, int& w, int& h);

// Runs the script; returns the failed expectations, each naming file and line.
std::vector<std::string> run_script(World& w, const PlayScript& s, const ScriptHooks& hooks);

}  // namespace taman
