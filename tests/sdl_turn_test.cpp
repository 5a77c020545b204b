// The software renderer's turned copies (backends/sdl/sdl_turn.h): the fixed-
// point blitter against a plain per-pixel bilinear of the same map in double,
// over a table of turns, scales, mirrors, clips, tints and awkward numbers,
// with guard pixels around the target and every write inside turned_box;
// then against SDL's own turn of the demo's pictures.
#include <gtest/gtest.h>

#ifdef TAMAN_HAVE_SDL
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstring>
#include <random>

#include "backends/sdl/sdl_turn.h"

namespace taman::sdl {
namespace {

struct Image {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// Random texels: opaque, clear and in between, so edges and blends all show.
Image random_picture(int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  Image im{w, h, std::vector<uint32_t>(size_t(w) * size_t(h))};
  const uint32_t alphas[] = {0, 255, 255, 128, 7, 250};
  for (uint32_t& p : im.px) {
    const uint32_t a = rng() % 3 == 0 ? rng() & 0xff : alphas[rng() % 6];
    p = a << 24 | (rng() & 0xffffff);
  }
  return im;
}

// The reference: each pixel centre mapped back into the picture, the four
// texels around it weighted, the alpha times the pixel's coverage by the
// rectangle, tinted and blended, all in double.
void reference(const Image& pic, Image& target, int ox, int oy, bool target_alpha, ClipRect clip,
               const TurnedCopy& c) {
  if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.w) || !std::isfinite(c.h) ||
      !std::isfinite(c.degrees) || !(c.w > 0) || !(c.h > 0))
    return;
  const double rad = std::fmod(double(c.degrees), 360.0) * M_PI / 180, cs = std::cos(rad), sn = std::sin(rad);
  const double mx = double(c.x) + c.w / 2.0, my = double(c.y) + c.h / 2.0;
  for (int y = oy; y < oy + target.h; ++y)
    for (int x = ox; x < ox + target.w; ++x) {
      if (x < clip.x || y < clip.y || x >= int64_t(clip.x) + clip.w || y >= int64_t(clip.y) + clip.h) continue;
      const double dx = x + 0.5 - mx, dy = y + 0.5 - my;
      double lx = dx * cs + dy * sn, ly = -dx * sn + dy * cs;
      if (c.flip_h) lx = -lx;
      if (c.flip_v) ly = -ly;
      const double u = lx + c.w / 2.0, vv = ly + c.h / 2.0;
      auto f = [](double z) { return std::clamp(z, 0.0, 1.0); };
      const double cover = std::max(0.0, f(u + 0.5) + f(c.w + 0.5 - u) - 1) * std::max(0.0, f(vv + 0.5) + f(c.h + 0.5 - vv) - 1);
      if (!(cover > 0)) continue;
      const double s = u * pic.w / c.w - 0.5, t = vv * pic.h / c.h - 0.5;
      const double i0 = std::floor(s), j0 = std::floor(t), fx = s - i0, fy = t - j0;
      double v[4] = {0, 0, 0, 0};  // bytes 0..3
      for (int k = 0; k < 4; ++k) {
        const double ti = std::clamp(i0 + (k & 1), 0.0, pic.w - 1.0), tj = std::clamp(j0 + (k >> 1), 0.0, pic.h - 1.0);
        const uint32_t p = pic.at(int(ti), int(tj));
        const double wgt = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
        for (int b = 0; b < 4; ++b) v[b] += wgt * double(p >> (8 * b) & 0xff);
      }
      v[3] *= cover;
      for (int b = 0; b < 3; ++b) v[b] *= c.tint[b] / 255.0;
      const double a = v[3] * c.alpha / 255.0 / 255.0;
      uint32_t& d = target.px[size_t(y - oy) * size_t(target.w) + size_t(x - ox)];
      uint32_t out = 0;
      for (int b = 0; b < 3; ++b)
        out |= uint32_t(std::lround(v[b] * a + double(d >> (8 * b) & 0xff) * (1 - a))) << (8 * b);
      const double da = double(d >> 24);
      out |= (target_alpha ? uint32_t(std::lround(255 * a + da * (1 - a))) : d >> 24) << 24;
      if (a > 0) d = out;
    }
}

struct Case {
  const char* name;
  int pw, ph;  // the picture
  TurnedCopy c;
  ClipRect clip;
};

TurnedCopy copy(float x, float y, float w, float h, float deg, bool fh = false, bool fv = false) {
  TurnedCopy c;
  c.x = x, c.y = y, c.w = w, c.h = h, c.degrees = deg, c.flip_h = fh, c.flip_v = fv;
  return c;
}
TurnedCopy tinted(TurnedCopy c, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  c.tint[0] = r, c.tint[1] = g, c.tint[2] = b, c.alpha = a;
  return c;
}

constexpr int kW = 64, kH = 48, kGuard = 8;  // the target view, and guard pixels around it
constexpr ClipRect kAll{-100, -100, 1000, 1000};
const float kNaN = std::nanf(""), kInf = INFINITY;

// The target view is a part of a larger frame: the view at (5, 3) of it.
constexpr int kOx = 5, kOy = 3;

TEST(TurnedCopy, MatchesThePlainBilinearReferenceAndWritesOnlyInsideTheClip) {
  const Case cases[] = {
      {"unturned, own size", 16, 12, copy(20, 10, 16, 12, 0), kAll},
      {"30 degrees", 20, 14, copy(15.3f, 9.7f, 20, 14, 30), kAll},
      {"90 degrees, exactly", 20, 14, copy(20, 10, 20, 14, 90), kAll},
      {"180 degrees", 20, 14, copy(20.5f, 10.5f, 20, 14, 180), kAll},
      {"negative and past a turn", 17, 9, copy(18, 12, 30, 20, -765.25f), kAll},
      {"a thousandth of a degree", 16, 16, copy(20, 10, 16, 16, 0.001f), kAll},
      {"shrunk, 0.3", 60, 50, copy(25, 15, 18, 15, 12), kAll},
      {"grown, 2.7, not uniform", 10, 8, copy(5.2f, 6.1f, 27, 36, 200), kAll},
      {"mirrored across", 20, 14, copy(20, 10, 25, 14, 45, true), kAll},
      {"mirrored upside down", 20, 14, copy(20, 10, 25, 14, 45, false, true), kAll},
      {"mirrored both", 20, 14, copy(20, 10, 25, 14, 300, true, true), kAll},
      {"clipped to a part", 20, 14, copy(15, 9, 40, 30, 33), {22, 14, 17, 9}},
      {"clip partly outside the view", 20, 14, copy(10, 5, 40, 30, 71), {-20, 30, 50, 500}},
      {"empty clip", 20, 14, copy(10, 5, 40, 30, 71), {30, 30, 0, 5}},
      {"past every edge of the view", 20, 14, copy(-30, -40, 140, 130, 21), kAll},
      {"tinted", 20, 14, tinted(copy(20, 10, 25, 20, 15), 200, 30, 255, 255), kAll},
      {"tinted and faded", 20, 14, tinted(copy(20, 10, 25, 20, 15), 255, 128, 0, 90), kAll},
      {"fully faded", 20, 14, tinted(copy(20, 10, 25, 20, 15), 255, 255, 255, 0), kAll},
      {"one texel", 1, 1, copy(30, 20, 6, 6, 45), kAll},
      {"one row", 40, 1, copy(8, 20, 40, 3, 10), kAll},
      {"one column", 1, 40, copy(30, 4, 3, 40, -10), kAll},
      {"a wide picture shrunk to a few pixels", 4000, 3, copy(10, 20, 40, 3, 5), kAll},
      {"zoomed far in", 8, 8, copy(-5000, -4000, 10000, 8000, 3), kAll},
      {"far off", 20, 14, copy(1e9f, -1e9f, 20, 14, 30), kAll},
      {"far off, huge", 20, 14, copy(-1e30f, 0, 1e30f, 14, 30), kAll},
      {"below a pixel", 20, 14, copy(30, 20, 0.01f, 0.02f, 30), kAll},
      {"no width", 20, 14, copy(30, 20, 0, 14, 30), kAll},
      {"negative size", 20, 14, copy(30, 20, -10, 14, 30), kAll},
      {"NaN place", 20, 14, copy(kNaN, 10, 20, 14, 30), kAll},
      {"NaN angle", 20, 14, copy(20, 10, 20, 14, kNaN), kAll},
      {"infinite angle", 20, 14, copy(20, 10, 20, 14, kInf), kAll},
      {"infinite size", 20, 14, copy(20, 10, kInf, 14, 30), kAll},
  };
  uint32_t seed = 1;
  for (const Case& k : cases)
    for (bool target_alpha : {false, true}) {
      SCOPED_TRACE(std::string(k.name) + (target_alpha ? ", target with alpha" : ""));
      const Image pic = random_picture(k.pw, k.ph, seed++);
      // The frame around the view: guard pixels that must stay as they are.
      Image frame = random_picture(kW + 2 * kGuard, kH + 2 * kGuard, seed++);
      Image want{kW, kH, std::vector<uint32_t>(size_t(kW) * kH)};
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) want.px[size_t(y) * kW + size_t(x)] = frame.at(x + kGuard, y + kGuard);
      const Image before = frame;
      reference(pic, want, kOx, kOy, target_alpha, k.clip, k.c);
      PixelView pv{reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(pic.px.data())), pic.w, pic.h, pic.w * 4};
      PixelView tv{reinterpret_cast<uint8_t*>(frame.px.data() + size_t(kGuard) * size_t(frame.w) + kGuard), kW, kH,
                   frame.w * 4, kOx, kOy};
      ASSERT_TRUE(draw_turned(pv, tv, target_alpha, k.clip, k.c));
      const ClipRect box = turned_box(k.c, k.clip);
      int worst = 0;
      double sum = 0;
      for (int y = 0; y < frame.h; ++y)
        for (int x = 0; x < frame.w; ++x) {
          const uint32_t got = frame.at(x, y);
          const bool inside = x >= kGuard && y >= kGuard && x < kGuard + kW && y < kGuard + kH;
          if (!inside) {
            ASSERT_EQ(got, before.at(x, y)) << "a guard pixel at " << x << "," << y << " was written";
            continue;
          }
          const uint32_t exp = want.at(x - kGuard, y - kGuard);
          const bool in_clip = x - kGuard + kOx >= k.clip.x && x - kGuard + kOx < k.clip.x + k.clip.w &&
                               y - kGuard + kOy >= k.clip.y && y - kGuard + kOy < k.clip.y + k.clip.h;
          if (!in_clip) {
            ASSERT_EQ(got, before.at(x, y)) << "outside the clip at " << x << "," << y;
          }
          const int fx = x - kGuard + kOx, fy = y - kGuard + kOy;  // in the frame
          if (got != before.at(x, y)) {
            ASSERT_TRUE(fx >= box.x && fy >= box.y && fx < box.x + box.w && fy < box.y + box.h)
                << "outside turned_box at " << fx << "," << fy;
          }
          for (int b = 0; b < 4; ++b) {
            const int d = std::abs(int(got >> (8 * b) & 0xff) - int(exp >> (8 * b) & 0xff));
            worst = std::max(worst, d);
            sum += d;
          }
        }
      EXPECT_LE(worst, 3);
      EXPECT_LT(sum / (4.0 * kW * kH), 0.25);  // no drift in one direction
    }
}

