#include <CLI/CLI.hpp>
#include <iostream>

#include "commands.h"
#include "platform/settings_keys.h"

namespace taman {

namespace {
bool g_keys = false;
}

void add_keys_command(CLI::App& cli) {
  cli.add_subcommand("keys", "List every settings key of the kit with its type")->callback([] { g_keys = true; });
}

int cmd_keys() {
  for (const SettingsKey& k : settings_keys())
    std::cout << k.name << "\t" << store_type_name(k.type) << "\t" << k.meaning << "\n";
  return 0;
}

}  // namespace taman
