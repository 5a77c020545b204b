#pragma once
// What content can make the player allocate or print: the one set of
// limits, each checked before the allocation (or the output) it bounds.
// docs/reliability.md lists them; a change here changes it too.
//
// - Over a budget, a picture or video is refused with one located line and
//   its object is drawn as nothing; a camera or scale beyond its limit is a
//   content error, in `taman check` and at load.
// - A step drawn into a rectangle far larger than the screen is clipped to
//   the screen before the renderer sees it, so it costs at most the screen.
#include <cstddef>
#include <cstdint>
#include <string>

namespace taman {

// A decoded picture (a PNG, a video frame, a texture made from either):
// at most this many pixels a side, and at most this many bytes at four a pixel.
inline constexpr int64_t kMaxPictureSide = 8192;
inline constexpr int64_t kMaxPictureBytes = int64_t(64) << 20;
inline constexpr int64_t kMaxPicturePixels = kMaxPictureBytes / 4;

// A camera's size (half the visible height) is at least this many world
// units: at 4,320 rows (an 8K screen) one world unit spans at most 43,200 pixels.
inline constexpr float kMinCameraSize = 0.05f;
// An object's local scale is at most this, either way, on each axis.
inline constexpr float kMaxScale = 1000.0f;

// Objects made by copying (or created) in one frame; past this the copying
// component stops for the frame, with one line naming it. The living objects
// of a world are bounded by World::kMaxObjects as well.
inline constexpr size_t kMaxCopiesPerFrame = 10'000;

// Problems reported for one file (a scene, app.json, a play script); then
// one line with the count of the rest.
inline constexpr size_t kMaxReportedProblems = 100;
// A value quoted in a message is cut to this many characters, with its size.
inline constexpr size_t kMaxQuotedChars = 200;

// Whether a picture of w x h pixels fits kMaxPictureSide and kMaxPictureBytes;
// when not, `problem` says so ("is a picture of 100000x100000 pixels; at most
// 8192 a side and 64 MB are decoded").
bool picture_fits(int64_t w, int64_t h, std::string& problem);

}  // namespace taman
