#include <iostream>

#include "run_window.h"

namespace taman {

// Built when the SDL backend is not: there is no window to open.
int cmd_run(const RunOptions&) {
  std::cerr << "taman run: this build has no window backend; use taman play\n";
  return 2;
}

}  // namespace taman
