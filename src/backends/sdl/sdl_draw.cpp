// Drawing one frame: the scene through the main camera into the frame
// texture, sprites and UI widgets ordered by depth then hierarchy, and the
// debug overlay.
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/camera.h"
#include "platform/draw_list.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/link.h"
#include "platform/media_files.h"
#include "platform/physics2d.h"
#include "platform/sprite.h"
#include "platform/ui.h"
#include "platform/video_player.h"
#include "platform/widgets.h"
#include "sdl_player.h"

namespace taman::sdl {

namespace {

uint8_t u8(float v) {
  if (!(v > 0)) return 0;  // also NaN
  if (v >= 1) return 255;
  return uint8_t(v * 255.0f + 0.5f);
}

Color shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}


// A drawing pass: the renderer with the frame's camera mapping.
struct Pen {
  SDL_Renderer* r;
  SDL_Texture* disc;
  CameraView cv;
  float ppu;  // pixels per world unit

  // The screen rectangle (pixels, y down) of a world-space box centred on `pos`.
  SDL_FRect rect(Vec3 pos, float w, float h) const {
    Vec3 s = cv.world_to_screen(pos);
    float pw = std::fabs(w) * ppu, ph = std::fabs(h) * ppu;
    return {s.x - pw / 2, float(cv.height) - s.y - ph / 2, pw, ph};
  }
  void color(Color c) const { SDL_SetRenderDrawColor(r, u8(c.r), u8(c.g), u8(c.b), u8(c.a)); }
  void fill(SDL_FRect q, Color c) const {
    if (!(c.a > 0)) return;
    color(c);
    SDL_RenderFillRectF(r, &q);
  }
  void ellipse(SDL_FRect q, Color c) const {
    if (!(c.a > 0)) return;
    if (!disc) return fill(q, c);
    SDL_SetTextureColorMod(disc, u8(c.r), u8(c.g), u8(c.b));
    SDL_SetTextureAlphaMod(disc, u8(c.a));
    SDL_RenderCopyF(r, disc, nullptr, &q);
  }
  // A rounded rectangle in nine pieces on whole pixels, so that translucent
  // colours show no seams.
  void rounded(SDL_FRect q, Color c, float radius) const {
    int x0 = int(std::lround(q.x)), y0 = int(std::lround(q.y));
    int x1 = int(std::lround(q.x + q.w)), y1 = int(std::lround(q.y + q.h));
    int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0 || !(c.a > 0)) return;
    int rad = std::clamp(int(std::lround(radius)), 0, std::min(w, h) / 2);
    if (rad < 1 || !disc) return fill({float(x0), float(y0), float(w), float(h)}, c);
    color(c);
    SDL_Rect mid{x0 + rad, y0, w - 2 * rad, h};
    SDL_Rect left{x0, y0 + rad, rad, h - 2 * rad}, right{x1 - rad, y0 + rad, rad, h - 2 * rad};
    SDL_RenderFillRect(r, &mid);
    SDL_RenderFillRect(r, &left);
    SDL_RenderFillRect(r, &right);
    SDL_SetTextureColorMod(disc, u8(c.r), u8(c.g), u8(c.b));
    SDL_SetTextureAlphaMod(disc, u8(c.a));
    const int H = 128;  // half the disc texture
    SDL_Rect src[4] = {{0, 0, H, H}, {H, 0, H, H}, {0, H, H, H}, {H, H, H, H}};
    SDL_Rect dst[4] = {{x0, y0, rad, rad}, {x1 - rad, y0, rad, rad}, {x0, y1 - rad, rad, rad}, {x1 - rad, y1 - rad, rad, rad}};
    for (int i = 0; i < 4; ++i) SDL_RenderCopy(r, disc, &src[i], &dst[i]);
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
    std::vector<SDL_Vertex> v;
    v.push_back({{cx, cy}, col, {0, 0}});
    for (const auto& p : pts) v.push_back({{cx + ca * p.x - sa * p.y, cy + sa * p.x + ca * p.y}, col, {0, 0}});
    std::vector<int> idx;
    const int n = int(pts.size());
    for (int i = 0; i < n; ++i) idx.insert(idx.end(), {0, 1 + i, 1 + (i + 1) % n});
    SDL_RenderGeometry(r, nullptr, v.data(), int(v.size()), idx.data(), int(idx.size()));
  }
  void outline(SDL_FRect q, Color c, float width) const {
    float t = std::max(1.0f, width);
    fill({q.x, q.y, q.w, t}, c);
    fill({q.x, q.y + q.h - t, q.w, t}, c);
    fill({q.x, q.y + t, t, q.h - 2 * t}, c);
    fill({q.x + q.w - t, q.y + t, t, q.h - 2 * t}, c);
  }
};

