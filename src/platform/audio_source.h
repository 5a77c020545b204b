#pragma once
// An audio source: a clip from the app's sounds folder with a volume. Play
// always starts the clip from its beginning.
#include <string>

#include "component.h"

namespace taman {

class AudioSource : public Component {
 public:
  std::string clip;
  float volume = 1.0f;
  bool loop = false;
  bool play_on_awake = false;  // plays by itself when created

  void play();
  void stop();
  bool is_playing() const;
  void set_volume(float v);
  // The voice of the last play (0 before the first); a new play is a new voice.
  uint32_t voice() const { return voice_; }

  void on_create() override;
  void on_disable() override;

  static void declare(Decl<AudioSource>& d) {
    d.doc("Plays a sound clip (WAV or OGG) with its volume; music loops.");
    d.field("clip", &AudioSource::clip, TextKind::Sound, "sound file under sounds/ (WAV or OGG)");
    d.field("volume", &AudioSource::volume, "loudness from 0 (silent) to 1 (full)");
    d.field("loop", &AudioSource::loop, "the clip starts again when it ends, until stopped");
    d.field("play_on_awake", &AudioSource::play_on_awake, "plays by itself when its object is first active");
    d.idle_unless({"clip"}, "plays nothing: no clip is set");
    d.op("play", &AudioSource::play).op("stop", &AudioSource::stop);
  }

 private:
  uint32_t voice_ = 0;
};

}  // namespace taman
