#include "video_player.h"

#include <algorithm>
#include <cmath>

#include "escape.h"
#include "services.h"
#include "world.h"
#include "engine.h"

namespace taman {

bool safe_video_name(const std::string& f) {
  return !f.empty() && f[0] != '/' && f.find("..") == std::string::npos && f.find('\\') == std::string::npos;
}

namespace {
// The id fills the upper half of picture_key(), so players on the same frame number have different
// keys.
uint64_t next_player_id = 1;
}

VideoPlayer::VideoPlayer() : id_(next_player_id++) {}

int VideoPlayer::frame_count() const { return video_ ? video_->frame_count() : 0; }
float VideoPlayer::frame_rate() const { return video_ ? video_->frame_rate() : 0.0f; }

void VideoPlayer::on_create() {
  std::string why;
  VideoSource* src = world().services().video;
  if (!safe_video_name(file)) why = "the name is not a file name inside the app's videos folder";
  else if (!src) why = "this player has no video decoder";
  else if (!(video_ = src->open(file, why))) why = "videos/" + printable(file) + " " + why;  // the path tried
  if (!video_)
    world().log("video_player on \"" + object().path() + "\": video " + quoted_value(file) + " cannot be played (" +
                why + "); it shows nothing and has 0 frames");
  if (play_on_awake) play();
}

void VideoPlayer::check(CheckCtx& ctx) const {
  if (file.empty()) return ctx.error(*this, "file", "no video file is named");
  // `taman check` checks the file as it checks every file a scene names.
  if (Engine::of(world()).check_file) return;
  if (!safe_video_name(file)) {
    ctx.error(*this, "file", file.empty() ? "no video file is named"
                                          : quoted_value(file) + " is not a file name inside the app's videos folder");
    return;
  }
  // With a decoder at hand (taman check, the players), the file must open and decode.
  if (VideoSource* src = world().services().video) {
    std::string why;
    if (!src->open(file, why)) ctx.error(*this, "file", "video " + quoted_value(file) + " " + why);
  }
}

void VideoPlayer::play() {
  int n = frame_count();
  if (n == 0) return;
  // Frame n is the end position, past the last picture, so playing from there rewinds first.
  if (frame_ >= n) set_frame(0);
  playing_ = true;
  ended_ = false;
}

void VideoPlayer::pause() {
  playing_ = false;
  ended_ = false;
  cut_sound();
}

void VideoPlayer::stop() {
  playing_ = false;
  ended_ = false;
  frame_ = 0;
  clock_ = 0;
  cut_sound();
}

void VideoPlayer::set_frame(int f) {
  int n = frame_count();
  frame_ = f < 0 ? 0 : f > n ? n : f;
  float rate = frame_rate();
  // The clock has to follow the frame, or the next update would jump back to the old place: frame
  // 50 at 25 frames a second sets it to 2.0.
  clock_ = rate > 0 ? double(frame_) / double(rate) : 0;
  ended_ = false;
  cut_sound();
}

// The playing flag and clock stay as they are, so later updates go on from the same place and
// queue sound afresh.
void VideoPlayer::on_disable() { cut_sound(); }

void VideoPlayer::on_destroy() {
  if (stream_)
    if (AudioOut* out = world().services().audio) out->close_stream(stream_);
  stream_ = 0;
  sound_on_ = false;
}

void VideoPlayer::cut_sound() {
  if (!sound_on_) return;
  // The stream stays open for reuse; the cleared flag makes the next feed restart from the clock.
  sound_on_ = false;
  if (AudioOut* out = world().services().audio) out->clear_stream(stream_);
}

double VideoPlayer::sound_time() const {
  if (!sound_playing()) return clock_;
  AudioOut* out = world().services().audio;
  const size_t queued = out ? out->stream_queued(stream_) : 0;
  // What is heard is the queued end less what still waits: 44100 frames queued up to with 4410
  // waiting gives 0.9 seconds.
  return double(sound_at_ - int64_t(queued)) / kVideoSoundRate;
}

void VideoPlayer::feed_sound() {
  AudioOut* out = world().services().audio;
  if (!out || !video_ || !video_->has_sound() || no_stream_) return;
  if (!stream_ && !(stream_ = out->open_stream())) return void(no_stream_ = true);  // asked once
  // What is heard should be the picture's time; when it is not (the first
  // play, a slow frame, a loop), the sound starts again from the picture.
  if (!sound_on_ || std::fabs(sound_time() - clock_) > kSoundSlack) {
    // Old samples must go before the position is reset, or they would play ahead of the new ones.
    out->clear_stream(stream_);
    sound_at_ = std::llround(clock_ * kVideoSoundRate);
    sound_on_ = true;
  }
  // With the clock at 2.0 the target is frame 94815; a fresh start at 88200 queues 6615 frames,
  // and later updates add just the difference.
  const int64_t until = std::llround((clock_ + kSoundLead) * kVideoSoundRate);
  if (until <= sound_at_) return;
  const size_t n = size_t(until - sound_at_);
  sound_buf_.resize(2 * n);
  video_->sound(double(sound_at_) / kVideoSoundRate, sound_buf_.data(), n);
  out->queue_stream(stream_, sound_buf_.data(), n);
  sound_at_ = until;
}

void VideoPlayer::update() {
  if (!playing_) return;
  // The end was reached in the previous update, which gives others one update to see the player
  // still playing at frame n.
  if (ended_) {
    playing_ = ended_ = false;
    cut_sound();
    return;
  }
  int n = frame_count();
  double rate = frame_rate();
  if (n == 0 || !(rate > 0)) return void(playing_ = false);
  clock_ += world().delta_time();
  // A hair over the exact frame time, so that frame k starts at k / rate despite rounding.
  double pos = clock_ * rate + 1e-6;
  if (pos >= n) {
    if (loop) {
      // The remainder is kept so that looping loses no time: 100 frames at 25 a second last 4
      // seconds, and a clock of 4.03 becomes 0.03.
      clock_ = std::fmod(clock_, double(n) / rate);
      pos = clock_ * rate + 1e-6;
    } else {
      frame_ = n;
      ended_ = true;
      return;
    }
  }
  // The added 1e-6 can lift pos to n although the clock is just short of the full length, so the
  // frame is capped.
  frame_ = std::min(n - 1, int(std::floor(pos)));
  feed_sound();
}

const VideoPicture* VideoPlayer::picture() const {
  int n = frame_count();
  if (n == 0) return nullptr;
  // At the end frame_ equals n, which has no picture, so the last one is used.
  return video_->picture(std::min(frame_, n - 1));
}

bool VideoPlayer::planes(VideoPlanes& out) const {
  int n = frame_count();
  return n > 0 && video_->planes(std::min(frame_, n - 1), out);
}

bool VideoPlayer::picture_into(uint8_t* rows, int pitch, bool bgra) const {
  int n = frame_count();
  return n > 0 && video_->picture_into(std::min(frame_, n - 1), rows, pitch, bgra);
}

}  // namespace taman
