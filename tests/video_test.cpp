// Video files through the FFmpeg decoder and the video player: frame counts,
// exact pictures after any jump (checked against decoding in order), playing
// by game time, the end, and files that cannot be played.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sys/wait.h>

#include "backends/video/ffmpeg_video.h"
#include "harness.h"
#include "platform/video_player.h"

namespace taman::test {
namespace {

const std::string kApp = TAMAN_SOURCE_DIR "/tests/fixtures/video_app";
const std::string kVideos = kApp + "/videos";

std::vector<uint8_t> copy(const VideoPicture* p) {
  return p ? std::vector<uint8_t>(p->rgba, p->rgba + size_t(p->pitch) * size_t(p->height)) : std::vector<uint8_t>{};
}

TEST(VideoDecoder, EveryFrameIsExactAfterAnyJump) {
  FfmpegVideoSource src(kVideos);
  std::string err;
  auto f = src.open("count101.mp4", err);
  ASSERT_TRUE(f) << err;
  EXPECT_EQ(f->frame_count(), 101);
  EXPECT_EQ(f->frame_rate(), 25.0f);
  EXPECT_EQ(f->width(), 160);
  EXPECT_EQ(f->height(), 90);
  // The reference: every frame decoded in order. Frame N is grey 16 + 2N (video levels).
  std::vector<std::vector<uint8_t>> ref;
  int last_grey = -1;
  for (int i = 0; i < 101; ++i) {
    ref.push_back(copy(f->picture(i)));
    ASSERT_FALSE(ref.back().empty()) << i;
    int grey = ref.back()[(45 * 160 + 80) * 4];
    EXPECT_NEAR(grey, (16 + 2 * i - 16) * 255.0 / 219.0, 3) << i;
    EXPECT_GT(grey, last_grey) << i;
    last_grey = grey;
  }
  // Jumps back, far ahead, to the ends and at random: the same bytes.
  std::vector<int> order = {100, 0, 99, 1, 50, 49, 26, 25, 24, 75, 100, 3};
  std::mt19937 rng(7);
  for (int k = 0; k < 40; ++k) order.push_back(int(rng() % 101));
  for (int i : order) EXPECT_EQ(copy(f->picture(i)), ref[size_t(i)]) << "frame " << i;
  EXPECT_EQ(f->picture(101), nullptr);
  EXPECT_EQ(f->picture(-1), nullptr);
}

TEST(VideoDecoder, TheDemoVideo) {
  FfmpegVideoSource src(TAMAN_SOURCE_DIR "/content/demo/videos");
  std::string err;
  auto f = src.open("hewan.mp4", err);
  ASSERT_TRUE(f) << err;
  EXPECT_EQ(f->frame_count(), 200);
  EXPECT_EQ(f->frame_rate(), 30.0f);
  EXPECT_EQ(f->width(), 640);
  EXPECT_EQ(f->height(), 360);
}

TEST(VideoDecoder, FilesThatCannotBePlayedSayWhy) {
  struct Case {
    const char* file;
    const char* error;
  };
  const Case cases[] = {
      {"hilang.mp4", "is missing"},
      {"rusak.mp4", "cannot be read as a video (Invalid data found when processing input)"},
      {"terpotong.mp4", "has a first frame that cannot be decoded"},
      {"../app.json", "is not a file name inside the app's videos folder"},
      {"/etc/passwd", "is not a file name inside the app's videos folder"},
      {"", "is not a file name inside the app's videos folder"},
  };
  FfmpegVideoSource src(kVideos);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string err;
    EXPECT_FALSE(src.open(c.file, err));
    EXPECT_EQ(err, c.error);
  }
}

// A world whose players read the fixture's videos.
struct VideoWorld {
  Harness h;
  FfmpegVideoSource video{kVideos};
  // `checks` false: the scene loads even when its video cannot be played, as
  // content that went wrong after it was checked.
  explicit VideoWorld(const std::string& player_fields, bool checks = true)
      : h(R"({"objects":[{"id":"cam","position":[0,0,-10],"components":[{"type":"camera"}]},
             {"id":"v","name":"Layar","components":[{"type":"video_player")" + player_fields + "}]}]}") {
    Services s = h.world->services();
    s.video = &video;
    h.world->set_services(s);
    h.world->run_checks_on_load = checks;
    h.start();
  }
  VideoPlayer& v() { return *h.find("Layar")->get<VideoPlayer>(); }
};

