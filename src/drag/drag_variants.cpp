/*
 * The draggable pictures here share one cycle: start() records the rest state, a press stores the
 * grab offset, held frames ease the picture toward the pointer, and the overlap handlers note the
 * place in on_pos and target_active. The release acts on that finding, and update() does the
 * easing while nothing is held. They differ in what a drop does: add points, leave a fresh copy
 * behind, show other objects, or switch on animators. Since update() and the release both rely on
 * on_pos, a change to an overlap rule alters both.
 */
#include "drag_variants.h"

#include "drag_common.h"
#include "platform/physics2d.h"
#include "platform/world.h"

namespace taman {

namespace {
// Called last in each declare(). T must have target_active, the DragGrab base and the operations
// tekan, drag and lepas, or the template does not compile.
template <class T>
void declare_private_tail(Decl<T>& d) {
  d.state("target_active", &T::target_active);
  d.template group<DragGrab>();
  d.op("tekan", &T::tekan).op("drag", &T::drag).op("lepas", &T::lepas);
}
}  // namespace

// --- drag_objek_skor ------------------------------------------------------------

void drag_objek_skor::declare(Decl<drag_objek_skor>& d) {
  d.doc("A draggable picture that every place accepts; only a listed place adds points.");
  d.group<DragMotion>();
  d.field("nice_drag", &drag_objek_skor::nice_drag, kNiceDrag);
  d.required("suara_balik", &drag_objek_skor::suara_balik,
          "return sound, played when the picture is let go off every place");
  d.required("suara_tempel", &drag_objek_skor::suara_tempel, "placing sound, played on a drop on any place");
  d.field("suara_ambil", &drag_objek_skor::suara_ambil, "not used by this component");
  d.field("suara_salah", &drag_objek_skor::suara_salah, "not used by this component");
  d.field("target", &drag_objek_skor::target,
          "the correct places, which add points; any other place named \"pos\" accepts the picture without points");
  d.field("target_benar", &drag_objek_skor::target_benar, "not used by this component");
  d.field("dragging", &drag_objek_skor::dragging, kDragging);
  d.field("on_pos", &drag_objek_skor::on_pos, kOnPos);
  d.field("benar", &drag_objek_skor::benar, kBenar);
  d.field("skor", &drag_objek_skor::skor,
          "score counter that gets skor_tambah on a correct drop; needed when target lists places");
  d.field("skor_tambah", &drag_objek_skor::skor_tambah, "points added to the score on a correct drop");
  declare_private_tail(d);
}

void drag_objek_skor::check(CheckCtx& ctx) const {
  // lepas() passes over a missing counter silently and adds nothing, so the omission would
  // otherwise show only as points that never arrive.
  if (!target.empty() && !skor) ctx.error(*this, "skor", "a score counter is required when places are listed in target");
}

void drag_objek_skor::start() { record_rest(object()); }

void drag_objek_skor::tekan() {
  dragging = true;
  drag::press_point(*this, *this);
  // lepas() switches this collider off on every drop, and the next press switches it on again.
  // While target_active is empty the call does nothing.
  drag::set_collider<CircleCollider2D>(target_active.get(), true);
}

void drag_objek_skor::drag() {
  drag::held_eased(*this, *this, *this, nice_drag);
}

void drag_objek_skor::lepas() {
  dragging = false;
  // Off every place the colliders stay as they are, and update() glides the picture back because
  // on_pos is false.
  if (!on_pos) {
    drag::play(suara_balik);
    return;
  }
  // A wrong place gets the same sound and the same disabled colliders as a correct one; benar
  // decides only about the points.
  drag::play(suara_tempel);
  drag::set_collider<BoxCollider2D>(&object(), false);
  drag::set_collider<CircleCollider2D>(target_active.get(), false);
  drag::set_collider<BoxCollider2D>(target_active.get(), false);
  // With a score of 20 and a skor_tambah of 10, a listed place gives 30, while a place that is
  // merely named "pos" leaves 20.
  if (benar)
    if (ScoreCounter* s = skor.get()) s->score = s->score + static_cast<float>(skor_tambah);
}

void drag_objek_skor::update() {
  if (dragging) return;
  if (on_pos) drag::settle(object(), target_active, *this);
  else drag::glide_back(object(), *this);
}

// A wrong place is recognised by its name "pos", whatever its tag.
void drag_objek_skor::overlap(Object& other) {
  drag::overlap_correct_or_wrong(dragging, target, other, other.name() == "pos", target_active, on_pos, benar);
}

void drag_objek_skor::overlap_end(Object& other) { drag::leave_place(dragging, other, target_active, on_pos, benar); }

// --- drag_copy ------------------------------------------------------------------

void drag_copy::declare(Decl<drag_copy>& d) {
  d.doc("A source of pictures that never runs out: each press leaves a copy behind.");
  d.group<DragMotion>();
  d.field("nice_drag", &drag_copy::nice_drag, kNiceDrag);
  d.required("suara_balik", &drag_copy::suara_balik, "return sound, played when a copy is let go off every place");
  d.required("suara_tempel", &drag_copy::suara_tempel, "placing sound, played on a correct drop");
  d.required("suara_salah", &drag_copy::suara_salah, "wrong sound, played on a drop on a place named \"pos\"");
  d.required("feed_benar", &drag_copy::feed_benar, "correct-answer feedback object, restarted on a correct drop");
  d.required("feed_salah", &drag_copy::feed_salah, "wrong-answer feedback object, restarted on a wrong drop");
  d.field("target", &drag_copy::target, "the correct places; any other place named \"pos\" is wrong");
  d.field("dragging", &drag_copy::dragging, kDragging);
  d.field("on_pos", &drag_copy::on_pos, kOnPos);
  d.field("benar", &drag_copy::benar, kBenar);
  declare_private_tail(d);
  d.state("dup", &drag_copy::dup);
}

void drag_copy::start() { record_rest(object()); }

void drag_copy::tekan() {
  // The copy first, from the field values as they stand before this press.
  Object& self = object();
  Object* copy = world().instantiate(self, self.parent(), true, this);
  if (copy) {  // none when the world is full: the picture is dragged all the same
    // The copy takes over the exact name, so the pictures keep one name however many presses
    // follow.
    copy->set_name(self.name());
    // Index 0 makes the copy the first child of the shared parent, ahead of the held picture.
    copy->set_sibling_index(0);
  }
  dup = ObjRef(copy);
  dragging = true;
  drag::press_point(*this, *this);
  // Returns to the offsets that record_rest() saved, so settle() uses the values from before the
  // first frame even if they have been changed since.
  new_y_Trans = new_y_save;
  new_z_Trans = new_z_save;
}

void drag_copy::drag() { drag::held_eased(*this, *this, *this, nice_drag); }

// A release uses the held picture up. Off every place or on a wrong one it is destroyed, and the
// copy made by tekan() stays as the next source; on a correct place it remains there with its box
// collider off.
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
    // Unlike drag_objek, which does this only without a score counter, a correctly placed picture
    // here becomes a child of its place on every correct drop.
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
  if (on_pos) drag::settle(object(), target_active, *this);
  else drag::glide_back(object(), *this);
}

