// Sound through SDL2_mixer: each voice is a clip on a mixer channel.
#include <algorithm>
#include <cmath>

#include "platform/files.h"
#include "platform/link.h"
#include "platform/media_files.h"
#include "sdl_player.h"

namespace taman::sdl {

namespace {
constexpr int kChannels = 32;

int mixer_volume(float v) {
  if (!(v > 0)) return 0;  // also NaN
  return std::min(MIX_MAX_VOLUME, int(std::lround(v * MIX_MAX_VOLUME)));
}

}  // namespace

Audio::Audio() = default;

Audio::~Audio() {
  if (open_) {
    Mix_HaltChannel(-1);
    for (auto& [k, c] : chunks_)
      if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool Audio::open(World& w, const std::string& sounds_dir) {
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
      world_->log("sound \"" + printable(clip) + "\": " + problem);
    } else {
      c = Mix_LoadWAV_RW(SDL_RWFromConstMem(data.data(), int(data.size())), 1);  // WAV and OGG alike
      if (!c) world_->log("sound \"" + printable(clip) + "\": sounds/" + printable(clip) + " cannot be read (" + Mix_GetError() + ")");
    }
  }
  chunks_[clip] = c;
  return c;
}

uint32_t Audio::play(const std::string& clip, float volume, bool loop, const std::string&) {
  uint32_t v = next_++;
  if (!open_) {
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
        uint32_t id = channel_voice_[size_t(i)];
        if (id && id < oldest && (pass == 1 || !channel_loops_[size_t(i)])) oldest = id, ch = i;
      }
    if (ch < 0) return v;
    Mix_HaltChannel(ch);
    ch = Mix_PlayChannel(ch, c, loop ? -1 : 0);
    if (ch < 0) return v;
  }
  Mix_Volume(ch, mixer_volume(volume));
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
  return channel_voice_[size_t(it->second)] == voice && Mix_Playing(it->second);
}

int Audio::channel(uint32_t voice) const {
  auto it = voice_channel_.find(voice);
  if (it == voice_channel_.end() || channel_voice_[size_t(it->second)] != voice) return -1;
  return it->second;
}

float Audio::volume(uint32_t voice) const {
  int ch = channel(voice);
  return ch < 0 ? 0.0f : float(Mix_Volume(ch, -1)) / float(MIX_MAX_VOLUME);
}

void Audio::set_volume(uint32_t voice, float volume) {
  auto it = voice_channel_.find(voice);
  if (it != voice_channel_.end() && channel_voice_[size_t(it->second)] == voice) Mix_Volume(it->second, mixer_volume(volume));
}

}  // namespace taman::sdl
