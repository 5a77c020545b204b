/*
 * Turns objects, or single components on them, on and off in response to activation, pointer and
 * UI events. In the two-list classes the Switched base decides which event counts and calls act,
 * which runs both list passes through set_all_active or set_all_enabled. A delayed switch puts the
 * same passes into a timed task. The popups, profil and skip work directly on one object or on the
 * children of one. Some requests that cannot be carried out, such as an index out of range, are
 * logged through note and change nothing further.
 */
#include "switches.h"

#include "platform/escape.h"
#include "platform/world.h"

namespace taman {

namespace {

// One debug line about a case the component does not act on, naming the object.
void note(const Component& c, const std::string& what) {
  // The line has the form "skip on", the quoted path, a colon and the text. The component must
  // still be alive, since its world, type and object are all read here.
  c.world().log(c.type().name + " on " + quoted_value(c.object().path()) + ": " + what);
}

// Each pass walks a copy: a listed object's hooks may run in the middle of it.
void set_all_active(std::vector<ObjRef> list, bool on) {
  // The by-value parameter is the copy, so taking it by reference would put the loop back on the
  // live list. References are resolved one at a time, so an object that goes away during the pass
  // is skipped when its turn comes.
  for (size_t i = 0; i < list.size(); ++i)
    if (Object* o = list[i].get()) o->set_active(on);
}

template <class T>
void set_all_enabled(std::vector<CompRef<T>> list, bool on) {
  // Switches the component alone; the active state of the object that carries it is not touched.
  for (size_t i = 0; i < list.size(); ++i)
    if (T* c = list[i].get()) c->set_enabled(on);
}

}  // namespace

// --- set_act_nact ------------------------------------------------------------

void set_act_nact::declare(Decl<set_act_nact>& d) {
  d.doc("Shows the objects of obj_active and hides those of obj_nonactive, on activation (onstart) or on the "
        "pointer release (unless untouch), at once or delay_time seconds later (ondelay).");
  d.required("obj_active", &set_act_nact::obj_active, "objects that a switch shows (activates)");
  d.required("obj_nonactive", &set_act_nact::obj_nonactive, "objects that a switch hides (deactivates)");
  // Publishes just these two of the shared switches; the describe calls then give them wording
  // that fits this class.
  d.group<TriggerSwitches>(TriggerSwitches::Untouch | TriggerSwitches::OnStart);
  d.describe("untouch", "true: a pointer release on the object does nothing, nor does a bound call of the release");
  d.describe("onstart", "true: switch each time the object becomes active");
  d.field("ondelay", &set_act_nact::ondelay, "true: every switch waits delay_time before it happens");
  d.field("delay_time", &set_act_nact::delay_time, "the wait before a switch when ondelay is true, in seconds");
  d.op("active_obj", &set_act_nact::active_obj).op("non_active_obj", &set_act_nact::non_active_obj);
  d.op("active_specific_obj", &set_act_nact::active_specific_obj);
  d.op("non_active_specific_obj", &set_act_nact::non_active_specific_obj);
  // pointer_up is not defined in this class but comes from its base, so a bound call passes
  // through the same untouch test as a real release.
  d.op("pointer_up", &set_act_nact::pointer_up);
}

// As bound operations, this and non_active_obj act at once, whatever ondelay says.
void set_act_nact::active_obj() { set_all_active(obj_active, true); }
void set_act_nact::non_active_obj() { set_all_active(obj_nonactive, false); }

// Valid indices run from 0 to size minus 1: with three entries, 2 works while 3 and -1 are logged.
// The negative test must come before the cast, which would turn -1 into a huge number. An unset
// entry within range does nothing and logs nothing.
void set_act_nact::active_specific_obj(int a) {
  if (a < 0 || size_t(a) >= obj_active.size())
    return note(*this, "active_specific_obj(" + std::to_string(a) + ") is outside obj_active (" +
                           std::to_string(obj_active.size()) + " entries); nothing switched");
  if (Object* o = obj_active[size_t(a)].get()) o->set_active(true);
}

// Same bounds rule as active_specific_obj, applied to the other list.
void set_act_nact::non_active_specific_obj(int a) {
  if (a < 0 || size_t(a) >= obj_nonactive.size())
    return note(*this, "non_active_specific_obj(" + std::to_string(a) + ") is outside obj_nonactive (" +
                           std::to_string(obj_nonactive.size()) + " entries); nothing switched");
  if (Object* o = obj_nonactive[size_t(a)].get()) o->set_active(false);
}

void set_act_nact::act() {
  if (ondelay) return Delay();
  // The second list is copied only when its own pass begins, so changes that hooks make to it
  // during the first pass are seen.
  active_obj();
  non_active_obj();
}

void set_act_nact::Delay() {
  // The wait is read now; a later change of delay_time leaves this task alone.
  wait(delay_time, [this] {
    // Both passes run in one task, with no wait between showing and hiding. The lists are read at
    // this point, so edits made during the wait count: with delay_time 2, a release at 5 s uses
    // the lists as they stand at 7 s.
    active_obj();
    non_active_obj();
  });
}


// --- set_box -------------------------------------------------------------------

void set_box::declare(Decl<set_box>& d) {
  d.doc("Enables the box colliders of obj_active and disables those of obj_nonactive, once before the first "
        "frame (onstart) or on the pointer release (unless untouch).");
  d.required("obj_active", &set_box::obj_active, "objects whose box collider a switch enables");
  d.required("obj_nonactive", &set_box::obj_nonactive, "objects whose box collider a switch disables");
  // onstart is tied to the Start moment for this class, not to Enable, so hiding and showing the
  // object again does not repeat the switch.
  d.group<TriggerSwitches>(TriggerSwitches::Untouch | TriggerSwitches::OnStart);
  d.describe("untouch", "true: a pointer release on the object does nothing, nor does a bound call of the release");
  d.describe("onstart", "true: switch once, before the first frame");
  d.op("active_obj_box", &set_box::active_obj_box).op("non_active_obj_box", &set_box::non_active_obj_box);
  d.op("pointer_up", &set_box::pointer_up);
}

// Only the box collider is switched, so the object stays visible and its other components keep
// their state.
void set_box::active_obj_box() { set_all_enabled(obj_active, true); }
void set_box::non_active_obj_box() { set_all_enabled(obj_nonactive, false); }

void set_box::act() {
  active_obj_box();
  non_active_obj_box();
}

// --- set_sprite ----------------------------------------------------------------

void set_sprite::declare(Decl<set_sprite>& d) {
  d.doc("Draws the sprites of obj_active and hides those of obj_nonactive, on each activation (onstart) or on "
        "the pointer release (unless untouch).");
  d.required("obj_active", &set_sprite::obj_active, "objects whose sprite a switch shows (the objects stay active)");
  d.required("obj_nonactive", &set_sprite::obj_nonactive,
          "objects whose sprite a switch hides (the objects stay active)");
  d.group<TriggerSwitches>(TriggerSwitches::Untouch | TriggerSwitches::OnStart);
  d.describe("untouch", "true: a pointer release on the object does nothing, nor does a bound call of the release");
  d.describe("onstart", "true: switch each time the object becomes active");
  d.op("active_obj_sprite", &set_sprite::active_obj_sprite);
  d.op("non_active_obj_sprite", &set_sprite::non_active_obj_sprite);
  d.op("pointer_up", &set_sprite::pointer_up);
}

// Other components on the same object, such as colliders, are left as they are.
void set_sprite::active_obj_sprite() { set_all_enabled(obj_active, true); }
void set_sprite::non_active_obj_sprite() { set_all_enabled(obj_nonactive, false); }

void set_sprite::act() {
  active_obj_sprite();
  non_active_obj_sprite();
}

// --- anim_enable ---------------------------------------------------------------

void anim_enable::declare(Decl<anim_enable>& d) {
  d.doc("Enables the animators of animasi_act and disables those of animasi_nact, on each activation (onstart) "
        "or on the pointer press (unless untouch).");
  d.required("animasi_act", &anim_enable::animasi_act, "objects whose animator a switch enables");
  d.required("animasi_nact", &anim_enable::animasi_nact, "objects whose animator a switch disables");
  // The second moment of this class is the press, so untouch blocks the press here and not the
  // release.
  d.group<TriggerSwitches>(TriggerSwitches::Untouch | TriggerSwitches::OnStart);
  d.describe("untouch", "true: a pointer press on the object does nothing, nor does a bound call of the press");
  d.describe("onstart", "true: switch each time the object becomes active");
  d.op("active_anim", &anim_enable::active_anim).op("nonactive_anim", &anim_enable::nonactive_anim);
  d.op("pointer_down", &anim_enable::pointer_down);
}

// Switches the animator component itself and leaves its speed alone, unlike play_anim, which keeps
// animators enabled and sets their speed to 0 or 1.
void anim_enable::active_anim() { set_all_enabled(animasi_act, true); }
void anim_enable::nonactive_anim() { set_all_enabled(animasi_nact, false); }

void anim_enable::act() {
  active_anim();
  nonactive_anim();
}

// --- wait_set_act --------------------------------------------------------------

void wait_set_act::declare(Decl<wait_set_act>& d) {
  d.doc("Three seconds after each activation, shows the objects of obj_active and hides those of obj_nonactive.");
  d.required("obj_active", &wait_set_act::obj_active, "objects shown 3 seconds after the object becomes active");
  d.required("obj_nonactive", &wait_set_act::obj_nonactive, "objects hidden 3 seconds after the object becomes active");
  d.op("active_obj", &wait_set_act::active_obj).op("non_active_obj", &wait_set_act::non_active_obj);
}

// Called through a binding, this and non_active_obj switch at once; the wait belongs to mulai.
void wait_set_act::active_obj() { set_all_active(obj_active, true); }
void wait_set_act::non_active_obj() { set_all_active(obj_nonactive, false); }

// No switch guards this: becoming active is enough to start a wait.
void wait_set_act::on_enable() { mulai(); }

void wait_set_act::mulai() {
  // The lists are read when the wait ends, not when it starts. An activation at 4 s switches at 7
  // s.
  wait(kWait, [this] {
    active_obj();
    non_active_obj();
  });
}

// --- popups --------------------------------------------------------------------

void bukapopup::declare(Decl<bukapopup>& d) {
  d.doc("Shows obj on a pointer release on this object or a UI release on its element.");
  d.required("obj", &bukapopup::obj, "the popup shown on a pointer or UI release");
  d.op("ui_up", &bukapopup::ui_up);
}

// Asks for the shown state instead of toggling, so a second event for the same tap asks for the
// same thing again.
void bukapopup::pointer_up() {
  if (Object* o = obj.get()) o->set_active(true);
}
void bukapopup::ui_up() { pointer_up(); }

void tutuppopup::declare(Decl<tutuppopup>& d) {
  d.doc("Hides obj on a pointer release on this object or a UI release on its element.");
  d.required("obj", &tutuppopup::obj, "the popup hidden on a pointer or UI release");
  d.op("ui_up", &tutuppopup::ui_up);
}

// The popup may contain this very object, so hiding it can deactivate the caller; nothing is done
// after that call.
void tutuppopup::pointer_up() {
  if (Object* o = obj.get()) o->set_active(false);
}
void tutuppopup::ui_up() { pointer_up(); }

// --- profil --------------------------------------------------------------------

void profil::declare(Decl<profil>& d) {
  d.doc("On each activation shows the first child of its object and hides the third; the second is left alone.");
}

void profil::on_enable() {
  Object& self = object();
  // Showing the first child may run hooks that destroy this object. The reference is taken
  // beforehand so that the test after the call can tell, and self is not used again until it has
  // passed.
  ObjRef keep = self.ref();
  if (Object* first = self.child(0)) first->set_active(true);
  if (!keep) return;
  if (Object* third = self.child(2)) {
    third->set_active(false);
  } else {
    // Reached with fewer than three children. With two, the first has already been shown and stays
    // so.
    note(*this, "has " + std::to_string(self.child_count()) + " children, needs 3; no third child hidden");
  }
}

// --- skip ----------------------------------------------------------------------

void skip::declare(Decl<skip>& d) {
  d.doc("On the pointer press (or lanjut) hides the shown child of parent and shows the next one.");
  d.required("parent", &skip::parent,
          "the object whose direct children are the panels of the row, one shown at a time");
  d.op("lanjut", &skip::lanjut);
}

// Needs a non-null parent. The lowest index wins: with children 1 and 3 both shown, stepping
// starts from 1.
Object* skip::getobjactive(Object* p) {
  for (size_t i = 0; i < p->child_count(); ++i)
    if (p->child(i)->active_self()) return p->child(i);
  return nullptr;
}

void skip::lanjut() {
  Object* p = parent.get();
  if (!p) return;
  Object* shown = getobjactive(p);
  if (!shown) return note(*this, "no child of " + quoted_value(p->path()) + " is shown; nothing to step from");
  // With four children and index 1 shown, next is 2 and the switch goes ahead. With index 3 shown,
  // next is 4, which equals the count, so the row stops there without wrapping round.
  size_t next = size_t(shown->sibling_index()) + 1;
  if (next >= p->child_count())
    return note(*this, quoted_value(shown->path()) + " is the last step; it stays shown");
  // The next step is taken before the switch, which may run hooks that reorder the row.
  ObjRef to = p->child(next);
  // The old panel has to be hidden: left shown, it would be found first by the next call and the
  // row would not move on.
  shown->set_active(false);
  // Resolved again because hooks of the hidden panel may have removed the next one; in that case
  // none is shown by this step.
  if (Object* o = to.get()) o->set_active(true);
}

void skip::pointer_down() { lanjut(); }

}  // namespace taman
