#pragma once
// Background music, the music on/off button, sound effects and the shared
// button click. The music volume travels only through the settings store:
// the button writes "bgm_volume" and every `sound_volume` reads it each frame.
#include <string>
#include <vector>

#include "platform/audio_source.h"
#include "platform/component.h"
#include "platform/trigger_switches.h"

namespace taman {

// Keeps its object across scene loads and starts its music the first time
// the loaded scene is "main". It never checks for an earlier music object.
class bgm : public Component {
 public:
  static constexpr const char* kMusicScene = "main";
  bool play = false;  // the music has been started

  void start() override;
  void update() override;
  void check(CheckCtx& ctx) const override;
  static void declare(Decl<bgm>& d);
};

// Plays configured sounds when its object becomes active, on a press, or when called.
// Its switches: onstart is spelled OnStart.
class play_sound
    : public Switched<play_sound, ActAt<At::Enable, When::OnStart>, ActAt<At::PointerDown, When::Touched>> {
 public:
  CompRef<AudioSource> suara;
  std::vector<CompRef<AudioSource>> suara_array;

  void playsound();
  void playsound_array(int i);
  void playsound_multi(std::string name);
  void act() { playsound(); }

  static void declare(Decl<play_sound>& d);
};

// The music on/off button: flips "bgm_volume" between 1 and 0 and shows the
// state by the colour of its object's UI image.
class sound_setting : public Component {
 public:
  Color nyala;
  Color mati;

  void set_volume();

  void update() override;
  void check(CheckCtx& ctx) const override;
  static void declare(Decl<sound_setting>& d);
};

// Makes the audio source on its object follow "bgm_volume" every frame; it
// switches the music on (1.0) when it starts.
class sound_volume : public Component {
 public:
  void start() override;
  void update() override;
  void check(CheckCtx& ctx) const override;
  static void declare(Decl<sound_volume>& d);
};

// The shared click on a pointer press: the audio source of the object named "sfx_klik".
class suaratombol : public Component {
 public:
  static constexpr const char* kClickObject = "sfx_klik";
  void tekan();
  void lepas() {}

  void pointer_down() override { tekan(); }
  static void declare(Decl<suaratombol>& d);
};

// The shared click on a UI press on its element.
class sound_btn : public Component {
 public:
  void ui_down() override;
  static void declare(Decl<sound_btn>& d);
};

}  // namespace taman
