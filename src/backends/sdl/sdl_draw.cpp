// Drawing one frame: the scene through the main camera into the frame
// texture, sprites and UI widgets ordered by depth then hierarchy, and the
// debug overlay.
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <climits>
#include <vector>

#include "platform/camera.h"
#include "platform/draw_list.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/escape.h"
#include "platform/media_files.h"
#include "sdl_clip.h"
#include "sdl_picture.h"
#include "platform/physics2d.h"
#include "platform/sprite.h"
#include "platform/ui.h"
#include "platform/video_player.h"
#include "platform/widgets.h"
#include "sdl_player.h"

namespace taman::sdl {

namespace {

// Rounds to the nearest step: 0.5 gives 128. The two early returns also keep the cast in range,
// since converting a float that does not fit in a uint8_t is undefined.
uint8_t u8(float v) {
  if (!(v > 0)) return 0;  // also NaN
  if (v >= 1) return 255;
  return uint8_t(v * 255.0f + 0.5f);
}

Color shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// A widget's colour, greyed when it does not take presses.
Color as_interactable(Color c, bool interactable) {
  return interactable ? c : mix(c, {0.7f, 0.7f, 0.7f, c.a}, 0.6f);
}

// Touching an edge does not count: a box whose left side is exactly at w, or whose right side is
// exactly at 0, is not visible.
bool visible(const SDL_FRect& q, int w, int h) {
  return q.w > 0 && q.h > 0 && q.x < float(w) && q.y < float(h) && q.x + q.w > 0 && q.y + q.h > 0;
}

// The same for a rectangle turned about its centre: its bounding square.
bool visible(const SDL_FRect& q, float turn, int w, int h) {
  if (turn == 0) return visible(q, w, h);
  // A 30 x 40 box has a diagonal of 50, so a 50 x 50 square about the same centre holds it at any
  // angle. The test may let through a box whose corners just miss the frame, which costs a draw
  // and nothing else.
  float d = std::hypot(q.w, q.h);
  return visible({q.x + q.w / 2 - d / 2, q.y + q.h / 2 - d / 2, d, d}, w, h);
}



// The largest picture made beforehand (a scaled picture or a text), in pixels a side and in all.
constexpr int kMaxSide = 4096;
// 4194304 pixels, or 16 MB at four bytes each. Both limits apply: 4096 x 1024 just passes, 4096 x
// 4096 does not.
constexpr size_t kMaxPixels = size_t(4) << 20;
// Kept pictures unused for this many draws go, as do the oldest when they hold more than this.
constexpr uint64_t kKeepDraws = 60;
constexpr size_t kMaxCacheBytes = size_t(96) << 20;

// FNV-1a over raw bytes. The hash so far comes in as h, so a key over many fields is built by
// chaining calls, and the order of the calls is part of the key.
uint64_t fnv(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}
template <class T>
uint64_t fnv(uint64_t h, const T& v) {
  // Hashes the object's memory, so T must have no padding: stray bytes there could give equal
  // values different keys.
  return fnv(h, &v, sizeof v);
}

}  // namespace

// A drawing pass: records the frame's drawing with the frame's camera mapping.
struct Player::Pen {
  Player& p;
  CameraView cv;
  float ppu;  // pixels per world unit

  // The screen rectangle (pixels, y down) of a world-space box centred on `pos`.
  SDL_FRect rect(Vec3 pos, float w, float h) const {
    Vec3 s = cv.world_to_screen(pos);
    float pw = std::fabs(w) * ppu, ph = std::fabs(h) * ppu;
    return {s.x - pw / 2, float(cv.height) - s.y - ph / 2, pw, ph};
  }
  void fill(SDL_FRect q, Color c) const {
    if (!(c.a > 0)) return;
    p.record_fill(q, u8(c.r), u8(c.g), u8(c.b), u8(c.a));
  }
  void fill_px(SDL_Rect q, Color c) const { fill(SDL_FRect{float(q.x), float(q.y), float(q.w), float(q.h)}, c); }
  // A picture on `q`, tinted, flipped and turned by `degrees` clockwise on
  // screen. Unturned on the software renderer it is scaled beforehand and
  // copied pixel for pixel where the renderer would have put it.
  void picture(const Picture& pic, SDL_FRect q, Color c, int flip, float degrees) const {
    Op op;
    op.r = u8(c.r), op.g = u8(c.g), op.b = u8(c.b), op.a = u8(c.a);
    if (degrees == 0 && p.software_ && !clip::oversized(q, 0, p.target_w_, p.target_h_)) {
      const int w = int(q.w), h = int(q.h);
      if (w <= 0 || h <= 0) return;
      SDL_Texture* t = p.scaled(pic, w, h, flip);
      if (t != pic.tex || (w == pic.w && h == pic.h && flip == 0)) {
        op.kind = kCopy;
        op.tex = t;
        op.dst = {float(int(q.x)), float(int(q.y)), float(w), float(h)};
        return p.record(op);
      }
    }
    op.kind = kCopyF;
    op.tex = pic.tex;
    op.dst = q;
    op.angle = degrees;
    op.flip = uint32_t(flip);
    p.record(op);
  }
  void ellipse(SDL_FRect q, Color c) const {
    if (!(c.a > 0)) return;
    if (!p.disc_.tex) return fill(q, c);
    picture(p.disc_, q, c, 0, 0);
  }
  // A rounded rectangle in nine pieces on whole pixels, so that translucent
  // colours show no seams.
  void rounded(SDL_FRect q, Color c, float radius) const {
    int x0 = int(std::lround(q.x)), y0 = int(std::lround(q.y));
    int x1 = int(std::lround(q.x + q.w)), y1 = int(std::lround(q.y + q.h));
    int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0 || !(c.a > 0)) return;
    int rad = std::clamp(int(std::lround(radius)), 0, std::min(w, h) / 2);
    if (rad < 1 || !p.disc_.tex) return fill_px({x0, y0, w, h}, c);
    fill_px({x0 + rad, y0, w - 2 * rad, h}, c);
    fill_px({x0, y0 + rad, rad, h - 2 * rad}, c);
    fill_px({x1 - rad, y0 + rad, rad, h - 2 * rad}, c);
    // The corners: quarters of the disc, scaled beforehand to a disc of the
    // corner's size on the software renderer.
    SDL_Texture* t = p.scaled(p.disc_, 2 * rad, 2 * rad, 0);
    const int H = t == p.disc_.tex ? p.disc_.w / 2 : rad;
    Op op;
    op.kind = kCopy;
    op.tex = t;
    op.flags = kHasSrc;
    op.r = u8(c.r), op.g = u8(c.g), op.b = u8(c.b), op.a = u8(c.a);
    const SDL_Rect src[4] = {{0, 0, H, H}, {H, 0, H, H}, {0, H, H, H}, {H, H, H, H}};
    const SDL_Rect dst[4] = {{x0, y0, rad, rad}, {x1 - rad, y0, rad, rad}, {x0, y1 - rad, rad, rad}, {x1 - rad, y1 - rad, rad, rad}};
    for (int i = 0; i < 4; ++i) {
      op.src = src[i];
      op.dst = {float(dst[i].x), float(dst[i].y), float(dst[i].w), float(dst[i].h)};
      p.record(op);
    }
  }
  // A convex shape turned by `degrees` (counter-clockwise on screen) about the
  // centre of `q`: a rectangle, a rounded rectangle (corner radius `radius`
  // in pixels) or an ellipse, filled as a fan of triangles.
  void turned(SDL_FRect q, Color c, float degrees, Shape shape, float radius) const {
    if (!(c.a > 0) || q.w <= 0 || q.h <= 0) return;
    const float cx = q.x + q.w / 2, cy = q.y + q.h / 2, hw = q.w / 2, hh = q.h / 2;
    std::vector<SDL_FPoint> pts;
    if (shape == Shape::Circle) {
      for (int i = 0; i < 48; ++i) {
        float a = float(i) * 6.2831853f / 48;
        pts.push_back({hw * std::cos(a), hh * std::sin(a)});
      }
    } else if (shape == Shape::Rounded) {
      float rad = std::clamp(radius, 0.0f, std::min(hw, hh));
      const float ox[4] = {hw - rad, -(hw - rad), -(hw - rad), hw - rad};
      const float oy[4] = {hh - rad, hh - rad, -(hh - rad), -(hh - rad)};
      for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= 8; ++i) {
          float a = (float(k) + float(i) / 8) * 1.5707963f;
          pts.push_back({ox[k] + rad * std::cos(a), oy[k] + rad * std::sin(a)});
        }
    } else {
      pts = {{hw, hh}, {-hw, hh}, {-hw, -hh}, {hw, -hh}};
    }
    // Screen y points down: a counter-clockwise turn as seen is a negative angle here.
    const float a = -degrees * 0.017453292f, ca = std::cos(a), sa = std::sin(a);
    SDL_Color col{u8(c.r), u8(c.g), u8(c.b), u8(c.a)};
    Canvas& cv = p.canvas_;
    Op op;
    op.kind = kGeometry;
    op.first = uint32_t(cv.verts.size());
    op.ifirst = uint32_t(cv.idx.size());
    cv.verts.push_back({{cx, cy}, col, {0, 0}});
    for (const auto& pt : pts) cv.verts.push_back({{cx + ca * pt.x - sa * pt.y, cy + sa * pt.x + ca * pt.y}, col, {0, 0}});
    const int n = int(pts.size());
    for (int i = 0; i < n; ++i) cv.idx.insert(cv.idx.end(), {0, 1 + i, 1 + (i + 1) % n});
    op.count = uint32_t(cv.verts.size()) - op.first;
    op.icount = uint32_t(cv.idx.size()) - op.ifirst;
    p.record(op);
  }
  void outline(SDL_FRect q, Color c, float width) const {
    float t = std::max(1.0f, width);
    fill(SDL_FRect{q.x, q.y, q.w, t}, c);
    fill(SDL_FRect{q.x, q.y + q.h - t, q.w, t}, c);
    fill(SDL_FRect{q.x, q.y + t, t, q.h - 2 * t}, c);
    fill(SDL_FRect{q.x + q.w - t, q.y + t, t, q.h - 2 * t}, c);
  }
  void lines(const SDL_FPoint* pts, int n, Color c) const {
    Op op;
    op.kind = kLines;
    op.r = u8(c.r), op.g = u8(c.g), op.b = u8(c.b), op.a = u8(c.a);
    op.first = uint32_t(p.canvas_.pts.size());
    op.count = uint32_t(n);
    p.canvas_.pts.insert(p.canvas_.pts.end(), pts, pts + n);
    p.record(op);
  }
  void clip(const SDL_Rect* r) const {
    Op op;
    op.kind = kClipOp;
    if (r) op.flags = kClipOn, op.src = *r;
    p.record(op);
  }
};