// Passing over the pixels that sample only clear texels changes no pixel:
// pictures whose texels outside a box are clear, drawn with the box and
// without, turned, mirrored, shrunk (where the edges' taps clamp from two
// texels out), grown and clipped, the box inside, at each edge, one texel,
// all of the picture, or none of it.
TEST(TurnedCopy, PassingOverClearTexelsChangesNoPixel) {
  const struct {
    const char* name;
    ClipRect box;  // in a 20 x 14 picture
  } boxes[] = {
      {"inside", {4, 3, 9, 6}},      {"at the left and top", {0, 0, 7, 5}}, {"at the right and bottom", {12, 8, 8, 6}},
      {"one texel", {10, 7, 1, 1}},  {"all", {0, 0, 20, 14}},              {"a column at the edge", {19, 0, 1, 14}},
      {"none", {0, 0, 0, 0}},
  };
  const TurnedCopy copies[] = {
      copy(15.3f, 9.7f, 20, 14, 30), copy(20, 10, 25, 14, 45, true, true), copy(25, 15, 6, 4.2f, 12), copy(25, 15, 3.5f, 2.5f, 33),
      copy(5.2f, 6.1f, 54, 36, 200), copy(20, 10, 20, 14, 90), tinted(copy(20, 10, 25, 20, 15), 200, 30, 255, 90),
  };
  uint32_t seed = 7;
  for (const auto& b : boxes)
    for (const TurnedCopy& c : copies)
      for (ClipRect clip : {kAll, ClipRect{22, 14, 17, 9}}) {
        SCOPED_TRACE(std::string(b.name) + ", " + std::to_string(c.degrees) + " degrees, " +
                     std::to_string(c.w) + " wide" + (clip.w == kAll.w ? "" : ", clipped"));
        Image pic = random_picture(20, 14, seed++);
        for (int y = 0; y < pic.h; ++y)
          for (int x = 0; x < pic.w; ++x)
            if (x < b.box.x || y < b.box.y || x >= b.box.x + b.box.w || y >= b.box.y + b.box.h)
              pic.px[size_t(y) * 20 + size_t(x)] &= 0x00ffffffu;  // clear, its colour kept
        if (b.box.w > 0) {  // opaque corners: the box is the smallest that holds what is drawn
          pic.px[size_t(b.box.y) * 20 + size_t(b.box.x)] |= 0xff000000u;
          pic.px[size_t(b.box.y + b.box.h - 1) * 20 + size_t(b.box.x + b.box.w - 1)] |= 0xff000000u;
        }
        PixelView pv{reinterpret_cast<uint8_t*>(pic.px.data()), pic.w, pic.h, pic.w * 4};
        const ClipRect found = drawn_box(pv);
        EXPECT_EQ(std::vector<int>({found.x, found.y, found.w, found.h}),
                  b.box.w > 0 ? std::vector<int>({b.box.x, b.box.y, b.box.w, b.box.h}) : std::vector<int>(4, 0));
        const Image ground = random_picture(kW, kH, seed++);
        Image with = ground, without = ground;
        PixelView tw{reinterpret_cast<uint8_t*>(with.px.data()), kW, kH, kW * 4, kOx, kOy};
        PixelView to{reinterpret_cast<uint8_t*>(without.px.data()), kW, kH, kW * 4, kOx, kOy};
        for (bool target_alpha : {false, true}) {
          ASSERT_TRUE(draw_turned(pv, tw, target_alpha, clip, c, &found));
          ASSERT_TRUE(draw_turned(pv, to, target_alpha, clip, c));
          ASSERT_EQ(with.px, without.px);
        }
        if (b.box.w == 20) { EXPECT_NE(with.px, ground.px); }  // the copies do draw
      }
}

