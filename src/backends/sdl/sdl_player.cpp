#include "sdl_player.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>

#include "platform/link.h"
#include "platform/escape.h"

namespace taman::sdl {

namespace fs = std::filesystem;

Player::Player() = default;

Player::~Player() {
  if (world_ && wake_event_) world_->set_wake(nullptr);
  if (world_ && attached_) {
    Services s = world_->services();
    s.device = before_.device;
    s.renderer = before_.renderer;
    world_->set_services(s);
  }
  for (auto& [k, g] : glyphs_)
    if (g.tex) SDL_DestroyTexture(g.tex);
  for (auto& [k, p] : images_) {
    if (p.tex) SDL_DestroyTexture(p.tex);
    if (p.surf) SDL_FreeSurface(p.surf);
  }
  for (auto* m : {&scaled_, &texts_})
    for (auto& [k, c] : *m)
      if (c.tex) SDL_DestroyTexture(c.tex);
  videos_.clear();
  if (disc_.tex) SDL_DestroyTexture(disc_.tex);
  if (disc_.surf) SDL_FreeSurface(disc_.surf);
  if (target_) SDL_DestroyTexture(target_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (started_) {
    IMG_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
}

namespace {

// A white disc with soft (anti-aliased) edges, for circles and round corners.
SDL_Surface* make_disc(Uint32 format) {
  constexpr int N = 256;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, N, N, 32, format);
  if (!s) return nullptr;
  auto* px = static_cast<uint8_t*>(s->pixels);
  // The radius is half the width, so the disc touches all four edges and can be stretched to any
  // circle without a margin.
  const float R = N / 2.0f;
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      int inside = 0;  // 4x4 samples per pixel
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          // The samples sit at 0.125, 0.375, 0.625 and 0.875 of a pixel, measured from the centre
          // at (128, 128).
          float dx = float(x) + (float(sx) + 0.5f) / 4 - R, dy = float(y) + (float(sy) + 0.5f) / 4 - R;
          inside += dx * dx + dy * dy <= R * R;
        }
      // The pitch counts bytes, so the row offset is added to the byte pointer before the cast.
      // Coverage goes into alpha alone: 16 samples inside give 255, 8 give 127, none gives 0.
      auto* p = reinterpret_cast<uint32_t*>(px + y * s->pitch) + x;
      *p = SDL_MapRGBA(s->format, 255, 255, 255, uint8_t(inside * 255 / 16));
    }
  return s;
}

// The format of the frame picture: the window's, so that showing it copies
// pixels as they are; pictures drawn into it take the same with alpha, which
// the software renderer blends fastest.
Uint32 frame_format(SDL_Window* win) {
  switch (SDL_GetWindowPixelFormat(win)) {
    case SDL_PIXELFORMAT_RGB888: return SDL_PIXELFORMAT_RGB888;
    case SDL_PIXELFORMAT_BGR888: return SDL_PIXELFORMAT_BGR888;
    case SDL_PIXELFORMAT_ABGR8888: return SDL_PIXELFORMAT_ABGR8888;
    default: return SDL_PIXELFORMAT_ARGB8888;
  }
}
// Keeps the channel order and adds alpha: BGR888 becomes ABGR8888, RGB888 becomes ARGB8888.
Uint32 with_alpha(Uint32 f) {
  switch (f) {
    case SDL_PIXELFORMAT_BGR888:
    case SDL_PIXELFORMAT_ABGR8888: return SDL_PIXELFORMAT_ABGR8888;
    default: return SDL_PIXELFORMAT_ARGB8888;
  }
}

}  // namespace

bool Player::open(Engine& w, const PlayerOptions& o, std::string& error) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  // Video planes are shown with the colours the decoder's own conversion uses.
  SDL_SetYUVConversionMode(SDL_YUV_CONVERSION_BT601);
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot start SDL video: ") + SDL_GetError();
    return false;
  }
  IMG_Init(IMG_INIT_PNG);
  started_ = true;
  world_ = &w;
