#include "app/web/web_video.h"

#include <algorithm>
#include <climits>
#include <cstdint>

// The page's side, in web_video.js. A handle names one file's decoder there;
// 0 is none.
extern "C" {
int taman_video_start(const char* codec, const uint8_t* description, int size, int width, int height, int bgra,
                      int full_range, int pool);
void taman_video_feed(int h, const uint8_t* data, int size, int frame, int key);
void taman_video_restart(int h, int from);
void taman_video_flush(int h);
int taman_video_in_flight(int h);  // packets fed since the restart whose frame has not come back
// Frame `frame` into the rows when it has come; 0 also for handle 0 (counted as decoded here).
int taman_video_take(int h, int frame, uint8_t* rows, int pitch);
int taman_video_off(int h);
void taman_video_close(int h);
}

namespace taman {
namespace {

// The frames the browser decodes ahead: as many as fit in this many bytes,
// between these bounds; packets sent ahead of what came back, at most this
// many more.
constexpr size_t kAheadBytes = size_t(8) << 20;
constexpr int kMinAhead = 2, kMaxAhead = 8;
constexpr int kExtraInFlight = 8;

class WebVideoFile : public VideoFile {
 public:
  WebVideoFile(std::unique_ptr<VideoFile> inner, std::string dir, std::string name)
      : inner_(std::move(inner)), dir_(std::move(dir)), name_(std::move(name)) {
    const size_t frame = size_t(std::max(1, inner_->width())) * size_t(std::max(1, inner_->height())) * 4;
    ahead_ = int(std::clamp<size_t>(kAheadBytes / frame, kMinAhead, kMaxAhead));
  }
  ~WebVideoFile() override {
    if (h_ > 0) taman_video_close(h_);
  }
  int frame_count() const override { return inner_->frame_count(); }
  float frame_rate() const override { return inner_->frame_rate(); }
  int width() const override { return inner_->width(); }
  int height() const override { return inner_->height(); }
  const VideoPicture* picture(int i) override { return inner_->picture(i); }
  bool planes(int i, VideoPlanes& out) override { return inner_->planes(i, out); }
  bool has_sound() const override { return inner_->has_sound(); }
  bool sound(double seconds, int16_t* out, size_t frames) override { return inner_->sound(seconds, out, frames); }
  bool picture_into(int i, uint8_t* rows, int pitch, bool bgra) override;

 private:
  bool start(bool bgra);
  void restart(int from);
  void feed(int shown);

  std::unique_ptr<VideoFile> inner_;  // the FFmpeg file: every frame the browser has not
  std::string dir_, name_;  // the file, read again for its packets
  std::unique_ptr<VideoPackets> packets_;
  int h_ = 0;           // the page's decoder; 0 before the first picture, -1 when off
  bool bgra_ = false;   // the byte order the page's decoder gives
  int ahead_ = kMinAhead;
  int from_ = INT_MAX;  // the first frame the page's decoder gives since its restart (none yet)
  int fed_max_ = -1;    // the largest frame number fed since then
  int asked_ = -1;      // the frame shown last
  bool need_key_ = true;
  bool ended_ = false;  // fed to the end of the file
};

bool WebVideoFile::start(bool bgra) {
  if (h_ != 0) return h_ > 0 && bgra == bgra_;
  h_ = -1;
  packets_ = FfmpegVideoSource(dir_).packets(name_);
  if (!packets_) return false;
  const auto& d = packets_->description();
  const int h = taman_video_start(packets_->codec().c_str(), d.data(), int(d.size()), width(), height(), bgra,
                                  packets_->full_range(), ahead_ + 2);
  if (h <= 0) return packets_.reset(), false;
  h_ = h;
  bgra_ = bgra;
  return true;
}

// Feeds the page's decoder from the key frame before `from` on.
void WebVideoFile::restart(int from) {
  if (from >= frame_count() || !packets_->seek(from)) {
    ended_ = true;
    return;
  }
  taman_video_restart(h_, from);
  from_ = from;
  fed_max_ = -1;
  need_key_ = true;
  ended_ = false;
}

// Keeps the frames after `shown` coming, a few ahead.
void WebVideoFile::feed(int shown) {
  VideoPackets::Packet p;
  while (!ended_ && fed_max_ < shown + ahead_ && taman_video_in_flight(h_) < ahead_ + kExtraInFlight) {
    if (!packets_->next(p)) {
      ended_ = true;
      taman_video_flush(h_);  // the last frames held for reordering
      break;
    }
    if (need_key_ && !p.key) continue;  // a decoder starts at a key frame
    need_key_ = false;
    taman_video_feed(h_, p.data, p.size, p.frame, p.key);
    fed_max_ = std::max(fed_max_, p.frame);
  }
}

bool WebVideoFile::picture_into(int i, uint8_t* rows, int pitch, bool bgra) {
  if (i < 0 || i >= frame_count()) return false;
  // The browser's decoder starts when the video plays on: a still one starts none.
  const bool on = (h_ != 0 || (asked_ >= 0 && i == asked_ + 1)) && start(bgra);
  if (taman_video_take(on ? h_ : 0, i, rows, pitch)) {
    asked_ = i;
    feed(i);
    return true;
  }
  const bool ok = inner_->picture_into(i, rows, pitch, bgra);
  if (!on) return asked_ = i, ok;
  if (taman_video_off(h_)) {  // the browser cannot decode it: FFmpeg alone from now on
    taman_video_close(h_);
    h_ = -1;
    packets_.reset();
    return ok;
  }
  // Unless the next frame is on its way, the page's decoder starts again there.
  // Frames before one shown are dropped as they come: a jump back restarts too.
  const int next = i + 1;
  if (i < asked_ || next < from_ || next > fed_max_ + ahead_ || (ended_ && next > fed_max_)) restart(next);
  asked_ = i;
  feed(i);
  return ok;
}

}  // namespace

std::unique_ptr<VideoFile> WebVideoSource::open(const std::string& name, std::string& error) {
  auto f = ffmpeg_.open(name, error);
  if (!f) return nullptr;
  return std::make_unique<WebVideoFile>(std::move(f), dir_, name);
}

}  // namespace taman
