#pragma once
// A video player: a file of the app's videos/ folder shown on the object's
// rectangle, advanced by game time while it plays.
//
// Frames are numbered from 0. Playing past the last frame without `loop`
// puts the player at its end: the frame reads as the frame count (the last
// picture stays shown) and the player stops by itself at its next update.
// With `loop` it goes on from frame 0. A file that cannot be opened shows
// nothing and has 0 frames.
//
// A file's sound plays through the audio service's stream while the video
// plays, following the video's clock: pause, stop and set_frame cut what is
// queued at once, and the sound is started again from the clock whenever
// what is heard strays from it by more than kSoundSlack (a slow frame, a
// loop). Headless there is no stream and no sound is decoded.
#include <memory>
#include <string>
#include <vector>

#include "component.h"
#include "video.h"

namespace taman {

class VideoPlayer : public Component {
 public:
  static constexpr Look look = Look::Video;
  std::string file;             // under videos/
  float width = 1, height = 1;  // world units, before scale
  bool loop = false;
  bool play_on_awake = false;

  VideoPlayer();

  void play();   // from the current frame; from frame 0 when at the end
  void pause();  // keeps the frame
  void stop();   // back to frame 0
  // Goes to frame f exactly, clamped to 0 .. frame_count() (the end).
  void set_frame(int f);

  int frame() const { return frame_; }
  int frame_count() const;
  int video_width() const { return video_ ? video_->width() : 0; }  // the file's picture size in pixels
  int video_height() const { return video_ ? video_->height() : 0; }
  float frame_rate() const;
  bool is_playing() const { return playing_; }
  // The picture of the current frame (the last frame at the end), decoded on
  // demand; null when there is none.
  const VideoPicture* picture() const;
  // The same frame's planes unconverted, where the file has them (see VideoFile::planes).
  bool planes(VideoPlanes& out) const;
  // The same frame converted into the caller's pixels (see VideoFile::picture_into).
  bool picture_into(uint8_t* rows, int pitch, bool bgra) const;
  // Changes whenever the picture to show changes: another frame or file.
  uint64_t picture_key() const { return (id_ << 32) ^ uint64_t(uint32_t(frame_)); }

  // Sound is queued this far ahead of the picture, and restarted from the
  // picture's time when what is heard strays further than the slack (seconds).
  static constexpr double kSoundLead = 0.15, kSoundSlack = 0.08;
  // The video's time of the sound being heard now, and whether it plays.
  double sound_time() const;
  bool sound_playing() const { return stream_ != 0 && sound_on_; }

  void on_create() override;
  void update() override;
  void on_disable() override;
  void on_destroy() override;
  void check(CheckCtx& ctx) const override;

  static void declare(Decl<VideoPlayer>& d) {
    d.doc("Plays a video file of videos/ on the object's rectangle: play, pause, stop, set_frame; advances by "
          "game time, loops if asked.");
    d.field("file", &VideoPlayer::file, TextKind::Video, "the video file, a name inside the app's videos/ folder");
    d.field("width", &VideoPlayer::width, "width of the picture in world units, before the object's scale");
    d.field("height", &VideoPlayer::height, "height of the picture in world units, before the object's scale");
    d.field("loop", &VideoPlayer::loop, "go on from the first frame after the last instead of stopping");
    d.field("play_on_awake", &VideoPlayer::play_on_awake, "start playing when the object first becomes active");
    d.state("frame", &VideoPlayer::frame_).state("playing", &VideoPlayer::playing_);
    d.op("play", &VideoPlayer::play).op("pause", &VideoPlayer::pause).op("stop", &VideoPlayer::stop);
    d.op("set_frame", &VideoPlayer::set_frame);
  }

 private:
  std::unique_ptr<VideoFile> video_;
  uint64_t id_;
  int frame_ = 0;
  bool playing_ = false;
  bool ended_ = false;  // at the end while playing: stops at the next update
  double clock_ = 0;    // seconds of video time from frame 0

  void feed_sound();
  void cut_sound();  // drops the queued sound (pause, stop, a jump)
  uint32_t stream_ = 0;     // the audio service's stream, opened at the first play
  bool no_stream_ = false;  // the service has none to give: silent, not asked again
  bool sound_on_ = false;   // sound is queued from sound_at_ backwards
  int64_t sound_at_ = 0;    // the video time queued up to, in sound frames
  std::vector<int16_t> sound_buf_;
};

}  // namespace taman
