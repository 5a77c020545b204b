// The video scrubber on the tests' counting video (101 frames, 25 a second):
// following, release, the end, overlapping releases and a video with no frames.
#include <gtest/gtest.h>

#include "backends/video/ffmpeg_video.h"
#include "harness.h"
#include "media/tracking.h"

namespace taman::test {
namespace {

struct Scrubber {
  Harness h;
  FfmpegVideoSource video{TAMAN_SOURCE_DIR "/tests/fixtures/video_app/videos"};
  explicit Scrubber(const std::string& file, bool checks = true)
      : h(R"({"objects":[{"id":"cam","position":[0,0,-10],"components":[{"type":"camera"}]},
             {"id":"v","name":"Layar","components":[{"type":"video_player","file":")" + file + R"("}]},
             {"id":"s","name":"Penggeser","components":[{"type":"slider","width":8,"height":0.5},
               {"type":"tracking","video":"v"}]}]})") {
    Services sv = h.world->services();
    sv.video = &video;
    h.world->set_services(sv);
    h.world->run_checks_on_load = checks;
    h.start();
  }
  VideoPlayer& v() { return *h.find("Layar")->get<VideoPlayer>(); }
  Slider& s() { return *h.find("Penggeser")->get<Slider>(); }
  tracking& t() { return *h.find("Penggeser")->get<tracking>(); }
};

TEST(Tracking, TheHandleFollowsThePlayingVideoAndAReleaseMovesIt) {
  Scrubber k("count101.mp4");
  k.v().set_frame(20);
  k.v().play();
  k.h.frames(1);
  EXPECT_EQ(k.v().frame(), 20);
  EXPECT_EQ(k.s().value, 20.0f / 101.0f);
  // Released at 0.5: frame trunc(0.5 x 101) = 50, also without a drag before.
  k.v().pause();
  k.s().set_value(0.5f);
  k.t().OnUp();
  EXPECT_EQ(k.v().frame(), 50);
  // A paused video leaves the handle where it was put.
  k.s().set_value(0.3f);
  k.h.frames(10);
  EXPECT_EQ(k.s().value, 0.3f);
  EXPECT_EQ(k.v().frame(), 50);
}

TEST(Tracking, ExactlyOneStopsTheVideoAndRewindsTheHandleAlsoWhilePaused) {
  Scrubber k("count101.mp4");
  k.v().set_frame(30);
  k.s().set_value(1.0f);
  k.h.frames(1);
  EXPECT_EQ(k.s().value, 0.0f);
  EXPECT_EQ(k.v().frame(), 0);
  EXPECT_FALSE(k.v().is_playing());
  // By playback: at the end the handle reads 101 / 101 and the same happens.
  k.v().set_frame(100);
  k.v().play();
  k.h.frames(4);
  EXPECT_FALSE(k.v().is_playing());
  EXPECT_EQ(k.v().frame(), 0);
  EXPECT_EQ(k.s().value, 0.0f);
  // Just below 1.0 nothing happens.
  k.s().set_value(0.99999994f);
  k.h.frames(1);
  EXPECT_EQ(k.s().value, 0.99999994f);
}

TEST(Tracking, EveryReleaseClearsTheDragFlagHalfASecondLaterWhateverCameAfter) {
  Scrubber k("count101.mp4");
  k.v().play();
  k.t().OnDrag();
  k.s().set_value(0.2f);
  k.t().OnUp();  // at t0: frame 20, a task due at t0 + 0.5
  k.h.frames(18);  // 0.3 s
  k.t().OnDrag();  // a new drag
  k.s().set_value(0.7f);
  k.h.frames(6);  // 0.4 s: still held
  EXPECT_TRUE(k.t().on_drag);
  EXPECT_EQ(k.s().value, 0.7f);
  k.h.frames(7);  // past t0 + 0.5: the first release's task clears the flag mid-drag
  EXPECT_FALSE(k.t().on_drag);
  EXPECT_EQ(k.s().value, float(k.v().frame()) / 101.0f);  // the video took the handle over
  k.t().OnDrag();  // the next drag event holds it again
  EXPECT_TRUE(k.t().on_drag);
}

TEST(Tracking, AVideoWithNoFramesLeavesTheHandleWhereItIs) {
  Scrubber k("rusak.mp4", false);
  ASSERT_EQ(k.v().frame_count(), 0);
  k.s().set_value(0.4f);
  k.v().play();
  k.h.frames(3);
  EXPECT_EQ(k.s().value, 0.4f);
  k.t().OnUp();
  EXPECT_EQ(k.v().frame(), 0);
  EXPECT_EQ(k.s().value, 0.4f);
}

TEST(Tracking, NeedsASliderAndAVideo) {
  Harness h(R"({"objects":[{"id":"x","name":"X"}]})");
  auto errors = scene_errors(*h.world, R"({"objects":[{"id":"s","name":"S","components":[{"type":"tracking"}]}]})");
  ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
  EXPECT_EQ(errors[0], "t.json: /objects/0/components/0/video: object \"S\", component tracking, field video: a "
                       "required reference is not set");
  EXPECT_EQ(errors[1], "t.json: /objects/0/components/0: object \"S\", component tracking: the object has no slider to "
                       "scrub with");
}

}  // namespace
}  // namespace taman::test
