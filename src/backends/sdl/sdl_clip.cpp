/*
 * Cuts drawing steps that reach far beyond the frame down to the part near it, so the renderer is
 * not handed huge coordinates. Player::oversized tells whether a step needs this, and
 * Player::record_clipped then records a smaller one in its place. A fill stays a rectangle, while
 * pictures and shapes become triangles cut against the frame's four edges. The functions in `clip`
 * keep no state and append to the caller's arrays; the Player methods work on canvas_.
 */
#include "sdl_clip.h"

#include <algorithm>
#include <cmath>

#include "sdl_player.h"

namespace taman {
namespace clip {

namespace {

constexpr float kMargin = 16;  // pixels kept beyond each edge of the frame

// One edge of the frame's box: the points with sign * (p[axis] - at) <= 0 are inside.
struct Edge {
  int axis;
  float at, sign;
  // The sign makes outside positive for both directions. In a frame 800 wide the right edge is {0,
  // 816, 1}, where x = 900 gives 84; the left is {0, -16, -1}, where x = -20 gives 4 and x = 0
  // gives -16, inside.
  float dist(const SDL_Vertex& v) const { return sign * ((axis == 0 ? v.position.x : v.position.y) - at); }
};

SDL_Vertex between(const SDL_Vertex& a, const SDL_Vertex& b, float t) {
  auto mix = [t](float x, float y) { return x + (y - x) * t; };
  auto mix8 = [&](Uint8 x, Uint8 y) { return Uint8(std::clamp(std::lround(mix(float(x), float(y))), 0L, 255L)); };
  // Colour and texture position move by the same share as the point, so the part that remains
  // looks as it did before the cut.
  return {{mix(a.position.x, b.position.x), mix(a.position.y, b.position.y)},
          {mix8(a.color.r, b.color.r), mix8(a.color.g, b.color.g), mix8(a.color.b, b.color.b), mix8(a.color.a, b.color.a)},
          {mix(a.tex_coord.x, b.tex_coord.x), mix(a.tex_coord.y, b.tex_coord.y)}};
}

// A convex polygon cut by the frame's box (Sutherland-Hodgman), then as a fan of triangles.
void emit_clipped(std::vector<SDL_Vertex> poly, int w, int h, std::vector<SDL_Vertex>& verts, std::vector<int>& idx) {
  // Each edge cuts what the one before it left over, with the margin keeping the cut lines
  // themselves out of sight.
  const Edge edges[4] = {{0, -kMargin, -1}, {0, float(w) + kMargin, 1}, {1, -kMargin, -1}, {1, float(h) + kMargin, 1}};
  std::vector<SDL_Vertex> next;
  for (const Edge& e : edges) {
    next.clear();
    for (size_t i = 0; i < poly.size(); ++i) {
      const SDL_Vertex& a = poly[i];
      const SDL_Vertex& b = poly[(i + 1) % poly.size()];
      const float da = e.dist(a), db = e.dist(b);
      if (da <= 0) next.push_back(a);
      // Only a side that truly crosses adds a point; a corner exactly on the edge was kept above
      // and would otherwise appear twice. With da = -10 and db = 30, t is -10 / -40 = 0.25, a
      // quarter of the way from a to b.
      if ((da < 0 && db > 0) || (da > 0 && db < 0)) next.push_back(between(a, b, da / (da - db)));
    }
    poly.swap(next);
    if (poly.size() < 3) return;
  }
  const int first = int(verts.size());
  verts.insert(verts.end(), poly.begin(), poly.end());
  // Four corners give (0, 1, 2) and (0, 2, 3), shifted by `first` because `verts` may already hold
  // earlier triangles. A fan covers the shape correctly only because it is convex.
  for (int k = 1; k + 1 < int(poly.size()); ++k) idx.insert(idx.end(), {first, first + k, first + k + 1});
}

}  // namespace

bool oversized(float x0, float y0, float x1, float y1, int w, int h) {
  const float W = float(w), H = float(h);
  // One whole frame of overhang is allowed on each side: with a width of 800, x may run from -800
  // to 1600. The negated test makes a NaN bound count as oversized.
  return !(x0 >= -W && y0 >= -H && x1 <= 2 * W && y1 <= 2 * H);
}

bool oversized(const SDL_FRect& q, float degrees, int w, int h) {
  float x0 = std::min(q.x, q.x + q.w), x1 = std::max(q.x, q.x + q.w);
  float y0 = std::min(q.y, q.y + q.h), y1 = std::max(q.y, q.y + q.h);
  if (degrees != 0) {
    // A turned rectangle stays within the circle through its corners, whatever the angle: 600 by
    // 800 gives a radius of 500. The box may be larger than needed, which at worst clips a step
    // that could have been left alone.
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, r = std::hypot(q.w, q.h) / 2;
    x0 = cx - r, x1 = cx + r, y0 = cy - r, y1 = cy + r;
  }
  return oversized(x0, y0, x1, y1, w, h);
}

SDL_FRect fill(const SDL_FRect& q, int w, int h) {
  // The inner min and max put the sides in order when a width or height is negative. In a frame
  // 800 wide, x = -5000 with w = 10000 becomes x = -16 with w = 832.
  const float x0 = std::max(std::min(q.x, q.x + q.w), -kMargin), x1 = std::min(std::max(q.x, q.x + q.w), float(w) + kMargin);
  const float y0 = std::max(std::min(q.y, q.y + q.h), -kMargin), y1 = std::min(std::max(q.y, q.y + q.h), float(h) + kMargin);
  if (!(x1 > x0 && y1 > y0)) return {0, 0, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

void picture(const SDL_Rect* src, int tw, int th, const SDL_FRect& dst, float degrees, int flip, SDL_Color col,
             int w, int h, std::vector<SDL_Vertex>& verts, std::vector<int>& idx) {
  // A texture whose size is not known arrives as 0 by 0 and would divide by zero below. One
  // infinite or NaN term makes the whole sum non-finite, so a single test covers all five.
  if (tw <= 0 || th <= 0 || !std::isfinite(dst.x + dst.y + dst.w + dst.h + degrees)) return;
  const SDL_FRect s = src ? SDL_FRect{float(src->x), float(src->y), float(src->w), float(src->h)}
                          : SDL_FRect{0, 0, float(tw), float(th)};
  float u0 = s.x / float(tw), v0 = s.y / float(th), u1 = (s.x + s.w) / float(tw), v1 = (s.y + s.h) / float(th);
  // Flipping swaps texture coordinates and leaves the corners where they are, so it does not
  // affect the rotation.
  if (flip & SDL_FLIP_HORIZONTAL) std::swap(u0, u1);
  if (flip & SDL_FLIP_VERTICAL) std::swap(v0, v1);
  // As the renderer turns a copy: clockwise on screen about the centre.
  const float cx = dst.x + dst.w / 2, cy = dst.y + dst.h / 2, hw = dst.w / 2, hh = dst.h / 2;
  // Degrees to radians. With y pointing down, 90 degrees takes the top left corner (-hw, -hh) to
  // (hh, -hw), the top right.
  const float a = degrees * 0.017453292f, ca = std::cos(a), sa = std::sin(a);
  const float xs[4] = {-hw, hw, hw, -hw}, ys[4] = {-hh, -hh, hh, hh};
  const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
  std::vector<SDL_Vertex> quad;
  for (int c = 0; c < 4; ++c)
    quad.push_back({{cx + ca * xs[c] - sa * ys[c], cy + sa * xs[c] + ca * ys[c]}, col, {us[c], vs[c]}});
  emit_clipped(std::move(quad), w, h, verts, idx);
}

void triangles(const SDL_Vertex* v, const int* idx, size_t icount, int w, int h, std::vector<SDL_Vertex>& verts,
               std::vector<int>& out_idx) {
  // Triangles are cut one by one, so corners they shared are written once for each. An incomplete
  // triple at the end is ignored, and a triangle with a non-finite position is dropped whole.
  for (size_t i = 0; i + 2 < icount; i += 3) {
    std::vector<SDL_Vertex> tri{v[idx[i]], v[idx[i + 1]], v[idx[i + 2]]};
    bool finite = true;
    for (const auto& p : tri) finite = finite && std::isfinite(p.position.x) && std::isfinite(p.position.y);
    if (finite) emit_clipped(std::move(tri), w, h, verts, out_idx);
  }
}

}  // namespace clip

namespace sdl {

bool Player::oversized(const Op& op) const {
  const int W = target_w_, H = target_h_;
  // Without a frame size there is nothing to measure against, so the step is left as it is.
  if (W <= 0 || H <= 0) return false;
  switch (op.kind) {
    case kFill:
    case kCopy: return clip::oversized(op.dst, 0, W, H);
    case kCopyF: return clip::oversized(op.dst, op.angle, W, H);
    case kGeometry: {
      float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
      for (uint32_t k = 0; k < op.count; ++k) {
        const SDL_FPoint& p = canvas_.verts[op.first + k].position;
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
      }
      return op.count > 0 && clip::oversized(x0, y0, x1, y1, W, H);
    }
    default: return false;
  }
}

// A step far larger than the frame, clipped: a fill to its visible part, a
// picture or a shape to triangles inside the frame.
void Player::record_clipped(Op op) {
  const int W = target_w_, H = target_h_;
  Canvas& cv = canvas_;
  if (op.kind == kFill) {
    op.dst = clip::fill(op.dst, W, H);
    if (op.dst.w > 0) cv.ops.push_back(op);
    return;
  }
  std::vector<SDL_Vertex> verts;
  std::vector<int> idx;
  if (op.kind == kGeometry) {  // its vertices are the last recorded: replaced by the clipped ones
    // The result goes to local arrays because the input lies in the canvas itself. The resizes
    // then cut off everything from op.first and op.ifirst on, so this step's geometry must be the
    // last in the canvas.
    clip::triangles(cv.verts.data() + op.first, cv.idx.data() + op.ifirst, op.icount, W, H, verts, idx);
    cv.verts.resize(op.first);
    cv.idx.resize(op.ifirst);
  } else {
    int tw = 0, th = 0;
    SDL_QueryTexture(op.tex, nullptr, nullptr, &tw, &th);
    clip::picture(op.flags & kHasSrc ? &op.src : nullptr, tw, th, op.dst, op.kind == kCopyF ? op.angle : 0,
                  int(op.flip), SDL_Color{op.r, op.g, op.b, op.a}, W, H, verts, idx);
  }
  // Nothing visible: no step is recorded, and a shape's old vertices are already gone.
  if (idx.empty()) return;
  op.kind = kGeometry;
  // The new indices count from this step's own first vertex, not from the start of the canvas,
  // just as clip::triangles read the old ones.
  op.first = uint32_t(cv.verts.size());
  op.ifirst = uint32_t(cv.idx.size());
  op.count = uint32_t(verts.size());
  op.icount = uint32_t(idx.size());
  // The source rectangle, flip and angle are now part of the vertices, so the flags and the target
  // rectangle no longer apply.
  op.flags = 0;
  op.dst = {};
  cv.verts.insert(cv.verts.end(), verts.begin(), verts.end());
  cv.idx.insert(cv.idx.end(), idx.begin(), idx.end());
  cv.ops.push_back(op);
}

}  // namespace sdl
}  // namespace taman