TEST(TurnedCopy, PicturesPastTheLargestSideAreLeftToTheCaller) {
  std::vector<uint32_t> row(kMaxTurnSide + 1, 0xff00ff00u), target(16, 0);
  PixelView pv{reinterpret_cast<uint8_t*>(row.data()), kMaxTurnSide + 1, 1, int(row.size() * 4)};
  PixelView tv{reinterpret_cast<uint8_t*>(target.data()), 4, 4, 16};
  EXPECT_FALSE(draw_turned(pv, tv, false, kAll, copy(0, 0, 4, 4, 30)));
  EXPECT_EQ(target, std::vector<uint32_t>(16, 0));
}

// SDL's software renderer turns a picture by scaling it to the rectangle's
// whole pixels, then turning that; the one filter here gives nearly the same
// pixels. Each demo animal on a grey ground, at the dancing page's sizes and
// turns and at others, faded and mirrored.
TEST(TurnedCopy, DrawsTheDemosPicturesAsSdlsSoftwareRendererTurnsThem) {
  const std::string dir = std::string(TAMAN_SOURCE_DIR) + "/content/demo/images/";
  constexpr int W = 400, H = 400;
  struct Draw {
    float x, y, w, h, deg;
    int flip;
    uint8_t a;
  };
  const Draw draws[] = {{40.3f, 50.6f, 300, 300, 12.5f, 0, 255},   {100.5f, 90.2f, 180, 210, -33, 1, 255},
                        {60, 40, 290, 260, 90, 0, 255},             {20.7f, 30.1f, 350, 340, 171, 2, 200},
                        {150.2f, 160.9f, 90, 80, 47, 0, 255},       {10, 10, 380, 380, 5, 0, 255}, {30.5f, 20.2f, 300.7f, 280.6f, 8, 0, 255}};
  for (const char* name : {"cat.png", "dog.png", "fish.png"}) {
    SDL_Surface* loaded = IMG_Load((dir + name).c_str());
    ASSERT_TRUE(loaded) << name << ": " << IMG_GetError();
    SDL_Surface* pic = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    for (const Draw& d : draws) {
      SCOPED_TRACE(std::string(name) + " turned by " + std::to_string(d.deg));
      SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGB888);
      SDL_Surface* theirs = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGB888);
      SDL_FillRect(ours, nullptr, SDL_MapRGB(ours->format, 120, 130, 140));
      SDL_FillRect(theirs, nullptr, SDL_MapRGB(theirs->format, 120, 130, 140));
      SDL_Renderer* r = SDL_CreateSoftwareRenderer(theirs);
      SDL_Texture* t = SDL_CreateTextureFromSurface(r, pic);
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
      SDL_SetTextureAlphaMod(t, d.a);
      const SDL_FRect dst{d.x, d.y, d.w, d.h};
      SDL_RenderCopyExF(r, t, nullptr, &dst, d.deg, nullptr, SDL_RendererFlip(d.flip));
      SDL_RenderFlush(r);
      // SDL puts the rectangle on whole pixels first; the player does too (replay_turned).
      TurnedCopy c = copy(std::floor(d.x), std::floor(d.y), std::floor(d.w), std::floor(d.h), d.deg, d.flip & 1, d.flip & 2);
      c.alpha = d.a;
      PixelView pv{static_cast<uint8_t*>(pic->pixels), pic->w, pic->h, pic->pitch};
      PixelView tv{static_cast<uint8_t*>(ours->pixels), W, H, ours->pitch};
      ASSERT_TRUE(draw_turned(pv, tv, false, kAll, c));
      int worst = 0, over8 = 0;
      double sum = 0;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          uint32_t a, b;
          std::memcpy(&a, static_cast<uint8_t*>(ours->pixels) + y * ours->pitch + x * 4, 4);
          std::memcpy(&b, static_cast<uint8_t*>(theirs->pixels) + y * theirs->pitch + x * 4, 4);
          int m = 0;
          for (int k = 0; k < 3; ++k) m = std::max(m, std::abs(int(a >> (8 * k) & 0xff) - int(b >> (8 * k) & 0xff)));
          worst = std::max(worst, m);
          over8 += m > 8;
          sum += m;
        }
      // SDL places a turned picture by whole pixels, differently in each
      // quarter turn and mirrored: up to a pixel off the exact place, which
      // shows as differences along the edges. At the dancing page's turns
      // (under 60 degrees, not mirrored) few pixels differ by more than 8.
      const double mean = sum / (W * H), over = double(over8) / (W * H);
      EXPECT_LT(mean, 2.5) << "worst " << worst << ", over 8: " << over;
      if (std::fabs(d.deg) < 60 && d.flip == 0) {
        EXPECT_LT(over, 0.01) << "worst " << worst << ", mean " << mean;
      }
      SDL_DestroyTexture(t);
      SDL_DestroyRenderer(r);
      SDL_FreeSurface(ours);
      SDL_FreeSurface(theirs);
    }
    SDL_FreeSurface(pic);
  }
}

}  // namespace
}  // namespace taman::sdl
#endif