TEST(VideoPlayer, PlaysByGameTimeAndSeeksExactly) {
  VideoWorld w(R"(,"file":"count101.mp4")");
  VideoPlayer& v = w.v();
  EXPECT_EQ(v.frame_count(), 101);
  EXPECT_FALSE(v.is_playing());
  w.h.frames(30);
  EXPECT_EQ(v.frame(), 0);  // not playing: stays
  v.play();
  w.h.frames(60);  // one second at 25 frames a second
  EXPECT_EQ(v.frame(), 25);
  v.pause();
  w.h.frames(10);
  EXPECT_EQ(v.frame(), 25);
  v.set_frame(50);
  EXPECT_EQ(v.frame(), 50);
  v.play();
  w.h.frames(12);  // 0.2 s: five frames on from 50
  EXPECT_EQ(v.frame(), 55);
  v.stop();
  EXPECT_EQ(v.frame(), 0);
  EXPECT_FALSE(v.is_playing());
  v.set_frame(-5);
  EXPECT_EQ(v.frame(), 0);
  v.set_frame(500);
  EXPECT_EQ(v.frame(), 101);  // the end
  ASSERT_TRUE(v.picture());   // shows the last frame there
}

TEST(VideoPlayer, AtTheEndItStandsAtTheFrameCountThenStopsOrLoops) {
  {
    VideoWorld w(R"(,"file":"count101.mp4","play_on_awake":true)");
    VideoPlayer& v = w.v();
    EXPECT_TRUE(v.is_playing());
    w.h.frames(int(101 / 25.0 * 60));  // just past the last frame
    EXPECT_EQ(v.frame(), 101);
    EXPECT_TRUE(v.is_playing());  // for one frame at the end
    w.h.frames(1);
    EXPECT_FALSE(v.is_playing());
    EXPECT_EQ(v.frame(), 101);
    v.play();  // from the end: from the start
    EXPECT_EQ(v.frame(), 0);
    EXPECT_TRUE(v.is_playing());
  }
  {
    VideoWorld w(R"(,"file":"count101.mp4","play_on_awake":true,"loop":true)");
    VideoPlayer& v = w.v();
    w.h.frames(int(101 / 25.0 * 60) + 60);  // the end and one second more
    EXPECT_TRUE(v.is_playing());
    EXPECT_NEAR(v.frame(), 25, 1);
  }
}

TEST(VideoPlayer, AFileThatCannotBePlayedShowsNothingAndHasNoFrames) {
  VideoWorld w(R"(,"file":"rusak.mp4","play_on_awake":true)", false);
  ASSERT_TRUE(w.h.find("Layar"));
  VideoPlayer& v = w.v();
  EXPECT_EQ(v.frame_count(), 0);
  EXPECT_FALSE(v.is_playing());
  EXPECT_EQ(v.picture(), nullptr);
  v.set_frame(10);
  EXPECT_EQ(v.frame(), 0);
  w.h.frames(5);
  std::vector<std::string> logs;
  for (const auto& l : w.h.log_lines())
    if (l.find("video_player") != std::string::npos) logs.push_back(l);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0], "video_player on \"Layar\": video \"rusak.mp4\" cannot be played (cannot be read as a video "
                     "(Invalid data found when processing input)); it shows nothing and has 0 frames");
}

TEST(VideoCheck, TamanCheckNamesTheSceneObjectAndFieldOfEachVideoThatCannotBePlayed) {
  FILE* p = popen((std::string(TAMAN_BINARY) + " check " + kApp + " 2>&1").c_str(), "r");
  ASSERT_TRUE(p);
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  EXPECT_EQ(WEXITSTATUS(pclose(p)), 1);
  const std::string f = kApp + "/scenes/bad.json: /objects/";
  const std::string want =
      f + "1/components/0/file: object \"Hilang\", component video_player, field file: videos/hilang.mp4 does not exist\n" +
      f + "2/components/0/file: object \"Rusak\", component video_player, field file: videos/rusak.mp4 cannot be "
          "read as a video (Invalid data found when processing input)\n" +
      f + "3/components/0/file: object \"Terpotong\", component video_player, field file: videos/terpotong.mp4 has "
          "a first frame that cannot be decoded\n" +
      f + "4/components/0/file: object \"Keluar\", component video_player, field file: \"../app.json\" is not a file "
          "name inside the app's videos folder\n" +
      f + "5/components/0/file: object \"Kosong\", component video_player, field file: no video file is named\n" +
      "5 problem(s)\n";
  EXPECT_EQ(out, want);
}

}  // namespace
}  // namespace taman::test
