// Sound through SDL2_mixer: each voice is a clip on a mixer channel.
#include <algorithm>
#include <cmath>

#include "platform/files.h"
#include "platform/escape.h"
#include "platform/media_files.h"
#include "platform/video.h"
#include "sdl_player.h"

namespace taman::sdl {

namespace {
constexpr int kChannels = 32;

int mixer_volume(float v) {
  if (!(v > 0)) return 0;  // also NaN
  // Scales 0..1 to the mixer's 0..128: 0.5 gives 64, while 1.5 would give 192 and is capped at
  // 128.
  return std::min(MIX_MAX_VOLUME, int(std::lround(v * MIX_MAX_VOLUME)));
}

}  // namespace

Audio::Audio() = default;

Audio::~Audio() {
  if (open_) {
    // Unhook post_mix first: the mixer's thread must not call into this object while its streams
    // go away. Channels are likewise halted before the chunks they play are freed.
    Mix_SetPostMix(nullptr, nullptr);
    for (auto& [id, conv] : streams_) SDL_FreeAudioStream(conv);
    Mix_HaltChannel(-1);
    for (auto& [k, c] : chunks_)
      if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

// On failure open_ stays false and whatever was started is shut down again; play() and playing()
// then follow game time instead of a device.
bool Audio::open(Engine& w, const std::string& sounds_dir) {
  world_ = &w;
  dir_ = sounds_dir;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    w.log(std::string("no sound: no audio device (") + SDL_GetError() + "); going on silently");
    return false;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    w.log(std::string("no sound: the audio device does not open (") + Mix_GetError() + "); going on silently");
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // The device may not have taken exactly what was asked for. Stream conversion, mixing and the
  // queue length use the values read back here.
  Mix_QuerySpec(&rate_, &format_, &channels_);
  Mix_AllocateChannels(kChannels);
  channel_voice_.assign(kChannels, 0);
  channel_loops_.assign(kChannels, 0);
  open_ = true;
  return true;
}

Mix_Chunk* Audio::chunk(const std::string& clip) {
  auto it = chunks_.find(clip);
  if (it != chunks_.end()) return it->second;
  Mix_Chunk* c = nullptr;
  {
    std::string data, problem;
    if (!read_media_file_in(dir_, TextKind::Sound, clip, data, problem)) {
      world_->log("sound " + quoted_value(clip) + ": " + problem);
    } else {
      // The chunk holds its own decoded samples, so `data` may go when this block ends; the 1
      // makes the loader free the memory reader.
      c = Mix_LoadWAV_RW(SDL_RWFromConstMem(data.data(), int(data.size())), 1);  // WAV and OGG alike
      if (!c) world_->log("sound " + quoted_value(clip) + ": sounds/" + printable(clip) + " cannot be read (" + Mix_GetError() + ")");
    }
  }
  // A failure is stored as null too, so a bad clip is read and logged once, not at each play.
  chunks_[clip] = c;
  return c;
}

uint32_t Audio::play(const std::string& clip, float volume, bool loop, const std::string&) {
  uint32_t v = next_++;
  if (!open_) {
    // Without a device the clip is not even looked up: the voice lasts one second of game time
    // whatever its real length, so a caller waiting for it to end still gets there.
    silent_[v] = {loop ? INFINITY : (world_ ? world_->time() : 0) + 1.0};
    return v;
  }
  Mix_Chunk* c = chunk(clip);
  if (!c) return v;  // an unreadable clip plays nothing
  int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
  if (ch < 0) {
    // Every channel busy: take the oldest voice's channel, a looping one (the
    // music) only when every channel loops, so effects never cut the music.
    uint32_t oldest = UINT32_MAX;
    for (int pass = 0; pass < 2 && ch < 0; ++pass)
      for (int i = 0; i < kChannels; ++i) {
        // Ids grow with each play, so the smallest is the oldest; 0 marks a channel without a
        // voice. With voice 3 looping and 5 and 6 not, the first pass picks 5.
        uint32_t id = channel_voice_[size_t(i)];
        if (id && id < oldest && (pass == 1 || !channel_loops_[size_t(i)])) oldest = id, ch = i;
      }
    if (ch < 0) return v;
    Mix_HaltChannel(ch);
    ch = Mix_PlayChannel(ch, c, loop ? -1 : 0);
    if (ch < 0) return v;
  }
  // A mixer channel keeps the volume of its last sound, so it is set anew for each play.
  Mix_Volume(ch, mixer_volume(volume));
  // The channel's former voice, finished or cut off, leaves the map only now, unless stop()
  // removed it earlier.
  if (uint32_t old = channel_voice_[size_t(ch)]) voice_channel_.erase(old);
  channel_voice_[size_t(ch)] = v;
  channel_loops_[size_t(ch)] = loop;
  voice_channel_[v] = ch;
  return v;
}

void Audio::stop(uint32_t voice) {
  silent_.erase(voice);
  auto it = voice_channel_.find(voice);
  if (it == voice_channel_.end()) return;
  int ch = it->second;
  if (channel_voice_[size_t(ch)] == voice) {
    Mix_HaltChannel(ch);
    channel_voice_[size_t(ch)] = 0;
  }
  voice_channel_.erase(it);
}

bool Audio::playing(uint32_t voice) {
  if (!open_) {
    auto it = silent_.find(voice);
    return it != silent_.end() && world_ && world_->time() < it->second.until;
  }
  auto it = voice_channel_.find(voice);
  if (it == voice_channel_.end()) return false;
  // Both tests count: the channel must still belong to this voice, and the mixer must still be
  // playing it, since a sound that ends by itself leaves both tables as they were.
  return channel_voice_[size_t(it->second)] == voice && Mix_Playing(it->second);
}

int Audio::channel(uint32_t voice) const {
  auto it = voice_channel_.find(voice);
  if (it == voice_channel_.end() || channel_voice_[size_t(it->second)] != voice) return -1;
  return it->second;
}

float Audio::volume(uint32_t voice) const {
  int ch = channel(voice);
  // Passing -1 asks for the volume without changing it. The answer comes in steps of 1/128, so it
  // can differ slightly from the value set.
  return ch < 0 ? 0.0f : float(Mix_Volume(ch, -1)) / float(MIX_MAX_VOLUME);
}

void Audio::set_volume(uint32_t voice, float volume) {
  auto it = voice_channel_.find(voice);
  if (it != voice_channel_.end() && channel_voice_[size_t(it->second)] == voice) Mix_Volume(it->second, mixer_volume(volume));
}

// Video sound joins the mixer's output after its channels: the mixer's own
// thread takes the queued bytes (SoundMix) and adds them to what it plays.
void Audio::post_mix(void* self, Uint8* out, int len) {
  // `self` is the Audio handed to Mix_SetPostMix. SDL_MixAudioFormat adds to `out` rather than
  // overwriting it, so the channels already mixed there stay audible.
  auto* a = static_cast<Audio*>(self);
  a->mix_.take(size_t(len), [&](const uint8_t* bytes, size_t n) {
    SDL_MixAudioFormat(out, bytes, a->format_, Uint32(n), SDL_MIX_MAXVOLUME);
  });
}

uint32_t Audio::open_stream() {
  if (!open_) return 0;
  // The device's own format, which may differ from the video sound's: each
  // stream converts through an SDL audio stream on the main thread.
  SDL_AudioStream* conv = SDL_NewAudioStream(AUDIO_S16SYS, 2, kVideoSoundRate, format_, Uint8(channels_), rate_);
  if (!conv) {
    world_->log(std::string("video sound: no conversion to the device (") + SDL_GetError() + "); the video plays silently");
    return 0;
  }
  // The hook comes with the first stream and goes with the last one in close_stream, so without
  // video sound the mixer makes no extra call.
  if (streams_.empty()) Mix_SetPostMix(&Audio::post_mix, this);
  const uint32_t id = mix_.open();
  streams_[id] = conv;
  return id;
}

void Audio::queue_stream(uint32_t stream, const int16_t* frames, size_t count) {
  auto it = streams_.find(stream);
  if (it == streams_.end()) return;
  // A frame is two 16-bit samples, 4 bytes, so 100 frames are 400 bytes. Whatever is converted by
  // then moves on to mix_, because the mixer's thread takes from there and not from the converter.
  SDL_AudioStreamPut(it->second, frames, int(count * 4));
  std::vector<uint8_t> out(size_t(SDL_AudioStreamAvailable(it->second)));
  const int got = out.empty() ? 0 : SDL_AudioStreamGet(it->second, out.data(), int(out.size()));
  if (got > 0) mix_.push(stream, out.data(), size_t(got));
}

size_t Audio::stream_queued(uint32_t stream) {
  auto it = streams_.find(stream);
  if (it == streams_.end()) return 0;
  // Bytes in the device's format, counted back in video sound frames.
  const size_t frame_bytes = size_t(SDL_AUDIO_BITSIZE(format_) / 8) * size_t(channels_);
  const size_t bytes = mix_.queued(stream) + size_t(SDL_AudioStreamAvailable(it->second));
  // The integer division drops an incomplete frame. For 16-bit stereo at 44100 Hz, 8820 bytes are
  // 2205 device frames or 0.05 s, returned as a twentieth of kVideoSoundRate.
  return size_t(double(bytes / frame_bytes) * kVideoSoundRate / rate_);
}

void Audio::clear_stream(uint32_t stream) {
  auto it = streams_.find(stream);
  if (it == streams_.end()) return;
  SDL_AudioStreamClear(it->second);
  mix_.clear(stream);
}

void Audio::close_stream(uint32_t stream) {
  auto it = streams_.find(stream);
  if (it == streams_.end()) return;
  mix_.close(stream);
  SDL_FreeAudioStream(it->second);
  streams_.erase(it);
  if (streams_.empty()) Mix_SetPostMix(nullptr, nullptr);
}

}  // namespace taman::sdl
