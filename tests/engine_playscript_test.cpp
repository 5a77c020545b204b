// Play-script commands: how many frames each runs and where the pointer ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "harness.h"
#include "platform/escape.h"
#include "run_taman.h"
#include "platform/sprite.h"
#include "platform/playscript.h"
#include "platform/registry.h"

namespace taman::test {
namespace {

// Script text is run through Harness::play, which returns a list of failure messages, empty when
// the script passes. Most tests are tables of scripts with the failures they should give, and each
// table case gets a fresh Harness so that no pointer, scene or quit state carries over. Messages
// name the line within the script just played, so a second play on the same Harness counts from 1
// again while the world carries on from where it was. Frame counts have to allow for the one frame
// that start runs itself.
const char* kScene = R"({"objects":[
  {"id":"cam","name":"Main Camera","position":[0,0,-10],"components":[{"type":"camera","size":5}]},
  {"id":"a","name":"A","position":[-2,0,0]},
  {"id":"b","name":"B","position":[3,1,0]},
  {"id":"off","name":"Off","active":false}]})";

struct Case {
  const char* script;
  uint64_t frames;        // frames the script runs
  // Leaving both at 0 means the pointer is not checked.
  float x, y;             // the pointer at the end
  const char* failure;    // "" when it passes
};

TEST(PlayScript, CommandsRunTheirFramesAndMoveThePointer) {
  const Case cases[] = {
      {"press 100 200", 1, 100, 200, ""},
      {"tap \"A\"", 2, 496, 360, ""},
      {"press 1 2\nmove \"B\"\nrelease", 3, 856, 432, ""},
      {"drag \"A\" \"B\"", 32, 856, 432, ""},
      {"drag \"A\" \"B\" 0.25", 17, 856, 432, ""},
      {"drag \"A\" 640 100", 32, 640, 100, ""},
      {"drag 10 20 30 40 0.1", 8, 30, 40, ""},
      {"drag 10 20 \"B\" 0.1", 8, 856, 432, ""},
      {"key back 3", 4, 0, 0, ""},
      {"wait 0.5s\nwait 0.5\nwait 10f\nwait 2 frames", 72, 0, 0, ""},
      {"tap \"Off\"", 0, 0, 0, "script:1: no active object named \"Off\""},
      {"drag \"A\" \"B\" soon", 0, 0, 0, "script:1: drag takes FROM TO [SECONDS], each point a name or X Y"},
      {"drag 10 20", 0, 0, 0, "script:1: missing a point: an object name or X Y"},
      {"drag \"A\"", 0, 0, 0, "script:1: drag takes 2 to 5 arguments"},
      // Pointer commands take the button at the end of the line.
      {"tap \"A\" --button secondary", 2, 496, 360, ""},
      {"press 100 200 --button secondary\nrelease --button secondary", 2, 100, 200, ""},
      {"drag \"A\" \"B\" 0.25 --button secondary", 17, 856, 432, ""},
      {"tap \"A\" --button middle", 0, 0, 0, "script:1: --button takes primary or secondary, not \"middle\""},
      {"tap --button secondary \"A\"", 0, 0, 0, "script:1: tap takes 1 to 2 arguments"},
      {"drag \"A\" --button primary", 0, 0, 0, "script:1: drag takes 2 to 5 arguments"},
      {"hop 1 2", 0, 0, 0, "script:1: unknown command \"hop\""},
      {"say \"open", 0, 0, 0, "script:1: unclosed quote"},
      {"expect scene \"elsewhere\"", 0, 0, 0, "script:1: expected scene \"elsewhere\", got \"s\""},
      {"touch 1 began \"A\"\ntouch 2 began 5 6\ntouch 1 ended \"A\"\nwait 1f", 3, 0, 0, ""},
      {"touch 1 began \"A\"\ntouch 2 began 5 6\ntouch 3 began 7 8", 1, 0, 0, ""},
      {"touch 1 began \"A\"\nsay x\ntouch 1 ended \"A\"", 2, 0, 0, ""},
      {"touch 1 lifted 5 6", 0, 0, 0,
       "script:1: the touch phase is began, moved, stationary, ended or cancelled, not \"lifted\""},
      {"touch one began 5 6", 0, 0, 0, "script:1: touch takes ID PHASE POINT; the id is a whole number"},
      {"touch 1 began \"A\" 6", 0, 0, 0, "script:1: touch takes ID PHASE POINT, the point a name or X Y"},
      {"touch 1 began", 0, 0, 0, "script:1: touch takes 3 to 4 arguments"},
      {"screen 1024x768", 0, 0, 0, ""},
      {"screen 1024x768\nexpect screen 1024x768", 0, 0, 0, ""},
      {"expect screen 1024x768", 0, 0, 0, "script:1: expected the screen 1024x768, got 1280x720"},
      {"screen 1024x", 0, 0, 0, "script:1: screen takes WxH, for example 1024x768"},
      {"screen 0x768", 0, 0, 0, "script:1: screen takes WxH, for example 1024x768"},
      // Numbers no frame count holds are refused when the script is read.
      {"wait 8e88", 0, 0, 0, "script:1: wait takes seconds (2.5s) or frames (10f), at most 160000 s or 10000000 frames"},
      {"wait 1e300f", 0, 0, 0, "script:1: wait takes seconds (2.5s) or frames (10f), at most 160000 s or 10000000 frames"},
      {"key back 1e300", 0, 0, 0, "script:1: key back takes a number of frames from 1 to 10000000"},
      {"backspace 1e300", 0, 0, 0, "script:1: backspace takes a count from 0 to 100000"},
      {"drag 1 2 \"B\" 1e300", 0, 0, 0, "script:1: drag takes FROM TO [SECONDS], the seconds from 0 to 160000"},
      {"tap 1e300 5", 0, 0, 0, "script:1: a point beyond the range of a float: 1e300 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Harness h(kScene);
    h.start();
    const uint64_t before = h.world->frame_count();
    auto fails = h.play(c.script);
    EXPECT_EQ(h.world->frame_count() - before, c.frames);
    if (*c.failure) {
      ASSERT_EQ(fails.size(), 1u) << ::testing::PrintToString(fails);
      EXPECT_EQ(fails[0], c.failure);
      continue;
    }
    EXPECT_TRUE(fails.empty()) << ::testing::PrintToString(fails);
    if (c.x != 0 || c.y != 0) {
      EXPECT_FLOAT_EQ(h.world->input().pointer.x, c.x);
      EXPECT_FLOAT_EQ(h.world->input().pointer.y, c.y);
    }
  }
}

// Commands that change the scene during a run, and the expectations that
// read enabled flags, scales, sibling order and new trace lines.
TEST(PlayScript, SetDestroyParentAndTheirExpectations) {
  const char* sc = R"({"objects":[
    {"id":"cam","name":"Main Camera","position":[0,0,-10],"components":[{"type":"camera","size":5}]},
    {"id":"p","name":"P","scale":[2,2,1],"children":[
      {"id":"a","name":"A","scale":[0.5,3,1],"components":[{"type":"sprite","shape":"rect"}]},
      {"id":"b","name":"B"}]},
    {"id":"c","name":"C","position":[4,0,0]},
    {"id":"q","name":"Q","components":[{"type":"exitapp"}]},
    {"id":"r","name":"R","rotation":30,"children":[{"id":"s","name":"S","rotation":45}]}]})";
  struct Case {
    const char* script;
    std::vector<std::string> failures;
  };
  const Case cases[] = {
      {"expect enabled A sprite true\nexpect scale A 1 6 1\nexpect local-scale A 0.5 3\nexpect sibling B 1", {}},
      {"set A sprite.enabled false", {"script:1: \"A\" has no sprite.enabled"}},
      {"set A sprite.color \"#FF0000\"\nexpect field A sprite.color [1,0,0,1]", {}},
      {"set A sprite.size \"big\"\nexpect field A sprite.size [1,1,0]",
       {"script:1: set sprite.size: expected a list of 2 or 3 numbers, got a string"}},
      {"set A camera.size 3", {"script:1: \"A\" has no camera.size"}},
      {"parent A C\nexpect sibling A 0\nexpect scale A 1 6\nexpect position A 0 0\nexpect missing P/A", {}},
      {"parent A none\nexpect missing P/A", {}},
      {"parent P A", {"script:1: \"A\" is inside \"P\""}},
      {"destroy B\nwait 1f\nexpect missing B\nexpect sibling A 0", {}},
      {"expect enabled A camera true", {"script:1: \"A\" has no camera"}},
      {"expect scale A 1 1", {"script:1: expected the world scale of \"A\" 1 1, got 1 6 1"}},
      {"expect sibling A 1", {"script:1: expected \"A\" at sibling index 1, got 0"}},
      {"wait 1f\nexpect no-trace-new quit \"\"\nwait 1f", {}},
      // Numbers of fields compare within 0.01, as positions do; whole numbers exactly.
      {"set A sprite.color [1,0.9,0.9,1]\nexpect field A sprite.color [1,0.905,0.895,1]", {}},
      {"expect field A sprite.color [1,0.98,1,1]", {"script:1: expected sprite.color of \"A\" = [1,0.98,1,1], got [1.0,1.0,1.0,1.0]"}},
      {"set A sprite.size [2.5,1]\nexpect field A sprite.size [2.509,1,0]", {}},
      // The world rotation, modulo 360.
      {"expect rotation R 30\nexpect rotation R/S 75\nexpect rotation R/S -285.005", {}},
      {"expect rotation R/S 45", {"script:1: expected \"R/S\" turned 45 degrees, got 75"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Harness h(sc);
    h.start();
    EXPECT_EQ(h.play(c.script), c.failures);
  }
}

// What the last frame drew: enabled components with a look, on active
// objects in front of the camera.
TEST(PlayScript, ExpectDrawnFollowsTheDrawList) {
  // Shown and Label have a look and stand in front of the camera. The others each lack one
  // condition: Off is inactive, Behind is at z -20 with the camera at -10, and Nothing has just a
  // collider.
  Harness h(R"({"objects":[
    {"id":"cam","name":"Main Camera","position":[0,0,-10],"components":[{"type":"camera","size":5}]},
    {"id":"s","name":"Shown","components":[{"type":"sprite","shape":"rect"}]},
    {"id":"o","name":"Off","active":false,"components":[{"type":"sprite","shape":"rect"}]},
    {"id":"b","name":"Behind","position":[0,0,-20],"components":[{"type":"sprite","shape":"rect"}]},
    {"id":"n","name":"Nothing","components":[{"type":"box_collider_2d"}]},
    {"id":"l","name":"Label","components":[{"type":"text_label","text":"hi"}]}]})");
  h.start();
  // No wait is needed before the first expectation, because start's frame has already been drawn.
  EXPECT_EQ(h.play("expect drawn Shown true\nexpect drawn Off false\nexpect drawn Behind false\n"
                   "expect drawn Nothing false\nexpect drawn Label true\n"
                   "set Shown sprite.color [1,0,0,1]\nexpect drawn Shown true"),
            std::vector<std::string>{});
  // Disabling the sprite does not alter the frame already drawn, so the first line of the next
  // script still finds it shown. After the wait it is gone, and the fourth line is the one that
  // fails.
  h.find("Shown")->get<Sprite>()->set_enabled(false);
  EXPECT_EQ(h.play("expect drawn Shown true\nwait 1f\nexpect drawn Shown false\nexpect drawn Shown true"),
            std::vector<std::string>{"script:4: expected \"Shown\" drawn in the last frame"});
}

