#pragma once
// Video files of an app's videos/ folder through libavformat and libavcodec;
// pictures are converted by platform/yuv420.h (8-bit 4:2:0) or libswscale
// (any other kind). Opening a file demuxes it once to count its frames and learn
// each frame's time; a picture is decoded exactly, by decoding on from the
// key frame before it. Decoding runs on the calling thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/video.h"

namespace taman {

// A file's compressed pictures in decoding order, for a decoder outside
// FFmpeg (the page hands them to the browser's). It reads through a demuxer of
// its own, and numbers the frames as the files of FfmpegVideoSource do.
class VideoPackets {
 public:
  virtual ~VideoPackets() = default;
  struct Packet {
    const uint8_t* data = nullptr;  // valid until the next call
    int size = 0;
    int frame = -1;  // the frame it shows, counted in showing order
    bool key = false;
  };
  // The codec as WebCodecs names it ("avc1.64001e"): H.264 with its
  // configuration record, the only kind given out.
  virtual const std::string& codec() const = 0;
  virtual const std::vector<uint8_t>& description() const = 0;  // the avcC record
  // Whether the file marks its pictures as full range (0..255).
  virtual bool full_range() const = 0;
  // Goes back to the key frame from which frame i decodes; false when it cannot.
  virtual bool seek(int i) = 0;
  // The next packet; false at the end or on an error.
  virtual bool next(Packet& out) = 0;
};

class FfmpegVideoSource : public VideoSource {
 public:
  // FFmpeg's own log stays quiet: a problem is told once, by the caller.
  explicit FfmpegVideoSource(std::string videos_dir);
  std::unique_ptr<VideoFile> open(const std::string& name, std::string& error) override;
  // The file's packets for a decoder of another kind; null when the file
  // cannot be read or its pictures are not H.264 with a configuration record.
  std::unique_ptr<VideoPackets> packets(const std::string& name);

 private:
  std::string dir_;
};

}  // namespace taman
