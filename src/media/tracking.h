#pragma once
// The video scrubber: couples the slider on its own object to a video
// player. While the video plays and the child is not dragging, the handle
// shows the played fraction; a release moves the video to the handle; the
// handle standing exactly at 1.0 stops the video and goes back to 0.
#include "platform/component.h"
#include "platform/video_player.h"
#include "platform/widgets.h"

namespace taman {

class tracking : public Component {
 public:
  static constexpr float kRelease = 0.5f;  // seconds `on_drag` stays true after a release
  CompRef<VideoPlayer> video;
  CompRef<Slider> tracker;
  bool on_drag = false;

  void OnDrag() { on_drag = true; }
  void OnUp();

  void start() override;
  void update() override;
  void check(CheckCtx& ctx) const override;
  static void declare(Decl<tracking>& d);

 private:
  void run();
};

}  // namespace taman