// A trace line is new until the next command that runs frames.
TEST(PlayScript, NewTraceLinesBelongToTheLastInputCommand) {
  // Both names use the same scene text; the second is there so that "load t" has a scene to go to.
  Harness h({{"s", kScene}, {"t", kScene}}, "s");
  h.start();
  EXPECT_EQ(h.play("expect no-trace-new scene t\nload t\nexpect trace-new scene t\nwait 1f\nexpect no-trace-new scene t"),
            std::vector<std::string>{});
  // The trace line for t was written by the earlier script. The wait makes it old, so expecting it
  // as new has to fail.
  EXPECT_EQ(h.play("wait 1f\nexpect trace-new scene t"),
            std::vector<std::string>{"script:2: expected a new trace line since the last input: scene t"});
}

// `platform` and `seed` lines set the run up; they belong at the top.
TEST(PlayScript, PlatformAndSeedLinesAtTheTop) {
  Harness h(kScene);
  h.start();
  EXPECT_EQ(h.play("platform html\nseed 7\nwait 1f"), std::vector<std::string>{});
  EXPECT_EQ(h.world->platform(), Platform::Html);
  // One frame has run since the seed was set, so the match below also depends on that frame
  // drawing no random numbers.
  int first = h.world->random_int(0, 1000000);
  // The top of the script means this script's own first lines. Seeding is accepted here although
  // the world has already run frames.
  h.play("seed 7");
  EXPECT_EQ(h.world->random_int(0, 1000000), first);
  EXPECT_EQ(h.play("wait 1f\nseed 3\nplatform mars\nseed -1"),
            (std::vector<std::string>{"script:2: seed belongs at the top of the script",
                                      "script:3: platform takes android, desktop or html",
                                      "script:4: seed takes a whole number"}));
}