void Player::record_clip(const SDL_Rect* r) { Pen{*this, {}, 0}.clip(r); }

void Player::record_fill(SDL_FRect q, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  Op op;
  op.kind = kFill;
  op.r = r, op.g = g, op.b = b, op.a = a;
  op.dst = q;
  record(op);
}

// Empties the four recorded arrays but keeps their storage for the next frame. The bounds, clips
// and keys are left alone, as measure() resizes and refills them.
void Player::Canvas::reset() {
  ops.clear();
  verts.clear();
  idx.clear();
  pts.clear();
}

bool Player::Canvas::same(const Canvas& o) const {
  // The texture pointer and 72 bytes of fields: no padding on 64-bit or 32-bit (wasm) targets.
  static_assert(sizeof(Op) == sizeof(SDL_Texture*) + 72, "ops are compared as bytes: no padding");
  // Sizes are compared first, so the byte comparison never reads past the shorter array, and an
  // empty array's pointer is never handed to it.
  auto eq = [](const auto& a, const auto& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
  };
  return eq(ops, o.ops) && eq(verts, o.verts) && eq(idx, o.idx) && eq(pts, o.pts);
}

Player::Picture Player::make_picture(SDL_Surface* s) {
  Picture p;
  if (!s) return p;
  p.tex = SDL_CreateTextureFromSurface(renderer_, s);
  if (!p.tex) {
    SDL_FreeSurface(s);
    return p;
  }
  SDL_SetTextureBlendMode(p.tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(p.tex, SDL_ScaleModeLinear);
  stamp(p.tex);
  p.id = next_picture_++;
  p.w = s->w;
  p.h = s->h;
  // The software renderer scales and turns from the pixels; a hardware one as it draws.
  if (software_) {
    p.surf = s;
    SDL_SetTextureUserData(p.tex, s);  // for replay_turned
    if (!SDL_MUSTLOCK(s) && s->format->BytesPerPixel == 4)
      drawn_boxes_[s] = drawn_box({static_cast<uint8_t*>(s->pixels), s->w, s->h, s->pitch});
  } else {
    SDL_FreeSurface(s);
  }
  return p;
}

const Player::Picture* Player::image(const std::string& file) {
  auto it = images_.find(file);
  if (it != images_.end()) return it->second.tex ? &it->second : nullptr;
  Picture pic;
  {
    std::string data, problem;
    if (!read_media_file_in(images_dir_, TextKind::Image, file, data, problem)) {
      world_->log("image " + quoted_value(file) + ": " + problem + "; drawing its shape");
    } else {
      SDL_Surface* conv = decode_picture(data, picture_format_, problem);  // within the budget, or refused
      pic = make_picture(conv);
      if (!pic.tex) {
        if (conv) problem = std::string("cannot be read (") + SDL_GetError() + ")";
        world_->log("image " + quoted_value(file) + ": images/" + printable(file) + " " + problem + "; drawing its shape");
      }
    }
  }
  auto& kept = images_[file] = pic;
  return kept.tex ? &kept : nullptr;
}

// Returns a copy of the picture at exactly w x h, made once and cached. Whenever that is
// impossible or needless the original texture comes back, so callers compare the pointer to know
// which one they hold.
SDL_Texture* Player::scaled(const Picture& p, int w, int h, int flip) {
  if (!software_ || !p.surf || w <= 0 || h <= 0) return p.tex;
  if (w == p.w && h == p.h && flip == 0) return p.tex;
  if (w > kMaxSide || h > kMaxSide || size_t(w) * size_t(h) > kMaxPixels) return p.tex;
  // Flip takes the low bits, height starts at bit 4, width at bit 18 and the picture id at bit 32.
  // The largest side, 4096, is bit 12, so it reaches bit 16 as a height and bit 30 as a width,
  // clear of its neighbour. Raising kMaxSide to 16384 would make heights run into widths.
  const uint64_t key = uint64_t(p.id) << 32 | uint64_t(w) << 18 | uint64_t(h) << 4 | uint64_t(flip);
  auto it = scaled_.find(key);
  if (it != scaled_.end()) {
    it->second.used = draw_count_;
    return it->second.tex;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, p.surf->format->format);
  if (!s) return p.tex;
  // The same smooth scaling the renderer does when it scales as it draws.
  if (SDL_SoftStretchLinear(p.surf, nullptr, s, nullptr) != 0) {
    SDL_FreeSurface(s);
    return p.tex;
  }
  auto* px = static_cast<uint8_t*>(s->pixels);
  // The flip is applied to the scaled pixels, row by row through the pitch, because a row in
  // memory may be longer than w pixels.
  if (flip & SDL_FLIP_HORIZONTAL)
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(px + ptrdiff_t(y) * s->pitch);
      std::reverse(row, row + w);
    }
  // Swaps rows from the outside in. With h = 5, rows 0 and 4 and rows 1 and 3 change places and
  // row 2 stays.
  if (flip & SDL_FLIP_VERTICAL)
    for (int y = 0; y < h / 2; ++y)
      std::swap_ranges(px + ptrdiff_t(y) * s->pitch, px + ptrdiff_t(y) * s->pitch + w * 4,
                       px + ptrdiff_t(h - 1 - y) * s->pitch);
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
  SDL_FreeSurface(s);
  if (!t) return p.tex;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  Cached c;
  c.tex = t;
  c.used = draw_count_;
  c.bytes = size_t(w) * size_t(h) * 4;
  c.w = w, c.h = h;
  // One byte count covers both scaled pictures and text pictures; sweep_caches() subtracts the
  // same amount when the entry goes.
  cache_bytes_ += c.bytes;
  scaled_[key] = c;
  stamp(t);
  return t;
}

void Player::sweep_glyphs() {
  // Only after the frame is drawn, and never a glyph this frame drew: its steps hold the texture.
  for (auto it = glyphs_.begin(); it != glyphs_.end();) {
    if (it->second.used != draw_count_) {
      if (it->second.tex) SDL_DestroyTexture(it->second.tex);
      it = glyphs_.erase(it);
    } else {
      ++it;
    }
  }
}

void Player::sweep_caches() {
  // Everything not drawn lately; when still too much is kept, all not drawn this frame.
  for (uint64_t keep : {kKeepDraws, uint64_t(0)}) {
    if (keep == 0 && cache_bytes_ <= kMaxCacheBytes) break;
    for (auto* m : {&scaled_, &texts_})
      for (auto it = m->begin(); it != m->end();) {
        // With a keep of 60, an entry last used at draw 100 goes at draw 161. The second pass has
        // a keep of 0 and spares just the entries used in this very draw, whose textures the
        // frame's steps still hold.
        if (it->second.used + keep < draw_count_) {
          if (it->second.tex) SDL_DestroyTexture(it->second.tex);
          cache_bytes_ -= it->second.bytes;
          it = m->erase(it);
        } else {
          ++it;
        }
      }
  }
}

// Finds or makes the picture of one character at one whole pixel size, and marks it as used in
// this draw so that sweep_glyphs() spares it. A character the font cannot raster is stored without
// a texture, so callers must check tex and the raster is not tried on each draw.
const Player::Glyph& Player::glyph(char32_t cp, int px) {
  const uint64_t key = uint64_t(px) << 32 | uint64_t(cp);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) {
    it->second.used = draw_count_;
    return it->second;
  }
  Glyph g;
  g.used = draw_count_;
  GlyphBitmap bm;
  if (world_->font().raster(cp, px, bm)) {
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, bm.width, bm.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surf) {
      for (int y = 0; y < bm.height; ++y) {
        auto* row = static_cast<uint8_t*>(surf->pixels) + ptrdiff_t(y) * surf->pitch;
        for (int x = 0; x < bm.width; ++x) {
          uint8_t* q = row + 4 * x;
          // White with the coverage as alpha: the texture's colour modulation then tints it, and
          // one picture serves text of any colour.
          q[0] = q[1] = q[2] = 255;
          q[3] = bm.alpha[size_t(y) * size_t(bm.width) + size_t(x)];
        }
      }
      g.tex = SDL_CreateTextureFromSurface(renderer_, surf);
      SDL_FreeSurface(surf);
      if (g.tex) {
        SDL_SetTextureBlendMode(g.tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(g.tex, SDL_ScaleModeLinear);
        stamp(g.tex);
      }
    }
    g.w = bm.width;
    g.h = bm.height;
    g.left = bm.left;
    g.top = bm.top;
  }
  return glyphs_[key] = g;
}