#ifdef __EMSCRIPTEN__
  // The page sizes the window in device pixels itself (fit_canvas): SDL's
  // high-DPI window would give the software renderer a frame of CSS pixels.
  const Uint32 dpi = 0;
#else
  const Uint32 dpi = SDL_WINDOW_ALLOW_HIGHDPI;
#endif
  fit_display_ = o.fit_display;
  // The window opens at its final size: nothing resizes it before its renderer
  // is made (SDL's offscreen driver keeps a window's first drawing surface).
  int ww = w.screen_width(), wh = w.screen_height();
#ifndef __EMSCRIPTEN__
  fitted_size(0, ww, wh);
#endif
  window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh,
                             SDL_WINDOW_RESIZABLE | dpi);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
#ifdef __EMSCRIPTEN__
  fit_window();
#endif
  const Uint32 vsync = o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  if (o.renderer != RendererChoice::Software) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | vsync);
    if (renderer_ && !SDL_RenderTargetSupported(renderer_)) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
  }
  SDL_RendererInfo info{};
  if (renderer_) SDL_GetRendererInfo(renderer_, &info);
  if (o.renderer == RendererChoice::Hardware && (!renderer_ || (info.flags & SDL_RENDERER_SOFTWARE)))
    w.log("no hardware renderer on this machine; drawing with the software renderer");
  if (!renderer_) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (renderer_) SDL_GetRendererInfo(renderer_, &info);
  }
  if (!renderer_ || !SDL_RenderTargetSupported(renderer_)) {
    error = std::string("cannot draw into the window: ") + SDL_GetError();
    return false;
  }
  partial_ = o.partial_redraws;
  window_keeps_ = o.window_keeps_pixels;
  software_ = (info.flags & SDL_RENDERER_SOFTWARE) || std::string(info.name ? info.name : "") == "software";
  renderer_name_ = info.name ? info.name : "";
  frame_format_ = frame_format(window_);
#ifdef __EMSCRIPTEN__
  // The page's software frames are drawn in the window's surface, whose
  // bytes are the canvas's (R, G, B, then a spare byte): frame and pictures
  // take its format, so nothing is swapped on the way.
  if (software_)
    if (SDL_Surface* s = SDL_GetWindowSurface(window_))
      if (s->format->format == SDL_PIXELFORMAT_BGR888 || s->format->format == SDL_PIXELFORMAT_ABGR8888)
        frame_format_ = s->format->format;
#endif
  picture_format_ = with_alpha(frame_format_);
  disc_ = make_picture(make_disc(picture_format_));
  images_dir_ = (fs::path(w.app().dir) / "images").string();
  if (!ensure_target()) {
    error = std::string("cannot make the frame texture: ") + SDL_GetError();
    return false;
  }
  SDL_StartTextInput();
  inspector_ = std::make_unique<Inspector>(w);
  before_ = w.services();
  Services s = before_;
  s.device = this;
  s.renderer = this;
  w.set_services(s);
  attached_ = true;
  // Work posted from another thread wakes the window's rest between frames.
  wake_event_ = SDL_RegisterEvents(1);
  if (wake_event_ != Uint32(-1)) {
    w.set_wake([this] {
      if (!resting_.load()) return;
      SDL_Event e{};
      e.type = wake_event_;
      SDL_PushEvent(&e);
    });
  } else {
    wake_event_ = 0;
  }
  last_present_ = double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
  return true;
}

uint32_t Player::window_id() const { return window_ ? SDL_GetWindowID(window_) : 0; }

// The world's screen size made no larger than the display's usable area,
// keeping the aspect ratio (unless the options ask for the screen's own size).
void Player::fitted_size(int display, int& w, int& h) const {
  SDL_Rect usable;
  if (!fit_display_ || display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 ||
      usable.h <= 0)
    return;
  float s = std::min({1.0f, float(usable.w) / float(w), float(usable.h) / float(h)});
  w = std::max(1, int(float(w) * s));
  h = std::max(1, int(float(h) * s));
}

