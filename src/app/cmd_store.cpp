// `taman store show|clear`: what an app saved, for the designer. `show` is
// the one place where stored values are printed.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "commands.h"
#include "platform/app.h"
#include "platform/format.h"
#include "platform/escape.h"
#include "platform/store_file.h"

namespace taman {

namespace {

// Shows or clears the settings that an app saved. Parsing fills the file-level g_show and g_clear
// through references bound in add_store_commands, so that function must run and the parse must
// finish before cmd_store picks a command. Both commands first turn their arguments into a path
// and return 2 when the app cannot be loaded. A store that does not exist yet counts as success
// with exit status 0. Key lines go to stdout, every other message to stderr.
struct StoreArgs {
  std::string app_dir;
  std::string store;
};
StoreArgs g_show, g_clear;
CLI::App* g_show_cmd = nullptr;
CLI::App* g_clear_cmd = nullptr;

// The store file of the app: --store, else the per-user data folder's.
bool store_path(const StoreArgs& a, std::string& out) {
  // An explicit --store wins before app.json is loaded, so an app that fails to load does not
  // block work on a named store file.
  if (!a.store.empty()) {
    out = a.store;
    return true;
  }
  AppInfo app;
  std::vector<std::string> errors;
  if (!load_app(a.app_dir, app, errors)) {
    for (const auto& e : errors) std::cerr << e << "\n";
    return false;
  }
  out = default_store_path(app.id, app.store_file);
  return true;
}

std::string quoted(const std::string& s) { return "\"" + printable(s) + "\""; }

int show(const StoreArgs& a) {
  std::string path;
  if (!store_path(a, path)) return 2;
  std::error_code ec;
  // The error_code overload returns false on a failed lookup instead of throwing out of the
  // command.
  if (!std::filesystem::exists(path, ec)) {
    std::cerr << "store: " << quoted(path) << " does not exist: nothing stored yet\n";
    return 0;
  }
  std::map<std::string, StoreValue> values;
  std::string why;
  if (!read_store_file(path, values, why)) {
    std::cerr << "store: " << quoted(path) << " cannot be read as a settings store (" << why << ")\n";
    return 1;
  }
  std::cerr << "store: " << quoted(path) << ": " << values.size() << (values.size() == 1 ? " key\n" : " keys\n");
  // One line per key: key, type, value; keys and strings quoted and escaped.
  for (const auto& [k, v] : values) {
    // Only string values get quotes, so a stored string 5 prints as "5" and stays distinct from a
    // number.
    std::cout << quoted(k) << "\t" << store_type_name(v.type) << "\t"
              << (v.type == StoreType::String ? quoted(v.s) : v.text()) << "\n";
  }
  return 0;
}

int clear(const StoreArgs& a) {
  std::string path;
  if (!store_path(a, path)) return 2;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    std::cerr << "store: " << quoted(path) << " does not exist: nothing to clear\n";
    return 0;
  }
  // A bad file is moved aside (and said so), which leaves an empty store too.
  auto backend = open_store_file(path, [](const std::string& l) { std::cerr << l << "\n"; });
  // The callback above has already printed whatever open_store_file had to say, so only the exit
  // status is left to give.
  if (!backend) return 1;
  Store store(std::move(backend));
  // Counted before erase_all, because the closing message reports how many keys there were.
  size_t n = store.values().size();
  store.erase_all();
  store.commit();
  store.checkpoint();
  std::cerr << "store: " << quoted(path) << ": cleared " << n << (n == 1 ? " key\n" : " keys\n");
  return 0;
}

}  // namespace

void add_store_commands(CLI::App& cli) {
  auto* s = cli.add_subcommand("store", "Show or clear what an app saved in its settings store");
  s->require_subcommand(1);
  s->footer("Example: taman store show content/demo");
  g_show_cmd = s->add_subcommand("show", "List every stored key with its type and value");
  g_show_cmd->footer("Example: taman store show content/demo");
  g_clear_cmd = s->add_subcommand("clear", "Delete every stored key");
  g_clear_cmd->footer("Example: taman store clear content/demo --store /tmp/demo.sqlite");
  // The pairs carry addresses of the globals, since the parser writes the values only after this
  // function has returned.
  for (auto [cmd, args] : {std::pair{g_show_cmd, &g_show}, std::pair{g_clear_cmd, &g_clear}}) {
    cmd->add_option("APP_DIR", args->app_dir, "the app folder (holds app.json)")->required()->check(CLI::ExistingDirectory);
    cmd->add_option("--store", args->store, "the store file (default: the per-user data folder's)");
  }
}

int cmd_store(CLI::App&) {
  // The command pointers stay null until add_store_commands has run, hence the null tests here.
  if (g_show_cmd && g_show_cmd->parsed()) return show(g_show);
  if (g_clear_cmd && g_clear_cmd->parsed()) return clear(g_clear);
  return -1;
}

}  // namespace taman