// Every malformed line is reported when the script is read, each with its
// line, and nothing runs.
TEST(PlayScript, EveryParseErrorIsReportedWithItsLine) {
  Harness h(kScene);
  h.start();
  // The first line is valid and would run two frames by itself, so the frame count checked at the
  // end shows that one bad line anywhere holds back the whole script.
  auto errors = h.play(
      "tap \"A\"\nexpect active A ture\nhop\nexpect activ A true\nexpect active A\nexpect quit now\nsay \"x");
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "script:2: expected true or false, got \"ture\" (expect active NAME true|false)",
                        "script:3: unknown command \"hop\"",
                        "script:4: unknown expectation \"activ\"",
                        "script:5: takes the form: expect active NAME true|false",
                        "script:6: takes the form: expect quit",
                        "script:7: unclosed quote",
                    }));
  EXPECT_EQ(h.world->frame_count(), 1u);  // only the start's frame
}

// Output in proportion: the first 100 problems, then a count; a 10 MB word is
// told by its size; numbers are decimal only.
TEST(PlayScript, ErrorsStopAtAHundredAndAHugeWordIsNotEchoed) {
  Harness h(kScene);
  h.start();
  std::string many;
  for (int i = 0; i < 500000; ++i) many += "hop\n";
  auto errors = h.play(many);
  ASSERT_EQ(errors.size(), 101u);
  EXPECT_EQ(errors[99], "script:100: unknown command \"hop\"");
  EXPECT_EQ(errors[100], "script: and 499900 more problems");

  errors = h.play(std::string(10u << 20, 'x') + "\u00e9\n" + "expect " + std::string(300, 'y'));
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "script:1: unknown command a 10,485,762-character word beginning \"" + std::string(32, 'x') + "\"",
                        "script:2: unknown expectation a 300-character word beginning \"" + std::string(32, 'y') + "\"",
                    }));

  for (const char* line : {"wait 0x10f", "wait 0x10", "wait inf", "wait nan", "wait 1e", "wait .f", "press 0x10 5"}) {
    SCOPED_TRACE(line);
    errors = h.play(line);
    EXPECT_EQ(errors.size(), 1u);
  }
  EXPECT_TRUE(h.play("wait 1.5e1f\nwait +2f\nwait .5f\nwait 2.f").empty());
}