void Player::fit_window() {
#ifdef __EMSCRIPTEN__
  fit_canvas();
  return;
#endif
  int w = world_->screen_width(), h = world_->screen_height();
  fitted_size(SDL_GetWindowDisplayIndex(window_), w, h);
  SDL_SetWindowSize(window_, w, h);
}

// Keeps the frame texture at the world's current screen size and does nothing when it already
// matches. On failure target_ is null, which the pixel readers check for.
bool Player::ensure_target() {
  int w = world_->screen_width(), h = world_->screen_height();
  if (target_ && w == target_w_ && h == target_h_) return true;
  if (target_) SDL_DestroyTexture(target_);
  // The new texture holds no earlier frame, so nothing can be kept or partly redrawn.
  stale_ = true;
  target_ = SDL_CreateTexture(renderer_, frame_format_, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!target_) target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!target_) return false;
  SDL_SetTextureScaleMode(target_, SDL_ScaleModeLinear);
  target_w_ = w;
  target_h_ = h;
  // A new target texture has undefined pixels, so it is cleared to opaque black. Afterwards the
  // render target is the window, whatever it was before.
  SDL_SetRenderTarget(renderer_, target_);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_SetRenderTarget(renderer_, nullptr);
  return true;
}

// --- letterbox ------------------------------------------------------------

namespace {
struct Box {
  float x, y, scale;  // in renderer output pixels
};
// Fits a tw x th frame into the output, centred. A 500x1000 frame in a 1500x2000 output gets s =
// min(3, 2) = 2, x = (1500 - 1000) / 2 = 250 and y = 0. A zero size counts as 1 to avoid dividing
// by zero.
Box letterbox(SDL_Renderer* r, int tw, int th) {
  int ow = 1, oh = 1;
  SDL_GetRendererOutputSize(r, &ow, &oh);
  float s = std::min(float(ow) / float(std::max(tw, 1)), float(oh) / float(std::max(th, 1)));
  return {(float(ow) - float(tw) * s) / 2, (float(oh) - float(th) * s) / 2, s};
}
// Renderer output pixels per window coordinate (above 1 on high-DPI screens).
float output_ratio(SDL_Window* win, SDL_Renderer* r) {
  int ww = 1, wh = 1, ow = 1, oh = 1;
  SDL_GetWindowSize(win, &ww, &wh);
  SDL_GetRendererOutputSize(r, &ow, &oh);
  return ww > 0 ? float(ow) / float(ww) : 1.0f;
}
}  // namespace

// Goes from window coordinates to output pixels, then to the frame, then flips y. With that
// 500x1000 frame at scale 2 and a ratio of 1, window point (350, 200) gives lx = 50 and ly = 100,
// so (50, 900). Points on the bars fall outside the frame and are not clamped.
Vec3 Player::to_screen(float wx, float wy) const {
  Box b = letterbox(renderer_, target_w_, target_h_);
  float k = output_ratio(window_, renderer_);
  float lx = (wx * k - b.x) / b.scale, ly = (wy * k - b.y) / b.scale;
  return {lx, float(target_h_) - ly, 0};
}

// The inverse of to_screen: (50, 900) in the same example gives x = 250 + 50 * 2 = 350 and y =
// (1000 - 900) * 2 = 200.
void Player::window_point(Vec3 screen, int& x, int& y) const {
  Box b = letterbox(renderer_, target_w_, target_h_);
  float k = output_ratio(window_, renderer_);
  x = int(std::lround((b.x + screen.x * b.scale) / k));
  y = int(std::lround((b.y + (float(target_h_) - screen.y) * b.scale) / k));
}

