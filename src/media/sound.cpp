/*
 * Plays audio sources in answer to scene changes, presses and operation calls, and carries the
 * music's on/off state through the settings store. The button's set_volume writes keys::bgm_volume
 * and sound_volume::update copies that value to its own audio source, so neither component needs a
 * reference to the other. The pointer click and the UI click share one helper that finds its sound
 * by object name. Where a reference or component is absent, a call does nothing; some of these
 * cases are logged.
 */
#include "sound.h"

#include "platform/escape.h"
#include "platform/settings_keys.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace taman {

namespace {

// One debug line about a call the component does not act on, naming the object.
void note(const Component& c, const std::string& what) {
  // Returns void, so a void caller can log and leave in one statement with `return note(...)`.
  c.world().log(c.type().name + " on " + quoted_value(c.object().path()) + ": " + what);
}

// For components whose update skips a missing source silently, so that check is where its absence
// shows.
void need_audio_source(const Component& c, CheckCtx& ctx) {
  if (!c.get<AudioSource>()) ctx.error(c, "", "the object has no audio_source to play");
}

// The shared click: looked up by name on every press, twice when it exists.
void click(const Component& c) {
  World& w = c.world();
  // Without the object the press stays silent and unlogged, so a scene can do without the click;
  // only an object that lacks an audio source is noted.
  if (!w.find(suaratombol::kClickObject)) return;
  Object* o = w.find(suaratombol::kClickObject);
  if (AudioSource* a = o->get<AudioSource>()) return a->play();
  note(c, std::string("the object \"") + suaratombol::kClickObject + "\" has no audio_source; no click");
}

}  // namespace

// --- bgm -----------------------------------------------------------------------

void bgm::declare(Decl<bgm>& d) {
  d.doc("Background music: keeps its object across scene loads and plays the object's audio source the first "
        "time the loaded scene is \"main\". Every load of a scene holding one adds another.");
  d.state("play", &bgm::play);
}

void bgm::check(CheckCtx& ctx) const { need_audio_source(*this, ctx); }

void bgm::start() {
  // This is keys::volume_bgm, not the keys::bgm_volume that the music button and sound_volume work
  // with.
  world().store().set_int(keys::volume_bgm, 1);
  world().persist(&object());
}

void bgm::update() {
  // The flag is set even when no audio source is found, so there is one attempt: coming back to
  // the scene later does not restart the music.
  if (world().scene_name() == kMusicScene && !play) {
    if (AudioSource* a = get<AudioSource>()) a->play();
    play = true;
  }
}

// --- play_sound ----------------------------------------------------------------

void play_sound::declare(Decl<play_sound>& d) {
  d.doc("Plays suara each time its object becomes active (OnStart) and on a pointer press (unless untouch); "
        "its operations play suara, an entry of suara_array, or the audio source of an object found by name.");
  d.required("suara", &play_sound::suara, "the sound played on activation, on a press and by playsound");
  d.field("OnStart", &TriggerSwitches::onstart, "play suara each time the object becomes active");
  d.field("untouch", &TriggerSwitches::untouch, "ignore pointer presses on the object");
  d.required("suara_array", &play_sound::suara_array, "the sounds playsound_array(i) chooses from, by index from 0");
  d.op("playsound", &play_sound::playsound);
  d.op("playsound_array", &play_sound::playsound_array);
  d.op("playsound_multi", &play_sound::playsound_multi);
}

void play_sound::playsound() {
  if (AudioSource* a = suara.get()) a->play();
}

void play_sound::playsound_array(int i) {
  // With three entries, 0 to 2 pass, while -1 and 3 are logged. An entry in range that refers to
  // no source also passes, but plays nothing and logs nothing.
  if (i < 0 || size_t(i) >= suara_array.size())
    return note(*this, "playsound_array(" + std::to_string(i) + ") is outside suara_array (" +
                           std::to_string(suara_array.size()) + " entries); nothing played");
  if (AudioSource* a = suara_array[size_t(i)].get()) a->play();
}

void play_sound::playsound_multi(std::string name) {
  // The name is resolved at call time, so an object that appears later can still be played.
  Object* o = world().find(name);
  if (!o) return note(*this, "playsound_multi(" + quoted_value(name) + ") finds no active object of that name; nothing played");
  AudioSource* a = o->get<AudioSource>();
  if (!a)
    return note(*this, "playsound_multi(" + quoted_value(name) + "): the object " + quoted_value(o->path()) +
                           " has no audio_source; nothing played");
  a->play();
}

// --- sound_setting -------------------------------------------------------------

void sound_setting::declare(Decl<sound_setting>& d) {
  d.doc("The music on/off button: set_volume flips \"bgm_volume\" (0.0 becomes 1.0, anything else 0.0); each "
        "frame the object's UI image shows nyala while the music is on and mati while it is off.");
  d.field("nyala", &sound_setting::nyala, "colour of the image while \"bgm_volume\" is not 0.0 (music on)");
  d.field("mati", &sound_setting::mati, "colour of the image while \"bgm_volume\" is 0.0 (music off)");
  d.op("set_volume", &sound_setting::set_volume);
}

void sound_setting::check(CheckCtx& ctx) const {
  if (!get<Image>()) ctx.error(*this, "", "the object has no image to show the music state on");
}

void sound_setting::set_volume() {
  Store& s = world().store();
  // The test is for exactly 0.0, so a stored 0.3 counts as on: one call makes it 0.0 and the next
  // 1.0, and the level in between is not restored.
  s.set_float(keys::bgm_volume, s.get_float(keys::bgm_volume) == 0.0f ? 1.0f : 0.0f);
}

void sound_setting::update() {
  // Read every frame instead of being set by set_volume, so the colour also follows writes made
  // elsewhere, such as the one in sound_volume::start.
  float v = world().store().get_float(keys::bgm_volume);
  if (Image* im = get<Image>()) im->set_color(v != 0.0f ? nyala : mati);
}

// --- sound_volume ----------------------------------------------------------------

void sound_volume::declare(Decl<sound_volume>& d) {
  d.doc("Sets the volume of the object's audio source to \"bgm_volume\" every frame; writes 1.0 there once "
        "before its first frame, so each one that starts switches the music back on.");
}

void sound_volume::check(CheckCtx& ctx) const { need_audio_source(*this, ctx); }

// The key is shared, so this write also turns the images of the music buttons to nyala on their
// next update.
void sound_volume::start() { world().store().set_float(keys::bgm_volume, 1.0f); }

void sound_volume::update() {
  float v = world().store().get_float(keys::bgm_volume);
  if (AudioSource* a = get<AudioSource>()) a->set_volume(v);
}

// --- the shared click ------------------------------------------------------------

void suaratombol::declare(Decl<suaratombol>& d) {
  d.doc("Plays the shared click (the audio source of the object named \"sfx_klik\", if there is one) on a "
        "pointer press on its object.");
  // lepas has an empty body: a binding to it is accepted and has no effect.
  d.op("tekan", &suaratombol::tekan).op("lepas", &suaratombol::lepas);
}

void suaratombol::tekan() { click(*this); }

void sound_btn::declare(Decl<sound_btn>& d) {
  d.doc("Plays the shared click (the audio source of the object named \"sfx_klik\", if there is one) on a UI "
        "press on its element.");
}

void sound_btn::ui_down() { click(*this); }

}  // namespace taman
