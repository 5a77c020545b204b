#include "tracking.h"

#include <cmath>

namespace taman {

void tracking::declare(Decl<tracking>& d) {
  d.doc("A video scrubber on a slider (range 0 to 1): the handle follows the playing video unless it is being "
        "dragged; bind OnDrag to the slider's on_drag and OnUp to its on_up, which moves the video to the handle.");
  d.required("video", &tracking::video, "the video player the slider follows and moves");
  d.state("tracker", &tracking::tracker).state("on_drag", &tracking::on_drag);
  d.op("OnDrag", &tracking::OnDrag).op("OnUp", &tracking::OnUp);
}

void tracking::check(CheckCtx& ctx) const {
  if (!get<Slider>()) ctx.error(*this, "", "the object has no slider to scrub with");
}

void tracking::start() { tracker = CompRef<Slider>(get<Slider>()); }

void tracking::update() {
  Slider* s = tracker.get();
  VideoPlayer* v = video.get();
  if (!s || !v) return;
  // 1. The handle follows the playing video. With no frames it stays where it is.
  if (v->is_playing() && !on_drag) {
    int n = v->frame_count();
    if (n > 0) s->set_value(float(v->frame()) / float(n));
  }
  // 2. At exactly the end: stop, and the handle back to the start.
  if (s->value == 1.0f) {
    v->stop();
    s->set_value(0);
  }
}

void tracking::OnUp() {
  Slider* s = tracker.get();
  VideoPlayer* v = video.get();
  if (s && v) {
    float at = s->value * float(v->frame_count());  // in single precision, then toward zero
    v->set_frame(int(std::trunc(at)));
  }
  run();
}

// Each release starts its own wait; none cancels another, and each clears the flag.
void tracking::run() {
  wait(kRelease, [this] { on_drag = false; });
}

}  // namespace taman
