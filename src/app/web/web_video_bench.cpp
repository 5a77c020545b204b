// Showing a video's frames in the page, timed for the browser test: the work
// of bench/video_bench.cpp on SDL's software renderer (every frame decoded
// exactly and converted once into a streaming texture of the frame's
// format), against libavcodec's bare decode loop of the same file. A page has
// no CPU clock for its thread: both sides are timed by the wall clock, in
// turns, so a busy machine slows both alike. A second benchmark, stepped by
// the page, times the main thread's work per frame while a video plays on
// through the page's video files (web_video.h), the browser decoding ahead.
#include <emscripten.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "backends/sdl/sdl_player.h"
#include "app/web/web_video.h"
#include "backends/video/ffmpeg_video.h"
#include "platform/yuv420.h"

namespace taman {
namespace {

// The file in memory, read by the demuxer through its own I/O.
struct MemoryIo {
  std::vector<uint8_t> bytes;
  int64_t pos = 0;
  static int read(void* self, uint8_t* buf, int size) {
    auto* m = static_cast<MemoryIo*>(self);
    const int64_t n = std::min<int64_t>(size, int64_t(m->bytes.size()) - m->pos);
    if (n <= 0) return AVERROR_EOF;
    std::memcpy(buf, m->bytes.data() + m->pos, size_t(n));
    m->pos += n;
    return int(n);
  }
  static int64_t seek(void* self, int64_t offset, int whence) {
    auto* m = static_cast<MemoryIo*>(self);
    const int64_t size = int64_t(m->bytes.size());
    if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE) return size;
    const int64_t to = whence == SEEK_CUR ? m->pos + offset : whence == SEEK_END ? size + offset : offset;
    return to < 0 ? AVERROR(EINVAL) : (m->pos = to);
  }
};

// Decodes every frame of the file with libavcodec alone, on this thread; the
// frame count, or -1 when the file does not open.
int bare_decode(const std::string& path) {
  MemoryIo io;
  std::ifstream in(path, std::ios::binary);
  io.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  constexpr int kBuffer = 1 << 16;
  AVIOContext* pb = avio_alloc_context(static_cast<unsigned char*>(av_malloc(kBuffer)), kBuffer, 0, &io,
                                       &MemoryIo::read, nullptr, &MemoryIo::seek);
  AVFormatContext* fmt = avformat_alloc_context();
  fmt->pb = pb;
  fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
  if (avformat_open_input(&fmt, "", nullptr, nullptr) < 0) {
    av_freep(&pb->buffer);
    avio_context_free(&pb);
    return -1;
  }
  AVCodecContext* dec = nullptr;
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  const AVCodec* codec = nullptr;
  int n = -1;
  int stream = avformat_find_stream_info(fmt, nullptr) < 0 ? -1 : av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (stream >= 0 && (dec = avcodec_alloc_context3(codec)) &&
      avcodec_parameters_to_context(dec, fmt->streams[stream]->codecpar) >= 0 && avcodec_open2(dec, codec, nullptr) >= 0) {
    n = 0;
    while (av_read_frame(fmt, pkt) >= 0) {
      if (pkt->stream_index == stream && avcodec_send_packet(dec, pkt) >= 0)
        while (avcodec_receive_frame(dec, frame) == 0) ++n;
      av_packet_unref(pkt);
    }
    avcodec_send_packet(dec, nullptr);
    while (avcodec_receive_frame(dec, frame) == 0) ++n;
  }
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&dec);
  avformat_close_input(&fmt);
  av_freep(&pb->buffer);
  avio_context_free(&pb);
  return n;
}

}  // namespace
}  // namespace taman

// Times `rounds` rounds of both loops over videos/FILE of the packed app and
// puts the result in Module.tamanBench: show_us and bare_us per frame, the
// frame count and size, or an error.
extern "C" EMSCRIPTEN_KEEPALIVE void taman_bench_video(const char* file, int rounds) {
  using namespace taman;
  const std::string dir = "/app/videos";
  FfmpegVideoSource src(dir);
  std::string err;
  auto video = src.open(file, err);
  SDL_Surface* surf = video ? SDL_CreateRGBSurfaceWithFormat(0, video->width(), video->height(), 32, SDL_PIXELFORMAT_RGB888) : nullptr;
  SDL_Renderer* r = surf ? SDL_CreateSoftwareRenderer(surf) : nullptr;
  if (!r) {
    if (video) err = std::string("no software renderer: ") + SDL_GetError();
    EM_ASM({ Module.tamanBench = ({error: UTF8ToString($0)}); }, err.c_str());
    if (surf) SDL_FreeSurface(surf);
    return;
  }
  const int n = video->frame_count();
  auto tex = std::make_unique<sdl::VideoTexture>();
  int at = 0;
  sdl::VideoTexture::Frame f;
  f.width = video->width(), f.height = video->height();
  f.into = [&](uint8_t* rows, int pitch, bool bgra) { return video->picture_into(at, rows, pitch, bgra); };
  f.planes = [&](VideoPlanes& p) { return video->planes(at, p); };
  f.picture = [&] { return video->picture(at); };
  double t_bare = 0, t_show = 0;
  for (int k = 0; k < rounds && err.empty(); ++k) {
    double a = emscripten_get_now();
    if (bare_decode(dir + "/" + file) != n) err = "the two loops decode different frame counts";
    double b = emscripten_get_now();
    for (at = 0; at < n && err.empty(); ++at)
      if (!tex->show(r, true, SDL_PIXELFORMAT_RGB888, f)) err = "frame " + std::to_string(at) + " does not decode";
    double c = emscripten_get_now();
    t_bare += b - a;
    t_show += c - b;
  }
  // The conversion alone: one decoded frame into 4-byte pixels by the kit's converter.
  double t_convert = 0;
  VideoPlanes planes;
  if (err.empty() && video->planes(n / 2, planes)) {
    std::vector<uint8_t> px(size_t(planes.width) * 4 * size_t(planes.height));
    double a = emscripten_get_now();
    for (int k = 0; k < 50; ++k) yuv420_to_rgba(planes, false, true, px.data(), planes.width * 4);
    t_convert = (emscripten_get_now() - a) / 50;
  }
  tex.reset();
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surf);
  const double frames = double(rounds) * n;
  EM_ASM({ Module.tamanBench = ({show_us: $0, bare_us: $1, convert_us: $2, frames: $3, width: $4, height: $5,
                                  error: UTF8ToString($6)}); },
         t_show / frames * 1e3, t_bare / frames * 1e3, t_convert * 1e3, n, f.width, f.height, err.c_str());
}

