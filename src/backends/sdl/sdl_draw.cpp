// Drawing one frame: the scene through the main camera into the frame
// texture, sprites and UI widgets ordered by depth then hierarchy, and the
// debug overlay.
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/camera.h"
#include "platform/link.h"
#include "platform/physics2d.h"
#include "platform/sprite.h"
#include "platform/ui.h"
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

// A picture file name inside the app's folder: relative, with no "..".
bool safe_name(const std::string& f) {
  if (f.empty() || f[0] == '/' || f[0] == '\\') return false;
  size_t i = 0;
  while (i <= f.size()) {
    size_t j = f.find_first_of("/\\", i);
    if (j == std::string::npos) j = f.size();
    if (f.compare(i, j - i, "..") == 0 && j - i == 2) return false;
    i = j + 1;
  }
  return f.find('\0') == std::string::npos;
}

struct Item {
  float z;
  int order;
  size_t index;
  Look look;
  const Component* c;
};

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

}  // namespace

SDL_Texture* Player::image(const std::string& file) {
  auto it = images_.find(file);
  if (it != images_.end()) return it->second;
  SDL_Texture* t = nullptr;
  if (!safe_name(file)) {
    world_->log("image \"" + printable(file) + "\" is not a file name inside the app's images folder; drawing its shape");
  } else {
    std::string path = images_dir_ + "/" + file;
    t = IMG_LoadTexture(renderer_, path.c_str());
    if (t) {
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    } else {
      world_->log("image \"" + printable(file) + "\" cannot be read (" + IMG_GetError() + "); drawing its shape");
    }
  }
  images_[file] = t;
  return t;
}

TTF_Font* Player::font(int px) {
  px = std::clamp(px, 6, 400);
  auto it = fonts_.find(px);
  if (it != fonts_.end()) return it->second;
  if (font_failed_) return nullptr;
  TTF_Font* f = TTF_OpenFont(font_file_.c_str(), px);
  if (!f) {
    font_failed_ = true;
    world_->log("font \"" + font_file_ + "\" cannot be read (" + TTF_GetError() + "); labels are not drawn");
    return nullptr;
  }
  fonts_[px] = f;
  return f;
}

// A white picture of the text (tinted when drawn), cached by text and size.
// `wrap` > 0 wraps lines at that width in pixels; align is 0 left, 1 centre, 2 right.
const Player::Text* Player::text(const std::string& s, int px, int wrap, int align) {
  std::string key = std::to_string(px) + "|" + std::to_string(wrap) + "|" + std::to_string(align) + "|" + s;
  auto it = texts_.find(key);
  if (it != texts_.end()) {
    it->second->used = draw_count_;
    return it->second.get();
  }
  TTF_Font* f = font(px);
  if (!f) return nullptr;
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* surf;
  if (wrap > 0) {
    TTF_SetFontWrappedAlign(f, align == 0 ? TTF_WRAPPED_ALIGN_LEFT : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT : TTF_WRAPPED_ALIGN_CENTER);
    surf = TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), white, Uint32(wrap));
  } else {
    surf = TTF_RenderUTF8_Blended(f, s.c_str(), white);
  }
  auto t = std::make_unique<Text>();
  if (surf) {
    t->tex = SDL_CreateTextureFromSurface(renderer_, surf);
    t->w = surf->w;
    t->h = surf->h;
    SDL_FreeSurface(surf);
    if (t->tex) {
      SDL_SetTextureBlendMode(t->tex, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(t->tex, SDL_ScaleModeLinear);
    }
  }
  t->used = draw_count_;
  return (texts_[key] = std::move(t)).get();
}