namespace {

// What a text picture shows, as a cache key: its place within a pixel (in
// eighths), its size and colour, and every glyph with its position.
uint64_t text_key(const TextLayout& l, int fx, int fy, int px, float em, Color color) {
  uint64_t key = 14695981039346656037ull;
  key = fnv(key, fx);
  key = fnv(key, fy);
  key = fnv(key, px);
  key = fnv(key, em);
  key = fnv(key, color);
  key = fnv(key, l.ascender);
  key = fnv(key, l.line_height);
  for (const LaidLine& line : l.lines) {
    key = fnv(key, line.first);
    key = fnv(key, line.count);
  }
  for (const LaidGlyph& g : l.glyphs) {
    key = fnv(key, g.cp);
    key = fnv(key, g.x);
    key = fnv(key, g.marked);
    if (g.marked) key = fnv(key, g.color);
  }
  return key;
}

// A glyph's coverage scaled to w x h, as the renderer scales a glyph it draws;
// false when there is no memory for it.
bool scale_glyph(GlyphBitmap& bm, int w, int h) {
  SDL_Surface* a = SDL_CreateRGBSurfaceWithFormat(0, bm.width, bm.height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* b = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!a || !b) {
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
    return false;
  }
  for (int y = 0; y < bm.height; ++y)
    for (int x = 0; x < bm.width; ++x)
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(a->pixels) + ptrdiff_t(y) * a->pitch)[x] =
          uint32_t(bm.alpha[size_t(y) * size_t(bm.width) + size_t(x)]) << 24 | 0xffffff;
  SDL_SoftStretchLinear(a, nullptr, b, nullptr);
  bm.width = w, bm.height = h;
  bm.alpha.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      bm.alpha[size_t(y) * size_t(w) + size_t(x)] =
          uint8_t(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(b->pixels) + ptrdiff_t(y) * b->pitch)[x] >> 24);
  SDL_FreeSurface(a);
  SDL_FreeSurface(b);
  return true;
}

// A glyph's coverage in colour `gc` over the picture at (x0, y0); where glyphs
// touch, one goes over the other as drawn one after the other.
void blend_glyph(SDL_Surface* s, const GlyphBitmap& bm, int x0, int y0, Color gc) {
  const SDL_PixelFormat* f = s->format;
  const uint8_t cr = u8(gc.r), cg = u8(gc.g), cb = u8(gc.b), ca = u8(gc.a);
  for (int y = 0; y < bm.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + ptrdiff_t(y0 + y) * s->pitch);
    for (int x = 0; x < bm.width; ++x) {
      const uint32_t a = uint32_t(bm.alpha[size_t(y) * size_t(bm.width) + size_t(x)]) * ca / 255;
      if (a == 0) continue;
      uint32_t& d = row[x0 + x];
      uint8_t dr, dg, db, da;
      SDL_GetRGBA(d, f, &dr, &dg, &db, &da);
      if (da == 0) {
        d = SDL_MapRGBA(f, cr, cg, cb, uint8_t(a));
        continue;
      }
      const uint32_t oa = a * 255 + da * (255 - a);
      auto over = [&](uint32_t sc, uint32_t dc) { return uint8_t((sc * a * 255 + dc * da * (255 - a)) / oa); };
      d = SDL_MapRGBA(f, over(cr, dr), over(cg, dg), over(cb, db), uint8_t(oa / 255));
    }
  }
}

}  // namespace

bool Player::draw_text_picture(const TextLayout& l, float left, float top, float em, Color color) {
  const int px = std::clamp(int(std::lround(em)), 1, 256);
  const float k = em / float(px);
  const float lh = l.line_height * em;
  // Too large for one picture: drawn glyph by glyph, only the shown part.
  float widest = 0;
  for (const LaidLine& line : l.lines) widest = std::max(widest, (line.x + line.width) * em);
  if (!(float(l.lines.size()) * lh + 2 * em < float(kMaxSide)) || !(widest + 2 * em < float(kMaxSide)) ||
      (float(l.lines.size()) * lh + 2 * em) * (widest + 2 * em) > float(kMaxPixels))
    return false;
  // The picture goes on whole pixels; the glyphs inside it sit where they
  // would sit drawn one by one from the exact origin (to an eighth of a pixel).
  const float ox = std::floor(left), oy = std::floor(top);
  const int fx = int((left - ox) * 8), fy = int((top - oy) * 8);
  const uint64_t key = text_key(l, fx, fy, px, em, color);
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    // Where each glyph goes from the text's origin (whole pixels, as drawn one by one).
    struct Place {
      int x, y, w, h;  // the glyph's picture is scaled to w x h when that is not its own size
      const LaidGlyph* g;
    };
    std::vector<Place> places;
    const float lx = left - ox, ty = top - oy;
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (size_t i = 0; i < l.lines.size(); ++i) {
      const LaidLine& line = l.lines[i];
      const float baseline = std::round(ty + float(i) * lh + l.ascender * em);
      for (uint32_t gi = line.first; gi < line.first + line.count; ++gi) {
        const LaidGlyph& lg = l.glyphs[gi];
        if (lg.cp == U' ') continue;
        const Glyph& g = glyph(lg.cp, px);
        if (!g.tex) continue;
        Place pl{int(std::floor(std::round(lx + lg.x * em) + float(g.left) * k)),
                 int(std::floor(baseline - float(g.top) * k)), int(float(g.w) * k), int(float(g.h) * k), &lg};
        if (pl.w <= 0 || pl.h <= 0) continue;
        places.push_back(pl);
        x0 = std::min(x0, pl.x), y0 = std::min(y0, pl.y);
        x1 = std::max(x1, pl.x + pl.w), y1 = std::max(y1, pl.y + pl.h);
      }
    }
    Cached c;
    if (!places.empty()) {
      const int w = x1 - x0, h = y1 - y0;
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, picture_format_);
      if (!s) return false;
      SDL_memset(s->pixels, 0, size_t(s->pitch) * size_t(h));
      GlyphBitmap bm;
      for (const Place& pl : places) {
        if (!world_->font().raster(pl.g->cp, px, bm)) continue;
        if ((pl.w != bm.width || pl.h != bm.height) && !scale_glyph(bm, pl.w, pl.h)) continue;
        Color gc = pl.g->marked ? Color{pl.g->color.r, pl.g->color.g, pl.g->color.b, pl.g->color.a * color.a} : color;
        blend_glyph(s, bm, pl.x - x0, pl.y - y0, gc);
      }
      c.tex = SDL_CreateTextureFromSurface(renderer_, s);
      SDL_FreeSurface(s);
      if (!c.tex) return false;
      SDL_SetTextureBlendMode(c.tex, SDL_BLENDMODE_BLEND);
      c.x = x0, c.y = y0, c.w = w, c.h = h;
      c.bytes = size_t(w) * size_t(h) * 4;
      cache_bytes_ += c.bytes;
      stamp(c.tex);
    }
    it = texts_.emplace(key, c).first;
  }
  Cached& c = it->second;
  c.used = draw_count_;
  if (!c.tex) return true;  // only spaces
  Op op;
  op.kind = kCopy;
  op.tex = c.tex;
  op.dst = {ox + float(c.x), oy + float(c.y), float(c.w), float(c.h)};
  record(op);
  return true;
}

void Player::draw_layout(const TextLayout& l, float left, float top, float em, Color color) {
  // Text smaller than two pixels to the em is left out; the negated tests also turn away values
  // that are not numbers.
  if (!(em >= 2) || !(color.a > 0) || l.lines.empty()) return;
  if (!world_->font().has_glyphs()) {
    if (!font_logged_) world_->log("the font has no glyph pictures; text is not drawn");
    font_logged_ = true;
    return;
  }
  if (draw_text_picture(l, left, top, em, color)) return;
  // Pictures are made at whole pixel sizes up to 256 and scaled to the em.
  const int px = std::clamp(int(std::lround(em)), 1, 256);
  const float k = em / float(px);
  const float lh = l.line_height * em;
  size_t first = top + lh < 0 ? size_t((-top) / lh) : 0;
  for (size_t i = first; i < l.lines.size(); ++i) {
    float y = top + float(i) * lh;
    if (y > float(target_h_)) break;
    const LaidLine& line = l.lines[i];
    // Lines may start at different places, so one off the side is skipped and the next still
    // looked at. Going down the page, by contrast, the first line below the frame ends the loop.
    if (left + (line.x + line.width) * em < 0 || left + line.x * em > float(target_w_)) continue;
    const float baseline = y + l.ascender * em;
    for (uint32_t gi = line.first; gi < line.first + line.count; ++gi) {
      const LaidGlyph& lg = l.glyphs[gi];
      float gx = left + lg.x * em;
      if (gx > float(target_w_)) break;
      if (gx + lg.advance * em < 0 || lg.cp == U' ') continue;
      const Glyph& g = glyph(lg.cp, px);
      if (!g.tex) continue;
      Color c = lg.marked ? Color{lg.color.r, lg.color.g, lg.color.b, lg.color.a * color.a} : color;
      Op op;
      op.kind = kCopyF;
      op.tex = g.tex;
      op.r = u8(c.r), op.g = u8(c.g), op.b = u8(c.b), op.a = u8(c.a);
      op.dst = {std::round(gx) + float(g.left) * k, std::round(baseline) - float(g.top) * k, float(g.w) * k,
                float(g.h) * k};
      record(op);
    }
  }
}

