// Play-script commands: how many frames each runs and where the pointer ends.
#include <gtest/gtest.h>

#include "harness.h"

namespace taman::test {
namespace {

const char* kScene = R"({"objects":[
  {"id":"cam","name":"Main Camera","position":[0,0,-10],"components":[{"type":"camera","size":5}]},
  {"id":"a","name":"A","position":[-2,0,0]},
  {"id":"b","name":"B","position":[3,1,0]},
  {"id":"off","name":"Off","active":false}]})";

struct Case {
  const char* script;
  uint64_t frames;        // frames the script runs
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
      {"hop 1 2", 0, 0, 0, "script:1: unknown command \"hop\""},
      {"say \"open", 0, 0, 0, "script:1: unclosed quote"},
      {"expect scene \"elsewhere\"", 0, 0, 0, "script:1: expected scene \"elsewhere\", got \"s\""},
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

}  // namespace
}  // namespace taman::test
