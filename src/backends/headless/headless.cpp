/*
 * Stands in for sound and drawing by keeping books only: a voice is an end time and a volume, and
 * a frame is a count plus the items it would have shown. HeadlessServices ties these to an engine,
 * plugging the bundle in on construction and taking it out on destruction.
 */
#include "headless.h"

#include <limits>

namespace taman {

uint32_t HeadlessAudio::play(const std::string&, float volume, bool loop, const std::string&) {
  double until = loop ? std::numeric_limits<double>::infinity() : clock_() + 1.0;
  voices_[next_] = {until, volume};
  return next_++;
}

bool HeadlessAudio::playing(uint32_t voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return false;
  // Finished voices are dropped here, when asked about: one started at 2.0 is gone at exactly 3.0,
  // while infinity never passes.
  if (clock_() >= it->second.until) {
    voices_.erase(it);
    return false;
  }
  return true;
}

void HeadlessAudio::set_volume(uint32_t voice, float volume) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
}

float HeadlessAudio::volume(uint32_t voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? 0.0f : it->second.volume;
}

HeadlessServices::HeadlessServices(Engine& w, AdClient* ads, VideoSource* video)
    : audio([&w] { return w.time(); }), ads(ads), video(video), world_(w) {
  world_.set_services(bundle());
}

HeadlessServices::~HeadlessServices() {
  world_.set_services({});
}

Services HeadlessServices::bundle() {
  Services s;
  s.device = &device;
  s.audio = &audio;
  s.renderer = &renderer;
  s.ads = ads;
  s.video = video;
  return s;
}

}  // namespace taman

namespace taman {

void HeadlessRenderer::draw(World& w) {
  ++frames;
  collect_draw_items(w, w.camera_view().position.z, items_);
  drawn_.record(items_);
}

}  // namespace taman
