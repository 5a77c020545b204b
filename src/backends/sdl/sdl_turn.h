#pragma once
// A turned and scaled copy of a picture, filtered and blended straight into
// the pixels being drawn. SDL's software renderer turns a picture by making a
// scaled, then turned copy of all of it at every draw; this writes only the
// target pixels the turned picture covers, inside the clip. Its rules:
// - Pixels are 32 bits with 8-bit channels. The picture's alpha is its top
//   byte; the target has the picture's three colour channels in the same
//   places and, in its top byte, alpha or nothing (`target_alpha`).
// - The picture is mapped onto `dst` as SDL_RenderCopyExF maps a texture:
//   mirrored by `flip` within the rectangle, then turned by `degrees`
//   clockwise on screen (y down) about the rectangle's centre.
// - A target pixel takes the bilinear sample of the picture at the point its
//   centre maps to (texel centres at half-integers, the edge texels going on
//   outside the picture), its alpha times the pixel's coverage by the
//   rectangle (a pixel-wide box in the rectangle's own axes), so edges fade
//   over a pixel at every scale, as SDL's turned copies do. Colours are not
//   premultiplied (as SDL filters them); the sample is tinted (each channel
//   times tint / 255, alpha times alpha / 255), then blended:
//   colour = src * a + dst * (1 - a), alpha = a + dst_alpha * (1 - a).
// - Positions (the rectangle, the clip) are the frame's pixels; only pixels
//   inside `clip` ∩ the target view are written: a pixel's value does
//   not depend on the clip, so a copy drawn in parts equals it drawn whole.
// - A rectangle or angle that is not a finite number, an empty rectangle, a
//   picture of no pixels, one shrunk a millionfold or drawn over 2^24 pixels
//   a side draws nothing; far-off rectangles touch only what they cover. No
//   allocation; positions step in fixed point (32 fractional bits, the
//   filter's weights 8).
#include <cstdint>

namespace taman::sdl {

// A view of 32-bit pixels: `pitch` bytes from one row to the next. A target
// view may be a part of the frame: its first pixel is the frame's (x, y).
struct PixelView {
  uint8_t* pixels = nullptr;
  int w = 0, h = 0, pitch = 0;
  int x = 0, y = 0;
};

struct TurnedCopy {
  float x = 0, y = 0, w = 0, h = 0;  // the destination rectangle, before turning
  float degrees = 0;                 // clockwise on screen
  bool flip_h = false, flip_v = false;
  uint8_t tint[3] = {255, 255, 255};  // the tint of the picture's colour channels, from its low byte up
  uint8_t alpha = 255;                // and of its alpha
};

struct ClipRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Draws `pic` (read only) into `target` inside `clip`. Pictures larger than
// kMaxTurnSide a side are left to the caller (false); true otherwise.
// `drawn`, when given, holds every texel of the picture that is not clear
// (alpha 0): pixels that sample none of it blend nothing and are passed
// over, which changes no pixel.
constexpr int kMaxTurnSide = 16384;
bool draw_turned(const PixelView& pic, PixelView& target, bool target_alpha, ClipRect clip, const TurnedCopy& c,
                 const ClipRect* drawn = nullptr);

// The smallest box that holds every texel of `pic` that is not clear
// (alpha, the top byte, above 0); empty when all are.
ClipRect drawn_box(const PixelView& pic);

// The whole pixels draw_turned may write for `c` (the turned rectangle's
// box, a pixel wider each way), within `within`; empty when it writes none.
ClipRect turned_box(const TurnedCopy& c, ClipRect within);

}  // namespace taman::sdl
