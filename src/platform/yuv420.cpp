#include "yuv420.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>

// Written for the compiler's vectoriser: 16-bit lanes throughout, products
// as the high half of a 16 x 16-bit multiply, no branches in the inner
// loops. On x86-64 (GCC or Clang, not the web build) the same loops are also
// compiled for AVX2 and AVX-512 and picked at run time.
#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__)) && !defined(__EMSCRIPTEN__)
#define TAMAN_YUV_X86 1
#else
#define TAMAN_YUV_X86 0
#endif

namespace taman {

namespace {

// A row pair is converted in strips of this many pixels, so that the chroma
// terms of a strip (three rows of 16-bit values) stay in the L1 cache.
constexpr int kStrip = 512;
// Pixels are written as 16-bit halves, at any alignment and over any type.
typedef uint16_t u16 __attribute__((may_alias, aligned(1)));

// The colour matrix in fixed point. Values are kept in 1/32 of a level:
// luma is (Y << 8) times `y` / 65536 (`y` = the luma scale x 8192), each
// chroma term (C - 128 << 8) times its coefficient x 8192 / 65536, and `off`
// holds the luma offset and half a level for the rounding.
struct Matrix {
  int y, off, rv, gu, gv, bu;
};

constexpr int fixed(double v) { return int(v * 8192 + 0.5); }

constexpr Matrix bt601(bool full) {
  const double kr = 0.299, kb = 0.114, kg = 1 - kr - kb;
  const double ys = full ? 1.0 : 255.0 / 219.0, cs = full ? 1.0 : 255.0 / 224.0;
  const int off = full ? 0 : -int(16 * ys * 32 + 0.5);
  return {fixed(ys), off + 16, fixed(2 * (1 - kr) * cs), fixed(2 * (1 - kb) * kb / kg * cs),
          fixed(2 * (1 - kr) * kr / kg * cs), fixed(2 * (1 - kb) * cs)};
}
constexpr Matrix kLimited = bt601(false), kFull = bt601(true);

inline int16_t mulhs(int16_t a, int16_t b) { return int16_t((int32_t(a) * int32_t(b)) >> 16); }
inline uint16_t mulhu(uint16_t a, uint16_t b) { return uint16_t((uint32_t(a) * uint32_t(b)) >> 16); }
inline uint16_t level(int16_t v) { return uint16_t(std::clamp<int16_t>(int16_t(v >> 5), 0, 255)); }

// One row of a strip: luma plus the chroma terms, written as two 16-bit
// halves per pixel (bytes R, G then B, 255; or B, G then R, 255).
template <bool kBgra, const Matrix& m>
[[gnu::always_inline]] inline void row(const uint8_t* __restrict ys, u16* __restrict d, int n,
                                       const int16_t* __restrict tr, const int16_t* __restrict tg,
                                       const int16_t* __restrict tb) {
  for (int x = 0; x < n; ++x) {
    const int16_t yv = int16_t(mulhu(uint16_t(ys[x] << 8), uint16_t(m.y)));
    const uint16_t r = level(int16_t(yv + tr[x])), g = level(int16_t(yv + tg[x])), b = level(int16_t(yv + tb[x]));
    const uint16_t first = kBgra ? b : r, third = kBgra ? r : b;
    constexpr bool kLittle = std::endian::native == std::endian::little;
    const uint16_t lo = kLittle ? uint16_t(first | g << 8) : uint16_t(first << 8 | g);
    const uint16_t hi = kLittle ? uint16_t(third | 0xff00) : uint16_t(third << 8 | 0xff);
    d[2 * x] = lo;
    d[2 * x + 1] = hi;
  }
}

// A pair of rows sharing one chroma row (y1, d1 null: one row alone).
template <bool kBgra, const Matrix& m>
[[gnu::always_inline]] inline void row_pair(const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v,
                                            int w, uint8_t* d0, uint8_t* d1) {
  alignas(64) int16_t tr[kStrip], tg[kStrip], tb[kStrip];
  for (int x0 = 0; x0 < w; x0 += kStrip) {
    const int n = std::min(kStrip, w - x0), cn = (n + 1) / 2;
    const uint8_t* __restrict us = u + x0 / 2;
    const uint8_t* __restrict vs = v + x0 / 2;
    for (int i = 0; i < cn; ++i) {
      const int16_t du = int16_t((us[i] - 128) * 256), dv = int16_t((vs[i] - 128) * 256);
      const int16_t r = int16_t(m.off + mulhs(dv, int16_t(m.rv)));
      const int16_t g = int16_t(m.off - mulhs(du, int16_t(m.gu)) - mulhs(dv, int16_t(m.gv)));
      const int16_t b = int16_t(m.off + mulhs(du, int16_t(m.bu)));
      tr[2 * i] = r, tr[2 * i + 1] = r;
      tg[2 * i] = g, tg[2 * i + 1] = g;
      tb[2 * i] = b, tb[2 * i + 1] = b;
    }
    row<kBgra, m>(y0 + x0, reinterpret_cast<u16*>(d0) + 2 * ptrdiff_t(x0), n, tr, tg, tb);
    if (y1) row<kBgra, m>(y1 + x0, reinterpret_cast<u16*>(d1) + 2 * ptrdiff_t(x0), n, tr, tg, tb);
  }
}

template <bool kBgra, const Matrix& m>
[[gnu::always_inline]] inline void planes(const VideoPlanes& p, uint8_t* rows, int pitch) {
  for (int j = 0; j < p.height; j += 2) {
    const bool two = j + 1 < p.height;
    const uint8_t* y0 = p.y + ptrdiff_t(j) * p.y_pitch;
    uint8_t* d0 = rows + ptrdiff_t(j) * pitch;
    row_pair<kBgra, m>(y0, two ? y0 + p.y_pitch : nullptr, p.u + ptrdiff_t(j / 2) * p.u_pitch,
                       p.v + ptrdiff_t(j / 2) * p.v_pitch, p.width, d0, two ? d0 + pitch : nullptr);
  }
}

[[gnu::always_inline]] inline void convert(const VideoPlanes& p, bool full, bool bgra, uint8_t* rows, int pitch) {
  if (full)
    bgra ? planes<true, kFull>(p, rows, pitch) : planes<false, kFull>(p, rows, pitch);
  else
    bgra ? planes<true, kLimited>(p, rows, pitch) : planes<false, kLimited>(p, rows, pitch);
}

// The scalar path, for a target whose vector units the build does not use
// (the page's wasm32 without SIMD): no strips, each chroma sample's three
// terms kept in registers for the 2x2 pixels it colours, the luma product and
// the clamping from tables, one 32-bit store per pixel. The same arithmetic
// as above, in 32-bit integers (no sum leaves the 16-bit range), so the same
// bytes.
typedef uint32_t u32 __attribute__((may_alias, aligned(1)));

template <bool kBgra, const Matrix& m>
void scalar(const VideoPlanes& p, uint8_t* rows, int pitch) {
  int luma[256];
  for (int i = 0; i < 256; ++i) luma[i] = int16_t(mulhu(uint16_t(i << 8), uint16_t(m.y)));
  // Levels clamped by a table: (luma + term) >> 5 stays within -277..534 for
  // both matrices (the extremes are at luma 0 or 255 and chroma 0 or 255).
  static const std::array<uint8_t, 1024> kClamp = [] {
    std::array<uint8_t, 1024> t{};
    for (int i = 0; i < 1024; ++i) t[size_t(i)] = uint8_t(std::clamp(i - 384, 0, 255));
    return t;
  }();
  const uint8_t* lim = kClamp.data() + 384;
  const auto pixel = [lim](int yv, int r, int g, int b) -> uint32_t {
    const auto clip = [lim](int v) { return uint32_t(lim[v >> 5]); };
    const uint32_t rr = clip(yv + r), gg = clip(yv + g), bb = clip(yv + b);
    const uint32_t first = kBgra ? bb : rr, third = kBgra ? rr : bb;
    if constexpr (std::endian::native == std::endian::little) return first | gg << 8 | third << 16 | 0xff000000u;
    return first << 24 | gg << 16 | third << 8 | 0xffu;
  };
  const int pairs = p.width / 2;
  for (int j = 0; j < p.height; j += 2) {
    const bool two = j + 1 < p.height;
    const uint8_t* __restrict y0 = p.y + ptrdiff_t(j) * p.y_pitch;
    const uint8_t* __restrict y1 = two ? y0 + p.y_pitch : y0;
    const uint8_t* __restrict us = p.u + ptrdiff_t(j / 2) * p.u_pitch;
    const uint8_t* __restrict vs = p.v + ptrdiff_t(j / 2) * p.v_pitch;
    u32* d0 = reinterpret_cast<u32*>(rows + ptrdiff_t(j) * pitch);
    u32* d1 = reinterpret_cast<u32*>(rows + ptrdiff_t(j + (two ? 1 : 0)) * pitch);
    const auto chroma = [&](int i, int& r, int& g, int& b) {
      const int16_t du = int16_t((us[i] - 128) * 256), dv = int16_t((vs[i] - 128) * 256);
      r = m.off + mulhs(dv, int16_t(m.rv));
      g = m.off - mulhs(du, int16_t(m.gu)) - mulhs(dv, int16_t(m.gv));
      b = m.off + mulhs(du, int16_t(m.bu));
    };
    // A one-row picture end writes its row twice, the same pixels.
    for (int i = 0; i < pairs; ++i) {
      int r, g, b;
      chroma(i, r, g, b);
      d0[2 * i] = pixel(luma[y0[2 * i]], r, g, b);
      d0[2 * i + 1] = pixel(luma[y0[2 * i + 1]], r, g, b);
      d1[2 * i] = pixel(luma[y1[2 * i]], r, g, b);
      d1[2 * i + 1] = pixel(luma[y1[2 * i + 1]], r, g, b);
    }
    if (p.width & 1) {
      int r, g, b;
      chroma(pairs, r, g, b);
      d0[2 * pairs] = pixel(luma[y0[2 * pairs]], r, g, b);
      d1[2 * pairs] = pixel(luma[y1[2 * pairs]], r, g, b);
    }
  }
}

void convert_scalar(const VideoPlanes& p, bool full, bool bgra, uint8_t* rows, int pitch) {
  if (full)
    bgra ? scalar<true, kFull>(p, rows, pitch) : scalar<false, kFull>(p, rows, pitch);
  else
    bgra ? scalar<true, kLimited>(p, rows, pitch) : scalar<false, kLimited>(p, rows, pitch);
}

void convert_portable(const VideoPlanes& p, bool full, bool bgra, uint8_t* rows, int pitch) {
  convert(p, full, bgra, rows, pitch);
}

#if TAMAN_YUV_X86
[[gnu::target("avx2")]] void convert_avx2(const VideoPlanes& p, bool full, bool bgra, uint8_t* rows, int pitch) {
  convert(p, full, bgra, rows, pitch);
}
[[gnu::target("arch=x86-64-v4")]] void convert_avx512(const VideoPlanes& p, bool full, bool bgra, uint8_t* rows,
                                                      int pitch) {
  convert(p, full, bgra, rows, pitch);
}

bool has_avx2() { return __builtin_cpu_supports("avx2"); }
bool has_avx512() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq") &&
         __builtin_cpu_supports("avx512vl");
}
#endif

}  // namespace