bool visible(const SDL_FRect& q, int w, int h) {
  return q.w > 0 && q.h > 0 && q.x < float(w) && q.y < float(h) && q.x + q.w > 0 && q.y + q.h > 0;
}

// The same for a rectangle turned about its centre: its bounding square.
bool visible(const SDL_FRect& q, float turn, int w, int h) {
  if (turn == 0) return visible(q, w, h);
  float d = std::hypot(q.w, q.h);
  return visible({q.x + q.w / 2 - d / 2, q.y + q.h / 2 - d / 2, d, d}, w, h);
}

}  // namespace

SDL_Texture* Player::image(const std::string& file) {
  auto it = images_.find(file);
  if (it != images_.end()) return it->second;
  SDL_Texture* t = nullptr;
  {
    std::string data, problem;
    if (!read_media_file_in(images_dir_, TextKind::Image, file, data, problem)) {
      world_->log("image \"" + printable(file) + "\": " + problem + "; drawing its shape");
    } else {
      t = IMG_LoadTexture_RW(renderer_, SDL_RWFromConstMem(data.data(), int(data.size())), 1);
      if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
      } else {
        world_->log("image \"" + printable(file) + "\": images/" + printable(file) + " cannot be read (" + IMG_GetError() +
                    "); drawing its shape");
      }
    }
  }
  images_[file] = t;
  return t;
}

const Player::Glyph& Player::glyph(char32_t cp, int px) {
  const uint64_t key = uint64_t(px) << 32 | uint64_t(cp);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  if (glyphs_.size() > 8192) {  // many sizes or scripts seen: start afresh
    for (auto& [k, g] : glyphs_)
      if (g.tex) SDL_DestroyTexture(g.tex);
    glyphs_.clear();
  }
  Glyph g;
  GlyphBitmap bm;
  if (world_->font().raster(cp, px, bm)) {
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, bm.width, bm.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surf) {
      for (int y = 0; y < bm.height; ++y) {
        auto* row = static_cast<uint8_t*>(surf->pixels) + ptrdiff_t(y) * surf->pitch;
        for (int x = 0; x < bm.width; ++x) {
          uint8_t* q = row + 4 * x;
          q[0] = q[1] = q[2] = 255;
          q[3] = bm.alpha[size_t(y) * size_t(bm.width) + size_t(x)];
        }
      }
      g.tex = SDL_CreateTextureFromSurface(renderer_, surf);
      SDL_FreeSurface(surf);
      if (g.tex) {
        SDL_SetTextureBlendMode(g.tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(g.tex, SDL_ScaleModeLinear);
      }
    }
    g.w = bm.width;
    g.h = bm.height;
    g.left = bm.left;
    g.top = bm.top;
  }
  return glyphs_[key] = g;
}

void Player::draw_layout(const TextLayout& l, float left, float top, float em, Color color) {
  if (!(em >= 2) || !(color.a > 0) || l.lines.empty()) return;
  if (!world_->font().has_glyphs()) {
    if (!font_logged_) world_->log("the font has no glyph pictures; text is not drawn");
    font_logged_ = true;
    return;
  }
  // Pictures are made at whole pixel sizes up to 256 and scaled to the em.
  const int px = std::clamp(int(std::lround(em)), 1, 256);
  const float k = em / float(px);
  const float lh = l.line_height * em;
  size_t first = top + lh < 0 ? size_t((-top) / lh) : 0;
  for (size_t i = first; i < l.lines.size(); ++i) {
    float y = top + float(i) * lh;
    if (y > float(target_h_)) break;
    const LaidLine& line = l.lines[i];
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
      SDL_SetTextureColorMod(g.tex, u8(c.r), u8(c.g), u8(c.b));
      SDL_SetTextureAlphaMod(g.tex, u8(c.a));
      SDL_FRect d{std::round(gx) + float(g.left) * k, std::round(baseline) - float(g.top) * k, float(g.w) * k,
                  float(g.h) * k};
      SDL_RenderCopyF(renderer_, g.tex, nullptr, &d);
    }
  }
}

