/*
 * Sounds one clip per component through the engine's audio output, keeping the returned voice
 * number so that later calls can stop, query or adjust that playback. Without an audio output, a
 * play is still recorded in the world but nothing sounds.
 */
#include "audio_source.h"

#include "world.h"
#include "engine.h"

namespace taman {

void AudioSource::play() {
  World& w = world();
  if (clip.empty()) return;
  w.record("sound", object().name() + " " + clip);
  if (AudioOut* out = Engine::of(w).audio()) {
    // The old voice must stop before voice_ is overwritten, or nothing here could reach it again.
    if (voice_) out->stop(voice_);
    voice_ = out->play(clip, volume, loop, object().name());
  }
}

void AudioSource::stop() {
  if (AudioOut* out = Engine::of(world()).audio(); out && voice_) out->stop(voice_);
  voice_ = 0;
}

bool AudioSource::is_playing() const {
  AudioOut* out = Engine::of(world()).audio();
  return out && voice_ && out->playing(voice_);
}

void AudioSource::set_volume(float v) {
  volume = v;
  if (AudioOut* out = Engine::of(world()).audio(); out && voice_) out->set_volume(voice_, v);
}

void AudioSource::on_create() {
  if (play_on_awake) play();
}

void AudioSource::on_disable() { stop(); }

}  // namespace taman