void drag_copy::overlap(Object& other) {
  // Listed places are tested first. A match becomes target_active, so the name test further down
  // does not turn a held picture's correct place into a wrong one, even when that place is also
  // named "pos".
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
  d.group<DragMotion>();
  d.field("target", &drag_active::target, "places that take the picture; any place tagged \"pos\" takes it too");
  d.field("dragging", &drag_active::dragging, kDragging);
  d.field("on_pos", &drag_active::on_pos, kOnPos);
  d.field("pindahparent", &drag_active::pindahparent, "not used by this component");
  d.field("colider_target", &drag_active::colider_target,
          "enabled state given to the place's box collider on a drop (false: the place stops reacting)");
  d.required("objek_active", &drag_active::objek_active,
          "objects shown, in order, when the picture is dropped on a place");
  declare_private_tail(d);
}

// lepas() sets the place's box collider, and set_collider() silently skips a place without one, so
// listed places are checked beforehand.
void drag_active::check(CheckCtx& ctx) const { drag::check_places_have_box(ctx, *this, "target", target); }

void drag_active::start() { record_rest(object()); }

void drag_active::tekan() {
  dragging = true;
  drag::press_point(*this, *this);
  drag::set_collider<CircleCollider2D>(target_active.get(), true);
}

// The fixed false puts the pivot under the pointer; this component declares no nice_drag setting.
void drag_active::drag() { drag::held_eased(*this, *this, *this, false); }