// What a script says reaches the terminal escaped: no ESC, BEL, C1, DEL, bidirectional control or separator.
TEST(PlayScript, SayAndTraceLinesAreEscaped) {
  const std::string dir = ::testing::TempDir() + "/say-escaped";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/app.json") << R"({"id":"say","first_scene":"s","scenes":{"s":"s.json"}})";
  std::ofstream(dir + "/s.json") << R"({"objects":[{"name":"A"}]})";
  std::ofstream(dir + "/go.play") << "say \"\x1b]0;owned\x07 \xc2\x9b" "2J \x7f \xe2\x80\xae \xe2\x81\xa6 \xe2\x80\xa8 end\"\n";
  const Output r = run_taman("play '" + dir + "' --script '" + dir + "/go.play'");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\\x1b]0;owned\\x07 \\u009b2J \\x7f \\u202e \\u2066 \\u2028 end"), std::string::npos) << r.out;
  for (const char* raw : {"\x1b", "\x07", "\xc2\x9b", "\x7f", "\xe2\x80\xae", "\xe2\x81\xa6", "\xe2\x80\xa8"})
    EXPECT_EQ(r.out.find(raw), std::string::npos) << printable(raw);
}

// An app that quits while lines remain fails the script, unless the next line
// expects the quit; a load names a scene of the app.
TEST(PlayScript, QuittingEarlyAndLoadsOfUnknownScenesFail) {
  // Keluar has no position, so it sits at the origin in the middle of the view. Its collider is
  // what lets a tap reach it and quit the app.
  const char* quitter = R"({"objects":[
    {"id":"cam","name":"Main Camera","position":[0,0,-10],"components":[{"type":"camera","size":5}]},
    {"id":"q","name":"Keluar","components":[{"type":"box_collider_2d","size":[2,2]},{"type":"exitapp"}]}]})";
  struct Case {
    const char* script;
    std::vector<std::string> failures;
  };
  const Case cases[] = {
      {"tap Keluar", {}},
      {"tap Keluar\nexpect quit", {}},
      {"tap Keluar\nexpect scene s\nwait 1f",
       {"script:2: the app quit at line 1 before the script's end; this line and the 1 after it did not run "
        "(expect quit, if that is meant)"}},
      {"tap Keluar\nexpect quit\nexpect scene s\nwait 1f",
       {"script:3: the app has quit; this line and the 1 after it did not run"}},
      {"expect quit\nwait 1f", {"script:1: expected the app to have quit"}},
      {"load \"nosuch\"\nexpect scene s", {"script:1: no scene named \"nosuch\" in the app"}},
      {"load s\nexpect scene s", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Harness h(quitter);
    h.start();
    EXPECT_EQ(h.play(c.script), c.failures);
  }
}

