// The `taman` command line: runs, plays, checks and describes Taman apps. A
// studio's own player calls taman_main with its own components registered.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <iostream>
#include <stdexcept>

#include "commands.h"
#include "register_all.h"
#include "platform/escape.h"
#include "platform/playscript.h"
#include "platform/registry.h"
#include "platform/suggest.h"
#include "run_window.h"

namespace taman {

namespace {

// A count of frames: a whole number, 0 or more.
const CLI::Validator kFrameCount(
    [](std::string& s) {
      // stoll stores here how many characters it consumed. n starts at -1 so that text which makes
      // stoll throw, such as "abc", an empty word or a number out of range, falls through to the
      // refusal below.
      size_t used = 0;
      long long n = -1;
      try {
        n = std::stoll(s, &used);
      } catch (const std::exception&) {
      }
      // An empty string tells CLI11 that the value is accepted. "12x" gives n = 12 but used = 2
      // against a size of 3, so it is refused; "-5" is consumed whole and fails on its sign.
      return n >= 0 && used == s.size() ? std::string() : "takes a whole number of frames, 0 or more, not " + quoted_value(s);
    },
    "FRAMES");

// An unknown command or flag among the arguments, said with the nearest
// known names; "" when every word is known (the parser's own message then).
std::string unknown_word(CLI::App& cli, int argc, char** argv) {
  // The walk follows the words as the parser would: app is the command reached so far, whose
  // options and subcommands are the known names, and path is its spelling for messages. Both move
  // together when a subcommand is entered.
  CLI::App* app = &cli;
  std::string path = "taman";
  bool positional_taken = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // After "--" every word is positional, so none can be an unknown flag.
    if (arg == "--") break;
    // A lone "-" and words like "-5" are not treated as flags. The cast matters because isdigit is
    // undefined for negative char values.
    if (arg.size() > 1 && arg[0] == '-' && !std::isdigit(static_cast<unsigned char>(arg[1]))) {
      // Cuts "--size=800x600" down to "--size"; without an equals sign, find gives npos and the
      // whole word is kept.
      const std::string name = arg.substr(0, arg.find('='));
      // Help is known at every level, but --version only before a subcommand has been entered.
      if (name == "-h" || name == "--help" || (app == &cli && name == "--version")) continue;
      std::vector<std::string> names;
      const CLI::Option* found = nullptr;
      for (const CLI::Option* o : app->get_options()) {
        for (const std::string& l : o->get_lnames()) {
          // Only long names are collected for the suggestion; the short names below merely count
          // as known.
          names.push_back("--" + l);
          if (name == "--" + l) found = o;
        }
        for (const std::string& sn : o->get_snames())
          if (name == "-" + sn) found = o;
      }
      if (!found)
        return path + ": unknown flag " + printable(name) +
               did_you_mean(name, std::vector<std::string_view>(names.begin(), names.end())) + "; see " + path +
               " --help";
      // In "--size 800x600" the next word is the value and must be skipped, or it would be judged
      // as a word of its own. A plain flag expects no items, and "--size=800x600" already holds
      // its value, so neither skips anything.
      if (found->get_items_expected_min() > 0 && arg.find('=') == std::string::npos) ++i;  // its value
      continue;
    }
    // With a filter, CLI11 lists the defined subcommands; without one it would list just those
    // already parsed, which is no help after a failed parse.
    const std::vector<CLI::App*> subs = app->get_subcommands([](CLI::App*) { return true; });
    auto sub = std::find_if(subs.begin(), subs.end(), [&](const CLI::App* a) { return a->get_name() == arg; });
    if (sub != subs.end()) {
      app = *sub;
      path += " " + arg;
      positional_taken = false;
      continue;
    }
    // Only a command that has subcommands can meet an unknown one. For "taman store shwo" the path
    // is "taman store" and the list is "show, clear", while in "taman play content/demo" the
    // command play has none, so the folder passes as positional.
    if (!subs.empty() && !positional_taken) {
      std::vector<std::string> names;
      for (const CLI::App* a : subs) names.push_back(a->get_name());
      std::string list;
      for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
      return path + ": unknown command " + quoted_value(arg) +
             did_you_mean(arg, std::vector<std::string_view>(names.begin(), names.end())) + "; the commands are " + list;
    }
    positional_taken = true;
  }
  return "";
}

}  // namespace

