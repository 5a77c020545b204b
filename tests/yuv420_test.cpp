// The video picture converter against the exact BT.601 conversion in
// floating point, on every code path this processor runs: random and extreme
// planes, odd sizes, the decoder's longer rows and the display's.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/yuv420.h"

namespace taman::test {
namespace {

// The reference: one pixel from its luma and the chroma of its 2x2 block.
std::array<int, 3> exact(int y, int u, int v, bool full) {
  const double kr = 0.299, kb = 0.114, kg = 1 - kr - kb;
  const double l = full ? y : (y - 16) * 255.0 / 219.0;
  const double cb = full ? u - 128 : (u - 128) * 255.0 / 224.0, cr = full ? v - 128 : (v - 128) * 255.0 / 224.0;
  const double rgb[3] = {l + 2 * (1 - kr) * cr, l - 2 * (1 - kb) * kb / kg * cb - 2 * (1 - kr) * kr / kg * cr,
                         l + 2 * (1 - kb) * cb};
  std::array<int, 3> out;
  for (int k = 0; k < 3; ++k) out[size_t(k)] = int(std::lround(std::clamp(rgb[k], 0.0, 255.0)));
  return out;
}

enum class Fill { Random, Extremes };

struct Case {
  int w, h;
  int y_pad, c_pad, out_pad;  // bytes past each row
  Fill fill;
};

// Planes of exactly their size (an over-read is out of bounds for the sanitizers).
struct Planes {
  std::vector<uint8_t> y, u, v;
  VideoPlanes p;
  Planes(const Case& c, uint32_t seed) {
    std::mt19937 rng(seed);
    const uint8_t extremes[] = {0, 16, 128, 235, 240, 255};
    auto fill = [&](std::vector<uint8_t>& plane, int w, int h, int pitch) {
      plane.assign(size_t(pitch) * size_t(h - 1) + size_t(w), 0x5a);
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
          plane[size_t(j) * size_t(pitch) + size_t(i)] = c.fill == Fill::Random ? uint8_t(rng()) : extremes[rng() % 6];
    };
    const int cw = (c.w + 1) / 2, ch = (c.h + 1) / 2;
    fill(y, c.w, c.h, c.w + c.y_pad);
    fill(u, cw, ch, cw + c.c_pad);
    fill(v, cw, ch, cw + c.c_pad);
    p = {c.w, c.h, y.data(), u.data(), v.data(), c.w + c.y_pad, cw + c.c_pad, cw + c.c_pad};
  }
};

TEST(Yuv420, EveryPathIsWithinOneLevelOfTheExactColours) {
  const Case cases[] = {
      {640, 360, 0, 0, 0, Fill::Random},     {640, 360, 64, 32, 64, Fill::Extremes},  // the demo's size, a decoder's rows
      {1, 1, 0, 0, 0, Fill::Extremes},       {2, 2, 3, 1, 4, Fill::Random},
      {3, 3, 5, 7, 8, Fill::Random},         {1, 7, 0, 0, 0, Fill::Random},
      {7, 1, 1, 1, 4, Fill::Extremes},       {33, 17, 31, 15, 12, Fill::Random},
      {1031, 5, 9, 3, 20, Fill::Random},     {1024, 2, 0, 0, 0, Fill::Extremes},  // past one strip, odd and even
  };
  std::vector<YuvKernel> kernels;
  for (YuvKernel k : {YuvKernel::Portable, YuvKernel::Scalar, YuvKernel::Avx2, YuvKernel::Avx512, YuvKernel::Best})
    if (yuv420_kernel_runs(k)) kernels.push_back(k);
  uint32_t seed = 1;
  for (const Case& c : cases) {
    const Planes in(c, seed++);
    for (bool full : {false, true})
      for (bool bgra : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (full ? " full" : " limited") << (bgra ? " BGRA" : " RGBA"));
        const int pitch = 4 * c.w + c.out_pad;
        std::vector<uint8_t> first;
        for (YuvKernel k : kernels) {
          SCOPED_TRACE(int(k));
          std::vector<uint8_t> out(size_t(pitch) * size_t(c.h), 0xa5);
          yuv420_to_rgba(in.p, full, bgra, out.data(), pitch, k);
          if (first.empty()) first = out;
          EXPECT_EQ(out, first) << "every path gives the same bytes";
          int worst = 0, bad = 0;
          for (int j = 0; j < c.h; ++j) {
            const uint8_t* row = out.data() + size_t(j) * size_t(pitch);
            for (int i = 0; i < c.w; ++i) {
              const VideoPlanes& p = in.p;
              const auto want = exact(p.y[j * p.y_pitch + i], p.u[j / 2 * p.u_pitch + i / 2], p.v[j / 2 * p.v_pitch + i / 2], full);
              const uint8_t* px = row + 4 * i;
              const int got[3] = {px[bgra ? 2 : 0], px[1], px[bgra ? 0 : 2]};
              for (int ch = 0; ch < 3; ++ch) worst = std::max(worst, std::abs(got[ch] - want[size_t(ch)]));
              bad += px[3] != 255;
            }
            for (int b = 4 * c.w; b < pitch; ++b) bad += row[b] != 0xa5;  // the display's bytes past the row
          }
          EXPECT_LE(worst, 1);
          EXPECT_EQ(bad, 0) << "alpha not 255, or bytes past a row written";
        }
      }
  }
}

}  // namespace
}  // namespace taman::test