// Writes down the touches each frame sees.
std::vector<std::string> g_seen;
class TouchProbe : public Component {
 public:
  static void declare(Decl<TouchProbe>&) {}
  // Adds one string per frame, even when there are no touches, so the index in g_seen is the
  // frame's place in the run. Each touch ends with a space, which the expected strings must
  // include.
  void update() override {
    std::string line;
    for (const Touch& t : world().input().touches)
      line += std::to_string(t.id) + ":" + touch_phase_name(t.phase) + "@" + std::to_string(int(t.position.x)) + "," +
              std::to_string(int(t.position.y)) + " ";
    g_seen.push_back(line);
  }
};

// Touch lines in a row are one frame, one line per finger (a second line for
// a finger starts the next frame); afterwards a lifted finger is gone and a
// held one stands still until a line moves it.
TEST(PlayScript, TouchLinesMakeFramesOfSeveralFingers) {
  register_all();
  // The type has to be known before the Harness reads scene text that names it.
  registry().add<TouchProbe>("touch_probe");
  Harness h(R"({"objects":[
    {"name":"Main Camera","position":[0,0,-10],"components":[{"type":"camera","size":5}]},
    {"name":"A","position":[-2,0,0],"components":[{"type":"touch_probe"}]}]})");
  h.start();
  // Drops the entry written during start's frame, leaving just the script's frames.
  g_seen.clear();
  // The script makes six frames. The first two lines share one, and the wait shows both fingers
  // standing still. Fingers 7 and 1 share the third. The next line is a second one for finger 7,
  // so it opens a fourth, by which time the ended finger 1 is gone. The wait then sees no touches,
  // and finger 2 makes the last frame. "Canceled" is accepted as a spelling of cancelled.
  auto fails = h.play(
      "touch 1 began \"A\"\n"
      "touch 7 began 10 20\n"
      "wait 1f\n"
      "touch 7 moved 30 40\n"
      "touch 1 ended \"A\"\n"
      "touch 7 Canceled 30 40\n"
      "wait 1f\n"
      "touch 2 stationary 1 2\n");
  EXPECT_TRUE(fails.empty()) << ::testing::PrintToString(fails);
  // In the third frame finger 1 is listed first although the script gives finger 7's line before
  // it, so the list does not follow the order of the lines.
  EXPECT_EQ(g_seen, (std::vector<std::string>{
                        "1:began@496,360 7:began@10,20 ",
                        "1:stationary@496,360 7:stationary@10,20 ",
                        "1:ended@496,360 7:moved@30,40 ",
                        "7:cancelled@30,40 ",
                        "",
                        "2:stationary@1,2 ",
                    }));
  // Finger 2 was not lifted, so it is still held after the script ends, even though it never had a
  // began line.
  EXPECT_EQ(h.world->input().touches.size(), 1u);
}

