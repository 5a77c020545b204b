// Video files through the FFmpeg decoder and the video player: frame counts,
// exact pictures after any jump (checked against decoding in order), playing
// by game time, the end, and files that cannot be played.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <cstdio>
#include <random>
#include <sys/wait.h>

#include "backends/video/ffmpeg_video.h"
#include "harness.h"
#include "platform/video_player.h"
#include "run_taman.h"
#include "platform/engine.h"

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

// A display's two other ways to a frame: its planes as decoded, and its
// picture converted straight into the display's pixels in either byte order.
TEST(VideoDecoder, PlanesAndPicturesIntoADisplayAreTheSameExactFrames) {
  FfmpegVideoSource src(kVideos);
  std::string err;
  auto f = src.open("count101.mp4", err);
  ASSERT_TRUE(f) << err;
  std::vector<std::vector<uint8_t>> ref;
  for (int i = 0; i < 101; ++i) ref.push_back(copy(f->picture(i)));
  std::vector<uint8_t> rows(160 * 90 * 4 + 64 * 90);
  const int pitch = 160 * 4 + 64;  // a display's rows may be longer than the picture's
  for (int i : {100, 0, 57, 3, 4, 99, 26, 25, 24, 75}) {
    SCOPED_TRACE(i);
    VideoPlanes p;
    ASSERT_TRUE(f->planes(i, p));
    EXPECT_EQ(p.width, 160);
    EXPECT_EQ(p.height, 90);
    EXPECT_NEAR(p.y[45 * p.y_pitch + 80], 16 + 2 * i, 1);  // frame N is grey 16 + 2N
    EXPECT_NEAR(p.u[22 * p.u_pitch + 40], 128, 1);
    for (bool bgra : {false, true}) {
      ASSERT_TRUE(f->picture_into(i, rows.data(), pitch, bgra));
      const uint8_t* want = ref[size_t(i)].data() + (45 * 160 + 80) * 4;
      const uint8_t* got = rows.data() + 45 * pitch + 80 * 4;
      EXPECT_EQ(got[bgra ? 2 : 0], want[0]);
      EXPECT_EQ(got[1], want[1]);
      EXPECT_EQ(got[bgra ? 0 : 2], want[2]);
      EXPECT_EQ(got[3], 255);
    }
    EXPECT_EQ(copy(f->picture(i)), ref[size_t(i)]) << "the RGBA picture after the other two";
  }
  VideoPlanes p;
  EXPECT_FALSE(f->planes(101, p));
  EXPECT_FALSE(f->picture_into(-1, rows.data(), pitch, false));
}

// The levels a file marks as full range (0..255) are shown as such, in the
// headless picture and a display's pixels alike; a hardware display gets no
// planes for them (its YUV texture takes video levels only).
TEST(VideoDecoder, AFullRangeFileIsShownInFullRange) {
  FfmpegVideoSource src(kVideos);
  std::string err;
  auto f = src.open("range_full.mp4", err);
  ASSERT_TRUE(f) << err;
  const VideoPicture* p = f->picture(1);
  ASSERT_TRUE(p);
  const uint8_t* px = p->rgba + 18 * p->pitch + 32 * 4;  // luma 100, chroma 128 and 180
  EXPECT_NEAR(px[0], 173, 1);
  EXPECT_NEAR(px[1], 63, 1);
  EXPECT_NEAR(px[2], 100, 1);
  std::vector<uint8_t> rows(size_t(p->pitch) * size_t(p->height));
  ASSERT_TRUE(f->picture_into(2, rows.data(), p->pitch, false));
  EXPECT_EQ(rows, copy(f->picture(2)));
  VideoPlanes planes;
  EXPECT_FALSE(f->planes(1, planes));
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

// The fixture's sound tells its own time: the sample at t seconds is
// floor(1000 t) - 16384, in both ears. The milliseconds a sample says:
int sound_ms(int16_t s) { return s + 16384; }

TEST(VideoDecoder, SoundDecodesFromAnyTimeWithSilenceOutside) {
  FfmpegVideoSource src(kVideos);
  std::string err;
  auto f = src.open("count101_sound.mkv", err);
  ASSERT_TRUE(f) << err;
  ASSERT_TRUE(f->has_sound());
  EXPECT_EQ(f->frame_count(), 101);
  // Half a second from 1 s, then jumps back, ahead, and reading on: every
  // stereo frame says its own time (within the few milliseconds that the
  // resampler's ringing on the steps adds).
  const size_t n = kVideoSoundRate / 2;
  std::vector<int16_t> buf(2 * n);
  for (double at : {1.0, 0.25, 3.5, 0.0, 0.5, 2.0, 2.5}) {
    SCOPED_TRACE(at);
    ASSERT_TRUE(f->sound(at, buf.data(), n));
    for (size_t k = 0; k < n; k += 97) {
      EXPECT_EQ(buf[2 * k], buf[2 * k + 1]);
      EXPECT_NEAR(sound_ms(buf[2 * k]), std::floor((at + double(k) / kVideoSoundRate) * 1000), 4) << k;
    }
  }
  // Before the sound and after its end (4.04 s): silence.
  ASSERT_TRUE(f->sound(-0.01, buf.data(), 882));
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(buf[2 * 400], 0);
  EXPECT_NEAR(sound_ms(buf[2 * 450]), 0, 1);
  ASSERT_TRUE(f->sound(4.2, buf.data(), n));
  EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](int16_t s) { return s == 0; }));

  // A video without sound says so and gives silence.
  auto quiet = src.open("count101.mp4", err);
  ASSERT_TRUE(quiet) << err;
  EXPECT_FALSE(quiet->has_sound());
  buf.assign(buf.size(), 1);
  EXPECT_FALSE(quiet->sound(1.0, buf.data(), n));
  EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](int16_t s) { return s == 0; }));
}