namespace {

// Every subcommand, with the values its options fill.
struct Commands {
  PlayOptions play;
  // Kept as text while parsing; run_command turns it into the session's width and height.
  std::string play_size = "1280x720";
  RunOptions run;
  std::string run_size = "1280x720";
  std::string test_dir, check_dir, check_format = "text";
  bool schema_app = false;
  // run_command calls parsed() on these without null tests, so add_play, add_run and add_others
  // must all have run before it.
  CLI::App *play_cmd = nullptr, *run_cmd = nullptr, *test_cmd = nullptr, *check_cmd = nullptr,
           *schema_cmd = nullptr, *keys_cmd = nullptr;
};

void add_play(CLI::App& cli, Commands& c) {
  auto* p = c.play_cmd = cli.add_subcommand("play", "Run an app headless, print its trace, check a play script's expectations");
  p->add_option("APP_DIR", c.play.session.app_dir, "the app folder (holds app.json)")->required()->check(CLI::ExistingDirectory);
  p->add_option("--script", c.play.script, "a play script to drive the app")->check(CLI::ExistingFile);
  // Left out, frames stays at its default of -1; the validator refuses negative numbers, so -1 can
  // only mean that no count was given.
  p->add_option("--frames", c.play.frames, "frames to run (after the script)")->check(kFrameCount);
  // Leaving this empty is what makes run_command ask for a store in memory.
  p->add_option("--store", c.play.session.store, "a settings store file (default: a fresh store in memory)");
  p->add_option("--seed", c.play.session.seed, "seed of the shared random generator");
  p->add_option("--platform", c.play.session.platform, "the platform the app runs as: android, desktop or html");
  p->add_option("--ads", c.play.session.ads, "the simulated ad service: a comma-separated list of fill, nofill, banner|interstitial|video=fill|nofill|CHANCE, outcome=watch|reward|close|leave, latency=S, reward_after=S, seed=N (over app.json's \"ads\")");
  p->add_flag("--quiet", c.play.quiet, "print only failures and debug-log lines");
  p->add_option("--store-init", c.play.session.store_init,
                "a JSON file of values the store starts with: {\"KEY\": {\"int\"|\"float\"|\"string\": VALUE}}")
      ->check(CLI::ExistingFile);
  p->add_option("--scene", c.play.session.scene,
                "start in this scene instead of the app's first (objects the first scene keeps are not there)");
  p->footer("Example: taman play content/demo --script content/demo/tests/playthrough.play --quiet");
  p->add_option("--size", c.play_size, "screen size WxH (default 1280x720)");

}

void add_run(CLI::App& cli, Commands& c) {
  auto* r = c.run_cmd = cli.add_subcommand("run", "Run an app in a window; saving the file of the scene on screen reloads it");
  r->add_option("APP_DIR", c.run.session.app_dir, "the app folder (holds app.json)")->required()->check(CLI::ExistingDirectory);
  r->add_option("--size", c.run_size, "window size WxH (default 1280x720)");
  r->add_option("--store", c.run.session.store, "a settings store file (default: the per-user data folder)");
  r->add_option("--script", c.run.script, "a play script to drive the window")->check(CLI::ExistingFile);
  // In a live run with a negative frame count, giving this path limits the run to one frame, which
  // is then saved.
  r->add_option("--screenshot", c.run.screenshot, "save a PNG of the last frame and exit");
  r->add_option("--screenshots", c.run.screenshot_dir, "save a PNG of every scene into this folder");
  // In a live run 0 means no frames at all; with a script, the count is added after the script's
  // own frames.
  r->add_option("--frames", c.run.frames, "frames to run, then exit")->check(kFrameCount);
  r->add_option("--seed", c.run.session.seed, "seed of the shared random generator");
  r->add_option("--platform", c.run.session.platform, "the platform the app runs as: android, desktop or html");
  r->add_option("--ads", c.run.session.ads, "the simulated ad service: a comma-separated list of fill, nofill, banner|interstitial|video=fill|nofill|CHANCE, outcome=watch|reward|close|leave, latency=S, reward_after=S, seed=N (over app.json's \"ads\")");
  r->add_option("--scene", c.run.session.scene,
                "open this scene instead of the app's first (objects the first scene keeps are not there)");
  r->add_flag("--no-reload", c.run.no_reload, "do not reload the current scene when its file is saved");
  r->add_flag("--inspect", c.run.inspect,
              "open the inspector over the scene from the start (F2, or three fingers held, opens and closes it)");
  // No validator is attached here: run_command compares the value with the three accepted names
  // after parsing.
  r->add_option("--renderer", c.run.renderer,
                "auto (the hardware renderer where the machine has one, else the software one), hardware "
                "(falls back to software with a log line) or software (the same pictures on every machine); "
                "SDL_RENDER_DRIVER overrides it");
  r->footer("Example: taman run content/demo --scene tebak");

}

// test, check, schema, store and keys.
void add_others(CLI::App& cli, Commands& c) {
  auto* t = c.test_cmd = cli.add_subcommand("test", "Run every tests/*.play of an app, each with its x.store.json; exit 1 on a failure");
  t->add_option("APP_DIR", c.test_dir, "the app folder")->required()->check(CLI::ExistingDirectory);
  t->footer("Example: taman test content/demo");

  auto* ch = c.check_cmd = cli.add_subcommand("check",
                               "Validate every scene of an app and the files it names; exit 1 on any problem "
                               "(warnings do not fail the check)");
  ch->add_option("APP_DIR", c.check_dir, "the app folder")->required()->check(CLI::ExistingDirectory);
  // IsMember refuses other words during the parse, so run_command only has to tell "json" from the
  // rest.
  ch->add_option("--format", c.check_format, "text (one line per problem) or json (one object per problem)")
      ->check(CLI::IsMember({"text", "json"}));
  ch->footer("Example: taman check content/demo --format json");

  auto* sc = c.schema_cmd = cli.add_subcommand("schema", "Print a JSON Schema of scene files (or, with --app, of app.json)");
  sc->add_flag("--app", c.schema_app, "the schema of app.json instead");
  sc->footer("Example: taman schema > scene.schema.json; taman schema --app > app.schema.json");
  // These commands keep their values in their own file rather than in Commands, and run_command
  // reaches them through cmd_store.
  add_store_commands(cli);  // taman store show|clear
  auto* keys = c.keys_cmd = cli.add_subcommand("keys", "List every settings key of the kit with its type, writers and readers");
  keys->footer("Example: taman keys");
}

// The command that was parsed, after the checks its options need beyond the parser's.
int run_command(CLI::App& cli, Commands& c) {
  // An empty scene name is also the state when the option is absent, so count() is needed to tell
  // an explicit empty --scene from none. The parsed() test limits the check to the command in use.
  for (auto* sub : {c.play_cmd, c.run_cmd})
    if (sub->parsed() && sub->count("--scene") && (sub == c.play_cmd ? c.play.session : c.run.session).scene.empty()) {
      std::cerr << "--scene takes the name of a scene of app.json\n";
      return 2;
    }
  if (c.play_cmd->parsed()) {
    if (!parse_screen_size(c.play_size, c.play.session.width, c.play.session.height)) {
      std::cerr << "--size takes WxH, for example 1280x720\n";
      return 2;
    }
    // Derived only for play: without --store it runs on a memory store. The run command does not
    // set this, as its default is the per-user data folder.
    c.play.session.memory_store = c.play.session.store.empty();
    return cmd_play(c.play);
  }
  if (c.run_cmd->parsed()) {
    if (!parse_screen_size(c.run_size, c.run.session.width, c.run.session.height)) {
      std::cerr << "--size takes WxH, for example 1280x720\n";
      return 2;
    }
    if (c.run.renderer != "auto" && c.run.renderer != "hardware" && c.run.renderer != "software") {
      std::cerr << "--renderer takes auto, hardware or software, not \"" << printable(c.run.renderer) << "\"\n";
      return 2;
    }
    return cmd_run(c.run);
  }
  if (c.check_cmd->parsed()) return cmd_check(c.check_dir, c.check_format == "json" ? CheckFormat::Json : CheckFormat::Text);
  if (c.test_cmd->parsed()) return cmd_test(c.test_dir);
  if (c.schema_cmd->parsed()) return cmd_schema(c.schema_app);
  if (c.keys_cmd->parsed()) return cmd_keys();
  // Asked last, once no other command matched. Its -1 means that no store subcommand was parsed
  // and becomes exit status 2; 0 and above pass through unchanged.
  int store = cmd_store(cli);
  return store >= 0 ? store : 2;
}

}  // namespace