void Player::draw(World& world) {
  if (!renderer_) return;
  Engine& w = Engine::of(world);  // the renderer's side of the world
  if (w.input().toggle_debug) debug_ = !debug_;
  if (drawn_serial_ != 0 && w.scene_serial() != drawn_serial_ && on_scene_change) on_scene_change(drawn_scene_);
  if (!ensure_target()) return;
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  const bool can_direct = software_ && ow == target_w_ && oh == target_h_;
  ++draw_count_;
  canvas_.reset();
  unstamped_ = false;
  draw_scene(w);
  draw_ads(w);
  if (inspector_ && inspector_->is_open()) draw_inspector(w);
  if (debug_) draw_overlay(w);
  if (!notice_.empty() && SDL_GetTicks() < notice_until_) draw_notice(w);
  if (!problems_.empty()) draw_problems(w);
  measure(canvas_);
  // Nothing is drawn when the drawing is the last frame's; only the changed
  // parts when they are small; else the whole frame.
  enum class Plan { Keep, Parts, Whole } plan = Plan::Whole;
  if (!stale_ && !unstamped_) {
    if (canvas_.same(last_)) plan = Plan::Keep;
    else if (partial_ && changed_parts(parts_)) plan = Plan::Parts;
  }
  // Frames drawn whole one after another go straight into the window where
  // they can; one that builds on the last frame's pixels needs them kept, in
  // the frame texture, or in a window that keeps them.
  whole_run_ = plan == Plan::Whole ? whole_run_ + 1 : 0;
  const bool direct = can_direct && (window_keeps_ || (plan == Plan::Whole && whole_run_ > 1));
  if (direct != direct_) {
    direct_ = direct;
    plan = Plan::Whole;  // the frame's new place holds an older frame
  }
#ifdef __EMSCRIPTEN__
  if (plan == Plan::Parts)
    for (const SDL_Rect& r : parts_) mark_changed(r);
  else if (plan == Plan::Whole)
    mark_changed({0, 0, target_w_, target_h_});
#endif
  switch (plan) {
    case Plan::Keep:
      ++kept_count_;
      break;
    case Plan::Parts:
      for (const SDL_Rect& r : parts_) replay(&r);
      ++partial_count_;
      std::swap(canvas_, last_);
      break;
    case Plan::Whole:
      replay();
      std::swap(canvas_, last_);
      break;
  }
  stale_ = false;
  kept_ = plan == Plan::Keep;
  if (!kept_) shown_ = false;
  if (draw_count_ % 30 == 0 || cache_bytes_ > kMaxCacheBytes) sweep_caches();
  if (glyphs_.size() > max_glyphs_) sweep_glyphs();  // many sizes or scripts seen
  drawn_serial_ = w.scene_serial();
  drawn_scene_ = w.scene_name();
}

namespace {

// A negative width means no clipping. A width of 0 is a real clip that hides everything, so the
// two must not be confused.
constexpr SDL_Rect kNoClip{0, 0, -1, -1};

// The whole pixels a box of float corners may touch, `margin` pixels wider
// each way; the whole frame when a corner is not a number.
SDL_Rect pixel_box(float x0, float y0, float x1, float y1, int margin, int w, int h) {
  if (!(x0 <= x1) || !(y0 <= y1)) return {0, 0, w, h};
  constexpr float kFar = 1 << 24;
  // The clamp keeps the conversion to int defined and the sums below from overflowing. From 2.3 to
  // 5.1 with a margin of 1, the box starts at 2 - 1 = 1 and ends at 6 + 1 = 7.
  auto lo = [&](float v) { return int(std::floor(std::clamp(v, -kFar, kFar))) - margin; };
  auto hi = [&](float v) { return int(std::ceil(std::clamp(v, -kFar, kFar))) + margin; };
  const int l = lo(x0), t = lo(y0);
  return {l, t, hi(x1) - l, hi(y1) - t};
}

bool contains(const SDL_Rect& outer, const SDL_Rect& in) {
  return in.x >= outer.x && in.y >= outer.y && in.x + in.w <= outer.x + outer.w && in.y + in.h <= outer.y + outer.h;
}

// A few disjoint rectangles: one added over others is merged with them into
// their bounding rectangle; past `kMaxParts`, the two whose merge adds the
// least area become one.
constexpr size_t kMaxParts = 8;
void add_part(std::vector<SDL_Rect>& parts, SDL_Rect q) {
  if (q.w <= 0 || q.h <= 0) return;
  for (size_t i = 0; i < parts.size();) {
    if (SDL_HasIntersection(&parts[i], &q)) {
      SDL_UnionRect(&parts[i], &q, &q);
      parts.erase(parts.begin() + std::ptrdiff_t(i));
      // The merged rectangle has grown and may now reach parts already passed over, so the search
      // starts again.
      i = 0;
    } else {
      ++i;
    }
  }
  parts.push_back(q);
  if (parts.size() <= kMaxParts) return;
  auto area = [](const SDL_Rect& r) { return int64_t(r.w) * r.h; };
  size_t bi = 0, bj = 1;
  int64_t best = INT64_MAX;
  for (size_t i = 0; i < parts.size(); ++i)
    for (size_t j = i + 1; j < parts.size(); ++j) {
      SDL_Rect u;
      SDL_UnionRect(&parts[i], &parts[j], &u);
      // Picks the pair whose bounding box wastes the least area. Two 10 x 10 squares side by side
      // do not intersect, but their union of 200 pixels adds nothing, so they are a perfect match.
      if (int64_t grow = area(u) - area(parts[i]) - area(parts[j]); grow < best) best = grow, bi = i, bj = j;
    }
  SDL_Rect u;
  SDL_UnionRect(&parts[bi], &parts[bj], &u);
  // bj is greater than bi, so it goes first; erasing bi first would shift bj by one.
  parts.erase(parts.begin() + std::ptrdiff_t(bj));
  parts.erase(parts.begin() + std::ptrdiff_t(bi));
  // The union may overlap other parts, so it goes through the same merging. This ends, since the
  // list is one shorter each time.
  add_part(parts, u);
}

// Hashes eight bytes at a time for speed and the odd bytes at the end one by one. The copy into v
// avoids reading a word from an unaligned address. The value depends on the machine's byte order,
// so it serves only within one run.
uint64_t mix_words(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (; n >= 8; n -= 8, p += 8) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    h = (h ^ v) * 0x9e3779b97f4a7c15ull;
    h ^= h >> 29;
  }
  for (; n > 0; --n, ++p) h = (h ^ *p) * 1099511628211ull;
  return h;
}

}  // namespace

static_assert(sizeof(SDL_Vertex) == 20 && sizeof(SDL_FPoint) == 8, "vertices are compared as bytes");

// Two frames' ops compare by what they draw: where their vertices sit in the
// frame's arrays does not count.
bool Player::Canvas::same_op(size_t i, const Canvas& o, size_t j) const {
  Op a = ops[i], b = o.ops[j];
  a.first = a.ifirst = b.first = b.ifirst = 0;
  // The clip counts as part of a step: the same fill under another clip paints other pixels. The
  // counts are still in the compared bytes, so the arrays compared below have equal lengths.
  if (std::memcmp(&a, &b, sizeof a) != 0 || std::memcmp(&clips[i], &o.clips[j], sizeof(SDL_Rect)) != 0) return false;
  const Op &x = ops[i], &y = o.ops[j];
  if (x.kind == kGeometry)
    return std::memcmp(verts.data() + x.first, o.verts.data() + y.first, x.count * sizeof(SDL_Vertex)) == 0 &&
           std::memcmp(idx.data() + x.ifirst, o.idx.data() + y.ifirst, x.icount * sizeof(int)) == 0;
  if (x.kind == kLines) return std::memcmp(pts.data() + x.first, o.pts.data() + y.first, x.count * sizeof(SDL_FPoint)) == 0;
  return true;
}