void Player::present() {
  if (!renderer_) return;
  if (kept_ && shown_) return;  // the window shows this picture already
  shown_ = true;
  ++presented_count_;
  double now = double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
  frame_ms_ = float((now - last_present_) * 1000.0);
  last_present_ = now;
#ifdef __EMSCRIPTEN__
  if (software_ && put_canvas()) return;  // only the changed parts go to the canvas
#endif
  SDL_SetRenderTarget(renderer_, nullptr);
  if (direct_) {  // the frame is in the window already
    SDL_RenderPresent(renderer_);
    return;
  }
  Box b = letterbox(renderer_, target_w_, target_h_);
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  if (b.scale != 1.0f || ow != target_w_ || oh != target_h_) {  // bars around the frame
    SDL_SetRenderDrawColor(renderer_, 16, 16, 24, 255);
    SDL_RenderClear(renderer_);
  }
  if (b.scale == 1.0f) {  // same size: a plain copy, no filtering
    SDL_Rect dst{int(b.x), int(b.y), target_w_, target_h_};
    SDL_RenderCopy(renderer_, target_, nullptr, &dst);
  } else {
    SDL_FRect dst{b.x, b.y, float(target_w_) * b.scale, float(target_h_) * b.scale};
    SDL_RenderCopyF(renderer_, target_, nullptr, &dst);
  }
  SDL_RenderPresent(renderer_);
}

// --- resting between frames -------------------------------------------------

bool Player::still() const {
  return kept_ && !debug_ && (notice_.empty() || SDL_GetTicks() >= notice_until_);
}

double Player::still_for(Engine& w) const {
  if (!still()) return 0;
  return std::max(0.0, w.next_change() - w.time());
}

double Player::rest(Engine& w, double max_seconds) {
  // Resting first, then looking: a post either sees it and wakes the wait,
  // or came early enough for next_change() to see it.
  resting_.store(true);
  woken_ = false;
  const double s = w.quit_requested() ? 0 : std::min(still_for(w), max_seconds);
  if (!(s > 0)) {
    resting_.store(false);
    return 0;
  }
  const Uint64 t0 = SDL_GetPerformanceCounter();
  // The event that ends the wait is taken here and applied first by the
  // next pump (a wait without taking it leaves SDL's poll marker ahead of
  // later events, and the next poll would miss them for a frame).
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, int(std::min(std::ceil(s * 1000.0), double(INT32_MAX)))) == 1) {
    queue_.push_back(e);
    woken_ = true;
  }
  resting_.store(false);
  const double slept = double(SDL_GetPerformanceCounter() - t0) / double(SDL_GetPerformanceFrequency());
  w.skip_time(slept);  // the still world's clock keeps up with the wall's
  return slept;
}

// --- frame pixels -----------------------------------------------------------

bool Player::save_png(const std::string& path, std::string& error) {
  if (!renderer_ || !target_) return error = "no frame has been drawn", false;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, target_w_, target_h_, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return error = SDL_GetError(), false;
  // The current target is remembered and put back, so reading pixels does not redirect drawing
  // that is under way. frame_target() is null for the window when direct_ is set.
  SDL_Texture* was = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, frame_target());
  bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0;
  SDL_SetRenderTarget(renderer_, was);
  if (ok) ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) error = SDL_GetError();
  SDL_FreeSurface(s);
  return ok;
}

bool Player::frame_pixels(std::vector<uint8_t>& rgba) {
  if (!renderer_ || !target_) return false;
  // Rows are packed without padding, 4 bytes a pixel. The vector is resized before the read, so
  // its contents mean nothing when this returns false.
  rgba.resize(size_t(target_w_) * size_t(target_h_) * 4);
  SDL_Texture* was = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, frame_target());
  bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), target_w_ * 4) == 0;
  SDL_SetRenderTarget(renderer_, was);
  return ok;
}

bool Player::pixel(int x, int y, uint8_t rgba[4]) {
  if (!renderer_ || !target_ || x < 0 || y < 0 || x >= target_w_ || y >= target_h_) return false;
  SDL_Rect r{x, y, 1, 1};
  uint8_t p[4];
  SDL_Texture* was = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, frame_target());
  bool ok = SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, p, 4) == 0;
  SDL_SetRenderTarget(renderer_, was);
  // Copied only after a successful read, so the caller's array keeps its values on failure.
  if (ok) std::copy(p, p + 4, rgba);
  return ok;
}

