#pragma once
// Device services the engine hands to a backend: opening a link, quitting,
// screen orientation, sound output, drawing and ads, plugged into a World as
// one bundle. The headless backend records them; the desktop backend carries
// them out.
#include <cstddef>
#include <cstdint>
#include <string>

#include "math.h"

namespace taman {

class World;
class Object;

enum class Orientation { Landscape, Portrait };

// Platforms an app can run as; per-platform markers act on them.
enum class Platform { Android, Desktop, Html };
const char* platform_name(Platform p);
bool parse_platform(const std::string& s, Platform& out);

class Device {
 public:
  virtual ~Device() = default;
  // Opens an address already checked by the engine (http, https, mailto).
  virtual void open_url(const std::string& url) = 0;
  virtual void set_orientation(Orientation o) = 0;
  virtual void log(const std::string& line) = 0;
  // A line for the person at the screen (the store cannot be written); it is
  // in the log as well.
  virtual void notice(const std::string& /*line*/) {}
};

// Sound output. A voice is one playing clip.
class AudioOut {
 public:
  virtual ~AudioOut() = default;
  virtual uint32_t play(const std::string& clip, float volume, bool loop, const std::string& source_name) = 0;
  virtual void stop(uint32_t voice) = 0;
  virtual bool playing(uint32_t voice) = 0;
  virtual void set_volume(uint32_t voice, float volume) = 0;
  // A stream for a video's sound: stereo 16-bit frames at kVideoSoundRate,
  // queued by the main thread and played in order. 0: no sound output, and
  // nothing is decoded for it (headless).
  virtual uint32_t open_stream() { return 0; }
  virtual void queue_stream(uint32_t /*stream*/, const int16_t* /*frames*/, size_t /*count*/) {}
  virtual size_t stream_queued(uint32_t /*stream*/) { return 0; }  // frames queued, not yet heard
  virtual void clear_stream(uint32_t /*stream*/) {}                 // drops what is queued, at once
  virtual void close_stream(uint32_t /*stream*/) {}
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void draw(World& w) = 0;
  // Whether the last frame drew the object (`expect drawn` in play scripts).
  virtual bool drew(const Object&) const { return false; }
  // Whether the last draw showed the same picture as the one before and
  // nothing of the renderer's own (an overlay, a notice) changes by itself;
  // a renderer that does not compare its frames says false.
  virtual bool still() const { return false; }
};

class AdClient;     // ads.h
class VideoSource;  // the video player's interface

// Everything a backend provides, handed to `World::set_services` at once.
// Any entry may be null: the engine then only records what it would have asked.
struct Services {
  Device* device = nullptr;      // links, orientation, the debug log
  AudioOut* audio = nullptr;     // sound output
  Renderer* renderer = nullptr;  // drawing, step 8 of a frame
  AdClient* ads = nullptr;       // the advertising client library
  VideoSource* video = nullptr;  // video files from the app's folder
};

}  // namespace taman
