#include "ffmpeg_video.h"

#include "platform/budgets.h"
#include "platform/files.h"
#include "platform/yuv420.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <filesystem>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace taman {

namespace {

// Limits that keep a hostile file from taking the memory: about nine hours
// at 30 frames a second; the size of a frame is bounded by platform/budgets.h.
constexpr size_t kMaxFrames = 1000000;
// A jump forward by at most this many frames decodes on instead of seeking.
constexpr int kDecodeOn = 48;

// FFmpeg reads the file through this, on a descriptor opened by the app's one
// door (platform/files.h): it never opens a path of its own. Each reader keeps
// its own position, so pictures and sound share one open file.
class FileIo {
 public:
  explicit FileIo(std::shared_ptr<const OpenFile> file) : file_(std::move(file)) {}
  ~FileIo() {
    if (ctx_) av_freep(&ctx_->buffer);
    avio_context_free(&ctx_);
  }
  FileIo(const FileIo&) = delete;
  FileIo& operator=(const FileIo&) = delete;
  AVIOContext* context() {
    if (ctx_) return ctx_;
    constexpr int kBuffer = 1 << 16;
    auto* buf = static_cast<unsigned char*>(av_malloc(kBuffer));
    if (!buf) return nullptr;
    ctx_ = avio_alloc_context(buf, kBuffer, 0, this, &FileIo::read, nullptr, &FileIo::seek);
    if (!ctx_) av_free(buf);
    return ctx_;
  }

 private:
  static int read(void* self, uint8_t* buf, int size) {
    auto* io = static_cast<FileIo*>(self);
    const long n = io->file_->read_at(uint64_t(io->pos_), buf, size_t(std::max(size, 0)));
    if (n < 0) return AVERROR(EIO);
    if (n == 0) return AVERROR_EOF;
    io->pos_ += n;
    return int(n);
  }
  static int64_t seek(void* self, int64_t offset, int whence) {
    auto* io = static_cast<FileIo*>(self);
    const int64_t size = int64_t(io->file_->size());
    int64_t to;
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE: return size;
      case SEEK_SET: to = offset; break;
      case SEEK_CUR: to = io->pos_ + offset; break;
      case SEEK_END: to = size + offset; break;
      default: return AVERROR(EINVAL);
    }
    if (to < 0) return AVERROR(EINVAL);
    return io->pos_ = to;
  }

  std::shared_ptr<const OpenFile> file_;
  int64_t pos_ = 0;
  AVIOContext* ctx_ = nullptr;
};

