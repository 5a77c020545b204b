#include <CLI/CLI.hpp>

#include "commands.h"

namespace taman {

// `taman store show|clear` come with the file store.
void add_store_commands(CLI::App&) {}

}  // namespace taman

namespace taman {
int cmd_store(CLI::App&) { return -1; }
}  // namespace taman
