#pragma once
// Drawing steps far larger than the frame, clipped to it when recorded: a
// picture, a fill or a shape drawn into a rectangle of millions of pixels a
// side costs no more than one drawn into the frame (the software renderer
// would otherwise make a surface of the whole rectangle). Steps that reach
// at most one frame beyond each edge are left as they are, so ordinary
// drawing is unchanged to the pixel.
#include <SDL.h>

#include <vector>

namespace taman {

// The kinds of a recorded drawing step (Player::Op::kind) and its flags.
enum OpKind : uint32_t { kClear, kFill, kCopy, kCopyF, kGeometry, kClipOp, kLines };
enum OpFlag : uint32_t { kHasSrc = 1, kClipOn = 2 };

namespace clip {

// Whether points spanning [x0, x1] x [y0, y1] reach more than a frame of
// w x h beyond its edges (or are not numbers).
bool oversized(float x0, float y0, float x1, float y1, int w, int h);
// The same for a rectangle turned by `degrees` about its centre.
bool oversized(const SDL_FRect& q, float degrees, int w, int h);

// The part of `q` inside the frame (with a margin that keeps every edge of
// the frame inside it); empty when none.
SDL_FRect fill(const SDL_FRect& q, int w, int h);

// The part `src` (null: all) of a tw x th texture drawn into `dst`, turned by
// `degrees` clockwise about its centre and flipped by `flip` (SDL_RendererFlip),
// tinted `col`: as triangles clipped to the frame, appended to verts and idx
// (indices counted from the start of verts).
void picture(const SDL_Rect* src, int tw, int th, const SDL_FRect& dst, float degrees, int flip, SDL_Color col,
             int w, int h, std::vector<SDL_Vertex>& verts, std::vector<int>& idx);

// The triangles `idx` (icount indices into `v`) clipped to the frame, their
// colours and texture coordinates carried along: appended as above.
void triangles(const SDL_Vertex* v, const int* idx, size_t icount, int w, int h, std::vector<SDL_Vertex>& verts,
               std::vector<int>& out_idx);

}  // namespace clip
}  // namespace taman
