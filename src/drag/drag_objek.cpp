/*
 * A press, the held frames and the release move the picture by hand; otherwise update() eases it
 * onto a place or back to rest. The overlap handlers act only while it is held and leave their
 * finding in target_active, on_pos and benar. lepas() turns that finding into one of four
 * outcomes, and update() then follows on_pos. start() has to record the rest position and size
 * first, since the glide back aims at them.
 */
#include "drag_objek.h"

#include "drag_common.h"
#include "platform/physics2d.h"

namespace taman {

void drag_objek::declare(Decl<drag_objek>& d) {
  d.doc("A draggable picture: locks onto a listed place (points or a child of the place) or glides back.");
  d.field("feed_salah", &drag_objek::feed_salah, "wrong-answer feedback object, restarted on a wrong drop");
  d.field("feed_benar", &drag_objek::feed_benar,
          "correct-answer feedback object, restarted on a correct drop when no score counter is set");
  d.group<DragMotion>();
  d.field("nice_drag", &drag_objek::nice_drag, kNiceDrag);
  d.field("suara_balik", &drag_objek::suara_balik, "return sound, played when the picture is let go off every place");
  d.field("suara_tempel", &drag_objek::suara_tempel, "placing sound, played on a correct drop");
  d.field("suara_ambil", &drag_objek::suara_ambil, "pick-up sound, played on the press");
  d.field("suara_salah", &drag_objek::suara_salah, "wrong sound, played on a wrong drop");
  d.field("target", &drag_objek::target, "the correct places; any other place tagged \"pos\" is wrong");
  d.field("dragging", &drag_objek::dragging, kDragging);
  d.field("on_pos", &drag_objek::on_pos, kOnPos);
  d.field("benar", &drag_objek::benar, kBenar);
  d.field("skor", &drag_objek::skor, "score counter: plus skor_tambah on a correct drop, minus 1 on a wrong one");
  d.field("skor_tambah", &drag_objek::skor_tambah, "points added to the score on a correct drop");
  d.field("target_colider", &drag_objek::target_colider,
          "enabled state given to the place's colliders when the picture locks on it (false: the place stops reacting)");
  d.field("target_active", &drag_objek::target_active,
          "the place the picture was last found on; a scene may preset it");
  d.group<DragGrab>();
  d.idle_unless({"target", "backspeed"},
                "no target and a backspeed of 0: no drop is correct, and a picture let go stays where it is");
  d.op("tekan", &drag_objek::tekan).op("drag", &drag_objek::drag).op("lepas", &drag_objek::lepas);
}

void drag_objek::start() { record_rest(object()); }

void drag_objek::tekan() {
  drag::play(suara_ambil);
  dragging = true;
  drag::press_point(*this, *this);
  // lock() may have switched this collider off on an earlier drop. With no place found yet,
  // nothing happens.
  drag::set_collider<CircleCollider2D>(target_active.get(), true);
}

void drag_objek::drag() {
  drag::held_direct(*this, *this, *this, nice_drag);
}

void drag_objek::lock() {
  // The picture's own collider goes off whatever target_colider says. A puzzle_selesai on the
  // parent counts a child in this state as done.
  drag::set_collider<BoxCollider2D>(&object(), false);
  drag::set_collider<CircleCollider2D>(target_active.get(), target_colider);
  drag::set_collider<BoxCollider2D>(target_active.get(), target_colider);
}

void drag_objek::lepas() {
  dragging = false;
  if (!on_pos) {
    drag::play(suara_balik);
  } else if (!benar) {
    // Without this, update() would settle the picture on the wrong place instead of gliding it
    // back.
    on_pos = false;
    drag::restart(feed_salah);
    drag::play(suara_salah);
    if (ScoreCounter* s = skor.get()) s->score = s->score - 1;
  } else if (!skor.get()) {
    drag::play(suara_tempel);
    on_pos = true;
    lock();
    if (Object* place = target_active.get()) object().set_parent(place, true);
    drag::restart(feed_benar);
  } else {
    ScoreCounter* s = skor.get();
    // A score of 10 and a skor_tambah of 5 give 15. In this branch the picture keeps its parent
    // and feed_benar is not restarted.
    s->score = s->score + static_cast<float>(skor_tambah);
    drag::play(suara_tempel);
    lock();
  }
}

void drag_objek::update() {
  // dragging is true from creation, so a new picture stays where the scene put it until its first
  // release.
  if (dragging) return;
  if (on_pos) drag::settle(object(), target_active, *this);
  else drag::glide_back(object(), *this);
}

// A wrong place is recognised by its tag "pos".
void drag_objek::overlap(Object& other) {
  drag::overlap_correct_or_wrong(dragging, target, other, other.tag() == "pos", target_active, on_pos, benar);
}

void drag_objek::trigger_exit(Object& other) { drag::leave_place(dragging, other, target_active, on_pos, benar); }

}  // namespace taman
