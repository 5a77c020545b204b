#include "drag_variants.h"

#include "drag_common.h"
#include "platform/physics2d.h"
#include "platform/world.h"

namespace taman {

namespace {
// The record of the rest position and size before the first frame, common to all four.
template <class T>
void record_rest(T& d) {
  d.Trans = d.object().local_position();
  d.Scale = d.object().local_scale();
  d.new_y_save = d.new_y_Trans;
  d.new_z_save = d.new_z_Trans;
}

template <class T>
void declare_common_head(Decl<T>& d) {
  d.field("Trans", &T::Trans).field("newScale_tempel", &T::newScale_tempel);
  d.field("newScale_drag", &T::newScale_drag).field("Scale", &T::Scale);
  d.field("backspeed", &T::backspeed).field("new_z_Trans", &T::new_z_Trans);
  d.field("new_y_Trans", &T::new_y_Trans).field("new_x_Trans", &T::new_x_Trans);
}

template <class T>
void declare_private_tail(Decl<T>& d) {
  d.state("target_active", &T::target_active);
  d.state("new_y_save", &T::new_y_save).state("new_z_save", &T::new_z_save);
  d.state("dist", &T::dist).state("posX", &T::posX).state("posY", &T::posY);
  d.op("tekan", &T::tekan).op("drag", &T::drag).op("lepas", &T::lepas);
}
}  // namespace

// --- drag_objek_skor ------------------------------------------------------------

void drag_objek_skor::declare(Decl<drag_objek_skor>& d) {
  d.doc("A draggable picture that every place accepts; only a listed place adds points.");
  declare_common_head(d);
  d.field("nice_drag", &drag_objek_skor::nice_drag);
  d.required("suara_balik", &drag_objek_skor::suara_balik).required("suara_tempel", &drag_objek_skor::suara_tempel);
  d.field("suara_ambil", &drag_objek_skor::suara_ambil).field("suara_salah", &drag_objek_skor::suara_salah);
  d.field("target", &drag_objek_skor::target).field("target_benar", &drag_objek_skor::target_benar);
  d.field("dragging", &drag_objek_skor::dragging).field("on_pos", &drag_objek_skor::on_pos);
  d.field("benar", &drag_objek_skor::benar);
  d.field("skor", &drag_objek_skor::skor).field("skor_tambah", &drag_objek_skor::skor_tambah);
  declare_private_tail(d);
}

void drag_objek_skor::check(CheckCtx& ctx) const {
  if (!target.empty() && !skor) ctx.error(*this, "skor", "a score counter is required when places are listed in target");
}

void drag_objek_skor::start() { record_rest(*this); }

void drag_objek_skor::tekan() {
  dragging = true;
  drag::press_point(*this, dist, posX, posY);
  drag::set_collider<CircleCollider2D>(target_active.get(), true);
}

void drag_objek_skor::drag() {
  drag::held_eased(*this, nice_drag, dist, posX, posY, newScale_drag, backspeed, new_z_Trans);
}

void drag_objek_skor::lepas() {
  dragging = false;
  if (!on_pos) {
    drag::play(suara_balik);
    return;
  }
  drag::play(suara_tempel);
  drag::set_collider<BoxCollider2D>(&object(), false);
  drag::set_collider<CircleCollider2D>(target_active.get(), false);
  drag::set_collider<BoxCollider2D>(target_active.get(), false);
  if (benar)
    if (ScoreCounter* s = skor.get()) s->score = s->score + static_cast<float>(skor_tambah);
}

void drag_objek_skor::update() {
  if (dragging) return;
  if (on_pos) drag::settle(object(), target_active, new_x_Trans, new_y_Trans, new_z_Trans, newScale_tempel, backspeed);
  else drag::glide_back(object(), Trans, Scale, backspeed);
}

// A wrong place is recognised by its name "pos", whatever its tag.
void drag_objek_skor::overlap(Object& other) {
  drag::overlap_correct_or_wrong(dragging, target, other, other.name() == "pos", target_active, on_pos, benar);
}

void drag_objek_skor::overlap_end(Object& other) { drag::leave_place(dragging, other, target_active, on_pos, benar); }

// --- drag_copy ------------------------------------------------------------------

void drag_copy::declare(Decl<drag_copy>& d) {
  d.doc("A source of pictures that never runs out: each press leaves a copy behind.");
  declare_common_head(d);
  d.field("nice_drag", &drag_copy::nice_drag);
  d.required("suara_balik", &drag_copy::suara_balik).required("suara_tempel", &drag_copy::suara_tempel);
  d.required("suara_salah", &drag_copy::suara_salah);
  d.required("feed_benar", &drag_copy::feed_benar).required("feed_salah", &drag_copy::feed_salah);
  d.field("target", &drag_copy::target);
  d.field("dragging", &drag_copy::dragging).field("on_pos", &drag_copy::on_pos).field("benar", &drag_copy::benar);
  declare_private_tail(d);
  d.state("dup", &drag_copy::dup);
}

void drag_copy::start() { record_rest(*this); }

void drag_copy::tekan() {
  // The copy first, from the field values as they stand before this press.
  Object& self = object();
  Object* copy = world().instantiate(self, self.parent());
  if (copy) {  // none when the world is full: the picture is dragged all the same
    copy->set_name(self.name());
    copy->set_sibling_index(0);
  }
  dup = ObjRef(copy);
  dragging = true;
  drag::press_point(*this, dist, posX, posY);
  new_y_Trans = new_y_save;
  new_z_Trans = new_z_save;
}

void drag_copy::drag() { drag::held_eased(*this, nice_drag, dist, posX, posY, newScale_drag, backspeed, new_z_Trans); }

void drag_copy::lepas() {
  dragging = false;
  if (!on_pos) {
    world().destroy(&object());
    drag::play(suara_balik);
  } else if (!benar) {
    on_pos = false;
    drag::restart(feed_salah);
    drag::play(suara_salah);
    world().destroy(&object());
  } else {
    if (Object* place = target_active.get()) object().set_parent(place, true);
    drag::set_collider<BoxCollider2D>(&object(), false);
    drag::set_collider<CircleCollider2D>(target_active.get(), false);
    drag::set_collider<BoxCollider2D>(target_active.get(), false);
    drag::play(suara_tempel);
    drag::restart(feed_benar);
    on_pos = true;
  }
}

void drag_copy::update() {
  if (dragging) return;
  if (on_pos) drag::settle(object(), target_active, new_x_Trans, new_y_Trans, new_z_Trans, newScale_tempel, backspeed);
  else drag::glide_back(object(), Trans, Scale, backspeed);
}

void drag_copy::overlap(Object& other) {
  if (dragging)
    for (const ObjRef& t : target)
      if (drag::is(t, other)) {
        on_pos = true;
        benar = true;
        target_active = t;
      }
  // A wrong place counts also while the picture is not held.
  if (!drag::is(target_active, other) && other.name() == "pos") {
    on_pos = true;
    benar = false;
  }
}

void drag_copy::overlap_end(Object& other) {
  if (!dragging) return;
  for (const ObjRef& t : target)
    if (drag::is(t, other)) {
      on_pos = false;
      benar = true;
    }
}

// --- drag_active ----------------------------------------------------------------

void drag_active::declare(Decl<drag_active>& d) {
  d.doc("A draggable picture that, dropped on any place, shows a list of objects and hides itself.");
  declare_common_head(d);
  d.field("target", &drag_active::target);
  d.field("dragging", &drag_active::dragging).field("on_pos", &drag_active::on_pos);
  d.field("pindahparent", &drag_active::pindahparent).field("colider_target", &drag_active::colider_target);
  d.required("objek_active", &drag_active::objek_active);
  declare_private_tail(d);
}

void drag_active::check(CheckCtx& ctx) const { drag::check_places_have_box(ctx, *this, "target", target); }

void drag_active::start() { record_rest(*this); }

void drag_active::tekan() {
  dragging = true;
  drag::press_point(*this, dist, posX, posY);
  drag::set_collider<CircleCollider2D>(target_active.get(), true);
}

void drag_active::drag() { drag::held_eased(*this, false, dist, posX, posY, newScale_drag, backspeed, new_z_Trans); }

void drag_active::lepas() {
  dragging = false;
  if (!on_pos) return;
  on_pos = true;
  for (const ObjRef& o : objek_active)
    if (Object* x = o.get()) x->set_active(true);
  drag::set_collider<BoxCollider2D>(&object(), false);
  drag::set_collider<BoxCollider2D>(target_active.get(), colider_target);
  object().set_active(false);
}

void drag_active::update() {
  if (dragging || on_pos) return;
  drag::glide_back(object(), Trans, Scale, backspeed);
}

void drag_active::overlap(Object& other) { drag::overlap_any_place(dragging, target, other, target_active, on_pos); }

void drag_active::overlap_end(Object& other) {
  if (dragging && drag::is(target_active, other)) on_pos = false;
}

// --- drag_objek_anim ------------------------------------------------------------

void drag_objek_anim::declare(Decl<drag_objek_anim>& d) {
  d.doc("A draggable picture that, dropped on any place, switches on its own and a list's animators.");
  declare_common_head(d);
  d.field("target", &drag_objek_anim::target);
  d.field("dragging", &drag_objek_anim::dragging).field("on_pos", &drag_objek_anim::on_pos);
  d.field("pindahparent", &drag_objek_anim::pindahparent).field("colider_target", &drag_objek_anim::colider_target);
  d.required("objek_animasi", &drag_objek_anim::objek_animasi);
  declare_private_tail(d);
}

void drag_objek_anim::check(CheckCtx& ctx) const {
  drag::check_places_have_box(ctx, *this, "target", target);
  if (!object().get<Animator>()) ctx.error(*this, "", "the picture needs an animator on its own object");
  for (size_t i = 0; i < objek_animasi.size(); ++i) {
    Object* o = objek_animasi[i].get();
    if (o && !o->get<Animator>())
      ctx.error(*this, "objek_animasi", "entry " + std::to_string(i) + " (\"" + printable(o->path()) + "\") has no animator");
  }
}

void drag_objek_anim::start() { record_rest(*this); }

void drag_objek_anim::tekan() {
  dragging = true;
  drag::press_point(*this, dist, posX, posY);
  drag::set_collider<CircleCollider2D>(target_active.get(), true);
}

void drag_objek_anim::drag() {
  drag::held_eased(*this, false, dist, posX, posY, newScale_drag, backspeed, new_z_Trans);
}

void drag_objek_anim::lepas() {
  dragging = false;
  if (!on_pos) return;
  on_pos = true;
  for (const ObjRef& o : objek_animasi)
    if (Object* x = o.get())
      if (Animator* a = x->get<Animator>()) a->set_enabled(true);
  if (Animator* a = object().get<Animator>()) a->set_enabled(true);
  drag::set_collider<BoxCollider2D>(&object(), false);
  drag::set_collider<BoxCollider2D>(target_active.get(), colider_target);
  if (pindahparent)
    if (Object* place = target_active.get()) object().set_parent(place, true);
}

void drag_objek_anim::update() {
  if (dragging || on_pos) return;
  drag::glide_back(object(), Trans, Scale, backspeed);
}

void drag_objek_anim::overlap(Object& other) { drag::overlap_any_place(dragging, target, other, target_active, on_pos); }

void drag_objek_anim::overlap_end(Object& other) {
  if (dragging && drag::is(target_active, other)) on_pos = false;
}

}  // namespace taman
