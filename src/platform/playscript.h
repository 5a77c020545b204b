#pragma once
// Internal to the engine: not installed, not for components (docs/architecture.md).
// Play scripts: a line-based text format for automated playtests. Each line
// is one command; input commands run frames, expectations check the state.
//
// Every command is one entry of one table (`script_commands`): its name, how
// many words it takes, whether it runs frames, its usage line and its
// handler. The parser, the runner and docs/play-scripts.md all read that
// table; a library with commands of its own (a backend) adds them with
// `add_script_command` before scripts are read.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "math.h"

namespace taman {

class Inspector;
class Object;
class Engine;

using ScriptWords = std::vector<std::string>;  // a command and its arguments, quotes removed

struct ScriptLine {
  int line = 0;
  ScriptWords words;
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
  Inspector* inspector = nullptr;  // the one `inspect` and `dump` lines use; null: the run's own
};

// A screen size "WxH", each side a whole number from 1 to 16384.
bool parse_screen_size(const std::string& s, int& w, int& h);

// Runs the script; returns the failed expectations, each naming file and line.
std::vector<std::string> run_script(Engine& w, const PlayScript& s, const ScriptHooks& hooks);

// What a command's handler works with while a script runs: the world, the
// frames, and the failure of the line it runs.
class ScriptContext {
 public:
  virtual Engine& world() = 0;
  virtual const ScriptHooks& hooks() = 0;
  virtual void frame() = 0;                        // one frame, unless the app has quit
  virtual void frames(long n) = 0;                 // n frames, fewer if the app quits
  virtual long frames_for(double seconds) = 0;     // at least 1
  virtual void fail(const std::string& what) = 0;  // this line failed: "FILE:LINE: what"
  // Objects by name, or by a path "Parent/Child" ending in that name; the
  // first created active one, else (unless `active_only`) the first inactive.
  virtual Object* object(const std::string& name, bool active_only) = 0;
  // A screen point from "X Y" or an active object's name at word `at`;
  // `used` tells how many words it took. False after failing the line.
  virtual bool point(const ScriptWords& a, size_t at, Vec3& out, size_t* used) = 0;
  // `text` with what a child entered (private keys, input fields) as "...".
  virtual std::string redact(std::string text) = 0;
  // Trace entries written before the last command that ran frames.
  virtual size_t trace_mark() = 0;
  // The next line adds to the coming frame (a touch of the same frame).
  virtual bool shares_next_frame() = 0;

 protected:
  ~ScriptContext() = default;
};

// One command of the table.
struct ScriptCommand {
  std::string name;          // the first word; for a subcommand, the second
  size_t min = 0, max = 0;   // how many words follow the name
  bool runs_frames = false;  // the trace lines since the last such command are "new"
  // The command as docs/play-scripts.md writes it, "press POINT"; also the
  // form a subcommand's errors quote.
  std::string usage;
  // Further checks when the script is read: what is wrong with the line's
  // words, or "" (optional).
  std::function<std::string(const ScriptWords&)> check;
  // Runs the line; words were checked when the script was read.
  std::function<void(ScriptContext&, const ScriptWords&)> run;
  // Allowed only before every command that is not opening as well.
  bool opening = false;
  // A trailing option and its value ("--button secondary"), not counted in
  // min and max; "" when the command takes none.
  std::string option;

  // A command of subcommands (`expect`, `ad`) is picked by its second word
  // from `subcommands`; `unknown` is the error for a second word none has.
  std::vector<ScriptCommand> subcommands;
  std::function<std::string(const std::string& word)> unknown;
  // For a subcommand: the index in the line's words of a true|false word, or
  // -1; and the error for a wrong number of words ("": "takes the form: USAGE").
  int bool_at = -1;
  std::string wrong_count;
};

// A command (or subcommand) from its parts, for the table or add_script_command.
ScriptCommand script_command(std::string name, size_t min, size_t max, bool runs_frames, std::string usage,
                             std::function<void(ScriptContext&, const ScriptWords&)> run,
                             std::function<std::string(const ScriptWords&)> check = {});

// The commands scripts may use: the built-in ones, then those added.
const std::vector<ScriptCommand>& script_commands();
// Adds a command, or replaces the one of that name. Main thread, before
// scripts are read.
void add_script_command(ScriptCommand c);

}  // namespace taman
