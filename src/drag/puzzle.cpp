/*
 * These components return a picture to its starting state on each activation, deal the children's
 * positions out anew at creation, and watch for the finished puzzle. They are linked through box
 * colliders: drag_objek switches off that of a placed picture, puzzle_selesai reads a disabled one
 * as a finished piece, and reset_drag switches it on again.
 */
#include "puzzle.h"

#include "drag_objek.h"
#include "platform/physics2d.h"
#include "platform/sprite.h"
#include "platform/world.h"

namespace taman {

// --- reset_drag -----------------------------------------------------------------

void reset_drag::declare(Decl<reset_drag>& d) {
  d.doc("Puts its drag_objek picture back to its first parent, position and size each time it is shown.");
  d.state("parent", &reset_drag::parent).state("posisi", &reset_drag::posisi).state("skala", &reset_drag::skala);
}

// reset() silently passes over missing parts, so a picture that lacks one would be put back only
// in part; this reports each gap by itself.
void reset_drag::check(CheckCtx& ctx) const {
  const Object& o = object();
  if (!o.get<drag_objek>()) ctx.error(*this, "", "needs a drag_objek on the same object");
  if (!o.get<Sprite>()) ctx.error(*this, "", "needs a sprite on the same object");
  if (!o.get<BoxCollider2D>()) ctx.error(*this, "", "needs a box_collider_2d on the same object");
  if (!o.parent()) ctx.error(*this, "", "the picture needs a parent to be put back under");
}

void reset_drag::start() {
  // A correct drop can put the picture under its place, so the first parent has to be recorded
  // before that happens.
  parent = ObjRef(object().parent());
  posisi = object().local_position();
  skala = object().local_scale();
}

void reset_drag::on_enable() {
  // Kept undrawn until the delayed work in reset() has started, so the picture is not seen in its
  // old place first.
  if (Sprite* s = object().get<Sprite>()) s->set_drawn(false);
  reset();
}

void reset_drag::reset() {
  wait(0.05f, [this] {
    Object& o = object();
    if (Sprite* s = o.get<Sprite>()) s->set_drawn(true);
    // The parent comes first, because the local position and size set below are relative to it.
    if (Object* p = parent.get()) o.set_parent(p, true);
    drag_objek* d = o.get<drag_objek>();
    if (d) {
      // Being marked as held stops drag_objek from easing the picture until the next press and
      // release; clearing on_pos takes it off its old place.
      d->dragging = true;
      d->on_pos = false;
    }
    if (posisi.sqr_length() >= 1e-10f) o.set_local_position(posisi);
    o.set_local_scale(skala);
    if (BoxCollider2D* b = o.get<BoxCollider2D>()) b->set_enabled(true);
    // lock() gave the old place's collider the value of target_colider, which may have switched it
    // off.
    if (d)
      if (Object* place = d->target_active.get())
        if (BoxCollider2D* b = place->get<BoxCollider2D>()) b->set_enabled(true);
  });
}

// --- random_pos_puzzle ------------------------------------------------------------

void random_pos_puzzle::declare(Decl<random_pos_puzzle>& d) {
  d.doc("Shuffles the world positions of its direct children among them when created.");
  d.state("pos", &random_pos_puzzle::pos).state("sudah", &random_pos_puzzle::sudah);
  d.op("random", &random_pos_puzzle::random);
}

void random_pos_puzzle::on_create() {
  Object& o = object();
  const size_t n = o.child_count();
  pos.assign(n, Vec3{});
  sudah.assign(n, false);
  // All positions are read before any child moves; otherwise a later child would record a position
  // that had already been dealt out.
  for (size_t i = 0; i < n; ++i) pos[i] = o.child(i)->position();
  for (size_t i = 0; i < n; ++i) random(static_cast<int>(i));
}

void random_pos_puzzle::random(int i) {
  // A negative index is caught before the cast, which would turn it into a huge unsigned number.
  Object* c = i >= 0 ? object().child(static_cast<size_t>(i)) : nullptr;
  if (!c) return;
  // Every position given out already: drawing again would never end.
  bool free_left = false;
  for (bool s : sudah) free_left = free_left || !s;
  if (!free_left) return;
  const int n = static_cast<int>(pos.size());
  // Draws until a free index comes up: with 0 and 2 taken out of three, the draws 2, 0, 1 end at
  // 1. A draw has to lie between 0 and n - 1, since it indexes both lists.
  int a = world().random_int(0, n);
  while (sudah[static_cast<size_t>(a)]) a = world().random_int(0, n);
  sudah[static_cast<size_t>(a)] = true;
  c->set_position(pos[static_cast<size_t>(a)]);
}

// --- puzzle_selesai -----------------------------------------------------------------

void puzzle_selesai::declare(Decl<puzzle_selesai>& d) {
  d.doc("Each frame: once every direct child's box collider is off, loads a scene or shows and hides objects.");
  d.required("objek_aktif", &puzzle_selesai::objek_aktif,
          "shown when the puzzle is finished and pindah_scene is false");
  d.required("objek_nonaktif", &puzzle_selesai::objek_nonaktif,
          "hidden when the puzzle is finished and pindah_scene is false");
  d.field("nama_scene", &puzzle_selesai::nama_scene, TextKind::Scene,
          "name of the scene loaded when the puzzle is finished and pindah_scene is true");
  d.field("pindah_scene", &puzzle_selesai::pindah_scene,
          "true: finishing loads nama_scene; false: it shows and hides the two lists");
  d.state("selesai", &puzzle_selesai::selesai);
}

void puzzle_selesai::check(CheckCtx& ctx) const {
  const Object& o = object();
  for (size_t i = 0; i < o.child_count(); ++i)
    if (!o.child(i)->get<BoxCollider2D>())
      ctx.error(*this, "", "child " + quoted_value(o.child(i)->path()) + " has no box_collider_2d");
  if (pindah_scene && nama_scene.empty())
    ctx.error(*this, "nama_scene", "the scene name is empty but `pindah_scene` is set");
}

void puzzle_selesai::update() {
  Object& o = object();
  // One enabled collider decides the result. With children off, on, off, the first sets selesai to
  // true, the second sets it back to false and ends the loop. If no child has a box collider,
  // selesai keeps its last value, which is false at first.
  for (size_t i = 0; i < o.child_count(); ++i) {
    BoxCollider2D* b = o.child(i)->get<BoxCollider2D>();
    if (!b) continue;  // a child without a box collider neither finishes nor blocks
    if (b->enabled()) {
      selesai = false;
      break;
    }
    selesai = true;
  }
  // Finishing is a state and not a single event: the steps below run again on each frame it lasts,
  // so anything added here must bear repetition.
  if (!selesai) return;
  if (pindah_scene) {
    world().load_scene(nama_scene);
  } else {
    // Showing comes before hiding, so an object in both lists ends up hidden.
    aktif_objek(objek_aktif, true);
    aktif_objek(objek_nonaktif, false);
  }
}

void puzzle_selesai::aktif_objek(const std::vector<ObjRef>& obj, bool aktif) {
  for (const ObjRef& r : obj)
    if (Object* x = r.get()) x->set_active(aktif);
}

}  // namespace taman
