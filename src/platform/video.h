#pragma once
// Video files of the app's videos/ folder, as a backend decodes them. The
// same decoder serves the headless player and the window, so a frame number
// names the same picture in both.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace taman {

// One decoded picture: rows of RGBA bytes from the top.
struct VideoPicture {
  int width = 0, height = 0;
  int pitch = 0;  // bytes from one row to the next
  const uint8_t* rgba = nullptr;
};

// One decoded picture as the decoder gives it, for a display that converts
// it itself: 8-bit luma and the two chroma planes at half its width and
// height (4:2:0), limited range, shown with the BT.601 colours as picture()
// converts them.
struct VideoPlanes {
  int width = 0, height = 0;
  const uint8_t* y = nullptr;
  const uint8_t* u = nullptr;
  const uint8_t* v = nullptr;
  int y_pitch = 0, u_pitch = 0, v_pitch = 0;
};

// A video's sound as it is played: stereo frames (left, right) of 16-bit
// samples, this many a second, whatever the file holds.
inline constexpr int kVideoSoundRate = 44100;

// One opened file.
class VideoFile {
 public:
  virtual ~VideoFile() = default;
  virtual int frame_count() const = 0;    // every frame of the file, counted when it opened
  virtual float frame_rate() const = 0;   // frames per second
  virtual int width() const = 0;
  virtual int height() const = 0;
  // The picture of frame i (0 <= i < frame_count), decoded exactly, also
  // after a jump (not the nearest key frame); null when it cannot be decoded.
  // Valid until the next call.
  virtual const VideoPicture* picture(int i) = 0;
  // Frame i's planes, decoded as picture() decodes it but not converted;
  // false when the file's pictures are not of that kind (then picture()
  // serves) or the frame cannot be decoded. Valid until the next call.
  virtual bool planes(int /*i*/, VideoPlanes& /*out*/) { return false; }
  // Frame i converted straight into the caller's rows of 4-byte pixels (the
  // display's own memory): R, G, B, A in that order, or B, G, R, A when
  // `bgra`. False when it cannot be decoded.
  virtual bool picture_into(int i, uint8_t* rows, int pitch, bool bgra) {
    const VideoPicture* p = picture(i);
    if (!p) return false;
    for (int y = 0; y < p->height; ++y) {
      const uint8_t* s = p->rgba + ptrdiff_t(y) * p->pitch;
      uint8_t* d = rows + ptrdiff_t(y) * pitch;
      for (int x = 0; x < p->width; ++x, s += 4, d += 4) {
        d[0] = s[bgra ? 2 : 0], d[1] = s[1], d[2] = s[bgra ? 0 : 2], d[3] = s[3];
      }
    }
    return true;
  }
  // Whether the file has a sound stream that decodes.
  virtual bool has_sound() const { return false; }
  // Fills `out` with `frames` stereo frames of the sound from `seconds` after
  // the first picture on (silence before the sound starts and after it
  // ends). Reading on from where the last call ended decodes on; any other
  // time seeks. False, with `out` silent, when there is no sound.
  virtual bool sound(double /*seconds*/, int16_t* out, size_t frames) {
    std::fill(out, out + 2 * frames, int16_t(0));
    return false;
  }
};

class VideoSource {
 public:
  virtual ~VideoSource() = default;
  // Opens a file of the app's videos/ folder by its name there; null, with
  // the reason in `error`, when it is missing or has no decodable video.
  virtual std::unique_ptr<VideoFile> open(const std::string& name, std::string& error) = 0;
};

// A file name inside videos/: not empty, relative, without "..", without a backslash.
bool safe_video_name(const std::string& name);

}  // namespace taman