void Player::draw(World& w) {
  if (!renderer_) return;
  if (w.input().toggle_debug) debug_ = !debug_;
  if (drawn_serial_ != 0 && w.scene_serial() != drawn_serial_ && on_scene_change) on_scene_change(drawn_scene_);
  if (!ensure_target()) return;
  SDL_SetRenderTarget(renderer_, target_);
  draw_scene(w);
  draw_ads(w);
  if (debug_) draw_overlay(w);
  if (!notice_.empty() && SDL_GetTicks() < notice_until_) draw_notice(w);
  if (!problems_.empty()) draw_problems(w);
  SDL_SetRenderTarget(renderer_, nullptr);
  drawn_serial_ = w.scene_serial();
  drawn_scene_ = w.scene_name();
  ++draw_count_;
}

void Player::draw_scene(World& w) {
  Pen pen{renderer_, disc_, w.camera_view(), 0};
  pen.cv.width = target_w_;
  pen.cv.height = target_h_;
  pen.ppu = float(target_h_) / (2 * std::max(pen.cv.size, 1e-4f));
  Camera* cam = w.main_camera();
  Color bg = cam ? cam->background : Color{0.12f, 0.12f, 0.16f, 1};
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  pen.color({bg.r, bg.g, bg.b, 1});
  SDL_RenderClear(renderer_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

  std::vector<DrawItem>& items = items_;
  collect_draw_items(w, pen.cv.position.z, items);
  drawn_.record(items);

  // A scroll view's content is drawn only inside the view.
  const auto& clips = w.ui().clips();
  SDL_Rect clip{};
  bool clipping = false;
  auto clip_for = [&](const Object& o) {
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
    SDL_RenderSetClipRect(renderer_, clipping ? &clip : nullptr);
    return true;
  };

  const Object* focused = w.ui().focused.get();
  const Object* pressed = w.ui().pressed.get();
  const bool caret_on = std::fmod(w.time(), 1.0) < 0.6;

  // A label's text: laid out by the engine, centred vertically in its box.
  auto draw_label = [&](const Label& l) {
    const Object& o = l.object();
    Vec3 s = o.lossy_scale();
    SDL_FRect q = pen.rect(o.position(), l.width * s.x, l.height * s.y);
    const TextLayout& lay = l.layout();
    float em = l.font_size * std::fabs(s.y) * pen.ppu;
    draw_layout(lay, q.x, q.y + (q.h - lay.height() * em) / 2, em, l.color);
  };

  // An input field shows its value, or its placeholder (paler) when the value is empty.
  auto draw_input = [&](const UiElement& e, const TextLayout& shown, bool is_placeholder, float font_size, Color col) {
    const Object& o = e.object();
    Vec3 s = o.lossy_scale();
    SDL_FRect q = pen.rect(o.position(), e.width * s.x, e.height * s.y);
    if (!visible(q, target_w_, target_h_)) return;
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
    SDL_RenderSetClipRect(renderer_, &field);
    float end = area.x;  // where the caret goes
    auto one_line = [&](const TextLayout& l, Color c) {
      if (l.lines.empty() || !(px > 0)) return;
      // A long value shows its end, where the caret is.
      float w = l.lines[0].width * px;
      float x = w > area.w ? area.x + area.w - w : area.x;
      draw_layout(l, x, area.y + (area.h - l.line_height * px) / 2, px, c);
      end = x + w;
    };
    if (!is_placeholder) one_line(shown, col);
    else one_line(shown, mix(col, {1, 1, 1, col.a}, 0.55f)), end = area.x;
    SDL_RenderSetClipRect(renderer_, clipping ? &clip : nullptr);
    if (has_focus && caret_on) {
      float cx = std::min(end + 1, area.x + area.w);
      float ch = std::max(px, 4.0f) * 1.1f;
      pen.fill({cx, q.y + (q.h - ch) / 2, std::max(2.0f, px * 0.08f), ch}, col);
    }
  };

  for (const DrawItem& it : items) {
    const Object& o = it.c->object();
    Vec3 s = o.lossy_scale();
    if (!clips.empty() && !clip_for(o)) continue;
    switch (it.look) {
      case Look::None:
        break;
      case Look::Sprite: {
        auto& sp = *static_cast<const Sprite*>(it.c);
        SDL_FRect q = pen.rect(o.position(), sp.size.x * s.x, sp.size.y * s.y);
        const float turn = o.rotation();
        if (!visible(q, turn, target_w_, target_h_) || !(sp.color.a > 0)) break;
        SDL_Texture* tex = sp.image.empty() ? nullptr : image(sp.image);
        if (tex) {
          SDL_SetTextureColorMod(tex, u8(sp.color.r), u8(sp.color.g), u8(sp.color.b));
          SDL_SetTextureAlphaMod(tex, u8(sp.color.a));
          int flip = (sp.size.x * s.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (sp.size.y * s.y < 0 ? SDL_FLIP_VERTICAL : 0);
          SDL_RenderCopyExF(renderer_, tex, nullptr, &q, -double(turn), nullptr, SDL_RendererFlip(flip));
        } else if (turn != 0) {
          pen.turned(q, sp.color, turn, sp.shape, std::min(q.w, q.h) * 0.2f);
        } else if (sp.shape == Shape::Circle) {
          pen.ellipse(q, sp.color);
        } else if (sp.shape == Shape::Rounded) {
          pen.rounded(q, sp.color, std::min(q.w, q.h) * 0.2f);
        } else {
          pen.fill(q, sp.color);
        }
        break;
      }
      case Look::Label:
      case Look::RichLabel:
        draw_label(*static_cast<const Label*>(it.c));
        break;
      case Look::Input: {
        auto& t = *static_cast<const TextInput*>(it.c);
        draw_input(t, t.layout(t.text.empty()), t.text.empty(), t.font_size, t.color);
        break;
      }
      case Look::RichInput: {
        auto& t = *static_cast<const RichTextInput*>(it.c);
        draw_input(t, t.layout(t.text.empty()), t.text.empty(), t.font_size, t.color);
        break;
      }
      case Look::Button: {
        auto& b = *static_cast<const Button*>(it.c);
        SDL_FRect q = pen.rect(o.position(), b.width * s.x, b.height * s.y);
        if (!visible(q, target_w_, target_h_)) break;
        Color c = b.interactable ? b.color : mix(b.color, {0.7f, 0.7f, 0.7f, b.color.a}, 0.6f);
        float rad = std::min(q.w, q.h) * 0.3f;
        float lift = std::max(2.0f, q.h * 0.07f);
        bool down = pressed == &o && b.interactable;
        // A darker rim below, so the button looks raised; pressed, it sinks onto it.
        pen.rounded({q.x, q.y + lift, q.w, q.h}, shade(c, 0.72f), rad);
        SDL_FRect face{q.x, q.y + (down ? lift : 0), q.w, q.h};
        pen.rounded(face, c, rad);
        pen.rounded({face.x + face.w * 0.08f, face.y + face.h * 0.1f, face.w * 0.84f, face.h * 0.22f},
                    {1, 1, 1, 0.18f * c.a}, face.h * 0.11f);
        break;
      }
      case Look::Image: {
        auto& im = *static_cast<const Image*>(it.c);
        SDL_FRect q = pen.rect(o.position(), im.width * s.x, im.height * s.y);
        const float turn = o.rotation();
        if (!visible(q, turn, target_w_, target_h_) || !(im.color.a > 0)) break;
        SDL_Texture* tex = im.image.empty() ? nullptr : image(im.image);
        if (tex) {
          SDL_SetTextureColorMod(tex, u8(im.color.r), u8(im.color.g), u8(im.color.b));
          SDL_SetTextureAlphaMod(tex, u8(im.color.a));
          SDL_RenderCopyExF(renderer_, tex, nullptr, &q, -double(turn), nullptr, SDL_FLIP_NONE);
        } else if (turn != 0) {
          pen.turned(q, im.color, turn, Shape::Rect, 0);
        } else {
          pen.fill(q, im.color);
        }
        break;
      }
      case Look::Slider: {
        auto& sl = *static_cast<const Slider*>(it.c);
        SDL_FRect q = pen.rect(o.position(), sl.width * s.x, sl.height * s.y);
        if (!visible(q, target_w_, target_h_)) break;
        Color tc = sl.interactable ? sl.color : mix(sl.color, {0.7f, 0.7f, 0.7f, sl.color.a}, 0.6f);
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
        break;
      }
      case Look::ScrollBar: {
        auto& sb = *static_cast<const ScrollBar*>(it.c);
        SDL_FRect q = pen.rect(o.position(), sb.width * s.x, sb.height * s.y);
        if (!visible(q, target_w_, target_h_)) break;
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
        break;
      }
      case Look::ScrollView: {
        auto& sv = *static_cast<const ScrollView*>(it.c);
        SDL_FRect q = pen.rect(o.position(), sv.width * s.x, sv.height * s.y);
        if (visible(q, target_w_, target_h_)) pen.fill(q, sv.color);
        break;
      }
      case Look::Video: {
        auto& vp = *static_cast<const VideoPlayer*>(it.c);
        SDL_FRect q = pen.rect(o.position(), vp.width * s.x, vp.height * s.y);
        if (!visible(q, target_w_, target_h_)) break;
        if (SDL_Texture* tex = video_texture(vp)) SDL_RenderCopyF(renderer_, tex, nullptr, &q);
        break;
      }
    }
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  // Textures of players no longer drawn go.
  for (auto it = videos_.begin(); it != videos_.end();) {
    if (it->second.drawn != draw_count_) {
      if (it->second.tex) SDL_DestroyTexture(it->second.tex);
      it = videos_.erase(it);
    } else {
      ++it;
    }
  }
}

SDL_Texture* Player::video_texture(const VideoPlayer& vp) {
  VideoTex& vt = videos_[&vp];
  vt.drawn = draw_count_;
  if (vt.tex && vt.key == vp.picture_key()) return vt.tex;
  const VideoPicture* pic = vp.picture();  // decodes the current frame
  if (!pic) return nullptr;
  if (!vt.tex || vt.w != pic->width || vt.h != pic->height) {
    if (vt.tex) SDL_DestroyTexture(vt.tex);
    vt.tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, pic->width, pic->height);
    vt.w = pic->width;
    vt.h = pic->height;
    if (!vt.tex) return nullptr;
  }
  SDL_UpdateTexture(vt.tex, nullptr, pic->rgba, pic->pitch);
  vt.key = vp.picture_key();
  return vt.tex;
}

// A notice for the person at the screen: a dark band along the bottom.
void Player::draw_notice(World& w) {
  Pen pen{renderer_, disc_, w.camera_view(), 0};
  TextLayout l = lay_out(w.font(), notice_, {0, false, Align::Left, false});
  if (l.lines.empty()) return;
  const float em = 18, h = l.line_height * em + 12;
  pen.fill({0, float(target_h_) - h, float(target_w_), h}, {0.55f, 0.1f, 0.1f, 0.9f});
  draw_layout(l, 12, float(target_h_) - h + 6, em, {1, 1, 1, 1});
}

void Player::draw_problems(World& w) {
  // As many lines as fit in the top two thirds of the picture, wrapped to its width.
  Pen pen{renderer_, disc_, w.camera_view(), 0};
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

void Player::draw_overlay(World& w) {
  Pen pen{renderer_, disc_, w.camera_view(), 0};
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
          pen.color(c);
          SDL_RenderDrawLinesF(renderer_, pts, 41);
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
