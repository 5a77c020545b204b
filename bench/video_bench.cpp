// Showing the demo's 640x360 video against the bare decode loop of the same
// file. Each iteration decodes all 200 frames twice: once with libavcodec
// alone (read, send, receive), once as the window shows them (the player's
// exact-frame decoder and the window's video texture: on SDL's software
// renderer each frame converted once, straight into the locked texture in
// the frame's format; on a hardware renderer the decoder's planes uploaded
// to a YUV texture, which the renderer converts as it draws). Times are the
// thread's CPU time.
// Counters: ratio = show / bare (goal <= 1.3); core_at_30fps = the CPU
// share of one core that showing 30 frames a second takes (show time per
// frame x 30); show_us and bare_us per frame.
// BM_VideoConvert: the conversion alone, one decoded frame of the same file
// into 4-byte pixels, by the kit's converter (each code path this processor
// runs) against libswscale's, in turns; kit_us and sws_us per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "backends/video/ffmpeg_video.h"
#include "bench_clock.h"
#include "platform/yuv420.h"

#ifdef TAMAN_HAVE_SDL
#include <SDL.h>

#include "backends/sdl/sdl_player.h"
#endif

namespace taman {
namespace {

const std::string kDir = TAMAN_SOURCE_DIR "/content/demo/videos";
const std::string kFile = "hewan.mp4";


// libavcodec alone, on one thread like the player.
struct BareDecoder {
  AVFormatContext* fmt = nullptr;
  AVCodecContext* dec = nullptr;
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  int stream = -1;
  bool open(const std::string& path) {
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return false;
    if (avformat_find_stream_info(fmt, nullptr) < 0) return false;
    const AVCodec* codec = nullptr;
    stream = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream < 0) return false;
    dec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(dec, fmt->streams[stream]->codecpar);
    dec->thread_count = 1;
    return avcodec_open2(dec, codec, nullptr) >= 0;
  }
  int decode_all() {
    av_seek_frame(fmt, stream, 0, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(dec);
    int n = 0;
    while (av_read_frame(fmt, pkt) >= 0) {
      if (pkt->stream_index == stream && avcodec_send_packet(dec, pkt) >= 0)
        while (avcodec_receive_frame(dec, frame) == 0) ++n, benchmark::DoNotOptimize(frame->data[0][0]);
      av_packet_unref(pkt);
    }
    avcodec_send_packet(dec, nullptr);
    while (avcodec_receive_frame(dec, frame) == 0) ++n, benchmark::DoNotOptimize(frame->data[0][0]);
    return n;
  }
  ~BareDecoder() {
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    avformat_close_input(&fmt);
  }
};

// state.range(0): 0 on SDL's software renderer (dummy driver), 1 on a
// hardware renderer (the offscreen driver's OpenGL, where the machine has
// it; on a machine without a graphics card Mesa's llvmpipe).
void BM_VideoShowVsDecode(benchmark::State& st) {
  BareDecoder bare;
  if (!bare.open(kDir + "/" + kFile)) return st.SkipWithError("the demo video does not open");
  FfmpegVideoSource src(kDir);
  std::string err;
  auto video = src.open(kFile, err);
  if (!video) return st.SkipWithError(err.c_str());
  const int n = video->frame_count();
#ifdef TAMAN_HAVE_SDL
  const bool software = st.range(0) == 0;
  setenv("SDL_VIDEODRIVER", software ? "dummy" : "offscreen", 1);
  unsetenv("SDL_RENDER_DRIVER");
  SDL_Init(SDL_INIT_VIDEO);
  SDL_SetYUVConversionMode(SDL_YUV_CONVERSION_BT601);
  SDL_Window* win = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  SDL_Renderer* r = SDL_CreateRenderer(win, -1, software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
  SDL_RendererInfo info{};
  if (r) SDL_GetRendererInfo(r, &info);
  if (!r || bool(info.flags & SDL_RENDERER_SOFTWARE) != software) {
    SDL_Quit();
    return st.SkipWithError(software ? "no software renderer" : "no hardware renderer here");
  }
  st.SetLabel(info.name);
  auto tex = std::make_unique<sdl::VideoTexture>();
  int at = 0;
  sdl::VideoTexture::Frame f;
  f.width = video->width(), f.height = video->height();
  f.into = [&](uint8_t* rows, int pitch, bool bgra) { return video->picture_into(at, rows, pitch, bgra); };
  f.planes = [&](VideoPlanes& p) { return video->planes(at, p); };
  f.picture = [&] { return video->picture(at); };
#endif
  double t_bare = 0, t_show = 0;
  for (auto _ : st) {
    double a = cpu_now();
    int frames = bare.decode_all();
    double b = cpu_now();
    for (int i = 0; i < n; ++i) {
#ifdef TAMAN_HAVE_SDL
      at = i;
      if (!tex->show(r, software, SDL_PIXELFORMAT_RGB888, f)) return st.SkipWithError("a frame does not decode");
#else
      const VideoPicture* p = video->picture(i);
      if (!p) return st.SkipWithError("a frame does not decode");
      benchmark::DoNotOptimize(p->rgba[0]);
#endif
    }
    double c = cpu_now();
    if (frames != n) return st.SkipWithError("the two loops decode different frame counts");
    t_bare += b - a;
    t_show += c - b;
    st.SetIterationTime(c - a);
  }
  const double frames = double(st.iterations()) * n;
  st.counters["bare_us"] = t_bare / frames * 1e6;
  st.counters["show_us"] = t_show / frames * 1e6;
  st.counters["ratio"] = t_show / t_bare;
  st.counters["core_at_30fps"] = t_show / frames * 30;
#ifdef TAMAN_HAVE_SDL
  tex.reset();
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(win);
  SDL_Quit();
#endif
}
BENCHMARK(BM_VideoShowVsDecode)->Arg(0)->Arg(1)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// state.range(0): the converter's code path (YuvKernel).
void BM_VideoConvert(benchmark::State& st) {
  const auto kernel = YuvKernel(st.range(0));
  if (!yuv420_kernel_runs(kernel)) return st.SkipWithError("this processor does not run that path");
  FfmpegVideoSource src(kDir);
  std::string err;
  auto video = src.open(kFile, err);
  VideoPlanes p;
  if (!video || !video->planes(100, p)) return st.SkipWithError("the demo video's frame does not decode");
  st.SetLabel(kernel == YuvKernel::Portable ? "portable"
              : kernel == YuvKernel::Scalar ? "scalar"
              : kernel == YuvKernel::Avx2   ? "avx2"
                                            : "avx512");
  const int pitch = p.width * 4;
  std::vector<uint8_t> out(size_t(pitch) * size_t(p.height));
  SwsContext* sws = sws_getContext(p.width, p.height, AV_PIX_FMT_YUV420P, p.width, p.height, AV_PIX_FMT_BGRA,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
  const uint8_t* planes[4] = {p.y, p.u, p.v, nullptr};
  const int strides[4] = {p.y_pitch, p.u_pitch, p.v_pitch, 0};
  uint8_t* dst[4] = {out.data(), nullptr, nullptr, nullptr};
  const int dst_strides[4] = {pitch, 0, 0, 0};
  const int n = 50;
  double t_kit = 0, t_sws = 0;
  for (auto _ : st) {
    double a = cpu_now();
    for (int i = 0; i < n; ++i) yuv420_to_rgba(p, false, true, out.data(), pitch, kernel);
    benchmark::DoNotOptimize(out[0]);
    double b = cpu_now();
    for (int i = 0; i < n; ++i) sws_scale(sws, planes, strides, 0, p.height, dst, dst_strides);
    benchmark::DoNotOptimize(out[0]);
    double c = cpu_now();
    t_kit += b - a;
    t_sws += c - b;
    st.SetIterationTime(c - a);
  }
  sws_freeContext(sws);
  const double frames = double(st.iterations()) * n;
  st.counters["kit_us"] = t_kit / frames * 1e6;
  st.counters["sws_us"] = t_sws / frames * 1e6;
  st.counters["ratio"] = t_kit / t_sws;
}
BENCHMARK(BM_VideoConvert)
    ->Arg(int(YuvKernel::Portable))
    ->Arg(int(YuvKernel::Avx2))
    ->Arg(int(YuvKernel::Avx512))
    ->Arg(int(YuvKernel::Scalar))  // the page's path, natively
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace taman
