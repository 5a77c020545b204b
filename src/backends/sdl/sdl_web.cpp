// The page's side of the window (the web build only): device pixels, the
// frame's aspect ratio, cancelled touches.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sdl_player.h"

namespace taman::sdl {

namespace {
// The aspect ratios (width / height) a landscape frame may take; a page
// outside them gets bars. Portrait frames take the inverses.
constexpr float kNarrowest = 4.0f / 3.0f;
constexpr float kWidest = 21.0f / 9.0f;
}  // namespace

// The window (the canvas's pixels) is the canvas's box on the page times the
// device pixel ratio, so every pixel of the screen is drawn. The frame takes
// the page's aspect ratio, held to the range above in the world's
// orientation, at the largest size the canvas holds: the world's screen, read
// by `screen` and `orientation`, is the page's real shape.
void Player::fit_canvas() {
  double cw = 0, ch = 0;
  if (emscripten_get_element_css_size("#canvas", &cw, &ch) != EMSCRIPTEN_RESULT_SUCCESS || cw < 1 || ch < 1) return;
  const double dpr = std::max(0.25, emscripten_get_device_pixel_ratio());
  const int pw = std::max(1, int(std::lround(cw * dpr))), ph = std::max(1, int(std::lround(ch * dpr)));
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  if (ww != pw || wh != ph) SDL_SetWindowSize(window_, pw, ph);
  const bool portrait = world_->screen_height() > world_->screen_width();
  const float lo = portrait ? 1.0f / kWidest : kNarrowest, hi = portrait ? 1.0f / kNarrowest : kWidest;
  const float page = float(pw) / float(ph), aspect = std::clamp(page, lo, hi);
  int fw = pw, fh = ph;
  if (page > aspect) fw = std::max(1, int(std::lround(float(ph) * aspect)));
  else if (page < aspect) fh = std::max(1, int(std::lround(float(pw) / aspect)));
  if (fw != world_->screen_width() || fh != world_->screen_height()) world_->set_screen_size(fw, fh);
  stale_ = true;
  shown_ = false;
  bars_ = true;
}

void Player::mark_changed(const SDL_Rect& r) {
  // Past a few parts the whole frame goes: one upload is cheaper than many.
  if (changed_.size() >= 16) changed_ = {{0, 0, target_w_, target_h_}};
  else changed_.push_back(r);
}

// The frame's pixels in `r` as RGBA bytes, in upload_. A frame in the window
// is read from the window's surface, one pass per row; the frame texture's
// 32-bit formats are read as they are and their bytes put in order here:
// SDL's conversion takes a general path, several times slower than the copy.
bool Player::read_rgba(const SDL_Rect& r) {
  const uint8_t* from = nullptr;
  int pitch = 0;
  Uint32 f = 0;
  if (!frame_target()) {
    SDL_Surface* s = window_pixels();
    if (!s || r.x < 0 || r.y < 0 || r.x + r.w > s->w || r.y + r.h > s->h) return false;
    f = s->format->format;
    pitch = s->pitch;
    from = static_cast<const uint8_t*>(s->pixels) + ptrdiff_t(r.y) * pitch + ptrdiff_t(r.x) * 4;
  } else {
    SDL_QueryTexture(target_, &f, nullptr, nullptr, nullptr);
  }
  const bool swap = f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_RGB888;  // B, G, R, A in memory
  const bool opaque = f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_BGR888;
  if (!swap && !opaque && f != SDL_PIXELFORMAT_ABGR8888) {
    if (from) return SDL_ConvertPixels(r.w, r.h, f, from, pitch, SDL_PIXELFORMAT_RGBA32, upload_.data(), r.w * 4) == 0;
    return SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, upload_.data(), r.w * 4) == 0;
  }
  if (!from) {
    if (SDL_RenderReadPixels(renderer_, &r, f, upload_.data(), r.w * 4) != 0) return false;
    from = upload_.data();
    pitch = r.w * 4;
  }
  const uint32_t alpha = opaque ? 0xff000000u : 0;
  for (int y = 0; y < r.h; ++y) {
    const auto* in = reinterpret_cast<const uint32_t*>(from + ptrdiff_t(y) * pitch);
    auto* out = reinterpret_cast<uint32_t*>(upload_.data() + size_t(y) * size_t(r.w) * 4);  // little-endian: R low
    if (swap)
      for (int x = 0; x < r.w; ++x) {
        const uint32_t p = in[x];
        out[x] = (p & 0xff00ff00u) | (p >> 16 & 0xff) | (p & 0xff) << 16 | alpha;
      }
    else if (opaque || in != out) {
      // Two pixels a step: the page's code has no vector instructions.
      const uint64_t alpha2 = uint64_t(alpha) << 32 | alpha;
      int x = 0;
      for (; x + 2 <= r.w; x += 2) {
        uint64_t two;
        std::memcpy(&two, in + x, 8);
        two |= alpha2;
        std::memcpy(out + x, &two, 8);
      }
      if (x < r.w) out[x] = in[x] | alpha;
    }
  }
  return true;
}

