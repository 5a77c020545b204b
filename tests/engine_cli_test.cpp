// The command line on real files: `taman check` on a broken app and
// `taman schema` against the registry.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include "app/register_all.h"
#include "platform/registry.h"

namespace taman::test {
namespace {

// The component types of the program itself, counted before any test adds its own.
const size_t kProgramTypes = (register_all(), registry().all().size());

struct Output {
  int status = -1;
  std::string out;
};

Output run(const std::string& args) {
  Output r;
  std::string cmd = std::string(TAMAN_BINARY) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

TEST(Cli, CheckPrintsEveryProblemOfABrokenAppAndExits1) {
  const std::string dir = "tests/fixtures/broken_app";
  Output r = run(std::string("check ") + TAMAN_SOURCE_DIR + "/" + dir);
  EXPECT_EQ(r.status, 1);
  const std::string f = std::string(TAMAN_SOURCE_DIR) + "/" + dir + "/";
  const std::vector<std::string> want = {
      f + "menu.json: /objects/2/components/0: object \"Twin\": unknown component \"flying_saucer\"",
      f + "menu.json: /objects/2/id: object \"Twin\": duplicate id \"panel\"",
      f + "menu.json: /objects/1/children/0/components/0/text: object \"Panel/Title\", component text_label, "
          "field text: expected a string, got a whole number",
      f + "menu.json: /objects/1/children/1/components/0/colour: object \"Panel/Go\", component sprite, "
          "field colour: unknown field",
      f + "menu.json: /objects/1/children/1/components/1/on_click/0: object \"Panel/Go\", component button, "
          "field on_click: no object has the id \"nobody\"",
      f + "garbled.json:2:19: invalid JSON: parse error at line 2, column 19: syntax error while parsing object - "
          "unexpected string literal; expected '}'",
      f + "lost.json: cannot read the scene file (scene \"lost\")",
      "7 problem(s)",
  };
  std::string expected;
  for (const auto& l : want) expected += l + "\n";
  EXPECT_EQ(r.out, expected);
}

TEST(Cli, CheckPassesTheDemoApp) {
  Output r = run(std::string("check ") + TAMAN_SOURCE_DIR + "/content/demo");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
}

TEST(Cli, PlayTakesAScreenSize) {
  const std::string demo = std::string(TAMAN_SOURCE_DIR) + "/content/demo";
  EXPECT_EQ(run("play " + demo + " --size 800x600 --frames 1 --quiet").status, 0);
  for (const char* bad : {"800", "800x", "x600", "0x600", "800x600x2", "-800x600", "99999x600"}) {
    Output r = run("play " + demo + " --size " + bad + " --quiet");
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_EQ(r.out, "--size takes WxH, for example 1280x720\n") << bad;
  }
}

TEST(Cli, SchemaIsJsonListingEveryRegisteredComponent) {
  Output r = run("schema");
  ASSERT_EQ(r.status, 0);
  nlohmann::json s = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_FALSE(s.is_discarded()) << "not JSON";
  const auto& defs = s.at("$defs");
  ASSERT_GT(kProgramTypes, 13u);
  for (size_t i = 0; i < kProgramTypes; ++i) {
    const TypeInfo& t = *registry().all()[i];
    SCOPED_TRACE(t.name);
    ASSERT_TRUE(defs.contains("component_" + t.name));
    const auto& props = defs["component_" + t.name]["properties"];
    EXPECT_EQ(props["type"]["const"], t.name);
    for (const FieldInfo& fi : t.fields) EXPECT_EQ(props.contains(fi.name), fi.editor) << fi.name;
  }
  EXPECT_EQ(defs["component"]["oneOf"].size(), kProgramTypes);
  // Records held by fields (the animator's states and keyframes) have a definition, every key described.
  ASSERT_TRUE(defs.contains("record_anim_key"));
  EXPECT_EQ(defs["component_animator"]["properties"]["states"]["items"]["$ref"], "#/$defs/record_anim_state");
  for (const auto& [name, d] : defs.items()) {
    if (name.rfind("record_", 0) != 0) continue;
    for (const auto& [key, p] : d["properties"].items())
      if (key != "comment") {
        EXPECT_TRUE(p.contains("description")) << name << "." << key;
      }
  }
}

// Usage errors exit 2 with a hint; help and version exit 0; every command's
// help shows an example.
TEST(Cli, ExitStatusOfUsageErrorsHelpAndVersion) {
  const std::string demo = std::string(TAMAN_SOURCE_DIR) + "/content/demo";
  struct Case {
    std::string args;
    int status;
    std::string says;
  };
  const Case cases[] = {
      {"", 2, "A subcommand is required"},
      {"play", 2, "APP_DIR is required"},
      {"play " + demo + " --bogus", 2, "--bogus"},
      {"play " + demo + " --frames -3", 2, "--frames"},
      {"run " + demo + " --frames -1", 2, "--frames"},
      {"play " + demo + " --scene nosuch", 2, "--scene: \"nosuch\" is not a scene of this app (its scenes: \"bintang\""},
      {"run " + demo + " --scene \"\"", 2, "--scene"},
      {"frobnicate", 2, "subcommand"},
      {"--version", 0, TAMAN_VERSION},
      {"play --help", 0, "Example: taman play"},
      {"run --help", 0, "Example: taman run"},
      {"check --help", 0, "Example: taman check"},
      {"schema --help", 0, "Example: taman schema"},
      {"keys --help", 0, "Example: taman keys"},
      {"store show --help", 0, "Example: taman store show"},
      {"store clear --help", 0, "Example: taman store clear"},
  };
  for (const Case& c : cases) {
    Output r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
  }
}

// `--scene` opens that scene first; the first scene never loads.
TEST(Cli, PlayOpensTheSceneNamedByScene) {
  const std::string demo = std::string(TAMAN_SOURCE_DIR) + "/content/demo";
  Output r = run("play " + demo + " --scene \"puzzle bagan\" --frames 2");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("] scene puzzle bagan\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("] scene loading"), std::string::npos) << r.out;
}

// A failed expectation is printed once; a script with errors plays nothing
// and says how many errors it has.
TEST(Cli, PlayPrintsEachFailureOnceAndCountsScriptErrors) {
  const std::string demo = std::string(TAMAN_SOURCE_DIR) + "/content/demo";
  const std::string script = ::testing::TempDir() + "cli_once.play";
  auto count = [](const std::string& hay, const std::string& needle) {
    size_t n = 0;
    for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
    return n;
  };
  {
    FILE* f = fopen(script.c_str(), "w");
    fputs("wait 1f\nexpect scene nowhere\n", f);
    fclose(f);
  }
  Output r = run("play " + demo + " --quiet --script " + script);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(count(r.out, "expected scene \"nowhere\""), 1u) << r.out;
  EXPECT_NE(r.out.find("1 expectation(s) failed"), std::string::npos) << r.out;
  {
    FILE* f = fopen(script.c_str(), "w");
    fputs("wait 1f\nexpect active X ture\nhop\n", f);
    fclose(f);
  }
  r = run("play " + demo + " --script " + script);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, script + ":2: expected true or false, got \"ture\" (expect active NAME true|false)\n" + script +
                       ":3: unknown command \"hop\"\n2 error(s) in the play script; nothing was played\n");
}

// `taman test` runs every play script of the demo, one line each, and counts.
TEST(Cli, TestRunsEveryPlayScriptOfAnApp) {
  const std::string demo = std::string(TAMAN_SOURCE_DIR) + "/content/demo";
  size_t scripts = 0;
  for (const auto& e : std::filesystem::directory_iterator(demo + "/tests")) scripts += e.path().extension() == ".play";
  Output r = run("test " + demo);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed  playthrough.play\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n" + std::to_string(scripts) + " passed, 0 failed\n"), std::string::npos) << r.out;
}

// --store-init fills the store before the app starts; a bad file is refused.
TEST(Cli, PlayStoreInitFillsTheStore) {
  const std::string demo = std::string(TAMAN_SOURCE_DIR) + "/content/demo";
  const std::string dir = ::testing::TempDir();
  auto write = [](const std::string& path, const char* text) {
    FILE* f = fopen(path.c_str(), "w");
    fputs(text, f);
    fclose(f);
  };
  write(dir + "init.json", R"({"pos_materi": {"int": 3}, "score": {"float": 2.5}})");
  write(dir + "init.play", "expect store pos_materi int 3\nexpect store score float 2.5\n");
  Output r = run("play " + demo + " --quiet --store-init " + dir + "init.json --script " + dir + "init.play");
  EXPECT_EQ(r.status, 0) << r.out;
  write(dir + "bad.json", R"({"pos_materi": {"int": "three"}})");
  r = run("play " + demo + " --store-init " + dir + "bad.json");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, dir + "bad.json: \"pos_materi\": expected int, float or string with a matching value\n");
}

}  // namespace
}  // namespace taman::test