bool yuv420_kernel_runs(YuvKernel k) {
  switch (k) {
    case YuvKernel::Best:
    case YuvKernel::Portable:
    case YuvKernel::Scalar:
      return true;
#if TAMAN_YUV_X86
    case YuvKernel::Avx2:
      return has_avx2();
    case YuvKernel::Avx512:
      return has_avx512();
#else
    default:
      return false;
#endif
  }
  return false;
}

void yuv420_to_rgba(const VideoPlanes& p, bool full_range, bool bgra, uint8_t* rows, int pitch, YuvKernel kernel) {
  if (p.width <= 0 || p.height <= 0) return;
#if TAMAN_YUV_X86
  static const YuvKernel best = has_avx512() ? YuvKernel::Avx512 : has_avx2() ? YuvKernel::Avx2 : YuvKernel::Portable;
  if (kernel == YuvKernel::Best) kernel = best;
  if (kernel == YuvKernel::Avx512 && has_avx512()) return convert_avx512(p, full_range, bgra, rows, pitch);
  if (kernel == YuvKernel::Avx2 && has_avx2()) return convert_avx2(p, full_range, bgra, rows, pitch);
#elif defined(__EMSCRIPTEN__) && !defined(__wasm_simd128__)
  if (kernel == YuvKernel::Best) kernel = YuvKernel::Scalar;
#endif
  if (kernel == YuvKernel::Scalar) return convert_scalar(p, full_range, bgra, rows, pitch);
  convert_portable(p, full_range, bgra, rows, pitch);
}

}  // namespace taman