// --- input ------------------------------------------------------------------

bool Player::pump() {
  if (!world_) return false;
  // The world has aged the touches the last frame saw (lifted ones gone, the
  // others stationary); events now move, add and lift them.
  press_fresh_ = back_fresh_ = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) queue_.push_back(e);
  while (!queue_.empty()) {
    if (!inspector_event(queue_.front()) && !apply(queue_.front())) break;  // waits for the next frame
    queue_.pop_front();
  }
  inspector_tick();
  return !closed_;
}

// Applies one event to the input; false when it must wait for the next frame
// (a release whose press no frame has seen yet, an edit after typed text).
long Player::touch_index(SDL_FingerID f) const {
  const Input& in = world_->input();
  auto it = finger_ids_.find(int64_t(f));
  if (it == finger_ids_.end()) return -1;
  for (size_t i = 0; i < in.touches.size(); ++i)
    if (in.touches[i].id == it->second) return long(i);
  return -1;
}

Vec3 Player::finger_screen(float nx, float ny) const {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  return to_screen(nx * float(ww), ny * float(wh));
}

// The mouse: one press at a time, of the left or right button; touches that
// SDL also reports as the mouse are taken as touches only.
bool Player::apply_mouse(const SDL_Event& e, Input& in) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || pointer_finger_ >= 0) return true;
      in.pointer = to_screen(float(e.motion.x), float(e.motion.y));
      return true;
    case SDL_MOUSEBUTTONDOWN: {
      if (e.button.which == SDL_TOUCH_MOUSEID || pointer_finger_ >= 0) return true;
      if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT) return true;
      if (in.pointer_down) return true;  // one press at a time
      if (Vec3 at = to_screen(float(e.button.x), float(e.button.y)); ad_click(at.x, float(target_h_) - at.y))
        return true;  // on an ad: not the scene's
      in.pointer = to_screen(float(e.button.x), float(e.button.y));
      in.pointer_down = true;
      in.pointer_button = e.button.button == SDL_BUTTON_LEFT ? 0 : 1;
      press_fresh_ = true;
      return true;
    }
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID || pointer_finger_ >= 0) return true;
      int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : -1;
      if (b < 0 || !in.pointer_down || b != in.pointer_button) return true;
      if (press_fresh_) return false;
      in.pointer = to_screen(float(e.button.x), float(e.button.y));
      in.pointer_down = false;
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
      float k = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      in.wheel.x += k * e.wheel.preciseX;
      in.wheel.y += k * e.wheel.preciseY;
      return true;
    }
    default:
      return true;
  }
}

// Fingers: each a touch; the first, while nothing else presses, also the pointer.
bool Player::apply_finger(const SDL_Event& e, Input& in) {
  switch (e.type) {
    case SDL_FINGERDOWN: {
      if (touch_index(e.tfinger.fingerId) >= 0) return true;
      if (Vec3 at = finger_screen(e.tfinger.x, e.tfinger.y); ad_click(at.x, float(target_h_) - at.y)) return true;
      Touch t;
      t.id = next_touch_id_++;
      t.position = finger_screen(e.tfinger.x, e.tfinger.y);
      t.phase = TouchPhase::Began;
      finger_ids_[int64_t(e.tfinger.fingerId)] = t.id;
      in.touches.push_back(t);
      if (pointer_finger_ < 0 && !in.pointer_down) {
        pointer_finger_ = t.id;
        in.pointer = t.position;
        in.pointer_down = true;
        in.pointer_button = 0;
        press_fresh_ = true;
      }
      return true;
    }
    case SDL_FINGERMOTION: {
      long i = touch_index(e.tfinger.fingerId);
      if (i < 0) return true;
      Touch& t = in.touches[size_t(i)];
      t.position = finger_screen(e.tfinger.x, e.tfinger.y);
      if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
      if (t.id == pointer_finger_) in.pointer = t.position;
      return true;
    }
    case SDL_FINGERUP: {
      long i = touch_index(e.tfinger.fingerId);
      if (i < 0) return true;
      Touch& t = in.touches[size_t(i)];
      if (t.phase == TouchPhase::Began) return false;  // no frame has seen it down yet
      t.position = finger_screen(e.tfinger.x, e.tfinger.y);
      t.phase = TouchPhase::Ended;
      bool cancelled = false;
#ifdef __EMSCRIPTEN__
      cancelled = touch_cancelled(e.tfinger.fingerId);
      if (cancelled) t.phase = TouchPhase::Cancelled;
#endif
      finger_ids_.erase(int64_t(e.tfinger.fingerId));
      if (t.id == pointer_finger_) {
        // A cancelled press lets go off the screen, so it clicks nothing.
        in.pointer = cancelled ? Vec3{-1, -1, 0} : t.position;
        in.pointer_down = false;
        pointer_finger_ = -1;
      }
      return true;
    }
    default:
      return true;
  }
}