// The screen command changes the screen at once; the next frame sees it.
TEST(PlayScript, ScreenChangesTheScreenSize) {
  Harness h(kScene);
  h.start();
  EXPECT_TRUE(h.play("screen 768x1024\ntap \"B\"").empty());
  EXPECT_EQ(h.world->screen_width(), 768);
  EXPECT_EQ(h.world->screen_height(), 1024);
  EXPECT_FLOAT_EQ(h.world->camera_view().aspect(), 0.75f);
  // The expected point comes from the world's own mapping at the new size. With 1024 pixels for 10
  // units, B's x is 384 + 3 * 102.4 = 691.2, not the 856 of the default screen, so a tap aimed
  // with the old size would fail here.
  Vec3 b = h.world->world_to_screen({3, 1, 0});
  EXPECT_FLOAT_EQ(h.world->input().pointer.x, b.x);
}

// The cells of a Markdown table row; "\|" stays inside its cell, as "|".
std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  std::string cell;
  for (size_t i = 1; i < row.size(); ++i) {
    if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
      cell += '|';
      ++i;
    } else if (row[i] == '|') {
      out.push_back(cell.substr(cell.find_first_not_of(' '), cell.find_last_not_of(' ') - cell.find_first_not_of(' ') + 1));
      cell.clear();
    } else {
      cell += row[i];
    }
  }
  return out;
}

// The command tables of docs/play-scripts.md list exactly the commands of
// the table scripts are read with, each by its usage line; where a table
// has a frames column, 0 stands for a command that runs no frame.
TEST(PlayScript, TheDocsListExactlyTheCommandTable) {
  register_all();  // adds the ad service's commands
  std::map<std::string, bool> commands;  // usage -> runs frames
  for (const ScriptCommand& c : script_commands()) {
    if (c.subcommands.empty()) commands[c.usage] = c.runs_frames;
    for (const ScriptCommand& s : c.subcommands)
      for (size_t at = 0, next; at != std::string::npos; at = next == std::string::npos ? next : next + 5) {
        next = s.usage.find(", or ", at);  // "expect store KEY ..., or expect store KEY missing"
        commands[s.usage.substr(at, next - at)] = s.runs_frames;
      }
  }
  std::ifstream in(std::string(TAMAN_SOURCE_DIR "/docs/play-scripts.md"));
  ASSERT_TRUE(in);
  std::set<std::string> listed;
  bool has_frames = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| ", 0) != 0) continue;
    const std::vector<std::string> row = cells(line);
    if (row.size() < 2 || row[0].rfind("---", 0) == 0) continue;
    if (row[0].rfind('`', 0) != 0) {  // a header
      has_frames = row[1] == "frames";
      continue;
    }
    const std::string usage = row[0].substr(1, row[0].find('`', 1) - 1);
    listed.insert(usage);
    auto it = commands.find(usage);
    if (it == commands.end()) {
      ADD_FAILURE() << "docs/play-scripts.md lists `" << usage << "`, which is no command";
      continue;
    }
    if (has_frames) { EXPECT_EQ(row[1] != "0", it->second) << usage; }
  }
  for (const auto& [usage, frames] : commands) EXPECT_TRUE(listed.contains(usage)) << "not in the docs: " << usage;
}

}  // namespace
}  // namespace taman::test