TEST(VideoDecoder, TheDemoVideoHasASoundTrack) {
  FfmpegVideoSource src(TAMAN_SOURCE_DIR "/content/demo/videos");
  std::string err;
  auto f = src.open("hewan.mp4", err);
  ASSERT_TRUE(f) << err;
  ASSERT_TRUE(f->has_sound());
  std::vector<int16_t> buf(2 * kVideoSoundRate);
  ASSERT_TRUE(f->sound(2.0, buf.data(), kVideoSoundRate));  // the tune plays all along
  double sum = 0;
  for (int16_t s : buf) sum += double(s) * s;
  EXPECT_GT(std::sqrt(sum / double(buf.size())), 500.0);
}

// The compressed pictures handed to a decoder of another kind (the page's
// browser): every frame once, numbered as the file numbers them, and a seek
// starts at a key frame from which the frame asked for decodes.
TEST(VideoDecoder, PacketsForAnotherDecoderCarryTheFilesFrameNumbers) {
  FfmpegVideoSource src(kVideos);
  for (const char* name : {"count101.mp4", "count101_sound.mkv"}) {
    SCOPED_TRACE(name);
    auto p = src.packets(name);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->codec().rfind("avc1.", 0), 0u) << p->codec();
    EXPECT_EQ(p->codec().size(), 11u);
    ASSERT_GE(p->description().size(), 7u);
    EXPECT_EQ(p->description()[0], 1);
    EXPECT_FALSE(p->full_range());
    std::vector<int> frames;
    VideoPackets::Packet k;
    for (bool first = true; p->next(k); first = false) {
      if (first) {
        EXPECT_TRUE(k.key);
      }
      EXPECT_GT(k.size, 0);
      frames.push_back(k.frame);
    }
    std::sort(frames.begin(), frames.end());
    std::vector<int> all(101);
    for (int i = 0; i < 101; ++i) all[size_t(i)] = i;
    EXPECT_EQ(frames, all);
    for (int i : {57, 100, 0, 26, 25, 1}) {
      SCOPED_TRACE(i);
      ASSERT_TRUE(p->seek(i));
      ASSERT_TRUE(p->next(k));
      EXPECT_TRUE(k.key);
      EXPECT_LE(k.frame, i);
      bool found = k.frame == i;
      for (int n = 0; !found && n < 40 && p->next(k); ++n) found = k.frame == i;
      EXPECT_TRUE(found);
    }
    EXPECT_FALSE(p->seek(101));
    EXPECT_FALSE(p->seek(-1));
  }
  EXPECT_TRUE(src.packets("range_full.mp4")->full_range());
  for (const char* name : {"rusak.mp4", "hilang.mp4", "../app.json", ""}) EXPECT_FALSE(src.packets(name)) << name;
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

// A sound output that plays its streams in real time by the world's clock:
// what is queued is heard from its head, kVideoSoundRate frames a second.
class ClockedSound : public AudioOut {
 public:
  explicit ClockedSound(World& w) : w_(w) {}
  uint32_t play(const std::string&, float, bool, const std::string&) override { return 0; }
  void stop(uint32_t) override {}
  bool playing(uint32_t) override { return false; }
  void set_volume(uint32_t, float) override {}
  uint32_t open_stream() override { return ++opened, refuse ? 0 : uint32_t(opened); }
  void queue_stream(uint32_t, const int16_t* f, size_t n) override {
    heard();
    q_.insert(q_.end(), f, f + 2 * n);
  }
  size_t stream_queued(uint32_t) override { return heard(), q_.size() / 2; }
  void clear_stream(uint32_t) override { q_.clear(); }
  void close_stream(uint32_t) override { ++closed; }
  // The milliseconds of the fixture's sound heard now; -1 for nothing.
  int now_ms() { return heard(), q_.empty() ? -1 : sound_ms(q_.front()); }
  int opened = 0, closed = 0;
  bool refuse = false;  // no stream to give, as without a sound device

