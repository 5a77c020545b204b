#include "sdl_turn.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sdl_clip.h"
#include "sdl_player.h"

namespace taman::sdl {

namespace {

// Positions in texels with 32 fractional bits; the filter takes the top 8.
constexpr int kFrac = 32;
constexpr double kOne = 4294967296.0;
// A picture shrunk by more than this (texels per pixel) is drawn as nothing,
// as is one drawn larger than this many pixels a side.
constexpr double kMaxStep = 1 << 20;
constexpr double kMaxSize = 1 << 24;

// The inner loop's helpers are always inlined: at -O1 and -Os they would not be.
#define TAMAN_INLINE inline __attribute__((always_inline))

TAMAN_INLINE uint32_t load(const uint8_t* row, int i) {
  uint32_t v;
  std::memcpy(&v, row + size_t(i) * 4, 4);
  return v;
}
TAMAN_INLINE void store(uint8_t* row, int i, uint32_t v) { std::memcpy(row + size_t(i) * 4, &v, 4); }

// The four texels weighted by the fractions fx, fy (0..255 of 256), rounded:
// each texel's bytes spread over 16-bit lanes of a 64-bit word, so that one
// multiply weighs all four channels; the weights sum to 256.
TAMAN_INLINE uint64_t spread(uint32_t p) {
  const uint64_t x = p;
  return (x | x << 24) & 0x00ff00ff00ff00ffull;
}
TAMAN_INLINE uint32_t bilinear(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx, uint32_t fy) {
  const uint32_t w11 = (fx * fy + 128) >> 8, w10 = fx - w11, w01 = fy - w11, w00 = 256 - fx - fy + w11;
  const uint64_t acc = spread(p00) * w00 + spread(p10) * w10 + spread(p01) * w01 + spread(p11) * w11 +
                       0x0080008000800080ull;
  const uint64_t r = (acc >> 8) & 0x00ff00ff00ff00ffull;
  return uint32_t(r | r >> 24);
}

// x / 255 rounded, for x up to 255 * 255, in each 16-bit lane.
TAMAN_INLINE uint32_t div255_lanes(uint32_t x) {
  x += 0x800080;
  return ((x + ((x >> 8) & 0xff00ff)) >> 8) & 0xff00ff;
}
TAMAN_INLINE uint32_t div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// The copy's tint: its colour channels from the low byte up, and alpha.
struct Tint {
  uint32_t c0, c1, c2, a;
  bool on;  // any below 255
};

// A sample `s` of alpha `sa` (before the tint) blended into the pixel at `at`.
TAMAN_INLINE void put_pixel(uint8_t* at, uint32_t s, uint32_t sa, Tint t, bool target_alpha) {
  if (t.on) {
    sa = div255(sa * t.a);
    s = div255(((s >> 16) & 0xff) * t.c2) << 16 | div255(((s >> 8) & 0xff) * t.c1) << 8 | div255((s & 0xff) * t.c0);
  }
  if (sa == 0) return;
  if (sa == 255) {
    if (target_alpha) return store(at, 0, s | 0xff000000u);
    return store(at, 0, (s & 0xffffff) | (load(at, 0) & 0xff000000u));
  }
  const uint32_t d = load(at, 0), inv = 255 - sa;
  const uint32_t rb = div255_lanes((s & 0xff00ff) * sa + (d & 0xff00ff) * inv);
  const uint32_t g = div255(((s >> 8) & 0xff) * sa + ((d >> 8) & 0xff) * inv);
  const uint32_t a = target_alpha ? sa + div255((d >> 24) * inv) : d >> 24;
  store(at, 0, rb | g << 8 | a << 24);
}

// The x range [lo, hi] of pixels whose centre's coordinate a * (x + 0.5) + b
// lies strictly between `from` and `to`, widened by a pixel (the stepping in
// fixed point decides the edge pixels); false when there is none.
bool span(double a, double b, double from, double to, double& lo, double& hi) {
  if (a == 0) return from < b && b < to;
  double x0 = (from - b) / a - 0.5, x1 = (to - b) / a - 0.5;
  if (x0 > x1) std::swap(x0, x1);
  lo = std::max(lo, std::floor(x0) - 1);
  hi = std::min(hi, std::ceil(x1) + 1);
  return lo <= hi;
}

// Narrows [k0, k1] to the steps k with lo <= x + k d <= hi (exact, in integers).
void steps_within(int64_t x, int64_t d, int64_t lo, int64_t hi, int64_t& k0, int64_t& k1) {
  auto floor_div = [](int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
  if (d == 0) {
    if (x < lo || x > hi) k0 = k1 + 1;
    return;
  }
  if (d < 0) {  // lo <= x + k d  <=>  k <= (x - lo) / -d; and x + k d <= hi  <=>  k >= (x - hi) / -d
    k0 = std::max(k0, -floor_div(hi - x, -d));
    k1 = std::min(k1, floor_div(x - lo, -d));
  } else {
    k0 = std::max(k0, -floor_div(x - lo, d));
    k1 = std::min(k1, floor_div(hi - x, d));
  }
}

}  // namespace

bool draw_turned(const PixelView& pic, PixelView& target, bool target_alpha, ClipRect clip, const TurnedCopy& c,
                 const ClipRect* drawn) {
  if (pic.w > kMaxTurnSide || pic.h > kMaxTurnSide) return false;
  if (!pic.pixels || !target.pixels || pic.w <= 0 || pic.h <= 0) return true;
  // The pixels that may be written: the clip inside the target.
  const int cx0 = std::max(clip.x, target.x), cy0 = std::max(clip.y, target.y);
  const int cx1 = int(std::min(int64_t(clip.x) + std::max(clip.w, 0), int64_t(target.x) + target.w));
  const int cy1 = int(std::min(int64_t(clip.y) + std::max(clip.h, 0), int64_t(target.y) + target.h));
  if (cx0 >= cx1 || cy0 >= cy1) return true;
  const double w = c.w, h = c.h, deg = c.degrees;
  if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(deg) || !(w > 0) || !(h > 0) || !(w <= kMaxSize) ||
      !(h <= kMaxSize))
    return true;
  // A target point's place in the unturned, unmirrored rectangle, in pixels
  // from its corner: u = A px + B py + C in [0, w], v = D px + E py + F in [0, h].
  const double rad = std::fmod(deg, 360.0) * (3.14159265358979323846 / 180.0);
  const double cs = std::cos(rad), sn = std::sin(rad);
  const double fh = c.flip_h ? -1 : 1, fv = c.flip_v ? -1 : 1;
  const double mx = c.x + w / 2, my = c.y + h / 2;
  const double A = fh * cs, B = fh * sn, C = w / 2 - (A * mx + B * my);
  const double D = -fv * sn, E = fv * cs, F = h / 2 - (D * mx + E * my);
  // And in the picture's texels (texel centres at whole numbers): s = u qx - 1/2, t = v qy - 1/2.
  const double qx = pic.w / w, qy = pic.h / h;
  if (!(qx <= kMaxStep && qy <= kMaxStep)) return true;
  // The rows the turned rectangle covers: its corners' box, within the clip.
  const double hw = w / 2, hh = h / 2;
  double top = INFINITY, bottom = -INFINITY;
  for (double ex : {-hw, hw})
    for (double ey : {-hh, hh}) {
      const double y = my + sn * ex + cs * ey;
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  if (!(top < cy1) || !(bottom > cy0)) return true;
  const int y0 = int(std::max(double(cy0), std::floor(top) - 1));
  const int y1 = int(std::min(double(cy1), std::ceil(bottom) + 1));
  const Tint tint{c.tint[0], c.tint[1], c.tint[2], c.alpha, (c.tint[0] & c.tint[1] & c.tint[2] & c.alpha) != 255};
  const int64_t dU = std::llround(A * kOne), dV = std::llround(D * kOne);
  const int64_t dS = std::llround(A * qx * kOne), dT = std::llround(D * qy * kOne);
  // The edges' coverage is measured from the rectangle's sides grown by half a pixel.
  const int64_t half = int64_t(1) << (kFrac - 1), Wf = std::llround((w + 0.5) * kOne), Hf = std::llround((h + 0.5) * kOne);
  const int sw = pic.w, sh = pic.h;
  // The texel positions (fixed point) whose 2x2 square, clamped to the
  // picture as the edges' taps are, meets the drawn box; unbounded on a side
  // where the box reaches the picture's edge.
  ClipRect d{0, 0, sw, sh};  // no box: nothing is passed over
  if (drawn) {
    const int dx0 = std::max(drawn->x, 0), dy0 = std::max(drawn->y, 0);
    const int dx1 = int(std::min<int64_t>(int64_t(drawn->x) + drawn->w, sw));
    const int dy1 = int(std::min<int64_t>(int64_t(drawn->y) + drawn->h, sh));
    if (dx0 >= dx1 || dy0 >= dy1) return true;  // every texel clear
    d = {dx0, dy0, dx1 - dx0, dy1 - dy0};
  }
  constexpr int64_t kUnbounded = int64_t(1) << 60;
  const int64_t s_lo = d.x > 0 ? int64_t(d.x - 1) << kFrac : -kUnbounded;
  const int64_t s_hi = d.x + d.w < sw ? (int64_t(d.x + d.w) << kFrac) - 1 : kUnbounded;
  const int64_t t_lo = d.y > 0 ? int64_t(d.y - 1) << kFrac : -kUnbounded;
  const int64_t t_hi = d.y + d.h < sh ? (int64_t(d.y + d.h) << kFrac) - 1 : kUnbounded;
  auto tap = [&](int64_t i, int64_t j) {
    i = std::clamp<int64_t>(i, 0, sw - 1), j = std::clamp<int64_t>(j, 0, sh - 1);
    return load(pic.pixels + size_t(j) * size_t(pic.pitch), int(i));
  };
  // Coverage of a pixel across one side pair, in 256ths.
  auto cover = [&](int64_t u, int64_t size) -> uint32_t {
    const int64_t lo = std::min<int64_t>((u + half) >> (kFrac - 8), 256), hi = std::min<int64_t>((size - u) >> (kFrac - 8), 256);
    return uint32_t(std::max<int64_t>(0, lo + hi - 256));
  };
  for (int y = y0; y < y1; ++y) {
    const double py = y + 0.5;
    double lo = cx0, hi = cx1 - 1;
    const double bu = B * py + C, bv = E * py + F;
    if (!span(A, bu, -0.5, w + 0.5, lo, hi) || !span(D, bv, -0.5, h + 0.5, lo, hi)) continue;
    const int xa = int(lo), xb = int(hi);
    const double u0 = A * (xa + 0.5) + bu, v0 = D * (xa + 0.5) + bv;
    int64_t U = std::llround(u0 * kOne), V = std::llround(v0 * kOne);
    // Half of the filter's step added: its 8 bits of position round rather than cut.
    const int64_t round8 = int64_t(1) << (kFrac - 9);
    int64_t S = std::llround((u0 * qx - 0.5) * kOne) + round8, T = std::llround((v0 * qy - 0.5) * kOne) + round8;
    uint8_t* row = target.pixels + size_t(y - target.y) * size_t(target.pitch);
    // Inside, the four texels are in the picture and the pixel is wholly
    // covered: the steps k in [k0, k1] from xa, found exactly from the fixed-point values.
    int64_t k0 = 0, k1 = xb - xa;
    steps_within(S, dS, 0, (int64_t(sw - 1) << kFrac) - 1, k0, k1);
    steps_within(T, dT, 0, (int64_t(sh - 1) << kFrac) - 1, k0, k1);
    steps_within(U, dU, half, Wf - (int64_t(1) << kFrac), k0, k1);
    steps_within(V, dV, half, Hf - (int64_t(1) << kFrac), k0, k1);
    if (k0 > k1) k0 = k1 = xb - xa + 1;  // none: all pixels take the careful way
    auto put = [&](int x, uint32_t s, uint32_t sa) { put_pixel(row + size_t(x - target.x) * 4, s, sa, tint, target_alpha); };
    // Near the edges: texels clamped to the picture, alpha times the coverage.
    auto careful = [&](int x, int64_t S, int64_t T, int64_t U, int64_t V) {
      if (U <= -half || V <= -half || U >= Wf || V >= Hf) return;
      const int64_t i = S >> kFrac, j = T >> kFrac;
      const uint32_t fx = uint32_t(S >> (kFrac - 8)) & 0xff, fy = uint32_t(T >> (kFrac - 8)) & 0xff;
      const uint32_t p00 = tap(i, j), p10 = tap(i + 1, j), p01 = tap(i, j + 1), p11 = tap(i + 1, j + 1);
      if (((p00 | p10 | p01 | p11) >> 24) == 0) return;
      const uint32_t s = bilinear(p00, p10, p01, p11, fx, fy);
      const uint32_t cu = cover(U, Wf), cv = cover(V, Hf);
      put(x, s, ((s >> 24) * ((cu * cv + 128) >> 8) + 128) >> 8);
    };
    // Only the pixels whose four texels (clamped) are not all outside the drawn box.
    int64_t kb0 = 0, kb1 = xb - xa;
    if (drawn) {
      steps_within(S, dS, s_lo, s_hi, kb0, kb1);
      steps_within(T, dT, t_lo, t_hi, kb0, kb1);
      if (kb0 > kb1) continue;
    }
    const int n = int(kb1);
    int k = int(kb0);
    for (; k < k0 && k <= n; ++k) careful(xa + k, S + k * dS, T + k * dT, U + k * dU, V + k * dV);
    // The inside, the most pixels: no checks. What it reads is copied into
    // locals no lambda holds: its stores go through bytes, which may alias
    // anything held by reference, and that would be read again at each pixel.
    {
      const uint8_t* const px = pic.pixels;
      const size_t pitch = size_t(pic.pitch);
      uint8_t* const out = row + ptrdiff_t(xa - target.x) * 4;  // step k's pixel at out + 4k
      const Tint tn = tint;
      const bool keep_alpha = target_alpha;
      const int64_t ds = dS, dt = dT;
      const int last = int(std::min<int64_t>(k1, n));
      int64_t s64 = S + k * ds, t64 = T + k * dt;
      for (; k <= last; ++k, s64 += ds, t64 += dt) {
        const int i = int(s64 >> kFrac);
        const uint8_t* r0 = px + size_t(t64 >> kFrac) * pitch;
        const uint8_t* r1 = r0 + pitch;
        const uint32_t p00 = load(r0, i), p10 = load(r0, i + 1), p01 = load(r1, i), p11 = load(r1, i + 1);
        if (((p00 | p10 | p01 | p11) >> 24) == 0) continue;  // clear all round: nothing to blend
        // One colour all round (most of a drawn picture's inside): the filter gives it back.
        uint32_t s = p00;
        if (((p00 ^ p10) | (p00 ^ p01) | (p00 ^ p11)) != 0) {
          const uint32_t fx = uint32_t(s64 >> (kFrac - 8)) & 0xff, fy = uint32_t(t64 >> (kFrac - 8)) & 0xff;
          s = bilinear(p00, p10, p01, p11, fx, fy);
        }
        put_pixel(out + size_t(k) * 4, s, s >> 24, tn, keep_alpha);
      }
    }
    for (; k <= n; ++k) careful(xa + k, S + k * dS, T + k * dT, U + k * dU, V + k * dV);
  }
  return true;
}

ClipRect drawn_box(const PixelView& pic) {
  int x0 = pic.w, x1 = -1, y0 = pic.h, y1 = -1;
  for (int y = 0; y < pic.h; ++y) {
    const uint8_t* row = pic.pixels + size_t(y) * size_t(pic.pitch);
    int a = 0;
    while (a < pic.w && (load(row, a) >> 24) == 0) ++a;
    if (a == pic.w) continue;
    int b = pic.w - 1;
    while ((load(row, b) >> 24) == 0) --b;
    x0 = std::min(x0, a), x1 = std::max(x1, b), y0 = std::min(y0, y), y1 = y;
  }
  if (x1 < 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

ClipRect turned_box(const TurnedCopy& c, ClipRect within) {
  const double w = c.w, h = c.h;
  if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.degrees) || !(w > 0) || !(h > 0) ||
      !(w <= kMaxSize) || !(h <= kMaxSize) || within.w <= 0 || within.h <= 0)
    return {};
  const double rad = std::fmod(double(c.degrees), 360.0) * (3.14159265358979323846 / 180.0);
  const double cs = std::fabs(std::cos(rad)), sn = std::fabs(std::sin(rad));
  const double mx = c.x + w / 2, my = c.y + h / 2, rx = (w * cs + h * sn) / 2 + 1, ry = (w * sn + h * cs) / 2 + 1;
  const double x0 = std::max(double(within.x), std::floor(mx - rx)), y0 = std::max(double(within.y), std::floor(my - ry));
  const double x1 = std::min(double(within.x) + within.w, std::ceil(mx + rx));
  const double y1 = std::min(double(within.y) + within.h, std::ceil(my + ry));
  if (!(x0 < x1) || !(y0 < y1)) return {};
  return {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}

// --- the player's use ------------------------------------------------------

namespace {
// The picture's and the target's channels in the same places (the target's top byte aside).
bool same_channels(Uint32 pic, Uint32 target) {
  if (pic == SDL_PIXELFORMAT_ARGB8888) return target == SDL_PIXELFORMAT_ARGB8888 || target == SDL_PIXELFORMAT_RGB888;
  if (pic == SDL_PIXELFORMAT_ABGR8888) return target == SDL_PIXELFORMAT_ABGR8888 || target == SDL_PIXELFORMAT_BGR888;
  return false;
}
}  // namespace

// The picture's pixels are the surface make_picture keeps as the texture's
// user data. The frame texture's pixels under the picture are read, drawn
// into and put back (SDL gives no pointer to a target texture's pixels); a
// frame drawn straight into the window is drawn in the window's surface,
// which is the software renderer's own target.
bool Player::replay_turned(size_t i) {
  const Op& op = canvas_.ops[i];
  auto* surf = static_cast<SDL_Surface*>(SDL_GetTextureUserData(op.tex));
  if (!surf || !surf->pixels || SDL_MUSTLOCK(surf) || surf->format->BytesPerPixel != 4) return false;
  SDL_Rect src{0, 0, surf->w, surf->h};
  if (op.flags & kHasSrc) {
    const SDL_Rect whole = src;
    if (!SDL_IntersectRect(&op.src, &whole, &src)) return false;
  }
  const Uint32 pf = surf->format->format;
  SDL_Texture* tex = frame_target();
  SDL_Surface* window = nullptr;
  Uint32 tf = 0;
  int tw = 0, th = 0;
  if (tex) {
    if (SDL_QueryTexture(tex, &tf, nullptr, &tw, &th) != 0) return false;
  } else {
    window = window_pixels();
    if (!window) return false;
    tf = window->format->format, tw = window->w, th = window->h;
  }
  if (!same_channels(pf, tf)) return false;
  // The pixels it may touch, inside the clip the replay set.
  SDL_Rect r = canvas_.bounds[i], frame{0, 0, tw, th};
  if (SDL_RenderIsClipEnabled(renderer_)) {
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer_, &clip);
    if (!SDL_IntersectRect(&r, &clip, &r)) return true;
  }
  if (!SDL_IntersectRect(&r, &frame, &r)) return true;
  TurnedCopy c;
  // On whole pixels, as SDL's software renderer puts a turned picture: the
  // same frames, drawn with or without this path, look the same.
  c.x = std::floor(op.dst.x), c.y = std::floor(op.dst.y), c.w = std::floor(op.dst.w), c.h = std::floor(op.dst.h);
  c.degrees = op.angle;
  c.flip_h = op.flip & SDL_FLIP_HORIZONTAL, c.flip_v = op.flip & SDL_FLIP_VERTICAL;
  const bool red_high = pf == SDL_PIXELFORMAT_ARGB8888;
  c.tint[0] = red_high ? op.b : op.r, c.tint[1] = op.g, c.tint[2] = red_high ? op.r : op.b;
  c.alpha = op.a;
  PixelView pic{static_cast<uint8_t*>(surf->pixels) + ptrdiff_t(src.y) * surf->pitch + ptrdiff_t(src.x) * 4, src.w,
                src.h, surf->pitch};
  ClipRect drawn{0, 0, src.w, src.h};
  if (auto it = drawn_boxes_.find(surf); it != drawn_boxes_.end())
    drawn = {it->second.x - src.x, it->second.y - src.y, it->second.w, it->second.h};
  const bool alpha = SDL_ISPIXELFORMAT_ALPHA(tf);
  const ClipRect box = turned_box(c, {r.x, r.y, r.w, r.h});  // tighter than the bounds' circle
  if (box.w <= 0 || box.h <= 0) return true;
  r = {box.x, box.y, box.w, box.h};
  const ClipRect clip{r.x, r.y, r.w, r.h};
  if (window) {
    PixelView t{static_cast<uint8_t*>(window->pixels), window->w, window->h, window->pitch};
    return draw_turned(pic, t, alpha, clip, c, &drawn);
  }
  turn_px_.resize(size_t(r.w) * size_t(r.h) * 4);
  PixelView t{turn_px_.data(), r.w, r.h, r.w * 4, r.x, r.y};
  if (SDL_RenderReadPixels(renderer_, &r, tf, t.pixels, t.pitch) != 0) return false;
  if (!draw_turned(pic, t, alpha, clip, c, &drawn)) return false;
  return SDL_UpdateTexture(tex, &r, t.pixels, t.pitch) == 0;
}

}  // namespace taman::sdl
