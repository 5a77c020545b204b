// The command line on real files: `taman check` on a broken app and
// `taman schema` against the registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "app/register_all.h"
#include "app/session.h"
#include "platform/store.h"
#include "platform/registry.h"
#include "run_taman.h"
#include "temp_dir.h"

namespace taman::test {
namespace {

// The component types of the program itself, counted before any test adds its own.
const size_t kProgramTypes = (register_all(), registry().all().size());

TEST(Cli, CheckPrintsEveryProblemOfABrokenAppAndExits1) {
  const std::string dir = "tests/fixtures/broken_app";
  // The folder is passed without a trailing slash here, while the files_app test passes one. Both
  // expect a single slash between the folder and the file name in the printed paths.
  Output r = run_taman(std::string("check ") + TAMAN_SOURCE_DIR + "/" + dir);
  EXPECT_EQ(r.status, 1);
  const std::string f = std::string(TAMAN_SOURCE_DIR "/") + dir + "/";
  // Each line starts where its problem lies: FILE:LINE:COLUMN.
  const std::vector<std::string> want = {
      f + "menu.json:10:50: /objects/2/components/0: object \"Twin\": unknown component \"flying_saucer\"",
      f + "menu.json:10:10: /objects/2/id: object \"Twin\": duplicate id \"panel\" (first given to object \"Panel\" at "
          "line 3)",
      f + "menu.json:4:84: /objects/1/children/0/components/0/text: object \"Panel/Title\", component text_label, "
          "field text: expected a string, got a whole number",
      f + "menu.json:6:36: /objects/1/children/1/components/0/colour: object \"Panel/Go\", component sprite, "
          "field colour: unknown field (did you mean \"color\"?)",
      f + "menu.json:7:39: /objects/1/children/1/components/1/on_click/0: object \"Panel/Go\", component button, "
          "field on_click: no object has the id \"nobody\"",
      f + "garbled.json:2:14: invalid JSON: a comma is missing before this key",
      f + "app.json:4:70: /scenes/lost: scene \"lost\" names lost.json: the scene file does not exist",
      "7 problem(s)",
  };
  // The count line gets its newline here too, so a lost final newline or one extra line of output
  // fails the comparison.
  std::string expected;
  for (const auto& l : want) expected += l + "\n";
  EXPECT_EQ(r.out, expected);
}

// Every file a scene names exists and decodes, and so does the app's font;
// every scene name (binding arguments included) is one of app.json; a scene
// file app.json does not list is a warning.
TEST(Cli, CheckFindsEveryFileAndSceneNameAScenesGetsWrong) {
  const std::string f = std::string(TAMAN_SOURCE_DIR "/tests/fixtures/files_app/");
  Output r = run_taman("check " + f);
  EXPECT_EQ(r.status, 1);
  const std::string m = f + "scenes/main.json:";
  // The closing count covers errors alone: eleven problems in main.json and the broken font make
  // 12. The unlisted scene file is counted as a warning and the two idle components as notes, each
  // kind on its own line before the total.
  const std::vector<std::string> want = {
      m + "5:68: /objects/1/components/0/image: object \"Missing\", component sprite, field image: images/baskett.png "
          "does not exist",
      m + "6:67: /objects/2/components/0/image: object \"Broken\", component sprite, field image: images/broken.png is "
          "a damaged PNG picture (a chunk's checksum is wrong)",
      m + "7:63: /objects/3/components/0/image: object \"Cut\", component image, field image: images/cut.png is a PNG "
          "picture cut short",
      m + "8:71: /objects/4/components/0/clip: object \"Noise\", component audio_source, field clip: sounds/noise.wav "
          "is not a WAV or Ogg Vorbis sound",
      m + "9:73: /objects/5/components/0/clip: object \"Outside\", component audio_source, field clip: \"../app.json\" "
          "is not a file name inside the app's sounds folder",
      m + "11:109: /objects/6/components/1/states/0/keys/1/image: object \"Dancer\", component animator, field states: "
          "images/gone.png does not exist",
      m + "12:82: /objects/7/components/0/scene: object \"Door\", component bukascene, field scene: \"nxt\" is not a "
          "scene of this app (did you mean \"next\"?)",
      m + "14:92: /objects/8/components/1/on_click/0/arg: object \"Go\", component button, field on_click: \"mian\" is "
          "not a scene of this app (did you mean \"main\"?)",
      // A missing file suggests the nearest of its folder; a scene name far from every scene lists them.
      m + "16:66: /objects/9/components/0/image: object \"Typos\", component sprite, field image: images/ok.pgn does not "
          "exist (did you mean \"ok.png\"?)",
      m + "16:110: /objects/9/components/1/clip: object \"Typos\", component audio_source, field clip: sounds/Ok.wa does "
          "not exist (did you mean \"ok.wav\"?)",
      m + "17:68: /objects/10/components/0/scene: object \"Away\", component bukascene, field scene: \"credits\" is not a "
          "scene of this app; its scenes are \"main\" and \"next\"",
      // A problem of a file as a whole is placed at its start.
      f + "fonts/broken.ttf:1:1: cannot use the app's font: not a scalable font",
      f + "scenes/old.json:1:1: warning: a scene file that app.json does not list",
      // Components that can do nothing visible, as their declarations tell.
      m + "18:39: /objects/11/components/0: object \"Silent\", component audio_source: note: plays nothing: no clip is "
          "set",
      m + "19:77: /objects/12/components/1: object \"Stuck\", component drag_objek: note: no target and a backspeed of "
          "0: no drop is correct, and a picture let go stays where it is",
      "1 warning(s) (warnings do not fail the check)",
      "2 note(s) (notes do not fail the check)",
      "12 problem(s)",
  };
  std::string expected;
  for (const auto& l : want) expected += l + "\n";
  EXPECT_EQ(r.out, expected);
}

// The same problems as JSON, each with the line and column of its value.
TEST(Cli, CheckAsJsonGivesEachProblemItsPlace) {
  const std::string f = std::string(TAMAN_SOURCE_DIR "/tests/fixtures/files_app/");
  Output r = run_taman("check " + f + " --format json");
  EXPECT_EQ(r.status, 1);
  // The third argument turns parse exceptions off. Text that is not JSON gives a discarded value,
  // which is not an array, so the next assertion stops the test and prints the raw output.
  nlohmann::json all = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_TRUE(all.is_array()) << r.out;
  // The 12 errors, 1 warning and 2 notes of the text form make 15 entries, without the count
  // lines. This has to be an ASSERT, because the checks below use fixed indices up to 13 that
  // follow the order of the text output.
  ASSERT_EQ(all.size(), 15u);
  std::ifstream in(f + "scenes/main.json");
  std::vector<std::string> lines;
  // getline drops the newline, so the text of line N is lines[N - 1].
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // What each problem's line and column point at in the file.
  auto at = [&](const nlohmann::json& p) {
    size_t line = p["line"].get<size_t>(), col = p["column"].get<size_t>();
    return line >= 1 && line <= lines.size() && col >= 1 ? lines[line - 1].substr(col - 1, 13) : std::string("?");
  };
  const nlohmann::json& missing = all[0];
  EXPECT_EQ(missing["file"], f + "scenes/main.json");
  EXPECT_EQ(missing["pointer"], "/objects/1/components/0/image");
  EXPECT_EQ(missing["object"], "Missing");
  EXPECT_EQ(missing["component"], "sprite");
  EXPECT_EQ(missing["field"], "image");
  EXPECT_EQ(missing["message"], "images/baskett.png does not exist");
  EXPECT_EQ(missing["severity"], "error");
  EXPECT_EQ(at(missing), "\"baskett.png\"");
  // The column points at the value's opening quote, not at its key. The excerpt runs on into the
  // closing brackets because "gone.png" with its quotes takes 10 of the 13 characters.
  EXPECT_EQ(at(all[5]), "\"gone.png\"}]}");
  EXPECT_EQ(at(all[7]), "\"mian\"},");
  EXPECT_EQ(all[11]["file"], f + "fonts/broken.ttf");
  EXPECT_EQ(all[11]["line"], 0);
  EXPECT_EQ(all[12]["severity"], "warning");
  EXPECT_EQ(all[12]["file"], f + "scenes/old.json");
  EXPECT_EQ(all[13]["severity"], "note");
  EXPECT_EQ(all[13]["message"], "plays nothing: no clip is set");

  // A broken JSON text gives the parser's line and column.
  Output b = run_taman(std::string("check ") + TAMAN_SOURCE_DIR + "/tests/fixtures/broken_app --format json");
  nlohmann::json broken = nlohmann::json::parse(b.out, nullptr, false);
  ASSERT_TRUE(broken.is_array()) << b.out;
  bool garbled = false;
  // The entry is looked up by file name, so its position in the list does not matter. The flag
  // starts false, so having no entry for garbled.json fails the test as well. Position 2:14 is the
  // one the text form gives.
  for (const auto& p : broken)
    if (p["file"].get<std::string>().ends_with("garbled.json"))
      garbled = p["line"] == 2 && p["column"] == 14 && p["message"].get<std::string>().starts_with("invalid JSON");
  EXPECT_TRUE(garbled) << b.out;
  // A problem of app.json is placed in it too.
  namespace fs = std::filesystem;
  TempDir tmp("taman-appjson");
  const fs::path& d = tmp.path;
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // check reads it. The scene file a.json is deliberately absent from the folder: the size check
  // below expects the unknown key to be the sole problem reported.
  std::ofstream(d / "app.json") << "{\"id\": \"x\",\n \"titel\": \"X\",\n \"first_scene\": \"a\", \"scenes\": {\"a\": \"a.json\"}}";
  Output a = run_taman("check " + d.string() + " --format json");
  nlohmann::json app = nlohmann::json::parse(a.out, nullptr, false);
  ASSERT_TRUE(app.is_array() && app.size() == 1) << a.out;
  EXPECT_EQ(app[0]["file"], (d / "app.json").string());
  EXPECT_EQ(app[0]["pointer"], "/titel");
  EXPECT_EQ(app[0]["message"], "unknown key \"titel\" (did you mean \"title\"?)");
  EXPECT_EQ(app[0]["line"], 2);
  EXPECT_EQ(app[0]["column"], 11);
  // With nothing to report, an empty list.
  Output demo = run_taman(std::string("check ") + TAMAN_SOURCE_DIR + "/content/demo --format json");
  EXPECT_EQ(demo.status, 0);
  // A script reading the JSON form gets a valid document even on success, whereas the text form
  // prints nothing at all for the same app.
  EXPECT_EQ(demo.out, "[]\n");
}

// Warnings and notes alone do not fail the check.
TEST(Cli, CheckPassesAnAppWithOnlyWarningsAndNotes) {
  namespace fs = std::filesystem;
  TempDir tmp("taman-warn");
  const fs::path& d = tmp.path;
  fs::create_directories(d / "scenes");
  std::ofstream(d / "app.json") << R"({"id": "w", "first_scene": "a", "scenes": {"a": "scenes/a.json"}})";
  // The component's opening brace is the 47th character of this one-line file, which is the column
  // expected below. Reformatting the text, even by one space, changes that number.
  std::ofstream(d / "scenes/a.json") << R"({"objects": [{"name": "Quiet", "components": [{"type": "audio_source"}]}]})";
  // This scene is valid but is not named in app.json, which is what earns the warning.
  std::ofstream(d / "scenes/b.json") << R"({"objects": []})";
  Output r = run_taman("check " + d.string());
  EXPECT_EQ(r.status, 0);
  // The warning about the unlisted file comes before the note on the scene's component. With no
  // errors there is no "problem(s)" line, so its absence is pinned here too.
  EXPECT_EQ(r.out, (d / "scenes/b.json").string() + ":1:1: warning: a scene file that app.json does not list\n" +
                       (d / "scenes/a.json").string() + ":1:47: /objects/0/components/0: object \"Quiet\", component "
                       "audio_source: note: plays nothing: no clip is set\n"
                       "1 warning(s) (warnings do not fail the check)\n"
                       "1 note(s) (notes do not fail the check)\n");
}

// Success in text form is silent. Empty output also means that the demo has no warnings or notes,
// which exit status 0 alone would not show.
TEST(Cli, CheckPassesTheDemoApp) {
  Output r = run_taman(std::string("check ") + TAMAN_SOURCE_DIR + "/content/demo");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
}

TEST(Cli, PlayTakesAScreenSize) {
  const std::string demo = std::string(TAMAN_SOURCE_DIR "/content/demo");
  // One frame is enough to show that the size is accepted, and the limit makes the run end by
  // itself.
  EXPECT_EQ(run_taman("play " + demo + " --size 800x600 --frames 1 --quiet").status, 0);
  // The bad sizes cover a missing height or width, a zero, a third number, a negative and a number
  // that is too large. They all get the same message and status 2. "-800x600" must be read as the
  // value of --size although it begins with a dash.
  for (const char* bad : {"800", "800x", "x600", "0x600", "800x600x2", "-800x600", "99999x600"}) {
    Output r = run_taman("play " + demo + " --size " + bad + " --quiet");
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_EQ(r.out, "--size takes WxH, for example 1280x720\n") << bad;
  }
}

TEST(Cli, SchemaIsJsonListingEveryRegisteredComponent) {
  Output r = run_taman("schema");
  ASSERT_EQ(r.status, 0);
  nlohmann::json s = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_FALSE(s.is_discarded()) << "not JSON";
  const auto& defs = s.at("$defs");
  // The loop below proves nothing if the registry is empty, so this demands a minimum number of
  // types first.
  ASSERT_GT(kProgramTypes, 13u);
  // Tests add types of their own to the same registry. Stopping at kProgramTypes leaves those out,
  // and relies on the program's types standing first in registry().all().
  for (size_t i = 0; i < kProgramTypes; ++i) {
    const TypeInfo& t = *registry().all()[i];
    SCOPED_TRACE(t.name);
    ASSERT_TRUE(defs.contains("component_" + t.name));
    const auto& props = defs["component_" + t.name]["properties"];
    EXPECT_EQ(props["type"]["const"], t.name);
    // The comparison works in both directions: a field meant for the editor must be in the schema,
    // and one that is not must be absent from it.
    for (const FieldInfo& fi : t.fields) EXPECT_EQ(props.contains(fi.name), fi.editor) << fi.name;
  }
  // One definition per type, chosen by the type's name.
  ASSERT_EQ(defs["component"]["allOf"].size(), kProgramTypes);
  // The branches follow the order of the registry, so the first one must lead to the definition of
  // the first type.
  EXPECT_EQ(defs["component"]["allOf"][0]["then"]["$ref"], "#/$defs/component_" + registry().all()[0]->name);
  EXPECT_EQ(defs["component"]["properties"]["type"]["enum"].size(), kProgramTypes);
  // Records held by fields (the animator's states and keyframes) have a definition, every key described.
  ASSERT_TRUE(defs.contains("record_anim_key"));
  EXPECT_EQ(defs["component_animator"]["properties"]["states"]["items"]["$ref"], "#/$defs/record_anim_state");
  for (const auto& [name, d] : defs.items()) {
    // rfind with position 0 can match at the very start alone, so this is a test for the prefix
    // "record_".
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
  const std::string demo = std::string(TAMAN_SOURCE_DIR "/content/demo");
  // The text in says is looked for anywhere in the output, so a case gives just the part that
  // matters and help texts can grow around it. args is a single string, so an empty or spaced
  // value is put in quotes inside it.
  struct Case {
    std::string args;
    int status;
    std::string says;
  };
  // Misspelt names must get a suggestion, while "frobnicate", which is near no command, gets the
  // list of commands alone. A negative frame count must be taken as the value of --frames and
  // refused for its range, not reported as an unknown flag.
  const Case cases[] = {
      {"", 2, "A subcommand is required"},
      {"play", 2, "APP_DIR is required"},
      {"play " + demo + " --bogus", 2, "--bogus"},
      // An unknown command or flag is named, with the nearest known one.
      {"play " + demo + " --frmaes 3", 2, "taman play: unknown flag --frmaes (did you mean \"--frames\"?); see taman play --help"},
      {"chekc " + demo, 2, "taman: unknown command \"chekc\" (did you mean \"check\"?); the commands are play, run, test, check"},
      {"store shwo " + demo, 2, "taman store: unknown command \"shwo\" (did you mean \"show\"?)"},
      {"store show " + demo + " --stroe x", 2, "taman store show: unknown flag --stroe (did you mean \"--store\"?)"},
      {"play " + demo + " --frames -3", 2, "--frames: takes a whole number of frames, 0 or more, not \"-3\""},
      {"play " + demo + " --frames 2.5", 2, "--frames: takes a whole number of frames, 0 or more, not \"2.5\""},
      {"run " + demo + " --frames -1", 2, "--frames"},
      {"play " + demo + " --scene nosuch", 2, "--scene: \"nosuch\" is not a scene of this app (its scenes: \"bintang\""},
      {"run " + demo + " --scene \"\"", 2, "--scene"},
      {"run " + demo + " --renderer opengl", 2, "--renderer takes auto, hardware or software, not \"opengl\""},
      {"run " + demo + " --renderer", 2, "--renderer"},
      {"frobnicate", 2, "taman: unknown command \"frobnicate\"; the commands are"},
      {"check /nonexistent/taman-app", 2, "APP_DIR: Directory does not exist"},
      {"--version", 0, TAMAN_VERSION},
      {"--help", 0, "Example: taman run content/demo"},
      {"store --help", 0, "Example: taman store show"},
      {"play --help", 0, "Example: taman play"},
      {"run --help", 0, "Example: taman run"},
      {"run --help", 0, "--renderer TEXT"},
      {"check --help", 0, "Example: taman check"},
      {"schema --help", 0, "Example: taman schema"},
      {"keys --help", 0, "Example: taman keys"},
      {"store show --help", 0, "Example: taman store show"},
      {"store clear --help", 0, "Example: taman store clear"},
  };
  for (const Case& c : cases) {
    Output r = run_taman(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
  }
}

// A studio's player registering a name the kit has: one line and exit 2.
struct Twin : Component {
  // No fields are declared, because the clash is about the registered name and not about what the
  // type holds.
  static void declare(Decl<Twin>&) {}
};
TEST(Cli, ATypeNameRegisteredTwiceIsAUsageErrorNotAnAbort) {
  // taman_main takes writable strings as main does, so these are arrays and not literals. The
  // closing nullptr is not counted in the 2 passed as the argument count.
  char prog[] = "taman", cmd[] = "keys";
  char* argv[] = {prog, cmd, nullptr};
  testing::internal::CaptureStderr();
  // The program is called directly here, since the clash needs a callback that adds a type, which
  // a command line cannot express.
  EXPECT_EQ(taman_main(2, argv, [](Registry& r) { r.add<Twin>("sprite"); }), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "taman: component type \"sprite\" is registered twice\n");
  // The refusal must leave the registry usable: a type called "sprite" is still found afterwards.
  EXPECT_EQ(registry().find("sprite")->name, "sprite");
}

// `--scene` opens that scene first; the first scene never loads.
TEST(Cli, PlayOpensTheSceneNamedByScene) {
  const std::string demo = std::string(TAMAN_SOURCE_DIR "/content/demo");
  Output r = run_taman("play " + demo + " --scene \"puzzle bagan\" --frames 2");
  EXPECT_EQ(r.status, 0) << r.out;
  // The bracket before and the newline after pin the whole scene name, so a longer name that
  // merely starts the same does not match.
  EXPECT_NE(r.out.find("] scene puzzle bagan\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("] scene loading"), std::string::npos) << r.out;
}

// A failed expectation is printed once; a script with errors plays nothing
// and says how many errors it has.
TEST(Cli, PlayPrintsEachFailureOnceAndCountsScriptErrors) {
  const std::string demo = std::string(TAMAN_SOURCE_DIR "/content/demo");
  // The process id keeps test processes running at the same time from overwriting each other's
  // script.
  const std::string script = ::testing::TempDir() + "cli_once_" + std::to_string(getpid()) + ".play";
  auto count = [](const std::string& hay, const std::string& needle) {
    size_t n = 0;
    // The search resumes one character after each hit, so overlapping matches count: "aa" is found
    // twice in "aaa".
    for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
    return n;
  };
  {
    FILE* f = fopen(script.c_str(), "w");
    // The wait is valid and the expectation is well formed but false, so this run tests a failure
    // during play. The second script below fails before play begins.
    fputs("wait 1f\nexpect scene nowhere\n", f);
    fclose(f);
  }
  Output r = run_taman("play " + demo + " --quiet --script " + script);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(count(r.out, "expected scene \"nowhere\""), 1u) << r.out;
  EXPECT_NE(r.out.find("1 expectation(s) failed"), std::string::npos) << r.out;
  {
    FILE* f = fopen(script.c_str(), "w");
    fputs("wait 1f\nexpect active X ture\nhop\n", f);
    fclose(f);
  }
  r = run_taman("play " + demo + " --script " + script);
  EXPECT_EQ(r.status, 1);
  // Comparing the whole output also proves that nothing was played, since a scene line would make
  // it differ. The status is 1, as for a failed expectation, and not the 2 of a usage error.
  EXPECT_EQ(r.out, script + ":2: expected true or false, got \"ture\" (expect active NAME true|false)\n" + script +
                       ":3: unknown command \"hop\"\n2 error(s) in the play script; nothing was played\n");
}

// `taman test` runs every play script of the demo, one line each, and counts.
TEST(Cli, TestRunsEveryPlayScriptOfAnApp) {
  const std::string demo = std::string(TAMAN_SOURCE_DIR "/content/demo");
  size_t scripts = 0;
  // The comparison adds 1 for a .play file and 0 for another. Taking the number from the folder
  // lets scripts be added to the demo without a change here.
  for (const auto& e : std::filesystem::directory_iterator(demo + "/tests")) scripts += e.path().extension() == ".play";
  Output r = run_taman("test " + demo);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed  playthrough.play\n"), std::string::npos) << r.out;
  // The newline in front fixes where the number starts. Without it, an expected "2 passed" would
  // also match inside "12 passed".
  EXPECT_NE(r.out.find("\n" + std::to_string(scripts) + " passed, 0 failed\n"), std::string::npos) << r.out;
}

// --store-init fills the store before the app starts; a bad file is refused.
TEST(Cli, PlayStoreInitFillsTheStore) {
  const std::string demo = std::string(TAMAN_SOURCE_DIR "/content/demo");
  const std::string dir = ::testing::TempDir();
  auto write = [](const std::string& path, const char* text) {
    FILE* f = fopen(path.c_str(), "w");
    fputs(text, f);
    fclose(f);
  };
  // Each key holds an object with a single member that names the type of the value, so int 3 and
  // float 3 are told apart.
  write(dir + "init.json", R"({"pos_materi": {"int": 3}, "score": {"float": 2.5}})");
  // The script checks the store from inside the run, so exit status 0 means that the values had
  // arrived before its first command.
  write(dir + "init.play", "expect store pos_materi int 3\nexpect store score float 2.5\n");
  Output r = run_taman("play " + demo + " --quiet --store-init " + dir + "init.json --script " + dir + "init.play");
  EXPECT_EQ(r.status, 0) << r.out;
  write(dir + "bad.json", R"({"pos_materi": {"int": "three"}})");
  r = run_taman("play " + demo + " --store-init " + dir + "bad.json");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, dir + "bad.json: /pos_materi/int: expected a whole number from -2147483648 to 2147483647, got \"three\"\n");
}

// Every bad store values file is one located line, and nothing is written.
TEST(Cli, StoreInitRefusesBadValuesWithALocatedLine) {
  const std::string f = ::testing::TempDir() + "values_" + std::to_string(getpid()) + ".json";
  // The first case pairs a good value with a bad one, to show that the good one is not kept
  // either. 1e400 does not fit a double, so it fails as JSON, at column 17 where the number
  // starts, and not as a range error. In the "a/b\n" case the slash becomes ~1, as JSON Pointer
  // requires, and the newline is printed as an escape, which keeps the error on one line.
  const struct {
    const char* text;
    const char* error;  // after "FILE"
  } cases[] = {
      {R"({"a": {"float": 3e38}, "b": {"float": 3.5e38}})", ": /b/float: expected a number from -3.4e38 to 3.4e38, got 3.5e+38"},
      {R"({"b": {"float": -1e300}})", ": /b/float: expected a number from -3.4e38 to 3.4e38, got -1e+300"},
      {R"({"b": {"float": 1e400}})", ":1:17: invalid JSON: the number 1e400 is beyond the range of a double (about 1.8e308)"},
      {R"({"n": {"int": 2147483648}})", ": /n/int: expected a whole number from -2147483648 to 2147483647, got 2147483648"},
      {R"({"n": {"int": 18446744073709551615}})",
       ": /n/int: expected a whole number from -2147483648 to 2147483647, got 18446744073709551615"},
      {R"({"n": {"int": -2147483649}})", ": /n/int: expected a whole number from -2147483648 to 2147483647, got -2147483649"},
      {R"({"n": {"int": 1.5}})", ": /n/int: expected a whole number from -2147483648 to 2147483647, got 1.5"},
      {R"({"a/b\n": {"bool": true}})", ": /a~1b\\n: unknown type \"bool\"; expected int, float or string"},
      {R"({"s": {"string": 5}})", ": /s/string: expected a string, got 5"},
      {R"({"s": 5})", ": /s: expected {\"int\"|\"float\"|\"string\": value}"},
      {R"([1])", ": expected an object of keys"},
      {R"({"s": )", ":1:7: invalid JSON: the text ends inside the object opened at line 1, column 1: a '}' is missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    FILE* out = fopen(f.c_str(), "w");
    fputs(c.text, out);
    fclose(out);
    // A new store for each case makes the emptiness check below speak for that case alone.
    Store store;
    std::string err;
    EXPECT_FALSE(prefill_store(f, store, err));
    EXPECT_EQ(err, f + c.error);
    EXPECT_TRUE(store.values().empty());
  }
  std::string err;
  Store store;
  // /dev/zero never ends, so reading it to the end would hang. It must be refused for its kind
  // before its content is read.
  EXPECT_FALSE(prefill_store("/dev/zero", store, err));
  EXPECT_EQ(err, "/dev/zero: the store values file is not a regular file");
  FILE* out = fopen(f.c_str(), "w");
  // Both values lie exactly on their lower limits, which shows that the limits themselves are
  // allowed: -2147483648 passes here, while -2147483649 is refused above.
  fputs(R"({"v": {"float": -3.4e38}, "n": {"int": -2147483648}})", out);
  fclose(out);
  ASSERT_TRUE(prefill_store(f, store, err)) << err;
  // The comparison has no tolerance: the stored number must be the very float that the literal
  // gives.
  EXPECT_EQ(store.values().at("v").f, -3.4e38f);
  EXPECT_EQ(store.values().at("n").i, INT32_MIN);
}

}  // namespace
// app.json's orientation (the web manifest's): landscape or portrait, nothing else.
TEST(Cli, CheckReadsTheAppsOrientation) {
  namespace fs = std::filesystem;
  TempDir tmp("taman-orient");
  const fs::path& d = tmp.path;
  // The scene file is the same for all four values, so it is written once. It has to exist, or the
  // accepted values would fail the check for another reason.
  std::ofstream(d / "a.json") << R"({"objects": []})";
  // The strings are raw JSON with their own quotes, so the last case puts the number 1 in the
  // file, not the text "1".
  for (const auto& [value, ok] : std::vector<std::pair<std::string, bool>>{
           {"\"landscape\"", true}, {"\"portrait\"", true}, {"\"sideways\"", false}, {"1", false}}) {
    // Opening the stream empties the file, so app.json is replaced in each round, and it is closed
    // again before the check runs.
    std::ofstream(d / "app.json") << R"({"id": "o", "first_scene": "a", "scenes": {"a": "a.json"}, "orientation": )"
                                  << value << "}";
    Output r = run_taman("check " + d.string() + " --format json");
    nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(j.is_array()) << r.out;
    if (ok) {
      EXPECT_EQ(r.status, 0) << value << ": " << r.out;
    } else {
      // An empty list must stop the test here, because the next line reads the first entry.
      ASSERT_FALSE(j.empty()) << value;
      EXPECT_EQ(j[0]["pointer"], "/orientation") << r.out;
    }
  }
}

}  // namespace taman::test