// A demuxer may not open other files or addresses named inside the file.
int no_other_files(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

// Only container formats that never name other files or addresses.
int open_input(AVFormatContext** fmt, FileIo& io) {
  AVIOContext* pb = io.context();
  if (!pb || !(*fmt = avformat_alloc_context())) return AVERROR(ENOMEM);
  (*fmt)->pb = pb;
  (*fmt)->flags |= AVFMT_FLAG_CUSTOM_IO;
  (*fmt)->io_open = no_other_files;
  AVDictionary* opts = nullptr;
  av_dict_set(&opts, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,ogg", 0);
  int r = avformat_open_input(fmt, "", nullptr, &opts);  // frees *fmt when it fails
  av_dict_free(&opts);
  return r;
}

// The sound stream of a file, read through a demuxer of its own so that
// pictures and sound seek apart. Samples come out as kVideoSoundRate stereo
// 16-bit frames, counted from the file's time 0.
class SoundStream {
 public:
  explicit SoundStream(std::shared_ptr<const OpenFile> file) : io_(std::move(file)) {}
  ~SoundStream() {
    swr_free(&swr_);
    av_frame_free(&frame_);
    av_packet_free(&pkt_);
    avcodec_free_context(&dec_);
    avformat_close_input(&fmt_);
  }
  bool open();
  // Frames from `at` (frames since the file's time 0) into out.
  void read(int64_t at, int16_t* out, size_t frames);

 private:
  bool seek(int64_t at);
  bool refill();  // decodes and converts more into buf_; false at the end or on an error
  bool reset_resampler();

  FileIo io_;  // outlives fmt_, which reads through it
  AVFormatContext* fmt_ = nullptr;
  AVCodecContext* dec_ = nullptr;
  AVPacket* pkt_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwrContext* swr_ = nullptr;
  int stream_ = -1;
  bool ended_ = false;
  bool draining_ = false;
  bool timed_ = false;    // buf_'s first frame has a known position
  int64_t aimed_ = 0;     // until then: the position the last seek aimed at
  int64_t buf_at_ = 0;    // the position of buf_'s first frame
  std::vector<int16_t> buf_;
  size_t buf_first_ = 0;  // frames of buf_ already given out
};

bool SoundStream::open() {
  if (open_input(&fmt_, io_) < 0 || avformat_find_stream_info(fmt_, nullptr) < 0) return false;
  const AVCodec* codec = nullptr;
  stream_ = av_find_best_stream(fmt_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (stream_ < 0) return false;
  for (unsigned i = 0; i < fmt_->nb_streams; ++i)
    if (int(i) != stream_) fmt_->streams[i]->discard = AVDISCARD_ALL;
  dec_ = avcodec_alloc_context3(codec);
  if (!dec_ || avcodec_parameters_to_context(dec_, fmt_->streams[stream_]->codecpar) < 0) return false;
  dec_->thread_count = 1;
  if (avcodec_open2(dec_, codec, nullptr) < 0) return false;
  if (dec_->sample_rate <= 0 || dec_->ch_layout.nb_channels <= 0) return false;
  pkt_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  return pkt_ && frame_ && reset_resampler() && seek(0);
}

bool SoundStream::reset_resampler() {
  swr_free(&swr_);
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  if (swr_alloc_set_opts2(&swr_, &stereo, AV_SAMPLE_FMT_S16, kVideoSoundRate, &dec_->ch_layout, dec_->sample_fmt,
                          dec_->sample_rate, 0, nullptr) < 0)
    return false;
  // A mono sound is heard at its own level in both ears (not 3 dB down).
  if (dec_->ch_layout.nb_channels == 1) {
    const double both[2] = {1.0, 1.0};
    if (swr_set_matrix(swr_, both, 1) < 0) return false;
  }
  return swr_init(swr_) >= 0;
}

bool SoundStream::seek(int64_t at) {
  aimed_ = at;
  buf_.clear();
  buf_first_ = 0;
  timed_ = ended_ = draining_ = false;
  avcodec_flush_buffers(dec_);
  if (!reset_resampler()) return ended_ = true, false;
  const AVStream* st = fmt_->streams[stream_];
  // A little before the time: the frame holding it starts at or before it.
  const int64_t ts = av_rescale_q(std::max<int64_t>(0, at - kVideoSoundRate / 10), AVRational{1, kVideoSoundRate},
                                  st->time_base);
  if (av_seek_frame(fmt_, stream_, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
      av_seek_frame(fmt_, stream_, INT64_MIN, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
    return ended_ = true, false;
  return true;
}

bool SoundStream::refill() {
  if (ended_) return false;
  for (;;) {
    int r = avcodec_receive_frame(dec_, frame_);
    if (r == 0) {
      if (!timed_) {  // the first frame after a seek places the samples
        int64_t t = frame_->best_effort_timestamp != AV_NOPTS_VALUE ? frame_->best_effort_timestamp : frame_->pts;
        buf_at_ = t == AV_NOPTS_VALUE ? 0
                                      : av_rescale_q(t, fmt_->streams[stream_]->time_base, AVRational{1, kVideoSoundRate});
        timed_ = true;
      }
      const int room = swr_get_out_samples(swr_, frame_->nb_samples);
      if (room < 0) return av_frame_unref(frame_), ended_ = true, false;
      const size_t had = buf_.size();
      buf_.resize(had + 2 * size_t(room));
      uint8_t* dst = reinterpret_cast<uint8_t*>(buf_.data() + had);
      const int got = swr_convert(swr_, &dst, room, const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
      av_frame_unref(frame_);
      if (got < 0) return buf_.resize(had), ended_ = true, false;
      buf_.resize(had + 2 * size_t(got));
      if (got > 0) return true;
      continue;
    }
    if (r == AVERROR_EOF) return ended_ = true, false;
    if (r != AVERROR(EAGAIN)) return ended_ = true, false;
    if (draining_) return ended_ = true, false;
    r = av_read_frame(fmt_, pkt_);
    if (r < 0) {
      draining_ = true;
      avcodec_send_packet(dec_, nullptr);
      continue;
    }
    if (pkt_->stream_index == stream_) avcodec_send_packet(dec_, pkt_);  // a refused packet is skipped
    av_packet_unref(pkt_);
  }
}

void SoundStream::read(int64_t at, int16_t* out, size_t frames) {
  std::fill(out, out + 2 * frames, int16_t(0));
  // Where the next frame given out would be; any other time seeks. A short
  // way ahead decodes on instead.
  int64_t next = timed_ ? buf_at_ + int64_t(buf_first_) : aimed_;
  if (at < next || at - next > kVideoSoundRate / 2) seek(at);
  for (size_t done = 0; done < frames;) {
    const size_t have = buf_.size() / 2 - buf_first_;
    if (have == 0 || !timed_) {
      if (buf_first_ > 0) {
        buf_at_ += int64_t(buf_first_);
        buf_.clear();
        buf_first_ = 0;
      }
      if (!refill()) return;  // silence from here on
      continue;
    }
    next = buf_at_ + int64_t(buf_first_);
    const int64_t want = at + int64_t(done);
    if (next < want) {  // decoded before the time asked for: skip
      buf_first_ += size_t(std::min<int64_t>(want - next, int64_t(have)));
      continue;
    }
    if (next > want) {  // the sound starts later: silence until then
      done += size_t(std::min<int64_t>(next - want, int64_t(frames - done)));
      continue;
    }
    const size_t n = std::min(have, frames - done);
    std::copy_n(buf_.data() + 2 * buf_first_, 2 * n, out + 2 * done);
    buf_first_ += n;
    done += n;
  }
}

std::string av_error(int e) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(e, buf, sizeof buf);
  return buf;
}

// A packet's time: its showing time, else its decoding time.
int64_t packet_time(const AVPacket* pkt) { return pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts; }

// Every frame's time from one pass over the stream's packets, ascending: a
// frame's number is its place in this list.
bool frame_times(AVFormatContext* fmt, int stream, AVPacket* pkt, std::vector<int64_t>& pts, std::string& error) {
  int r;
  while ((r = av_read_frame(fmt, pkt)) >= 0) {
    if (pkt->stream_index == stream && packet_time(pkt) != AV_NOPTS_VALUE) pts.push_back(packet_time(pkt));
    av_packet_unref(pkt);
    if (pts.size() > kMaxFrames) return error = "has more than " + std::to_string(kMaxFrames) + " frames", false;
  }
  if (r != AVERROR_EOF) return error = "cannot be read to its end (" + av_error(r) + ")", false;
  if (pts.empty()) return error = "has no video frames", false;
  std::sort(pts.begin(), pts.end());
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  return true;
}

// The compressed pictures of an H.264 file in an MP4-like container, read
// through a demuxer of its own.
class FfmpegPackets : public VideoPackets {
 public:
  explicit FfmpegPackets(std::shared_ptr<const OpenFile> file) : io_(std::move(file)) {}
  ~FfmpegPackets() override {
    av_packet_free(&pkt_);
    avformat_close_input(&fmt_);
  }
  bool open();
  const std::string& codec() const override { return codec_; }
  const std::vector<uint8_t>& description() const override { return description_; }
  bool full_range() const override { return full_; }
  bool seek(int i) override {
    if (i < 0 || size_t(i) >= pts_.size()) return false;
    return av_seek_frame(fmt_, stream_, pts_[size_t(i)], AVSEEK_FLAG_BACKWARD) >= 0;
  }
  bool next(Packet& out) override {
    av_packet_unref(pkt_);
    while (av_read_frame(fmt_, pkt_) >= 0) {
      if (pkt_->stream_index == stream_ && packet_time(pkt_) != AV_NOPTS_VALUE) {
        auto at = std::lower_bound(pts_.begin(), pts_.end(), packet_time(pkt_));
        if (at != pts_.end() && *at == packet_time(pkt_)) {
          out = {pkt_->data, pkt_->size, int(at - pts_.begin()), (pkt_->flags & AV_PKT_FLAG_KEY) != 0};
          return true;
        }
      }
      av_packet_unref(pkt_);
    }
    return false;
  }

 private:
  FileIo io_;  // outlives fmt_, which reads through it
  AVFormatContext* fmt_ = nullptr;
  AVPacket* pkt_ = nullptr;
  int stream_ = -1;
  std::vector<int64_t> pts_;
  std::string codec_;
  std::vector<uint8_t> description_;
  bool full_ = false;
};

bool FfmpegPackets::open() {
  if (open_input(&fmt_, io_) < 0 || avformat_find_stream_info(fmt_, nullptr) < 0) return false;
  stream_ = av_find_best_stream(fmt_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (stream_ < 0) return false;
  for (unsigned i = 0; i < fmt_->nb_streams; ++i)
    if (int(i) != stream_) fmt_->streams[i]->discard = AVDISCARD_ALL;
  const AVCodecParameters* par = fmt_->streams[stream_]->codecpar;
  // An avcC record: version 1, then the profile, its constraints and the level.
  if (par->codec_id != AV_CODEC_ID_H264 || par->extradata_size < 7 || par->extradata[0] != 1) return false;
  char name[16];
  std::snprintf(name, sizeof name, "avc1.%02x%02x%02x", par->extradata[1], par->extradata[2], par->extradata[3]);
  codec_ = name;
  description_.assign(par->extradata, par->extradata + par->extradata_size);
  full_ = par->color_range == AVCOL_RANGE_JPEG;
  std::string error;
  pkt_ = av_packet_alloc();
  return pkt_ && frame_times(fmt_, stream_, pkt_, pts_, error) && seek(0);
}

class FfmpegVideoFile : public VideoFile {
 public:
  explicit FfmpegVideoFile(std::shared_ptr<const OpenFile> file) : file_(file), io_(std::move(file)) {}
  ~FfmpegVideoFile() override {
    sws_freeContext(sws_);
    sws_freeContext(sws_into_);
    av_frame_free(&frame_);
    av_frame_free(&held_);
    av_packet_free(&pkt_);
    avcodec_free_context(&dec_);
    avformat_close_input(&fmt_);
  }

  bool open(std::string& error);
  int frame_count() const override { return int(pts_.size()); }
  float frame_rate() const override { return rate_; }
  int width() const override { return w_; }
  int height() const override { return h_; }
  const VideoPicture* picture(int i) override;
  bool planes(int i, VideoPlanes& out) override;
  bool picture_into(int i, uint8_t* rows, int pitch, bool bgra) override;
  bool has_sound() const override { return sound_ != nullptr; }
  bool sound(double seconds, int16_t* out, size_t frames) override {
    if (!sound_) return VideoFile::sound(seconds, out, frames);
    if (!std::isfinite(seconds)) seconds = 0;
    seconds = std::clamp(seconds, -1e6, 1e6);  // some hundred days either way: no overflow below
    sound_->read(start_ + int64_t(std::llround(seconds * kVideoSoundRate)), out, frames);
    return true;
  }

 private:
  int next_frame();  // 1: frame_ holds the next decoded frame; 0: no more; -1: an error
  bool seek(int64_t ts);
  bool decode(int i);  // held_ holds frame i
  bool convert();
  bool convert_to(SwsContext*& sws, bool bgra, uint8_t* rows, int pitch);
  // held_'s planes when it is 8-bit 4:2:0 at the file's size, with whether its levels are full range.
  bool yuv420(VideoPlanes& out, bool& full) const;

  std::shared_ptr<const OpenFile> file_;
  FileIo io_;  // outlives fmt_, which reads through it
  AVFormatContext* fmt_ = nullptr;
  AVCodecContext* dec_ = nullptr;
  AVPacket* pkt_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVFrame* held_ = nullptr;  // the decoded frame `current_`, converted to pixels_ only when asked
  bool converted_ = false;   // pixels_ holds held_
  SwsContext* sws_ = nullptr;
  SwsContext* sws_into_ = nullptr;  // for picture_into
  int stream_ = -1;
  std::vector<int64_t> pts_;  // the presentation time of every frame, ascending
  float rate_ = 0;
  int w_ = 0, h_ = 0;
  int current_ = -1;       // the frame in held_, -1 for none
  bool draining_ = false;  // the file is read to its end; the decoder gives out what it holds
  std::vector<uint8_t> pixels_;
  VideoPicture pic_;
  std::unique_ptr<SoundStream> sound_;  // null: no sound that decodes
  int64_t start_ = 0;                   // the first picture's time, in sound frames
};

bool FfmpegVideoFile::open(std::string& error) {
  int r = open_input(&fmt_, io_);
  if (r < 0) return error = "cannot be read as a video (" + av_error(r) + ")", false;
  if ((r = avformat_find_stream_info(fmt_, nullptr)) < 0)
    return error = "cannot be read as a video (" + av_error(r) + ")", false;
  const AVCodec* codec = nullptr;
  stream_ = av_find_best_stream(fmt_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (stream_ < 0) return error = "has no video stream it can decode", false;
  for (unsigned i = 0; i < fmt_->nb_streams; ++i)
    if (int(i) != stream_) fmt_->streams[i]->discard = AVDISCARD_ALL;
  AVStream* st = fmt_->streams[stream_];

  std::string budget;
  if (!picture_fits(st->codecpar->width, st->codecpar->height, budget))  // the declared size, before decoding
    return error = "has frames that are too large: it " + budget, false;
  dec_ = avcodec_alloc_context3(codec);
  if (!dec_ || avcodec_parameters_to_context(dec_, st->codecpar) < 0) return error = "cannot be decoded", false;
  dec_->thread_count = 1;  // decoding stays on the calling thread
  dec_->max_pixels = kMaxPicturePixels;  // a frame declaring more, later in the stream, is not decoded
  if ((r = avcodec_open2(dec_, codec, nullptr)) < 0) return error = "cannot be decoded (" + av_error(r) + ")", false;
  w_ = dec_->width;
  h_ = dec_->height;
  if (!picture_fits(w_, h_, budget)) return error = "has frames that are too large: it " + budget, false;

  // Every frame's time, from one pass over the packets.
  pkt_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  held_ = av_frame_alloc();
  if (!pkt_ || !frame_ || !held_) return error = "cannot be decoded (out of memory)", false;
  if (!frame_times(fmt_, stream_, pkt_, pts_, error)) return false;

  AVRational fr = st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0 ? st->avg_frame_rate : st->r_frame_rate;
  if (fr.num > 0 && fr.den > 0) {
    rate_ = float(av_q2d(fr));
  } else {  // no rate in the file: from the span of its frames
    double span = double(pts_.back() - pts_.front()) * av_q2d(st->time_base);
    rate_ = pts_.size() > 1 && span > 0 ? float(double(pts_.size() - 1) / span) : 1.0f;
  }
  pixels_.assign(size_t(w_) * size_t(h_) * 4, 0);
  pic_ = {w_, h_, w_ * 4, pixels_.data()};
  if (!picture(0)) return error = "has a first frame that cannot be decoded", false;
  // The sound, if any: a file whose sound does not decode plays silently.
  start_ = av_rescale_q(pts_.front(), st->time_base, AVRational{1, kVideoSoundRate});
  sound_ = std::make_unique<SoundStream>(file_);
  if (!sound_->open()) sound_.reset();
  return true;
}

int FfmpegVideoFile::next_frame() {
  for (;;) {
    int r = avcodec_receive_frame(dec_, frame_);
    if (r == 0) return 1;
    if (r == AVERROR_EOF) return 0;
    if (r != AVERROR(EAGAIN)) return -1;
    if (draining_) return 0;
    r = av_read_frame(fmt_, pkt_);
    if (r < 0) {
      draining_ = true;
      avcodec_send_packet(dec_, nullptr);
      continue;
    }
    // A packet the decoder refuses is skipped; the next key frame recovers.
    if (pkt_->stream_index == stream_) avcodec_send_packet(dec_, pkt_);
    av_packet_unref(pkt_);
  }
}

bool FfmpegVideoFile::seek(int64_t ts) {
  current_ = -1;
  draining_ = false;
  avcodec_flush_buffers(dec_);
  return av_seek_frame(fmt_, stream_, ts, AVSEEK_FLAG_BACKWARD) >= 0 ||
         av_seek_frame(fmt_, stream_, pts_.front(), AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) >= 0;
}

bool FfmpegVideoFile::convert() { return convert_to(sws_, false, pixels_.data(), w_ * 4); }

bool FfmpegVideoFile::yuv420(VideoPlanes& out, bool& full) const {
  if ((held_->format != AV_PIX_FMT_YUV420P && held_->format != AV_PIX_FMT_YUVJ420P) || held_->width != w_ ||
      held_->height != h_)
    return false;
  full = held_->format == AV_PIX_FMT_YUVJ420P || held_->color_range == AVCOL_RANGE_JPEG;
  out = {w_, h_, held_->data[0], held_->data[1], held_->data[2], held_->linesize[0], held_->linesize[1], held_->linesize[2]};
  return true;
}

// The usual 8-bit 4:2:0 frame goes through the kit's own converter; any
// other kind of picture (or a frame of another size) through libswscale.
bool FfmpegVideoFile::convert_to(SwsContext*& sws, bool bgra, uint8_t* rows, int pitch) {
  VideoPlanes planes;
  bool full = false;
  if (yuv420(planes, full)) {
    yuv420_to_rgba(planes, full, bgra, rows, pitch);
    return true;
  }
  sws = sws_getCachedContext(sws, held_->width, held_->height, AVPixelFormat(held_->format), w_, h_,
                             bgra ? AV_PIX_FMT_BGRA : AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!sws) return false;
  uint8_t* dst[4] = {rows, nullptr, nullptr, nullptr};
  int stride[4] = {pitch, 0, 0, 0};
  return sws_scale(sws, held_->data, held_->linesize, 0, held_->height, dst, stride) > 0;
}

bool FfmpegVideoFile::picture_into(int i, uint8_t* rows, int pitch, bool bgra) {
  if (!decode(i)) return false;
  if (converted_) return VideoFile::picture_into(i, rows, pitch, bgra);  // converted already: a copy
  return convert_to(sws_into_, bgra, rows, pitch);
}

const VideoPicture* FfmpegVideoFile::picture(int i) {
  if (!decode(i)) return nullptr;
  if (!converted_) {
    if (!convert()) return nullptr;
    converted_ = true;
  }
  return &pic_;
}

bool FfmpegVideoFile::planes(int i, VideoPlanes& out) {
  if (!decode(i)) return false;
  // Limited-range 4:2:0 at the file's size: what a display converts as picture() does.
  bool full = false;
  return yuv420(out, full) && !full;
}

bool FfmpegVideoFile::decode(int i) {
  if (i < 0 || i >= frame_count()) return false;
  if (i == current_) return true;
  const int64_t target = pts_[size_t(i)];
  // A short step forward decodes on; anything else seeks to a key frame at or
  // before the frame and decodes from there. A seek can land on a key frame
  // shown after the target (its decoding time is earlier than its showing
  // time): then it seeks from further back, down to the first frame.
  bool on = current_ >= 0 && i > current_ && i - current_ <= kDecodeOn;
  int back = 0;
  for (;;) {
    if (!on && !seek(pts_[size_t(std::max(0, i - back))])) return false;
    bool first = !on;
    on = false;
    for (;;) {
      int got = next_frame();
      if (got <= 0) return current_ = -1, false;
      int64_t t = frame_->best_effort_timestamp != AV_NOPTS_VALUE ? frame_->best_effort_timestamp : frame_->pts;
      if (t == AV_NOPTS_VALUE || t < target) {
        av_frame_unref(frame_);
        first = false;
        continue;
      }
      if (t > target && first && i - back > 0) break;  // landed past the frame: seek from further back
      av_frame_unref(held_);
      av_frame_move_ref(held_, frame_);
      current_ = i;
      converted_ = false;
      return true;
    }
    back = back * 2 + 8;
  }
}

}  // namespace

FfmpegVideoSource::FfmpegVideoSource(std::string videos_dir) : dir_(std::move(videos_dir)) {
  av_log_set_level(AV_LOG_QUIET);
}

std::unique_ptr<VideoFile> FfmpegVideoSource::open(const std::string& name, std::string& error) {
  if (!safe_video_name(name)) return error = "is not a file name inside the app's videos folder", nullptr;
  auto file = std::make_shared<OpenFile>();
  std::string problem;
  if (!open_app_file(dir_, name, kMaxVideoFileBytes, "video", *file, problem)) {
    std::error_code ec;
    const bool missing = !std::filesystem::exists(std::filesystem::symlink_status(dir_ + "/" + name, ec));
    const std::string the = "the video ";
    error = missing                             ? "is missing"
            : problem.rfind("cannot read", 0) == 0 ? "cannot be read"
            : problem.rfind(the, 0) == 0           ? problem.substr(the.size())
                                                   : problem;
    return nullptr;
  }
  auto f = std::make_unique<FfmpegVideoFile>(std::move(file));
  if (!f->open(error)) return nullptr;
  return f;
}

std::unique_ptr<VideoPackets> FfmpegVideoSource::packets(const std::string& name) {
  auto file = std::make_shared<OpenFile>();
  std::string problem;
  if (!safe_video_name(name) || !open_app_file(dir_, name, kMaxVideoFileBytes, "video", *file, problem)) return nullptr;
  auto p = std::make_unique<FfmpegPackets>(std::move(file));
  if (!p->open()) return nullptr;
  return p;
}

}  // namespace taman
