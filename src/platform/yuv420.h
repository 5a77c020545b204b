#pragma once
// Internal to the engine: not installed, not for components (docs/architecture.md).
// Decoded video pictures (8-bit 4:2:0 planes) to 4-byte pixels, in fixed
// point: the headless picture and the window's texture of a frame come from
// here, so both show the same colours.
#include <cstdint>

#include "platform/video.h"

namespace taman {

// The code paths of the converter. They give the same bytes; a faster one is
// picked where the processor has it.
enum class YuvKernel {
  Best,      // the fastest this processor runs
  Portable,  // plain C++, whatever the compiler makes of it
  Avx2,      // x86-64 with AVX2
  Avx512,    // x86-64 with AVX-512 (F, BW, CD, DQ, VL)
  Scalar,    // plain C++ for no vectors, 2x2 pixels at a time (the page's best: wasm32 without SIMD)
};
// Whether this build on this processor runs that path.
bool yuv420_kernel_runs(YuvKernel k);

// Converts planes to rows of pixels with the BT.601 colours: R, G, B, 255 in
// that byte order, or B, G, R, 255 when `bgra`. `full_range`: levels 0..255
// (a JPEG-range frame) instead of video levels (luma 16..235, chroma 16..240).
// Each chroma sample colours the 2x2 pixels it covers (the last column or row
// of an odd width or height has it alone). Any size from 1x1; the planes'
// pitches and `pitch` may be longer than a row, and the bytes past a row's
// last pixel are left alone. Every channel is within 1 of the exact value,
// rounded.
void yuv420_to_rgba(const VideoPlanes& p, bool full_range, bool bgra, uint8_t* rows, int pitch,
                    YuvKernel kernel = YuvKernel::Best);

}  // namespace taman