void Player::measure(Canvas& c) const {
  const size_t n = c.ops.size();
  c.bounds.resize(n);
  c.clips.resize(n);
  c.keys.resize(n);
  const int W = target_w_, H = target_h_;
  const SDL_Rect frame{0, 0, W, H};
  SDL_Rect clip = kNoClip;
  for (size_t i = 0; i < n; ++i) {
    const Op& op = c.ops[i];
    if (op.kind == kClipOp) {
      clip = op.flags & kClipOn ? op.src : kNoClip;
      c.bounds[i] = {0, 0, 0, 0};
      c.clips[i] = clip;
      c.keys[i] = 0;
      continue;
    }
    const SDL_FRect& d = op.dst;
    SDL_Rect q = frame;
    switch (op.kind) {
      case kFill:
      case kCopy:
      case kCopyF:
        if (op.kind == kCopyF && op.angle != 0) {  // turned about its centre: the turned rectangle's box
          const float a = op.angle * 0.017453292f, ca = std::fabs(std::cos(a)), sa = std::fabs(std::sin(a));
          const float cx = d.x + d.w / 2, cy = d.y + d.h / 2, w = std::fabs(d.w), h = std::fabs(d.h);
          const float rx = (w * ca + h * sa) / 2, ry = (w * sa + h * ca) / 2;
          // A pixel more than the edges' fade: turned on whole pixels (sdl_turn.cpp) it may sit 1.5 off.
          q = pixel_box(cx - rx, cy - ry, cx + rx, cy + ry, 3, W, H);
        } else {
          q = pixel_box(std::min(d.x, d.x + d.w), std::min(d.y, d.y + d.h), std::max(d.x, d.x + d.w),
                        std::max(d.y, d.y + d.h), 1, W, H);
        }
        break;
      case kGeometry:
      case kLines: {
        float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (uint32_t k = 0; k < op.count; ++k) {
          const SDL_FPoint& p = op.kind == kGeometry ? c.verts[op.first + k].position : c.pts[op.first + k];
          x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        if (op.count == 0) x0 = y0 = x1 = y1 = 0;
        q = pixel_box(x0, y0, x1, y1, 2, W, H);
        break;
      }
      default:  // the clear, and anything else: the whole frame
        break;
    }
    if (!SDL_IntersectRect(&q, &frame, &q) || (clip.w >= 0 && !SDL_IntersectRect(&q, &clip, &q))) q = {0, 0, 0, 0};
    c.bounds[i] = q;
    c.clips[i] = clip;
    Op key = op;
    key.first = key.ifirst = 0;
    uint64_t h = mix_words(14695981039346656037ull, &key, sizeof key);
    h = mix_words(h, &clip, sizeof clip);
    if (op.kind == kGeometry) {
      h = mix_words(h, c.verts.data() + op.first, op.count * sizeof(SDL_Vertex));
      h = mix_words(h, c.idx.data() + op.ifirst, op.icount * sizeof(int));
    } else if (op.kind == kLines) {
      h = mix_words(h, c.pts.data() + op.first, op.count * sizeof(SDL_FPoint));
    }
    c.keys[i] = h;
  }
}

bool Player::exact_when_clipped(const Op& op) const {
  switch (op.kind) {
    case kClear:
    case kFill:
      return true;
    case kCopy:
    case kCopyF: {
      // An unscaled, unturned copy onto whole pixels: clipping only leaves pixels out.
      if (op.angle != 0 || op.flip != 0) return false;
      const SDL_FRect& d = op.dst;
      // Asked of kCopyF only, as kCopy has its place cut to whole pixels when it is replayed.
      if (op.kind == kCopyF && (d.x != std::floor(d.x) || d.y != std::floor(d.y) || d.w != std::floor(d.w) ||
                                d.h != std::floor(d.h)))
        return false;
      int sw = op.src.w, sh = op.src.h;
      if (!(op.flags & kHasSrc) && SDL_QueryTexture(op.tex, nullptr, nullptr, &sw, &sh) != 0) return false;
      return int(d.w) == sw && int(d.h) == sh;
    }
    default:  // scaled, turned, triangles, lines: the renderer may place them differently when clipped
      return false;
  }
}

// Finds the rectangles to repaint so that the last frame's pixels become this frame's. False means
// that a whole frame is the better choice, and out is then of no use. Both canvases must have been
// measured.
bool Player::changed_parts(std::vector<SDL_Rect>& out) {
  out.clear();
  const Canvas &a = last_, &b = canvas_;
  // The drawing steps of both frames; clip steps are part of the steps they clip.
  std::vector<uint32_t>& A = diff_a_;
  std::vector<uint32_t>& B = diff_b_;
  A.clear(), B.clear();
  for (size_t i = 0; i < a.ops.size(); ++i)
    if (a.ops[i].kind != kClipOp) A.push_back(uint32_t(i));
  for (size_t i = 0; i < b.ops.size(); ++i)
    if (b.ops[i].kind != kClipOp) B.push_back(uint32_t(i));
  auto eq = [&](int i, int j) {
    // The key turns most unequal pairs away quickly; the full comparison then makes sure, as two
    // different steps may share a hash.
    return a.keys[A[size_t(i)]] == b.keys[B[size_t(j)]] && a.same_op(A[size_t(i)], b, B[size_t(j)]);
  };
  // Steps the two frames share keep their order (a common subsequence, found
  // by Myers' difference algorithm); the others are removed or added steps,
  // whose places are redrawn. A pixel outside them meets the same steps in
  // the same order in both frames, so it keeps its colour.
  int lo = 0, n = int(A.size()), m = int(B.size());
  while (lo < n && lo < m && eq(lo, lo)) ++lo;
  while (n > lo && m > lo && eq(n - 1, m - 1)) --n, --m;
  // What is left once the common start and end are cut off. For the steps P Q R against P X R only
  // Q and X remain, so N and M are both 1.
  const int N = n - lo, M = m - lo;
  constexpr int kMaxEdits = 200;  // more changed steps than this: drawn whole
  // Steps of one frame whose hash the other lacks must be removed or added:
  // a quick count that gives up early on a frame where most steps changed.
  if (N + M > kMaxEdits) {
    std::vector<uint64_t>& ka = diff_keys_a_;
    std::vector<uint64_t>& kb = diff_keys_b_;
    ka.clear(), kb.clear();
    for (int i = lo; i < n; ++i) ka.push_back(a.keys[A[size_t(i)]]);
    for (int j = lo; j < m; ++j) kb.push_back(b.keys[B[size_t(j)]]);
    std::sort(ka.begin(), ka.end());
    std::sort(kb.begin(), kb.end());
    int shared = 0;
    // Walks both sorted lists and counts the keys they share, repeats included. With 150 and 120
    // steps of which 30 are shared, at least 270 - 60 = 210 edits are needed, and the search is
    // not started.
    for (size_t i = 0, j = 0; i < ka.size() && j < kb.size();) {
      if (ka[i] < kb[j]) ++i;
      else if (kb[j] < ka[i]) ++j;
      else ++shared, ++i, ++j;
    }
    if (N + M - 2 * shared > kMaxEdits) return false;
  }
  const int max_d = std::min(N + M, kMaxEdits);
  const int off = max_d + 1;
  // v[off + k] is the furthest x reached on diagonal k = x - y. The spare slot at each end lets
  // the search read k - 1 and k + 1 on the outermost diagonals.
  std::vector<int> v(size_t(2 * max_d + 3), 0);
  std::vector<std::vector<int>>& trace = diff_trace_;
  trace.clear();
  int found = -1;
  for (int d = 0; d <= max_d && found < 0; ++d) {
    // Kept as it stood before round d, that is, with the results of round d - 1. The way back
    // below needs exactly that state to see where each move came from.
    trace.push_back(v);
    for (int k = -d; k <= d; k += 2) {
      // Either keep x and take a step of the new frame, or move x on by one and drop a step of the
      // old frame, whichever gets further. Round 0 reads the spare slot for k = 1, which is 0, and
      // so starts at the origin.
      int x = k == -d || (k != d && v[size_t(off + k - 1)] < v[size_t(off + k + 1)]) ? v[size_t(off + k + 1)]
                                                                                        : v[size_t(off + k - 1)] + 1;
      int y = x - k;
      while (x < N && y < M && eq(lo + x, lo + y)) ++x, ++y;
      v[size_t(off + k)] = x;
      if (x >= N && y >= M) {
        found = d;
        break;
      }
    }
  }
  if (found < 0) return false;
  const int W = target_w_, H = target_h_;
  // Walks from the end back to the start, one edit a round; runs of equal steps are jumped over
  // and add no part. For Q against X, d = 2 goes from (1, 1) to (1, 0) and adds X's box, then d =
  // 1 goes to (0, 0) and adds Q's box.
  for (int d = found, x = N, y = M; d > 0; --d) {
    const std::vector<int>& pv = trace[size_t(d)];
    const int k = x - y;
    // Must be the same choice as in the search above, ties included, or the way back would leave
    // the path that was found.
    const bool down = k == -d || (k != d && pv[size_t(off + k - 1)] < pv[size_t(off + k + 1)]);
    const int pk = down ? k + 1 : k - 1;
    const int px = pv[size_t(off + pk)], py = px - pk;
    if (down) add_part(out, b.bounds[B[size_t(lo + py)]]);  // a step this frame adds
    else add_part(out, a.bounds[A[size_t(lo + px)]]);       // a step the last frame had
    x = px, y = py;
  }
  // A step that would be drawn differently when clipped is drawn whole
  // wherever a part takes in some of it.
  for (bool grew = true; grew;) {
    grew = false;
    for (uint32_t i : B) {
      const SDL_Rect& q = b.bounds[i];
      if (q.w <= 0 || q.h <= 0) continue;
      bool cut = false;
      for (const SDL_Rect& r : out)
        if (SDL_HasIntersection(&r, &q) && !contains(r, q)) cut = true;
      // The box added may cut into further steps, so the pass repeats until none is left half
      // covered. Steps that stay exact under a clip, such as plain fills, may be cut and do not
      // make the parts grow.
      if (cut && !exact_when_clipped(b.ops[i])) {
        add_part(out, q);
        grew = true;
      }
    }
  }
  // Worth it up to half the frame; beyond that drawing the frame whole costs about the same.
  int64_t area = 0;
  for (const SDL_Rect& r : out) area += int64_t(r.w) * r.h;
  // The parts do not overlap, so their sum counts no pixel twice. In an 800 x 600 frame they may
  // cover up to 240000 pixels.
  return area * 2 <= int64_t(W) * H;
}

void Player::replay_copies(size_t i, size_t j) {
  const std::vector<Op>& ops = canvas_.ops;
  const Op& op = ops[i];
  if (j - i > 1) {
    int tw = 1, th = 1;
    SDL_QueryTexture(op.tex, nullptr, nullptr, &tw, &th);
    quad_.clear();
    quad_idx_.clear();
    for (size_t n = i; n < j; ++n) {
      const Op& o = ops[n];
      SDL_FRect s = o.flags & kHasSrc ? SDL_FRect{float(o.src.x), float(o.src.y), float(o.src.w), float(o.src.h)}
                                      : SDL_FRect{0, 0, float(tw), float(th)};
      float u0 = s.x / float(tw), v0 = s.y / float(th), u1 = (s.x + s.w) / float(tw), v1 = (s.y + s.h) / float(th);
      if (o.flip & SDL_FLIP_HORIZONTAL) std::swap(u0, u1);
      if (o.flip & SDL_FLIP_VERTICAL) std::swap(v0, v1);
      const float cx = o.dst.x + o.dst.w / 2, cy = o.dst.y + o.dst.h / 2, hw = o.dst.w / 2, hh = o.dst.h / 2;
      const float a = o.angle * 0.017453292f, ca = std::cos(a), sa = std::sin(a);
      const SDL_Color col{o.r, o.g, o.b, o.a};
      const float cxs[4] = {-hw, hw, hw, -hw}, cys[4] = {-hh, -hh, hh, hh};
      const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
      const int base = int(quad_.size());
      for (int c = 0; c < 4; ++c)
        quad_.push_back({{cx + ca * cxs[c] - sa * cys[c], cy + sa * cxs[c] + ca * cys[c]}, col, {us[c], vs[c]}});
      quad_idx_.insert(quad_idx_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    SDL_SetTextureColorMod(op.tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(op.tex, 255);
    SDL_RenderGeometry(renderer_, op.tex, quad_.data(), int(quad_.size()), quad_idx_.data(), int(quad_idx_.size()));
    return;
  }
  if (software_ && op.kind == kCopyF && (op.angle != 0 || op.flip != 0) && replay_turned(i)) return;
  SDL_SetTextureColorMod(op.tex, op.r, op.g, op.b);
  SDL_SetTextureAlphaMod(op.tex, op.a);
  const SDL_Rect* src = op.flags & kHasSrc ? &op.src : nullptr;
  if (op.kind == kCopy) {
    SDL_Rect d{int(op.dst.x), int(op.dst.y), int(op.dst.w), int(op.dst.h)};
    SDL_RenderCopy(renderer_, op.tex, src, &d);
  } else if (op.angle == 0 && op.flip == 0) {
    SDL_RenderCopyF(renderer_, op.tex, src, &op.dst);
  } else {
    SDL_RenderCopyExF(renderer_, op.tex, src, &op.dst, double(op.angle), nullptr, SDL_RendererFlip(op.flip));
  }
}

SDL_Surface* Player::window_pixels() {
  if (frame_target() || !software_) return nullptr;
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  int ow = 0, oh = 0;
  if (!s || SDL_MUSTLOCK(s) || s->format->BytesPerPixel != 4 || SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 ||
      ow != s->w || oh != s->h || SDL_RenderFlush(renderer_) != 0)
    return nullptr;
  return s;
}

// The same pixels as SDL's software renderer fills for `f`: its corner and
// size truncated to whole pixels, at least one pixel a side, inside the clip
// (a clear: inside the frame). The first row is written, then copied down:
// a row copy runs at memory speed where a pixel loop does not.
bool Player::fill_window(const SDL_FRect& f, Uint8 r, Uint8 g, Uint8 b, bool clear) {
  constexpr float kFar = 1 << 30;
  if (!(std::fabs(f.x) < kFar) || !(std::fabs(f.y) < kFar) || !(std::fabs(f.w) < kFar) || !(std::fabs(f.h) < kFar))
    return false;
  SDL_Surface* s = window_pixels();
  if (!s) return false;
  SDL_Rect vp;
  float sx = 0, sy = 0;
  SDL_RenderGetViewport(renderer_, &vp);
  SDL_RenderGetScale(renderer_, &sx, &sy);
  if (vp.x != 0 || vp.y != 0 || vp.w != s->w || vp.h != s->h || sx != 1.0f || sy != 1.0f) return false;
  SDL_Rect px{int(f.x), int(f.y), std::max(int(f.w), 1), std::max(int(f.h), 1)}, within{0, 0, s->w, s->h};
  if (!clear && SDL_RenderIsClipEnabled(renderer_)) SDL_RenderGetClipRect(renderer_, &within);
  const SDL_Rect frame{0, 0, s->w, s->h};
  if (!SDL_IntersectRect(&within, &frame, &within) || !SDL_IntersectRect(&px, &within, &px)) return true;
  const Uint32 c = SDL_MapRGBA(s->format, r, g, b, 255);
  auto* first = static_cast<uint8_t*>(s->pixels) + ptrdiff_t(px.y) * s->pitch + ptrdiff_t(px.x) * 4;
  for (int x = 0; x < px.w; ++x) std::memcpy(first + size_t(x) * 4, &c, 4);
  for (int y = 1; y < px.h; ++y) std::memcpy(first + ptrdiff_t(y) * s->pitch, first, size_t(px.w) * 4);
  return true;
}

size_t Player::hidden_under_fill(const SDL_Rect& area) const {
  // The last opaque fill that covers the area, with a pixel to spare for its
  // rounding, and no clip that leaves some of the area out.
  const std::vector<Op>& ops = canvas_.ops;
  const float x0 = float(area.x - 1), y0 = float(area.y - 1), x1 = float(area.x + area.w + 1),
              y1 = float(area.y + area.h + 1);
  for (size_t k = ops.size(); k-- > 0;) {
    const Op& o = ops[k];
    if (o.kind != kFill || o.a != 255) continue;
    const SDL_Rect& clip = canvas_.clips[k];
    if (clip.w >= 0 && !contains(clip, area)) continue;
    if (o.dst.x <= x0 && o.dst.y <= y0 && o.dst.x + o.dst.w >= x1 && o.dst.y + o.dst.h >= y1) return k;
  }
  return 0;
}

void Player::replay(const SDL_Rect* area) {
  SDL_SetRenderTarget(renderer_, frame_target());
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  const std::vector<Op>& ops = canvas_.ops;
  const std::vector<SDL_Rect>& bounds = canvas_.bounds;
  // Drawing only inside `area`: steps wholly outside it are left out.
  auto outside = [&](size_t from, size_t to) {
    if (!area) return false;
    for (size_t k = from; k < to; ++k)
      if (SDL_HasIntersection(&bounds[k], area)) return false;
    return true;
  };
  if (area) SDL_RenderSetClipRect(renderer_, area);
  // A member, not a local: with no local to destroy, the page's build calls
  // straight from here rather than through its exception trampolines.
  std::vector<SDL_FRect>& rects = fill_rects_;
  for (size_t i = area ? hidden_under_fill(*area) : 0; i < ops.size();) {
    const Op& op = ops[i];
    switch (op.kind) {
      case kClear:
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, op.r, op.g, op.b, 255);
        if (area) {
          const SDL_FRect f{float(area->x), float(area->y), float(area->w), float(area->h)};
          // a clear ignores the clip rectangle
          if (!fill_window(f, op.r, op.g, op.b, true)) SDL_RenderFillRect(renderer_, area);
        } else {
          SDL_RenderClear(renderer_);
        }
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        ++i;
        break;
      case kFill: {
        // Rectangles of one colour in a row: one call; opaque ones need no blending.
        rects.clear();
        size_t j = i;
        while (j < ops.size() && ops[j].kind == kFill && ops[j].r == op.r && ops[j].g == op.g && ops[j].b == op.b &&
               ops[j].a == op.a)
          rects.push_back(ops[j++].dst);
        if (outside(i, j)) {
          i = j;
          break;
        }
        if (op.a == 255) {
          size_t done = 0;
          while (done < rects.size() && fill_window(rects[done], op.r, op.g, op.b, false)) ++done;
          rects.erase(rects.begin(), rects.begin() + std::ptrdiff_t(done));
          if (rects.empty()) {
            i = j;
            break;
          }
          SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        }
        SDL_SetRenderDrawColor(renderer_, op.r, op.g, op.b, op.a);
        SDL_RenderFillRectsF(renderer_, rects.data(), int(rects.size()));
        if (op.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        i = j;
        break;
      }
      case kCopy:
      case kCopyF: {
        // A hardware renderer draws pictures of one texture in a row as one batch of triangles.
        size_t j = i + 1;
        if (!software_)
          while (j < ops.size() && (ops[j].kind == kCopy || ops[j].kind == kCopyF) && ops[j].tex == op.tex) ++j;
        if (outside(i, j)) {
          i = j;
          break;
        }
        replay_copies(i, j);
        i = j;
        break;
      }
      case kGeometry:
        if (op.tex) {  // a picture clipped to the frame (sdl_clip.h): tinted by its vertices
          SDL_SetTextureColorMod(op.tex, 255, 255, 255);
          SDL_SetTextureAlphaMod(op.tex, 255);
        }
        if (!outside(i, i + 1))
          SDL_RenderGeometry(renderer_, op.tex, canvas_.verts.data() + op.first, int(op.count),
                           canvas_.idx.data() + op.ifirst, int(op.icount));
        ++i;
        break;
      case kClipOp: {
        const SDL_Rect* clip = op.flags & kClipOn ? &op.src : nullptr;
        SDL_Rect both{0, 0, 0, 0};  // empty: every step it clips lies outside the area and is left out
        if (area && clip) SDL_IntersectRect(clip, area, &both);
        SDL_RenderSetClipRect(renderer_, !area ? clip : clip ? &both : area);
        ++i;
        break;
      }
      case kLines:
        if (outside(i, i + 1)) {
          ++i;
          break;
        }
        SDL_SetRenderDrawColor(renderer_, op.r, op.g, op.b, op.a);
        SDL_RenderDrawLinesF(renderer_, canvas_.pts.data() + op.first, int(op.count));
        ++i;
        break;
      default:
        ++i;
    }
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderTarget(renderer_, nullptr);
}

// Draws one frame of the scene: the state that lasts over its items (the
// pen, the clip of scroll views, the focused and pressed objects) and one
// function per look.
struct Player::SceneDraw {
  Player& p;
  Engine& w;
  Pen pen;
  const std::vector<UiSystem::Clip>& clips = w.ui().clips();
  SDL_Rect clip{}, clip_now{};
  bool clipping = false, clip_set = false;
  const Object* focused = w.ui().focused.get();
  const Object* pressed = w.ui().pressed.get();

  // A scroll view's content is drawn only inside the view: sets the clip for
  // `o`; false when it lies wholly outside its view.
  bool clip_for(const Object& o) {
    clipping = false;
    for (const UiSystem::Clip& c : clips) {
      const Object* content = c.content.get();
      if (!content || !o.is_descendant_of(content)) continue;
      const Object& vo = c.view->object();
      Vec3 vs = vo.lossy_scale();
      SDL_FRect q = pen.rect(vo.position(), c.view->width * vs.x, c.view->height * vs.y);
      SDL_Rect r{int(std::lround(q.x)), int(std::lround(q.y)), int(std::lround(q.w)), int(std::lround(q.h))};
      if (clipping) SDL_IntersectRect(&clip, &r, &clip);
      else clip = r;
      clipping = true;
    }
    if (clipping && (clip.w <= 0 || clip.h <= 0)) return false;  // wholly outside its view
    if (clipping != clip_set || (clipping && std::memcmp(&clip, &clip_now, sizeof clip) != 0)) {
      pen.clip(clipping ? &clip : nullptr);
      clip_set = clipping;
      clip_now = clip;
    }
    return true;
  }
  // Read only for a focused field: a page without one does not depend on the clock.
  bool caret_on() const { return std::fmod(w.time(), 1.0) < 0.6; }

  // A label's text: laid out by the engine, centred vertically in its box.
  void label(const Label& l) {
    const Object& o = l.object();
    Vec3 s = o.lossy_scale();
    SDL_FRect q = pen.rect(o.position(), l.width * s.x, l.height * s.y);
    const TextLayout& lay = l.layout();
    float em = l.font_size * std::fabs(s.y) * pen.ppu;
    p.draw_layout(lay, q.x, q.y + (q.h - lay.height() * em) / 2, em, l.color);
  }
  // An input field shows its value, or its placeholder (paler) when the value is empty.
  void input(const UiElement& e, const TextLayout& shown, bool is_placeholder, float font_size, Color col) {
    const Object& o = e.object();
    Vec3 s = o.lossy_scale();
    SDL_FRect q = pen.rect(o.position(), e.width * s.x, e.height * s.y);
    if (!visible(q, p.target_w_, p.target_h_)) return;
    bool has_focus = focused == &o;
    float rad = std::min(q.w, q.h) * 0.22f;
    float border = std::max(2.0f, q.h * 0.05f);
    pen.rounded(q, has_focus ? Color{0.25f, 0.55f, 0.95f, 1} : Color{0.55f, 0.6f, 0.7f, 1}, rad);
    SDL_FRect in{q.x + border, q.y + border, q.w - 2 * border, q.h - 2 * border};
    pen.rounded(in, {1, 1, 1, 1}, rad - border);
    float px = font_size * std::fabs(s.y) * pen.ppu;
    float pad = std::max(4.0f, px * 0.3f);
    SDL_FRect area{in.x + pad, in.y, in.w - 2 * pad, in.h};
    SDL_Rect field{int(area.x), int(area.y), std::max(0, int(area.w)), std::max(0, int(area.h))};
    if (clipping && !SDL_IntersectRect(&field, &clip, &field)) field = {0, 0, 0, 0};
    pen.clip(&field);
    float end = area.x;  // where the caret goes
    auto one_line = [&](const TextLayout& l, Color c) {
      if (l.lines.empty() || !(px > 0)) return;
      // A long value shows its end, where the caret is.
      float w = l.lines[0].width * px;
      float x = w > area.w ? area.x + area.w - w : area.x;
      p.draw_layout(l, x, area.y + (area.h - l.line_height * px) / 2, px, c);
      end = x + w;
    };
    if (!is_placeholder) one_line(shown, col);
    else one_line(shown, mix(col, {1, 1, 1, col.a}, 0.55f)), end = area.x;
    pen.clip(clipping ? &clip : nullptr);
    if (has_focus && caret_on()) {
      float cx = std::min(end + 1, area.x + area.w);
      float ch = std::max(px, 4.0f) * 1.1f;
      pen.fill({cx, q.y + (q.h - ch) / 2, std::max(2.0f, px * 0.08f), ch}, col);
    }
  }
  // A sprite: its picture, tinted, flipped and turned, or its plain shape.
  void sprite(const Sprite& sp, const Object& o, Vec3 s) {
    SDL_FRect q = pen.rect(o.position(), sp.size.x * s.x, sp.size.y * s.y);
    const float turn = o.rotation();
    if (!visible(q, turn, p.target_w_, p.target_h_) || !(sp.color.a > 0)) return;
    const Picture* pic = sp.image.empty() ? nullptr : p.image(sp.image);
    if (pic) {
      int flip = (sp.size.x * s.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (sp.size.y * s.y < 0 ? SDL_FLIP_VERTICAL : 0);
      pen.picture(*pic, q, sp.color, flip, -turn);
    } else if (turn != 0) {
      pen.turned(q, sp.color, turn, sp.shape, std::min(q.w, q.h) * 0.2f);
    } else if (sp.shape == Shape::Circle) {
      pen.ellipse(q, sp.color);
    } else if (sp.shape == Shape::Rounded) {
      pen.rounded(q, sp.color, std::min(q.w, q.h) * 0.2f);
    } else {
      pen.fill(q, sp.color);
    }
  }
  // A raised button; pressed, it sinks onto its rim.
  void button(const Button& b, const Object& o, Vec3 s) {
    SDL_FRect q = pen.rect(o.position(), b.width * s.x, b.height * s.y);
    if (!visible(q, p.target_w_, p.target_h_)) return;
    Color c = as_interactable(b.color, b.interactable);
    float rad = std::min(q.w, q.h) * 0.3f;
    float lift = std::max(2.0f, q.h * 0.07f);
    bool down = pressed == &o && b.interactable;
    // A darker rim below, so the button looks raised; pressed, it sinks onto it.
    pen.rounded({q.x, q.y + lift, q.w, q.h}, shade(c, 0.72f), rad);
    SDL_FRect face{q.x, q.y + (down ? lift : 0), q.w, q.h};
    pen.rounded(face, c, rad);
    pen.rounded({face.x + face.w * 0.08f, face.y + face.h * 0.1f, face.w * 0.84f, face.h * 0.22f},
                {1, 1, 1, 0.18f * c.a}, face.h * 0.11f);
  }
  // A UI image: its picture, or a plain rectangle.
  void image(const Image& im, const Object& o, Vec3 s) {
    SDL_FRect q = pen.rect(o.position(), im.width * s.x, im.height * s.y);
    const float turn = o.rotation();
    if (!visible(q, turn, p.target_w_, p.target_h_) || !(im.color.a > 0)) return;
    const Picture* pic = im.image.empty() ? nullptr : p.image(im.image);
    if (pic) {
      pen.picture(*pic, q, im.color, 0, -turn);
    } else if (turn != 0) {
      pen.turned(q, im.color, turn, Shape::Rect, 0);
    } else {
      pen.fill(q, im.color);
    }
  }
  // A slider: the track, its filled part and the handle with its shadow.
  void slider(const Slider& sl, const Object& o, Vec3 s) {
    SDL_FRect q = pen.rect(o.position(), sl.width * s.x, sl.height * s.y);
    if (!visible(q, p.target_w_, p.target_h_)) return;
    Color tc = as_interactable(sl.color, sl.interactable);
    float t = sl.normalized();
    float thick = (sl.vertical ? q.w : q.h) * 0.35f;
    SDL_FRect track = sl.vertical ? SDL_FRect{q.x + (q.w - thick) / 2, q.y, thick, q.h}
                                  : SDL_FRect{q.x, q.y + (q.h - thick) / 2, q.w, thick};
    pen.rounded(track, tc, thick / 2);
    SDL_FRect filled = track;
    if (sl.vertical) filled.y = track.y + track.h * (1 - t), filled.h = track.h * t;
    else filled.w = track.w * t;
    pen.rounded(filled, sl.fill_color, thick / 2);
    float d = std::fabs(sl.handle_size * (sl.vertical ? s.y : s.x)) * pen.ppu;
    float hx = sl.vertical ? q.x + q.w / 2 : q.x + q.w * t, hy = sl.vertical ? q.y + q.h * (1 - t) : q.y + q.h / 2;
    pen.ellipse({hx - d / 2, hy - d / 2 + std::max(1.0f, d * 0.06f), d, d}, shade(sl.handle_color, 0.6f));
    pen.ellipse({hx - d / 2, hy - d / 2, d, d}, sl.handle_color);
  }
  // A scroll bar and its handle.
  void scroll_bar(const ScrollBar& sb, const Object& o, Vec3 s) {
    SDL_FRect q = pen.rect(o.position(), sb.width * s.x, sb.height * s.y);
    if (!visible(q, p.target_w_, p.target_h_)) return;
    float rad = std::min(q.w, q.h) / 2;
    pen.rounded(q, sb.color, rad);
    float along = sb.vertical ? q.h : q.w;
    float len = sb.vertical ? std::fabs(sb.height * s.y) : std::fabs(sb.width * s.x);
    float k = len > 0 ? along / len : 0;
    float hl = sb.handle_length() * k, hc = sb.handle_centre() * k;
    float inset = std::min(q.w, q.h) * 0.15f;
    SDL_FRect hq = sb.vertical ? SDL_FRect{q.x + inset, q.y + q.h - hc - hl / 2, q.w - 2 * inset, hl}
                               : SDL_FRect{q.x + hc - hl / 2, q.y + inset, hl, q.h - 2 * inset};
    pen.rounded(hq, sb.handle_color, std::min(hq.w, hq.h) / 2);
  }
  // A scroll view's background (its content is clipped to it).
  void scroll_view(const ScrollView& sv, const Object& o, Vec3 s) {
    SDL_FRect q = pen.rect(o.position(), sv.width * s.x, sv.height * s.y);
    if (visible(q, p.target_w_, p.target_h_)) pen.fill(q, sv.color);
  }
  // A video player's current picture.
  void video(const VideoPlayer& vp, const Object& o, Vec3 s) {
    SDL_FRect q = pen.rect(o.position(), vp.width * s.x, vp.height * s.y);
    if (!visible(q, p.target_w_, p.target_h_)) return;
    if (SDL_Texture* tex = p.video_texture(vp)) {
      Op op;
      op.kind = kCopyF;
      op.tex = tex;
      op.dst = q;
      p.record(op);
    }
  }

  void item(const DrawItem& it) {
    const Object& o = it.c->object();
    Vec3 s = o.lossy_scale();
    switch (it.look) {
      case Look::None:
        break;
      case Look::Sprite:
        sprite(*static_cast<const Sprite*>(it.c), o, s);
        break;
      case Look::Label:
      case Look::RichLabel:
        label(*static_cast<const Label*>(it.c));
        break;
      case Look::Input: {
        auto& t = *static_cast<const TextInput*>(it.c);
        input(t, t.layout(t.text.empty()), t.text.empty(), t.font_size, t.color);
        break;
      }
      case Look::RichInput: {
        auto& t = *static_cast<const RichTextInput*>(it.c);
        input(t, t.layout(t.text.empty()), t.text.empty(), t.font_size, t.color);
        break;
      }
      case Look::Button:
        button(*static_cast<const Button*>(it.c), o, s);
        break;
      case Look::Image:
        image(*static_cast<const Image*>(it.c), o, s);
        break;
      case Look::Slider:
        slider(*static_cast<const Slider*>(it.c), o, s);
        break;
      case Look::ScrollBar:
        scroll_bar(*static_cast<const ScrollBar*>(it.c), o, s);
        break;
      case Look::ScrollView:
        scroll_view(*static_cast<const ScrollView*>(it.c), o, s);
        break;
      case Look::Video:
        video(*static_cast<const VideoPlayer*>(it.c), o, s);
        break;
    }
  }
};

// A frame of the scene in stages: 1. the camera's background, 2. the items
// to draw, in order, 3. each item inside its clip, 4. the textures of video
// players no longer drawn dropped.
void Player::draw_scene(Engine& w) {
  SceneDraw d{*this, w, Pen{*this, w.camera_view(), 0}};
  Pen& pen = d.pen;
  pen.cv.width = target_w_;
  pen.cv.height = target_h_;
  pen.ppu = float(target_h_) / (2 * std::max(pen.cv.size, 1e-4f));
  // 1
  Camera* cam = w.main_camera();
  Color bg = cam ? cam->background : Color{0.12f, 0.12f, 0.16f, 1};
  Op clear;
  clear.kind = kClear;
  clear.r = u8(bg.r), clear.g = u8(bg.g), clear.b = u8(bg.b);
  record(clear);
  // 2
  std::vector<DrawItem>& items = items_;
  collect_draw_items(w, pen.cv.position.z, items);
  drawn_.record(items);
  // 3
  for (const DrawItem& it : items) {
    if (!d.clips.empty() && !d.clip_for(it.c->object())) continue;
    d.item(it);
  }
  if (d.clip_set) pen.clip(nullptr);
  // 4
  for (auto it = videos_.begin(); it != videos_.end();) {
    if (it->second.drawn != draw_count_) {
      it = videos_.erase(it);
    } else {
      ++it;
    }
  }
}

SDL_Texture* Player::video_texture(const VideoPlayer& vp) {
  VideoTex& vt = videos_[&vp];
  vt.drawn = draw_count_;
  if (vt.key == vp.picture_key()) return vt.shown;  // the frame shown already
  // Three ways to get the picture, given as callbacks so that only those show() tries do any work.
  VideoTexture::Frame f;
  f.width = vp.video_width(), f.height = vp.video_height();
  f.into = [&](uint8_t* rows, int pitch, bool bgra) { return vp.picture_into(rows, pitch, bgra); };
  f.planes = [&](VideoPlanes& p) { return vp.planes(p); };
  f.picture = [&] { return vp.picture(); };  // decodes the current frame
  vt.shown = vp.frame_count() > 0 ? vt.tex->show(renderer_, software_, frame_format_, f) : nullptr;
  // Noted even when showing failed, so the same frame is not tried again until the player's
  // picture changes.
  vt.key = vp.picture_key();
  if (vt.shown) stamp(vt.shown);  // new contents, maybe a new texture
  return vt.shown;
}

VideoTexture::~VideoTexture() {
  if (tex_) SDL_DestroyTexture(tex_);
}

// The software renderer has the picture written straight in the frame's format, so copying needs
// no conversion. A hardware one gets the colour planes when the video offers them, and otherwise
// the RGBA picture.
SDL_Texture* VideoTexture::show(SDL_Renderer* r, bool software, Uint32 frame_format, const Frame& f) {
  if (software) return show(r, frame_format, f.width, f.height, f.into);
  VideoPlanes planes;
  if (f.planes(planes)) return show(r, planes);
  const VideoPicture* pic = f.picture();
  return pic ? show(r, *pic) : nullptr;
}

// Keeps the texture while format and size stay the same. After a failed creation tex_ is null, so
// the next call tries again.
SDL_Texture* VideoTexture::ready(SDL_Renderer* r, Uint32 format, int w, int h) {
  if (tex_ && format_ == format && w_ == w && h_ == h) return tex_;
  if (tex_) SDL_DestroyTexture(tex_);
  tex_ = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STREAMING, w, h);
  format_ = format, w_ = w, h_ = h;
  if (tex_) SDL_SetTextureScaleMode(tex_, SDL_ScaleModeLinear);
  return tex_;
}

SDL_Texture* VideoTexture::show(SDL_Renderer* r, const VideoPlanes& p) {
  SDL_Texture* t = ready(r, SDL_PIXELFORMAT_IYUV, p.width, p.height);
  if (!t || SDL_UpdateYUVTexture(t, nullptr, p.y, p.y_pitch, p.u, p.u_pitch, p.v, p.v_pitch) != 0) return nullptr;
  return t;
}

SDL_Texture* VideoTexture::show(SDL_Renderer* r, Uint32 format, int w, int h,
                               const std::function<bool(uint8_t*, int, bool)>& fill) {
  SDL_Texture* t = ready(r, format, w, h);
  void* px = nullptr;
  int pitch = 0;
  if (!t || SDL_LockTexture(t, nullptr, &px, &pitch) != 0) return nullptr;
  // ARGB and XRGB words are B, G, R, A bytes on a little-endian machine.
  const bool bgra = (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) == (SDL_BYTEORDER == SDL_LIL_ENDIAN);
  // The result is looked at only after unlocking, so the texture is never left locked when the
  // fill fails.
  const bool ok = fill(static_cast<uint8_t*>(px), pitch, bgra);
  SDL_UnlockTexture(t);
  return ok ? t : nullptr;
}

SDL_Texture* VideoTexture::show(SDL_Renderer* r, const VideoPicture& pic) {
  SDL_Texture* t = ready(r, SDL_PIXELFORMAT_RGBA32, pic.width, pic.height);
  if (!t || SDL_UpdateTexture(t, nullptr, pic.rgba, pic.pitch) != 0) return nullptr;
  return t;
}

// A notice for the person at the screen: a dark band along the bottom.
void Player::draw_notice(Engine& w) {
  Pen pen{*this, w.camera_view(), 0};
  TextLayout l = lay_out(w.font(), notice_, {0, false, Align::Left, false});
  if (l.lines.empty()) return;
  const float em = 18, h = l.line_height * em + 12;
  pen.fill({0, float(target_h_) - h, float(target_w_), h}, {0.55f, 0.1f, 0.1f, 0.9f});
  draw_layout(l, 12, float(target_h_) - h + 6, em, {1, 1, 1, 1});
}

void Player::draw_problems(Engine& w) {
  // As many lines as fit in the top two thirds of the picture, wrapped to its width.
  Pen pen{*this, w.camera_view(), 0};
  const float em = 16, pad = 10, room = float(target_h_) * 2 / 3;
  const float box = (float(target_w_) - 2 * pad) / em;
  std::vector<TextLayout> shown;
  float h = 2 * pad;
  for (const std::string& line : problems_) {
    TextLayout l = lay_out(w.font(), line, {box, true, Align::Left, false});
    if (l.lines.empty()) continue;
    if (h + l.height() * em > room && !shown.empty()) break;
    h += l.height() * em;
    shown.push_back(std::move(l));
  }
  pen.fill({0, 0, float(target_w_), h}, {0.35f, 0.05f, 0.05f, 0.88f});
  float y = pad;
  for (const TextLayout& l : shown) {
    draw_layout(l, pad, y, em, {1, 1, 1, 1});
    y += l.height() * em;
  }
}

void Player::draw_overlay(Engine& w) {
  Pen pen{*this, w.camera_view(), 0};
  pen.cv.width = target_w_;
  pen.cv.height = target_h_;
  pen.ppu = float(target_h_) / (2 * std::max(pen.cv.size, 1e-4f));
  const Color green{0.2f, 1, 0.3f, 1}, grey{0.6f, 0.6f, 0.6f, 1}, cyan{0.3f, 0.9f, 1, 0.8f};
  auto label = [&](const std::string& s, float x, float y) {
    TextLayout l = lay_out(w.font(), s, {0, false, Align::Left, false});
    if (l.lines.empty()) return;
    const float em = 14;
    pen.fill({x, y, l.lines[0].width * em + 6, l.line_height * em + 2}, {0, 0, 0, 0.6f});
    draw_layout(l, x + 3, y + 1, em, {1, 1, 1, 1});
  };
  for (const Object* o : w.hierarchy()) {
    if (!o->active()) continue;
    bool shown = false;
    for (const auto& cp : o->components()) {
      if (const Collider2D* col = as_collider2d(cp.get())) {
        Collider2D::Bounds b = col->bounds();
        Color c = col->enabled() ? green : grey;
        if (col->is_circle()) {
          Vec3 ctr = pen.cv.world_to_screen({b.cx, b.cy, 0});
          float r = b.hx * pen.ppu;
          SDL_FPoint pts[41];
          for (int i = 0; i <= 40; ++i) {
            float a = float(i) * 6.2831853f / 40;
            pts[i] = {ctr.x + r * std::cos(a), float(target_h_) - ctr.y + r * std::sin(a)};
          }
          pen.lines(pts, 41, c);
        } else {
          pen.outline(pen.rect({b.cx, b.cy, 0}, 2 * b.hx, 2 * b.hy), c, 2);
        }
        shown = true;
      } else if (const UiElement* e = as_ui(cp.get()); e && cp->enabled()) {
        Vec3 s = o->lossy_scale();
        pen.outline(pen.rect(o->position(), e->width * s.x, e->height * s.y), cyan, 1);
        shown = true;
      } else if (cp->type().caps.look != Look::None) {
        shown = true;
      }
    }
    if (shown) {
      Vec3 p = pen.cv.world_to_screen(o->position());
      label(o->name(), p.x, float(target_h_) - p.y);
    }
  }
  char buf[160];
  std::snprintf(buf, sizeof buf, "%.1f ms   scene \"%s\"   %zu objects   F3 hides", double(frame_ms_),
                w.scene_name().c_str(), w.object_count());
  label(buf, 8, 8);
}

}  // namespace taman::sdl
