/*
 * Changes a button's look while it is held and puts it back on release. For the two scaling
 * components, start saves the object's x and y scale, gepeng changes the current scale and normal
 * writes the saved one back, so start has to run before the first release. tombolgelap saves
 * nothing and switches between two fixed colours. kliktombol also creates an audio source in start
 * and plays it from gepeng.
 */
#include "press.h"

#include "platform/sprite.h"
#include "platform/world.h"

namespace taman {

// --- kliktombol ----------------------------------------------------------------

void kliktombol::declare(Decl<kliktombol>& d) {
  d.doc("Squashes its object on a press (x times 1.2, y divided by 1.2, z 1; with nogepeng it shrinks evenly) "
        "and plays its own click; the release restores the scale taken before the first frame. Takes pointer "
        "presses on the object and, unless unscale, UI presses on its element.");
  d.field("nogepeng", &kliktombol::nogepeng, "shrink evenly (x and y divided by 1.2) instead of squashing");
  d.field("unscale", &kliktombol::unscale, "ignore UI press and release events (pointer presses still count)");
  d.field("suaratombol", &kliktombol::suaratombol, TextKind::Sound, "the click clip (a file of sounds/) played after each squash");
  d.state("Xawal", &kliktombol::Xawal).state("Yawal", &kliktombol::Yawal).state("obj", &kliktombol::obj);
  d.op("gepeng", &kliktombol::gepeng).op("normal", &kliktombol::normal);
}

void kliktombol::start() {
  Vec3 s = object().local_scale();
  Xawal = s.x;
  Yawal = s.y;
  if (!obj) {
    // Its own source, set up once: it never plays by itself; only the press plays it.
    AudioSource* a = object().add<AudioSource>();
    a->play_on_awake = false;
    a->clip = suaratombol;
    obj = CompRef<AudioSource>(a);
  }
}

// From scale (1, 1) a press gives about (1.2, 0.83), or (0.83, 0.83) with nogepeng. A second press
// before a release starts from that result and gives about (1.44, 0.69).
void kliktombol::gepeng() {
  Vec3 s = object().local_scale();
  object().set_local_scale({nogepeng ? s.x / kFactor : s.x * kFactor, s.y / kFactor, 1});
  if (AudioSource* a = obj.get()) a->play();  // a source without a clip plays nothing
}

// Writes the saved values instead of reversing the factor, so one release undoes however many
// presses came before it.
void kliktombol::normal() { object().set_local_scale({Xawal, Yawal, 1}); }

// The press and the release test the same flag, so with unscale set an ignored UI press is not
// followed by a UI release that resets the scale.
void kliktombol::ui_down() {
  if (!unscale) gepeng();
}

void kliktombol::ui_up() {
  if (!unscale) normal();
}

// --- tombolscale -----------------------------------------------------------------

void tombolscale::declare(Decl<tombolscale>& d) {
  d.doc("On a pointer press squashes (pencet_gepeng: x times scale, y divided by it) or shrinks (both divided "
        "by scale) its object, z 1; the release restores the scale taken before the first frame.");
  d.field("scale", &tombolscale::scale, "the press factor; 0 stands for 1.2 and becomes 1.2 at the first press");
  d.state("Xawal", &tombolscale::Xawal).state("Yawal", &tombolscale::Yawal);
  d.field("pencet_gepeng", &tombolscale::pencet_gepeng, "squash (x grows) instead of shrinking evenly");
  d.op("gepeng", &tombolscale::gepeng).op("normal", &tombolscale::normal);
}

void tombolscale::start() {
  Vec3 s = object().local_scale();
  Xawal = s.x;
  Yawal = s.y;
}

void tombolscale::gepeng() {
  // Must come before the divisions below, which would otherwise divide by zero. The default is
  // stored in the field, so later presses use it as well.
  if (scale == 0) scale = kDefaultScale;
  Vec3 s = object().local_scale();
  // The flag works the opposite way to nogepeng: true squashes here. With scale 2 and an object at
  // (1, 1) it gives (2, 0.5), without the flag (0.5, 0.5).
  object().set_local_scale({pencet_gepeng ? s.x * scale : s.x / scale, s.y / scale, 1});
}

void tombolscale::normal() { object().set_local_scale({Xawal, Yawal, 1}); }

// --- tombolgelap -----------------------------------------------------------------

void tombolgelap::declare(Decl<tombolgelap>& d) {
  d.doc("Darkens its object's sprite to (0.9, 0.9, 0.9) on a pointer press and sets it to plain white on the "
        "release.");
  d.op("gepeng", &tombolgelap::gepeng).op("normal", &tombolgelap::normal);
}

void tombolgelap::check(CheckCtx& ctx) const {
  if (!get<Sprite>()) ctx.error(*this, "", "the object has no sprite to darken");
}

// Sets a fixed colour and does not multiply the current one, so repeated presses do not darken
// further. Alpha becomes 1 as well.
void tombolgelap::gepeng() {
  if (Sprite* s = get<Sprite>()) s->color = {0.9f, 0.9f, 0.9f, 1};
}

void tombolgelap::normal() {
  if (Sprite* s = get<Sprite>()) s->color = {1, 1, 1, 1};
}

}  // namespace taman