void drag_active::lepas() {
  dragging = false;
  // Off every place nothing is shown or hidden, and update() takes the picture back to rest.
  if (!on_pos) return;
  on_pos = true;
  for (const ObjRef& o : objek_active)
    if (Object* x = o.get()) x->set_active(true);
  drag::set_collider<BoxCollider2D>(&object(), false);
  drag::set_collider<BoxCollider2D>(target_active.get(), colider_target);
  // Hiding comes last, so a picture that also appears in objek_active still ends up hidden.
  object().set_active(false);
}

void drag_active::update() {
  // There is no settling in this component: once on_pos is true, a released picture stays where it
  // was let go.
  if (dragging || on_pos) return;
  drag::glide_back(object(), *this);
}

void drag_active::overlap(Object& other) { drag::overlap_any_place(dragging, target, other, target_active, on_pos); }

void drag_active::overlap_end(Object& other) {
  // Only the place found last counts. If the picture has moved on from place A and target_active
  // is already B, leaving A keeps on_pos true.
  if (dragging && drag::is(target_active, other)) on_pos = false;
}

// --- drag_objek_anim ------------------------------------------------------------

void drag_objek_anim::declare(Decl<drag_objek_anim>& d) {
  d.doc("A draggable picture that, dropped on any place, switches on its own and a list's animators.");
  d.group<DragMotion>();
  d.field("target", &drag_objek_anim::target, "places that take the picture; any place tagged \"pos\" takes it too");
  d.field("dragging", &drag_objek_anim::dragging, kDragging);
  d.field("on_pos", &drag_objek_anim::on_pos, kOnPos);
  d.field("pindahparent", &drag_objek_anim::pindahparent,
          "true: a dropped picture becomes a child of its place and moves with it");
  d.field("colider_target", &drag_objek_anim::colider_target,
          "enabled state given to the place's box collider on a drop (false: the place stops reacting)");
  d.required("objek_animasi", &drag_objek_anim::objek_animasi,
             "objects whose animators are switched on, in order, when the picture is dropped on a place");
  declare_private_tail(d);
}

void drag_objek_anim::check(CheckCtx& ctx) const {
  drag::check_places_have_box(ctx, *this, "target", target);
  // lepas() skips a missing animator without a message, so the drop would simply lack its
  // animation; the check names the cause.
  if (!object().get<Animator>()) ctx.error(*this, "", "the picture needs an animator on its own object");
  for (size_t i = 0; i < objek_animasi.size(); ++i) {
    Object* o = objek_animasi[i].get();
    // Empty entries are passed over. Entries are counted from 0, so the third object in the list
    // is reported as "entry 2".
    if (o && !o->get<Animator>())
      ctx.error(*this, "objek_animasi", "entry " + std::to_string(i) + " (" + quoted_value(o->path()) + ") has no animator");
  }
}

void drag_objek_anim::start() { record_rest(object()); }

void drag_objek_anim::tekan() {
  dragging = true;
  drag::press_point(*this, *this);
  drag::set_collider<CircleCollider2D>(target_active.get(), true);
}

void drag_objek_anim::drag() {
  drag::held_eased(*this, *this, *this, false);
}

void drag_objek_anim::lepas() {
  dragging = false;
  if (!on_pos) return;
  on_pos = true;
  // The listed animators are switched on before the picture's own. Empty entries and objects
  // without an animator are skipped, and the rest still run.
  for (const ObjRef& o : objek_animasi)
    if (Object* x = o.get())
      if (Animator* a = x->get<Animator>()) a->set_enabled(true);
  if (Animator* a = object().get<Animator>()) a->set_enabled(true);
  drag::set_collider<BoxCollider2D>(&object(), false);
  drag::set_collider<BoxCollider2D>(target_active.get(), colider_target);
  // Without pindahparent the picture keeps its old parent, so it does not follow its place if that
  // moves.
  if (pindahparent)
    if (Object* place = target_active.get()) object().set_parent(place, true);
}

void drag_objek_anim::update() {
  // Once the picture is dropped on a place, no easing runs, so glide_back() does not work against
  // an animator that moves it.
  if (dragging || on_pos) return;
  drag::glide_back(object(), *this);
}

void drag_objek_anim::overlap(Object& other) { drag::overlap_any_place(dragging, target, other, target_active, on_pos); }

void drag_objek_anim::overlap_end(Object& other) {
  if (dragging && drag::is(target_active, other)) on_pos = false;
}

}  // namespace taman
