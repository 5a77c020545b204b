#include "drag_objek.h"

#include "drag_common.h"
#include "platform/physics2d.h"

namespace taman {

void drag_objek::declare(Decl<drag_objek>& d) {
  d.doc("A draggable picture: locks onto a listed place (points or a child of the place) or glides back.");
  d.field("feed_salah", &drag_objek::feed_salah).field("feed_benar", &drag_objek::feed_benar);
  d.field("Trans", &drag_objek::Trans).field("newScale_tempel", &drag_objek::newScale_tempel);
  d.field("newScale_drag", &drag_objek::newScale_drag).field("Scale", &drag_objek::Scale);
  d.field("backspeed", &drag_objek::backspeed).field("new_z_Trans", &drag_objek::new_z_Trans);
  d.field("new_y_Trans", &drag_objek::new_y_Trans).field("new_x_Trans", &drag_objek::new_x_Trans);
  d.field("nice_drag", &drag_objek::nice_drag);
  d.field("suara_balik", &drag_objek::suara_balik).field("suara_tempel", &drag_objek::suara_tempel);
  d.field("suara_ambil", &drag_objek::suara_ambil).field("suara_salah", &drag_objek::suara_salah);
  d.field("target", &drag_objek::target);
  d.field("dragging", &drag_objek::dragging).field("on_pos", &drag_objek::on_pos).field("benar", &drag_objek::benar);
  d.field("skor", &drag_objek::skor).field("skor_tambah", &drag_objek::skor_tambah);
  d.field("target_colider", &drag_objek::target_colider).field("target_active", &drag_objek::target_active);
  d.state("new_y_save", &drag_objek::new_y_save).state("new_z_save", &drag_objek::new_z_save);
  d.state("dist", &drag_objek::dist).state("posX", &drag_objek::posX).state("posY", &drag_objek::posY);
  d.op("tekan", &drag_objek::tekan).op("drag", &drag_objek::drag).op("lepas", &drag_objek::lepas);
}

void drag_objek::start() {
  Trans = object().local_position();
  Scale = object().local_scale();
  new_y_save = new_y_Trans;
  new_z_save = new_z_Trans;
}

void drag_objek::tekan() {
  drag::play(suara_ambil);
  dragging = true;
  drag::press_point(*this, dist, posX, posY);
  drag::set_collider<CircleCollider2D>(target_active.get(), true);
}

void drag_objek::drag() {
  drag::held_direct(*this, nice_drag, dist, posX, posY, newScale_drag, backspeed, new_z_Trans);
}

void drag_objek::lock() {
  drag::set_collider<BoxCollider2D>(&object(), false);
  drag::set_collider<CircleCollider2D>(target_active.get(), target_colider);
  drag::set_collider<BoxCollider2D>(target_active.get(), target_colider);
}

void drag_objek::lepas() {
  dragging = false;
  if (!on_pos) {
    drag::play(suara_balik);
  } else if (!benar) {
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
    s->score = s->score + static_cast<float>(skor_tambah);
    drag::play(suara_tempel);
    lock();
  }
}

void drag_objek::update() {
  if (dragging) return;
  if (on_pos) drag::settle(object(), target_active, new_x_Trans, new_y_Trans, new_z_Trans, newScale_tempel, backspeed);
  else drag::glide_back(object(), Trans, Scale, backspeed);
}

// A wrong place is recognised by its tag "pos".
void drag_objek::overlap(Object& other) {
  drag::overlap_correct_or_wrong(dragging, target, other, other.tag() == "pos", target_active, on_pos, benar);
}

void drag_objek::trigger_exit(Object& other) { drag::leave_place(dragging, other, target_active, on_pos, benar); }

}  // namespace taman