void Player::draw(World& w) {
  if (!renderer_) return;
  if (w.input().toggle_debug) debug_ = !debug_;
  if (drawn_serial_ != 0 && w.scene_serial() != drawn_serial_ && on_scene_change) on_scene_change(drawn_scene_);
  if (!ensure_target()) return;
  SDL_SetRenderTarget(renderer_, target_);
  draw_scene(w);
  if (debug_) draw_overlay(w);
  SDL_SetRenderTarget(renderer_, nullptr);
  drawn_serial_ = w.scene_serial();
  drawn_scene_ = w.scene_name();
  ++draw_count_;
  if (texts_.size() > 512) {  // drop the texts no longer shown
    for (auto it = texts_.begin(); it != texts_.end();) {
      if (draw_count_ - it->second->used > 60) {
        SDL_DestroyTexture(it->second->tex);
        it = texts_.erase(it);
      } else {
        ++it;
      }
    }
  }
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

  std::vector<Item> items;
  const auto& order = w.hierarchy();
  for (size_t i = 0; i < order.size(); ++i) {
    const Object* o = order[i];
    if (!o->active()) continue;
    float z = o->position().z;
    if (z < pen.cv.position.z) continue;  // behind the camera
    for (const auto& cp : o->components()) {
      const Component* c = cp.get();
      if (!c->enabled()) continue;
      Look look = c->type().caps.look;
      if (look == Look::None) continue;
      int ord = look == Look::Sprite ? static_cast<const Sprite*>(c)->order : 0;
      items.push_back({z, ord, i, look, c});
    }
  }
  // Far first; equal depths by sprite order, then hierarchy (later on top).
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.z != b.z) return a.z > b.z;
    return a.order < b.order;
  });

  const Object* focused = w.ui().focused.get();
  const Object* pressed = w.ui().pressed.get();
  const bool caret_on = std::fmod(w.time(), 1.0) < 0.6;

  auto draw_text = [&](const std::string& s, SDL_FRect box, float px, Color col, int align, bool wrap) -> SDL_FRect {
    if (s.empty() || px < 3 || col.a <= 0) return {box.x, box.y, 0, 0};
    const Text* t = text(s, int(std::lround(px)), wrap ? std::max(1, int(box.w)) : 0, align);
    if (!t || !t->tex) return {box.x, box.y, 0, 0};
    float x = align == 0 ? box.x : align == 2 ? box.x + box.w - float(t->w) : box.x + (box.w - float(t->w)) / 2;
    SDL_FRect d{x, box.y + (box.h - float(t->h)) / 2, float(t->w), float(t->h)};
    SDL_SetTextureColorMod(t->tex, u8(col.r), u8(col.g), u8(col.b));
    SDL_SetTextureAlphaMod(t->tex, u8(col.a));
    SDL_RenderCopyF(renderer_, t->tex, nullptr, &d);
    return d;
  };

  auto draw_input = [&](const UiElement& e, const std::string& value, const std::string& placeholder, float font_size,
                        Color col) {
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
    SDL_Rect clip{int(area.x), int(area.y), std::max(0, int(area.w)), std::max(0, int(area.h))};
    SDL_RenderSetClipRect(renderer_, &clip);
    SDL_FRect drawn{area.x, area.y, 0, 0};
    if (!value.empty()) {
      // A long value shows its end, where the caret is.
      const Text* t = px >= 3 ? text(value, int(std::lround(px)), 0, 0) : nullptr;
      int align = t && float(t->w) > area.w ? 2 : 0;
      drawn = draw_text(value, area, px, col, align, false);
    } else if (!placeholder.empty()) {
      draw_text(placeholder, area, px, mix(col, {1, 1, 1, col.a}, 0.55f), 0, false);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (has_focus && caret_on) {
      float cx = std::min(drawn.x + drawn.w + 1, area.x + area.w);
      float ch = std::max(px, 4.0f) * 1.1f;
      pen.fill({cx, q.y + (q.h - ch) / 2, std::max(2.0f, px * 0.08f), ch}, col);
    }
  };

  for (const Item& it : items) {
    const Object& o = it.c->object();
    Vec3 s = o.lossy_scale();
    switch (it.look) {
      case Look::None:
        break;
      case Look::Sprite: {
        auto& sp = *static_cast<const Sprite*>(it.c);
        SDL_FRect q = pen.rect(o.position(), sp.size.x * s.x, sp.size.y * s.y);
        if (!visible(q, target_w_, target_h_) || !(sp.color.a > 0)) break;
        SDL_Texture* tex = sp.image.empty() ? nullptr : image(sp.image);
        if (tex) {
          SDL_SetTextureColorMod(tex, u8(sp.color.r), u8(sp.color.g), u8(sp.color.b));
          SDL_SetTextureAlphaMod(tex, u8(sp.color.a));
          int flip = (sp.size.x * s.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (sp.size.y * s.y < 0 ? SDL_FLIP_VERTICAL : 0);
          SDL_RenderCopyExF(renderer_, tex, nullptr, &q, 0, nullptr, SDL_RendererFlip(flip));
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
      case Look::RichLabel: {
        auto& e = *static_cast<const UiElement*>(it.c);
        SDL_FRect q = pen.rect(o.position(), e.width * s.x, e.height * s.y);
        if (it.look == Look::Label) {
          auto& l = *static_cast<const TextLabel*>(it.c);
          draw_text(l.text, q, l.font_size * std::fabs(s.y) * pen.ppu, l.color, int(l.align), true);
        } else {
          auto& l = *static_cast<const RichTextLabel*>(it.c);
          draw_text(l.plain_text(), q, l.font_size * std::fabs(s.y) * pen.ppu, l.color, int(l.align), true);
        }
        break;
      }
      case Look::Input: {
        auto& t = *static_cast<const TextInput*>(it.c);
        draw_input(t, t.text, t.placeholder, t.font_size, t.color);
        break;
      }
      case Look::RichInput: {
        auto& t = *static_cast<const RichTextInput*>(it.c);
        draw_input(t, t.text, t.placeholder, t.font_size, t.color);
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
        if (!visible(q, target_w_, target_h_) || !(im.color.a > 0)) break;
        SDL_Texture* tex = im.image.empty() ? nullptr : image(im.image);
        if (tex) {
          SDL_SetTextureColorMod(tex, u8(im.color.r), u8(im.color.g), u8(im.color.b));
          SDL_SetTextureAlphaMod(tex, u8(im.color.a));
          SDL_RenderCopyF(renderer_, tex, nullptr, &q);
        } else {
          pen.fill(q, im.color);
        }
        break;
      }
    }
  }
}

void Player::draw_overlay(World& w) {
  Pen pen{renderer_, disc_, w.camera_view(), 0};
  pen.cv.width = target_w_;
  pen.cv.height = target_h_;
  pen.ppu = float(target_h_) / (2 * std::max(pen.cv.size, 1e-4f));
  const Color green{0.2f, 1, 0.3f, 1}, grey{0.6f, 0.6f, 0.6f, 1}, cyan{0.3f, 0.9f, 1, 0.8f};
  auto label = [&](const std::string& s, float x, float y) {
    const Text* t = text(s, 14, 0, 0);
    if (!t || !t->tex) return;
    pen.fill({x, y, float(t->w) + 6, float(t->h) + 2}, {0, 0, 0, 0.6f});
    SDL_SetTextureColorMod(t->tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(t->tex, 255);
    SDL_FRect d{x + 3, y + 1, float(t->w), float(t->h)};
    SDL_RenderCopyF(renderer_, t->tex, nullptr, &d);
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
