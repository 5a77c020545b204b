#include <CLI/CLI.hpp>

#include "commands.h"

namespace taman {

int cmd_keys();
int cmd_store(CLI::App& cli);  // returns -1 when no store subcommand was parsed

int run_extra_command(CLI::App& cli) {
  if (cli.get_subcommand("keys")->parsed()) return cmd_keys();
  int r = cmd_store(cli);
  return r >= 0 ? r : 2;
}

}  // namespace taman