// Keys: back (escape), backspace, enter, the debug key, and typed text.
bool Player::apply_key(const SDL_Event& e, Input& in) {
  switch (e.type) {
    case SDL_KEYDOWN: {
      SDL_Keycode k = e.key.keysym.sym;
      if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) {
        if (!e.key.repeat && !in.back_down) {
          in.back_down = true;
          back_fresh_ = true;
        }
      } else if (k == SDLK_BACKSPACE) {
        if (!in.typed.empty()) return false;  // the engine erases before it appends
        ++in.backspaces;
      } else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) {
        in.submit = true;
      } else if (k == SDLK_F3 && !e.key.repeat) {
        in.toggle_debug = true;
      }
      return true;
    }
    case SDL_KEYUP: {
      SDL_Keycode k = e.key.keysym.sym;
      if ((k == SDLK_ESCAPE || k == SDLK_AC_BACK) && in.back_down) {
        if (back_fresh_) return false;
        in.back_down = false;
      }
      return true;
    }
    case SDL_TEXTINPUT:
      in.typed += e.text.text;
      return true;
    default:
      return true;
  }
}

// An event into the world's input: the window's own events here, the rest by kind.
bool Player::apply(const SDL_Event& e) {
  Input& in = world_->input();
  switch (e.type) {
    case SDL_QUIT:
      closed_ = true;
      return true;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
      stale_ = true;  // shown, resized or uncovered: the next frame draws anew
#ifdef __EMSCRIPTEN__
      shown_ = false;
      bars_ = true;
      if (e.window.event == SDL_WINDOWEVENT_RESIZED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) fit_canvas();
#endif
      return true;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      stale_ = true;  // the frame texture's pixels are gone
      return true;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
      return apply_mouse(e, in);
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      return apply_finger(e, in);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      return apply_key(e, in);
    default:
      return true;
  }
}

// --- device -------------------------------------------------------------------

void Player::open_url(const std::string& url) {
#ifdef __EMSCRIPTEN__
  // In the browser the link opens in a new tab, and the app's tab stays.
  if (SDL_OpenURL(url.c_str()) != 0 && world_) world_->log("cannot open the link " + quoted_value(url) + " in a new tab");
#else
  if (!spawn_opener(url) && world_) world_->log("cannot start the link opener for " + quoted_value(url));
#endif
}

void Player::set_orientation(Orientation o) {
  // The world has already swapped its screen size; the window follows.
#ifdef __EMSCRIPTEN__
  lock_orientation(o == Orientation::Landscape);
  if (window_) fit_window();
#else
  // Only a turn reshapes the window: a page that asks for the orientation it
  // is already in keeps the size the user gave the window.
  if (!window_) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if ((o == Orientation::Portrait) != (h > w)) fit_window();
#endif
}

void Player::log(const std::string& line) { std::cerr << one_line(line) << "\n"; }

void Player::notice(const std::string& line) {
  notice_ = line;
  // SDL ticks are milliseconds, so this is 10 seconds from now. A new notice replaces the old one
  // and starts the time again.
  notice_until_ = SDL_GetTicks() + 10000;
}

}  // namespace taman::sdl