// SDL's window surface would copy the whole frame to the canvas, pixel by
// pixel, at every present; at a phone's resolution that is most of a frame's
// budget. The page puts only the changed parts, read from the frame texture,
// at the frame's place in the canvas (the bars painted when the canvas
// changed). False when the frame cannot be read: SDL's present then does it.
bool Player::put_canvas() {
  int cw = 0, ch = 0;
  SDL_GetRendererOutputSize(renderer_, &cw, &ch);
  if (!target_ || target_w_ < 1 || target_h_ < 1) return false;
  const float s = std::min(float(cw) / float(target_w_), float(ch) / float(target_h_));
  if (s != 1.0f) return false;  // only a frame at the canvas's pixels, as fit_canvas makes it
  const int ox = int((float(cw) - float(target_w_)) / 2), oy = int((float(ch) - float(target_h_)) / 2);
  if (bars_) {
    EM_ASM({
      var c = Module.canvas;
      var g = c.getContext('2d');
      g.fillStyle = 'rgb(16,16,24)';
      g.fillRect(0, 0, c.width, c.height);
    });
    changed_ = {{0, 0, target_w_, target_h_}};
    bars_ = false;
  }
  SDL_Texture* was = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, frame_target());
  bool ok = true;
  for (SDL_Rect r : changed_) {
    SDL_Rect frame{0, 0, target_w_, target_h_};
    if (!SDL_IntersectRect(&r, &frame, &r)) continue;
    upload_.resize(size_t(r.w) * size_t(r.h) * 4);
    if (!read_rgba(r)) {
      ok = false;
      break;
    }
    EM_ASM({
      var g = Module.tamanCanvas2d || (Module.tamanCanvas2d = Module.canvas.getContext('2d'));
      g.putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, $0, $1 * $2 * 4), $1, $2), $3, $4);
    }, upload_.data(), r.w, r.h, ox + r.x, oy + r.y);
  }
  SDL_SetRenderTarget(renderer_, was);
  changed_.clear();
  if (!ok) bars_ = true;
  return ok;
}

// pre.js records the identifiers of the touches the browser cancelled (SDL
// reports those as lifted); each is asked about once, when it lifts.
bool Player::touch_cancelled(SDL_FingerID f) {
  return EM_ASM_INT({ return Module.tamanTouchCancelled ? Module.tamanTouchCancelled($0) : 0; }, int(f)) != 0;
}

void Player::lock_orientation(bool landscape) {
  EM_ASM({
    try {
      var p = screen.orientation && screen.orientation.lock && screen.orientation.lock($0 ? 'landscape' : 'portrait');
      if (p && p.catch) p.catch(function () {});
    } catch (e) {}
  }, landscape);
}

}  // namespace taman::sdl
#endif
