/*
 * Drives other objects, or its own, from pointer, activation and frame events through references
 * set in the scene. The declare functions publish fields and callable operations, and event hooks
 * usually lead to the same methods that a binding can call, so both routes have one effect. For
 * the Switched classes, the base picks the event and act does the work. Runtime methods resolve
 * references at the moment of use and quietly pass over null ones. Setup mistakes are reported
 * separately by the check methods, which change nothing.
 */
#include "helpers.h"

#include "platform/escape.h"
#include "platform/physics2d.h"
#include "platform/world.h"

namespace taman {

namespace {

// Gives null both for an unset reference and for an object without an animator, so callers need a
// single test.
Animator* animator_of(const ObjRef& r) {
  Object* o = r.get();
  return o ? o->get<Animator>() : nullptr;
}

// Takes a resolved object, so callers must rule out null first. The index is zero-based, as in the
// list: the third element reads "entry 2" followed by its quoted path.
std::string entry(size_t i, const Object& o) {
  return "entry " + std::to_string(i) + " (" + quoted_value(o.path()) + ")";
}

// The component of the object that typed text goes into (an input field), or null.
HasText* input_field_of(Object* o) {
  if (!o) return nullptr;
  // The first component flagged as typed wins, so component order decides when an object has two.
  for (const auto& c : o->components())
    if (c->type().caps.typed) return as_text(c.get());
  return nullptr;
}

bool has_trigger_area(const Object& o) {
  // The collider2d capability is a conversion function that may be null, hence the test before the
  // call. One trigger collider is enough, even among solid ones.
  for (const auto& c : o.components())
    if (auto to = c->type().caps.collider2d; to && to(c.get())->is_trigger) return true;
  return false;
}

}  // namespace

// --- play_anim -----------------------------------------------------------------

void play_anim::declare(Decl<play_anim>& d) {
  d.doc("Plays the animators of animasi on the pointer press (onmousedown) or release, resuming where they "
        "froze; freezes them on each activation when stop_on_awake.");
  d.required("animasi", &play_anim::animasi, "the animators played and frozen, in order");
  // This switch and the next live in the shared TriggerSwitches base; here they are published
  // under names of this class's own, so the code reads onstart and ondown while the scene says
  // stop_on_awake and onmousedown.
  d.field("stop_on_awake", &TriggerSwitches::onstart, "freeze them each time this object becomes active");
  d.field("onmousedown", &TriggerSwitches::ondown, "true: play on the pointer press; false: on its release");
  d.op("play_animasi", &play_anim::play_animasi).op("stop_animasi", &play_anim::stop_animasi);
}

// Only the speed changes: the animators stay enabled and keep their state, which is what lets
// play_animasi carry on from there.
void play_anim::stop_animasi() {
  for (size_t i = 0; i < animasi.size(); ++i)
    if (Animator* a = animasi[i].get()) a->speed = 0;
}

void play_anim::play_animasi() {
  for (size_t i = 0; i < animasi.size(); ++i)
    if (Animator* a = animasi[i].get()) {
      // The speed becomes exactly 1, not what it was before the freeze, so an animator that ran at
      // 2 comes back at 1.
      a->speed = 1;
      a->play_on();
    }
}

// Both pointer events land in the playing branch, since ondown has already chosen between press
// and release before this is called.
void play_anim::act(At at) {
  if (at == At::Enable) stop_animasi();
  else play_animasi();
}

// --- pausenplay_anim -----------------------------------------------------------

void pausenplay_anim::declare(Decl<pausenplay_anim>& d) {
  d.doc("Freezes (pauseanim) and plays (playanim) the animator of its own object; through bindings only.");
  d.op("pauseanim", &pausenplay_anim::pauseanim).op("playanim", &pausenplay_anim::playanim);
}

void pausenplay_anim::pauseanim() {
  if (Animator* a = get<Animator>()) a->speed = 0;
}

void pausenplay_anim::playanim() {
  if (Animator* a = get<Animator>()) a->speed = 1;
}

// The animator is looked up on the object instead of being held in a field, so no required
// declaration can cover it. At run time its absence just makes both operations do nothing.
void pausenplay_anim::check(CheckCtx& ctx) const {
  if (!get<Animator>()) ctx.error(*this, "", "its object needs an animator");
}

// --- button_animtrigger --------------------------------------------------------

void button_animtrigger::declare(Decl<button_animtrigger>& d) {
  d.doc("Sets the animator trigger anim_trigger on the pointer press (ondown) or release: on the animator of "
        "every object of obj (onarray), else on that of anim_obj.");
  d.field("obj", &button_animtrigger::obj, "list mode: the objects whose animators get the trigger, in order");
  d.field("anim_obj", &button_animtrigger::anim_obj, "single mode: the object whose animator gets the trigger");
  d.field("anim_trigger", &button_animtrigger::anim_trigger, "the name of the trigger set");
  d.field("ondown", &TriggerSwitches::ondown, "true: fire on the pointer press; false: on its release");
  d.field("onarray", &button_animtrigger::onarray, "true: list mode (obj); false: single mode (anim_obj)");
  d.op("trigger", &button_animtrigger::trigger).op("array_trigger", &button_animtrigger::array_trigger);
}

void button_animtrigger::trigger() {
  if (Animator* a = animator_of(anim_obj)) a->set_trigger(anim_trigger);
}

// Unset entries and objects without an animator are skipped, and the rest still get the trigger.
// An object listed twice has it set twice.
void button_animtrigger::array_trigger() {
  for (size_t i = 0; i < obj.size(); ++i)
    if (Animator* a = animator_of(obj[i])) a->set_trigger(anim_trigger);
}

// onarray matters only on this path: a binding to trigger or array_trigger runs that mode whatever
// onarray says.
void button_animtrigger::act() { onarray ? array_trigger() : trigger(); }

void button_animtrigger::check(CheckCtx& ctx) const {
  // Only the mode in use is required: list mode ignores anim_obj, single mode obj.
  if (onarray) {
    // Goes through the whole list so that one run reports all bad entries. An empty list passes,
    // and array_trigger then does nothing.
    for (size_t i = 0; i < obj.size(); ++i) {
      Object* o = obj[i].get();
      if (!o) ctx.error(*this, "obj", "entry " + std::to_string(i) + " is not set");
      else if (!o->get<Animator>()) ctx.error(*this, "obj", entry(i, *o) + " has no animator");
    }
  } else if (Object* o = anim_obj.get(); !o) {
    ctx.error(*this, "anim_obj", "a required reference is not set (single mode, onarray false)");
  } else if (!o->get<Animator>()) {
    // o is still in scope from the condition above and cannot be null in this branch.
    ctx.error(*this, "anim_obj", "object " + quoted_value(o->path()) + " has no animator");
  }
}

// --- setscale ------------------------------------------------------------------

void setscale::declare(Decl<setscale>& d) {
  d.doc("Gives every object of obj the local scale size: each time this object becomes active (onstart; after "
        "2.9999 s with onwait), or on the pointer press (ondown).");
  d.field("onstart", &TriggerSwitches::onstart, "scale each time this object becomes active");
  d.field("ondown", &TriggerSwitches::ondown, "scale on the pointer press on this object");
  d.field("onwait", &setscale::onwait, "with onstart: scale 2.9999 seconds after becoming active instead of at once");
  d.required("obj", &setscale::obj, "the objects scaled, in order");
  d.field("size", &setscale::size, "the local scale given to each of them");
  d.op("scale", &setscale::scale).op("pointer_down", &setscale::pointer_down);
}

// Replaces the local scale instead of multiplying it, so repeated calls give the same result. An
// untouched size is (0, 0, 0), which shrinks the objects to nothing.
void setscale::scale() {
  for (size_t i = 0; i < obj.size(); ++i)
    if (Object* o = obj[i].get()) o->set_local_scale(size);
}

void setscale::waitscale() {
  // The task holds this, not copies, so obj and size are read when the wait ends and changes made
  // meanwhile count.
  wait(kWait, [this] { scale(); });
}

// onwait delays activation only. With both switches on, an activation at 10 s scales at 12.9999 s,
// while a press at 11 s scales at once.
void setscale::act(At at) {
  if (at == At::Enable && onwait) waitscale();
  else scale();
}

// --- set_pos -------------------------------------------------------------------

void set_pos::declare(Decl<set_pos>& d) {
  d.doc("On the pointer release (or Set_Position): sets one axis of each obj's local position (x if set_x, "
        "else y if set_y, else z), then with Set_Pos puts obj[i] at the world position of pos[i].");
  d.required("obj", &set_pos::obj, "the objects moved, in order");
  d.field("pos", &set_pos::pos, "with Set_Pos: the position sources, matched to obj by index");
  d.field("pos_x", &set_pos::pos_x, "the local x given in the x step (world units)");
  d.field("pos_y", &set_pos::pos_y, "the local y given in the y step (world units)");
  d.field("pos_z", &set_pos::pos_z, "the local z given in the z step (world units)");
  d.field("set_x", &set_pos::set_x, "run the x step");
  d.field("set_y", &set_pos::set_y, "run the y step, when set_x is false");
  d.field("set_z", &set_pos::set_z, "read by nothing: the z step runs whenever set_x and set_y are both false");
  d.field("Set_Pos", &set_pos::Set_Pos, "after the axis step, copy each source's world position");
  d.op("Set_Position", &set_pos::Set_Position);
}

// Works in two passes over obj: first one local axis, then, with Set_Pos, whole world positions.
// The second pass overrides the first for objects that have a source.
void set_pos::Set_Position() {
  for (size_t i = 0; i < obj.size(); ++i) {
    Object* o = obj[i].get();
    if (!o) continue;
    // The current position is read first so that the two axes not chosen keep their values. From
    // (1, 2, 3) with set_x and set_y both true and pos_x 5, the result is (5, 2, 3), because x
    // wins.
    Vec3 p = o->local_position();
    if (set_x) p.x = pos_x;
    else if (set_y) p.y = pos_y;
    else p.z = pos_z;
    o->set_local_position(p);
  }
  if (!Set_Pos) return;
  // Stops at the shorter list: with three objects and two sources, the third object keeps the
  // result of the axis step.
  for (size_t i = 0; i < obj.size() && i < pos.size(); ++i) {
    Object* o = obj[i].get();
    Object* from = pos[i].get();
    // Sources are read as the loop goes, so an object moved earlier in this pass is read at its
    // new place. With obj A, B and pos B, A, A moves to B, then B copies A's new position and
    // stays where it is.
    if (o && from) o->set_position(from->position());
  }
}

void set_pos::check(CheckCtx& ctx) const {
  if (!Set_Pos) return;
  // Extra sources are accepted, since Set_Position never reaches them.
  if (pos.size() < obj.size())
    ctx.error(*this, "pos", "has " + std::to_string(pos.size()) + " entries; Set_Pos needs one for each of the " +
                                std::to_string(obj.size()) + " objects of obj");
  // Looks only at sources that have a matching object, the same range that the copying loop uses.
  for (size_t i = 0; i < pos.size() && i < obj.size(); ++i)
    if (!pos[i]) ctx.error(*this, "pos", "entry " + std::to_string(i) + " is not set");
}

// --- set_color -----------------------------------------------------------------

void set_color::declare(Decl<set_color>& d) {
  d.doc("Recolours the UI image gambar and the sprite sprite (either may be left out) with color1 (set1) or "
        "color2 (set2); through bindings only.");
  d.field("color1", &set_color::color1, "the colour set1 gives");
  d.field("color2", &set_color::color2, "the colour set2 gives");
  d.field("gambar", &set_color::gambar, "optional: the UI image recoloured");
  d.field("sprite", &set_color::sprite, "optional: the sprite recoloured");
  d.op("set1", &set_color::set1).op("set2", &set_color::set2);
}

// The two targets are independent: a missing one does not keep the other from being painted.
void set_color::paint(Color c) {
  if (Image* im = gambar.get()) im->set_color(c);
  if (Sprite* sp = sprite.get()) sp->color = c;
}

void set_color::set1() { paint(color1); }
void set_color::set2() { paint(color2); }

// --- setvaluescroll ------------------------------------------------------------

void setvaluescroll::declare(Decl<setvaluescroll>& d) {
  d.doc("Sets the scroll bar scroll to value each time this object becomes active (onstart) and on the "
        "pointer release (unless untouch).");
  d.required("scroll", &setvaluescroll::scroll, "the scroll bar set");
  d.field("value", &setvaluescroll::value, "the value given to it: the handle's position from 0 to 1");
  d.field("onstart", &TriggerSwitches::onstart, "set it each time this object becomes active");
  d.field("untouch", &TriggerSwitches::untouch, "ignore the pointer release on this object");
}

// Serves both activation and release, so a release on this object puts the bar back to value even
// after it has been scrolled. The value is passed on as written, with no clamping here.
void setvaluescroll::set_value() {
  if (ScrollBar* s = scroll.get()) s->set_value(value);
}


// --- reset_field ---------------------------------------------------------------

void reset_field::declare(Decl<reset_field>& d) {
  d.doc("Empties the text of every input field of field on the pointer release (or Clear).");
  d.required("field", &reset_field::field, "objects with a text input or rich-text input, emptied in order");
  d.op("Clear", &reset_field::Clear);
}

// One null test covers an unset entry and an object without an input field; either is skipped and
// the loop goes on.
void reset_field::Clear() {
  for (size_t i = 0; i < field.size(); ++i)
    if (HasText* t = input_field_of(field[i].get())) t->set_text("");
}

void reset_field::check(CheckCtx& ctx) const {
  // Unset entries are passed over here; an entry is reported only when its object exists but has
  // nothing to type into.
  for (size_t i = 0; i < field.size(); ++i)
    if (Object* o = field[i].get(); o && !input_field_of(o))
      ctx.error(*this, "field", entry(i, *o) + " has no text_input or rich_text_input");
}

// --- move_lerp -----------------------------------------------------------------

void move_lerp::declare(Decl<move_lerp>& d) {
  d.doc("Once released on, glides each frame toward target (the fraction speed of the way, 0 to 1); touching "
        "target's trigger area it hides, goes back to where it stood before its first frame and shows target's "
        "first child, and glides again whenever it is shown.");
  d.required("target", &move_lerp::target, "where it glides to; needs a child and a 2D trigger collider");
  d.field("speed", &move_lerp::speed, "the fraction of the remaining way covered each frame, clamped to 0..1");
  d.field("jalan", &move_lerp::jalan, "while true it glides each frame; a release on it sets it");
  d.state("pos_ori", &move_lerp::pos_ori);
  d.op("collision", &move_lerp::collision);
}

// Taken in world space, as collision later writes it back in world space.
void move_lerp::start() { pos_ori = object().position(); }

// Nothing in this class sets jalan back to false, so after the return the glide resumes as soon as
// the object is shown again.
void move_lerp::pointer_up() { jalan = true; }

void move_lerp::update() {
  if (!jalan) return;
  Object* t = target.get();
  if (!t) return;
  // The step is a share of what remains: from 10 units away at speed 0.1, 9 are left after one
  // frame and 8.1 after two. Below speed 1 the target is approached but not reached, which is why
  // arrival is detected by its trigger area. No frame time enters, so the pace follows the frame
  // rate.
  object().set_position(ease(object().position(), t->position(), speed));
}

void move_lerp::trigger_enter(Object& other) {
  // Compares object identity, so other trigger areas on the way are ignored, and an unset target
  // matches nothing.
  if (&other == target.get()) collision();
}

// Also callable through a binding, without any contact. With no target it still hides and goes
// back; before start has run, the place it goes back to is (0, 0, 0).
void move_lerp::collision() {
  object().set_active(false);
  object().set_position(pos_ori);
  Object* t = target.get();
  if (Object* first = t ? t->child(0) : nullptr) first->set_active(true);
}

void move_lerp::check(CheckCtx& ctx) const {
  Object* t = target.get();
  if (!t) return;  // reported as a required reference
  // The count is tested because collision shows child 0.
  if (t->child_count() == 0)
    ctx.error(*this, "target", "object " + quoted_value(t->path()) + " needs a child, shown on arrival");
  // Without such an area there is no contact with the target to end the glide.
  if (!has_trigger_area(*t))
    ctx.error(*this, "target", "object " + quoted_value(t->path()) + " needs a 2D collider with is_trigger (its trigger area)");
}

// --- hover_keterangan ----------------------------------------------------------

void hover_keterangan::declare(Decl<hover_keterangan>& d) {
  d.doc("Shows nama on the label name while the pointer is over this object, and empties the label when it leaves.");
  d.field("nama", &hover_keterangan::nama, "the caption shown while the pointer is over the object");
  d.required("name", &hover_keterangan::name, "the text label that shows it");
}

void hover_keterangan::pointer_enter() {
  // The label's earlier text is not kept: leaving the object empties the label instead of
  // restoring it. When several objects share a label, the last event decides what it shows.
  if (TextLabel* l = name.get()) l->set_text(nama);
}

void hover_keterangan::pointer_exit() {
  if (TextLabel* l = name.get()) l->set_text("");
}

}  // namespace taman
