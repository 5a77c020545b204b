#pragma once
// The page's video files: the desktop's FFmpeg decoder, with the browser's own
// decoder (WebCodecs, in a worker of the page) working ahead while a video
// plays on.
//
// Rules:
//  - Every frame number gives exactly that frame. A frame the browser has
//    decoded already is copied from it; any other (the first, a jump, a
//    browser without WebCodecs or whose decoder fails, a frame not there in
//    time) is decoded here, as on the desktop, and the browser starts again
//    from the frame after it.
//  - The browser's decoder starts when a video plays on (a frame asked for
//    right after the one before it): a still video starts none.
//  - Only picture_into (the software renderer's texture) takes the browser's
//    frames; picture(), planes() and the sound are the FFmpeg file's.
//  - The browser works ahead by a few frames, their memory bounded
//    (web_video.cpp); its frames come in between the page's frames, so a
//    play script, which runs at once, is shown by FFmpeg alone.
//  - `?webcodecs=0` in the page's address keeps the browser's decoder off.
#include <memory>
#include <string>

#include "backends/video/ffmpeg_video.h"
#include "platform/video.h"

namespace taman {

class WebVideoSource : public VideoSource {
 public:
  explicit WebVideoSource(std::string videos_dir) : dir_(videos_dir), ffmpeg_(std::move(videos_dir)) {}
  std::unique_ptr<VideoFile> open(const std::string& name, std::string& error) override;

 private:
  std::string dir_;
  FfmpegVideoSource ffmpeg_;
};

}  // namespace taman