 private:
  void heard() {  // drops what the clock has played since the last look
    const auto played = size_t(std::llround((Engine::of(w_).time() - last_) * kVideoSoundRate));
    last_ = Engine::of(w_).time();
    q_.erase(q_.begin(), q_.begin() + std::ptrdiff_t(std::min(q_.size(), 2 * played)));
  }
  World& w_;
  double last_ = 0;
  std::deque<int16_t> q_;
};

TEST(VideoPlayer, TheSoundKeepsToThePictureThroughPauseSeekAndStop) {
  auto w = std::make_unique<VideoWorld>(R"(,"file":"count101_sound.mkv")");  // 101 frames, 25 a second
  VideoPlayer& v = w->v();
  ClockedSound sound(*w->h.world);
  Services s = w->h.world->services();
  s.audio = &sound;
  w->h.world->set_services(s);
  // What is heard lies within the frame shown (25 a second), give or take a frame of the game.
  auto together = [&](const char* when) {
    SCOPED_TRACE(when);
    const double ms = sound.now_ms();
    EXPECT_GE(ms, v.frame() * 40 - 17) << "frame " << v.frame();
    EXPECT_LE(ms, v.frame() * 40 + 40 + 17) << "frame " << v.frame();
  };
  w->h.frames(5);
  EXPECT_EQ(sound.now_ms(), -1);  // not playing: silent
  v.play();
  for (int i = 0; i < 90; ++i) {  // a second and a half
    w->h.frames(1);
    together("playing");
  }
  EXPECT_EQ(v.frame(), 37);
  v.pause();
  EXPECT_EQ(sound.now_ms(), -1);  // cut at once
  w->h.frames(30);
  EXPECT_EQ(sound.now_ms(), -1);
  v.play();
  w->h.frames(1);
  together("resumed");
  v.set_frame(75);  // a jump while playing: the sound jumps with it
  EXPECT_EQ(sound.now_ms(), -1);
  for (int i = 0; i < 30; ++i) {
    w->h.frames(1);
    together("after the jump");
  }
  EXPECT_GE(sound.now_ms(), 3000);
  v.stop();
  EXPECT_EQ(sound.now_ms(), -1);
  v.set_frame(10);
  v.play();
  w->h.frames(1);
  together("from frame 10");
  // Past the end it stops, and the sound with it; one stream all along,
  // closed when the player goes.
  w->h.frames(300);
  EXPECT_FALSE(v.is_playing());
  EXPECT_EQ(sound.now_ms(), -1);
  EXPECT_EQ(sound.opened, 1);
  w->h.world->destroy(w->h.find("Layar"));
  w->h.frames(1);
  EXPECT_EQ(sound.closed, 1);
}

TEST(VideoPlayer, WithoutAStreamTheVideoPlaysSilentlyAndAsksOnce) {
  VideoWorld w(R"(,"file":"count101_sound.mkv")");
  ClockedSound sound(*w.h.world);
  sound.refuse = true;
  Services s = w.h.world->services();
  s.audio = &sound;
  w.h.world->set_services(s);
  w.v().play();
  w.h.frames(60);
  EXPECT_EQ(w.v().frame(), 25);
  EXPECT_EQ(sound.opened, 1);
  EXPECT_EQ(sound.now_ms(), -1);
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
  EXPECT_EQ(logs[0], "video_player on \"Layar\": video \"rusak.mp4\" cannot be played (videos/rusak.mp4 cannot be read as a video "
                     "(Invalid data found when processing input)); it shows nothing and has 0 frames");
}

TEST(VideoCheck, TamanCheckNamesTheSceneObjectAndFieldOfEachVideoThatCannotBePlayed) {
  Output r = run_taman("check " + kApp);
  EXPECT_EQ(r.status, 1);
  const std::string& out = r.out;
  const std::string f = kApp + "/scenes/bad.json:";
  const std::string want =
      f + "3:81: /objects/1/components/0/file: object \"Hilang\", component video_player, field file: videos/hilang.mp4 does not exist\n" +
      f + "4:80: /objects/2/components/0/file: object \"Rusak\", component video_player, field file: videos/rusak.mp4 cannot be "
          "read as a video (Invalid data found when processing input)\n" +
      f + "5:84: /objects/3/components/0/file: object \"Terpotong\", component video_player, field file: videos/terpotong.mp4 has "
          "a first frame that cannot be decoded\n" +
      f + "6:81: /objects/4/components/0/file: object \"Keluar\", component video_player, field file: \"../app.json\" is not a file "
          "name inside the app's videos folder\n" +
      f + "7:48: /objects/5/components/0/file: object \"Kosong\", component video_player, field file: no video file is named\n" +
      "5 problem(s)\n";
  EXPECT_EQ(out, want);
}

}  // namespace
}  // namespace taman::test
