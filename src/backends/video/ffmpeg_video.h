#pragma once
// Video files of an app's videos/ folder through libavformat and libavcodec;
// pictures are converted by platform/yuv420.h (8-bit 4:2:0) or libswscale
// (any other kind). Opening a file demuxes it once to count its frames and learn
// each frame's time; a picture is decoded exactly, by decoding on from the
// key frame before it. Decoding runs on the calling thread only.
#include <string>

#include "platform/video.h"

namespace taman {

class FfmpegVideoSource : public VideoSource {
 public:
  // FFmpeg's own log stays quiet: a problem is told once, by the caller.
  explicit FfmpegVideoSource(std::string videos_dir);
  std::unique_ptr<VideoFile> open(const std::string& name, std::string& error) override;

 private:
  std::string dir_;
};

}  // namespace taman