// The command line in stages: 1. the commands and their options, 2. parsing,
// 3. the registered types, 4. the command.
int taman_main(int argc, char** argv, void (*register_own)(Registry&)) {
  CLI::App cli{"taman: runs Taman learning apps in a window or headless, and checks their scenes"};
  // A bare "taman" is therefore a parse error. unknown_word finds nothing wrong in it, so the
  // parser's own message is shown.
  cli.require_subcommand(1);
  cli.set_version_flag("--version", TAMAN_VERSION);
  cli.footer("Example: taman run content/demo (taman COMMAND --help tells more of each command)");
  Commands c;
  // The options hold references into c, so c has to live in this function through both the parse
  // and run_command.
  add_play(cli, c);  // 1
  add_run(cli, c);
  add_others(cli, c);
  try {  // 2
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version exit 0; every usage error exits 2.
    if (e.get_exit_code() != 0) {
      // Reached only for real errors, since --help and --version also arrive as a ParseError but
      // with exit code 0. A result of "" leaves the message to cli.exit below.
      if (std::string slip = unknown_word(cli, argc, argv); !slip.empty()) {
        std::cerr << slip << "\n";
        return 2;
      }
    }
    // exit prints the help, version or error text and returns CLI11's own code, which is folded
    // into 0 or 2.
    int rc = cli.exit(e);
    return rc == 0 ? 0 : 2;
  }
  try {  // 3: every command needs the types; a type registered twice stops here
    // The kit's types go in before the caller's, so a clash with a studio's component is thrown
    // while register_own runs. Parsing came first, so help and usage errors end without
    // registering anything.
    register_all();
    if (register_own) register_own(registry());
  } catch (const std::logic_error& e) {
    std::cerr << "taman: " << e.what() << "\n";
    return 2;
  }
  return run_command(cli, c);  // 4
}


}  // namespace taman
