#pragma once
// The headless backend: no window, no sound device. It records what a
// person would see or hear in the world's trace and draws nothing.
#include <functional>
#include <map>

#include "platform/draw_list.h"
#include "platform/services.h"
#include "platform/engine.h"

namespace taman {

class HeadlessDevice : public Device {
 public:
  void open_url(const std::string&) override {}  // the engine already traced it
  void set_orientation(Orientation) override {}
  void log(const std::string&) override {}
};

// Voices play for one second of game time unless they loop or are stopped.
class HeadlessAudio : public AudioOut {
 public:
  explicit HeadlessAudio(std::function<double()> clock) : clock_(std::move(clock)) {}
  uint32_t play(const std::string& clip, float volume, bool loop, const std::string& source) override;
  void stop(uint32_t voice) override { voices_.erase(voice); }
  bool playing(uint32_t voice) override;
  void set_volume(uint32_t voice, float volume) override;
  float volume(uint32_t voice) const;

 private:
  struct Voice {
    double until;
    float volume;
  };
  std::function<double()> clock_;
  std::map<uint32_t, Voice> voices_;
  uint32_t next_ = 1;
};

// Draws nothing; counts the frames it was asked to draw and keeps which
// objects a window would have drawn in the last one.
class HeadlessRenderer : public Renderer {
 public:
  void draw(World& w) override;
  bool drew(const Object& o) const override { return drawn_.contains(o); }
  uint64_t frames = 0;

 private:
  std::vector<DrawItem> items_;
  DrawnSet drawn_;
};

// Every service of a headless run, plugged into `w` for as long as this lives.
// The ad client and the video source, if any, are the caller's (the simulated
// ad service, connected to `w`; the players decode video with FFmpeg) and
// outlive this. Without a video source no video can be opened.
class HeadlessServices {
 public:
  explicit HeadlessServices(Engine& w, AdClient* ads = nullptr, VideoSource* video = nullptr);
  ~HeadlessServices();
  HeadlessServices(const HeadlessServices&) = delete;
  HeadlessServices& operator=(const HeadlessServices&) = delete;
  // The bundle of this backend's services, as plugged in.
  Services bundle();

  HeadlessDevice device;
  HeadlessAudio audio;
  HeadlessRenderer renderer;
  AdClient* ads;
  VideoSource* video;  // the app's videos/ folder, as the app hands it

 private:
  Engine& world_;
};

}  // namespace taman
