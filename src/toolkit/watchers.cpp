/*
 * Polls simple conditions in update and switches other objects when they hold. Nothing subscribes
 * to changes, so a condition that comes and goes between two updates is missed. Only cek_alat
 * alters its own state after acting; the others repeat their action on each update while the
 * condition holds, which undoes a change made elsewhere. References that resolve to null are
 * skipped.
 */
#include "watchers.h"

#include "platform/score_counter.h"
#include "platform/world.h"

namespace taman {

void cek_alat::declare(Decl<cek_alat>& d) {
  d.doc("When its object has jumlah_alat children: hides petunjuknonaktif, shows petunjukaktif and sets "
        "jumlah_alat to 0.");
  d.field("jumlah_alat", &cek_alat::jumlah_alat,
          "the number of direct children of this object to wait for; set to 0 once reached");
  d.required("petunjuknonaktif", &cek_alat::petunjuknonaktif, "hint hidden when the number of children is reached");
  d.required("petunjukaktif", &cek_alat::petunjukaktif, "hint shown when the number of children is reached");
}

void cek_alat::update() {
  // The negative test comes first because the cast would turn -1 into a huge count. The match is
  // exact: with jumlah_alat 3, a jump from 2 children to 4 does not switch.
  if (jumlah_alat < 0 || object().child_count() != size_t(jumlah_alat)) return;
  if (Object* o = petunjuknonaktif.get()) o->set_active(false);
  if (Object* o = petunjukaktif.get()) o->set_active(true);
  // Ends the repeats while children remain; if the object is later emptied, 0 equals 0 and the
  // hints are switched again.
  jumlah_alat = 0;
}

void cek_bahan::declare(Decl<cek_bahan>& d) {
  d.doc("Shows tombol once bahan1 and bahan2 are both active (their own flags); never hides it.");
  d.required("bahan1", &cek_bahan::bahan1, "the first object watched");
  d.required("bahan2", &cek_bahan::bahan2, "the second object watched");
  d.required("tombol", &cek_bahan::tombol, "shown once both watched objects are active");
}

void cek_bahan::update() {
  Object* a = bahan1.get();
  Object* b = bahan2.get();
  // Each object's own flag counts, so an inactive parent does not hold the button back.
  if (!a || !b || !a->active_self() || !b->active_self()) return;
  if (Object* t = tombol.get()) t->set_active(true);
}

void cek_baju::declare(Decl<cek_baju>& d) {
  d.doc("When its object has children and none is active: shows objekactive, then hides objeknonactive.");
  d.required("objekactive", &cek_baju::objekactive, "shown when this object has children and none of them is active");
  d.required("objeknonactive", &cek_baju::objeknonactive,
          "hidden when this object has children and none of them is active");
}

void cek_baju::update() {
  const Object& self = object();
  // Without this test an object with no children would pass the loop below and count as having
  // none active.
  if (self.child_count() == 0) return;
  for (const Object* c : self.children())
    if (c->active_self()) return;
  // Reached after the loop over the children has ended, so hooks that alter the row cannot disturb
  // the walk.
  if (Object* o = objekactive.get()) o->set_active(true);
  if (Object* o = objeknonactive.get()) o->set_active(false);
}

void jumlah_action::declare(Decl<jumlah_action>& d) {
  d.doc("Shows objek on each frame in which the score on this object's skor equals nilai exactly.");
  d.field("nilai", &jumlah_action::nilai, "the score, in points, of the skor on this object to wait for");
  d.required("objek", &jumlah_action::objek, "shown when the score equals nilai");
}

void jumlah_action::update() {
  const ScoreCounter* s = get<ScoreCounter>();
  // Equality, not a threshold: a score that goes from 8 to 12 does not trigger a nilai of 10.
  if (!s || s->score != static_cast<float>(nilai)) return;
  if (Object* o = objek.get()) o->set_active(true);
}

// Reports the absent counter that update passes over in silence.
void jumlah_action::check(CheckCtx& ctx) const {
  if (!get<ScoreCounter>()) ctx.error(*this, "", "needs a skor component on the same object");
}

}  // namespace taman