namespace {

// The video shown step by step, as a playing video_player shows it, and the
// same file through FFmpeg alone for the pictures to compare with.
struct SteppedVideo {
  std::unique_ptr<taman::VideoFile> video;
  std::unique_ptr<taman::VideoFile> reference;
  SDL_Surface* surf = nullptr;
  SDL_Renderer* r = nullptr;
  SDL_Texture* shown = nullptr;
  std::unique_ptr<taman::sdl::VideoTexture> tex;
  ~SteppedVideo() {
    tex.reset();
    if (r) SDL_DestroyRenderer(r);
    if (surf) SDL_FreeSurface(surf);
  }
};
std::unique_ptr<SteppedVideo> g_stepped;

}  // namespace

// Opens videos/FILE of the packed app through the page's video files, on a
// software renderer of its own; its frame count, or -1 (the reason in the
// debug log's stream).
extern "C" EMSCRIPTEN_KEEPALIVE int taman_bench_steps_open(const char* file) {
  using namespace taman;
  g_stepped = std::make_unique<SteppedVideo>();
  WebVideoSource src("/app/videos");
  std::string err;
  SteppedVideo& s = *g_stepped;
  s.video = src.open(file, err);
  if (s.video) s.surf = SDL_CreateRGBSurfaceWithFormat(0, s.video->width(), s.video->height(), 32, SDL_PIXELFORMAT_RGB888);
  if (s.surf) s.r = SDL_CreateSoftwareRenderer(s.surf);
  if (!s.r) {
    std::fprintf(stderr, "taman: the stepped video benchmark cannot open %s: %s\n", file,
                 s.video ? SDL_GetError() : err.c_str());
    g_stepped.reset();
    return -1;
  }
  s.tex = std::make_unique<sdl::VideoTexture>();
  s.reference = FfmpegVideoSource("/app/videos").open(file, err);
  if (!s.reference) return g_stepped.reset(), -1;
  return s.video->frame_count();
}

// Shows frame i; the time it took in microseconds, or -1 when it cannot be shown.
extern "C" EMSCRIPTEN_KEEPALIVE double taman_bench_steps_show(int i) {
  using namespace taman;
  if (!g_stepped) return -1;
  SteppedVideo& s = *g_stepped;
  sdl::VideoTexture::Frame f;
  f.width = s.video->width(), f.height = s.video->height();
  f.into = [&](uint8_t* rows, int pitch, bool bgra) { return s.video->picture_into(i, rows, pitch, bgra); };
  f.planes = [&](VideoPlanes& p) { return s.video->planes(i, p); };
  f.picture = [&] { return s.video->picture(i); };
  const double a = emscripten_get_now();
  s.shown = s.tex->show(s.r, true, SDL_PIXELFORMAT_RGB888, f);
  return s.shown ? (emscripten_get_now() - a) * 1e3 : -1;
}

// How many pixels of the frame shown last differ from FFmpeg's frame i by more
// than `tolerance` in a channel; -1 when either cannot be had.
extern "C" EMSCRIPTEN_KEEPALIVE int taman_bench_steps_differ(int i, int tolerance) {
  using namespace taman;
  if (!g_stepped || !g_stepped->shown) return -1;
  SteppedVideo& s = *g_stepped;
  const int w = s.video->width(), h = s.video->height();
  std::vector<uint8_t> want(size_t(w) * size_t(h) * 4);
  if (!s.reference->picture_into(i, want.data(), w * 4, true)) return -1;
  // The texture drawn onto the renderer's surface (B, G, R, x in memory).
  if (SDL_RenderCopy(s.r, s.shown, nullptr, nullptr) != 0 || SDL_RenderFlush(s.r) != 0) return -1;
  int far = 0;
  for (int y = 0; y < h; ++y) {
    const uint8_t* got = static_cast<const uint8_t*>(s.surf->pixels) + ptrdiff_t(y) * s.surf->pitch;
    const uint8_t* ref = want.data() + ptrdiff_t(y) * w * 4;
    for (int x = 0; x < w * 4; x += 4)
      for (int c = 0; c < 3; ++c)
        if (std::abs(int(got[x + c]) - int(ref[x + c])) > tolerance) {
          ++far;
          break;
        }
  }
  return far;
}

extern "C" EMSCRIPTEN_KEEPALIVE void taman_bench_steps_close() { g_stepped.reset(); }
