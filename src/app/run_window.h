#pragma once
// `taman run`: the app in a window (the SDL backend).
#include <string>

#include "session.h"

namespace taman {

struct RunOptions {
  SessionOptions session;
  std::string script;
  std::string screenshot;      // PNG of the last frame, then exit
  std::string screenshot_dir;  // a PNG of every scene
  long frames = -1;
  bool no_reload = false;  // without a script, a saved scene file reloads its scene
  bool inspect = false;    // the inspector is open from the start (F2 opens and closes it)
  std::string renderer = "auto";  // auto, hardware or software (checked by the command line)
};

int cmd_run(const RunOptions& o);

}  // namespace taman
