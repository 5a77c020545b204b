#pragma once
// Steps shared by the drag components: the press point, the two kinds of
// held step, easing onto a place and gliding back, and small helpers.
#include <string>
#include <vector>

#include "platform/audio_source.h"
#include "platform/component.h"
#include "platform/physics2d.h"

namespace taman::drag {

// Plays the sound when it is set.
inline void play(const CompRef<AudioSource>& s) {
  if (AudioSource* a = s.get()) a->play();
}

// Deactivates and at once activates the object, so that everything it does
// on becoming active runs again.
inline void restart(const ObjRef& o) {
  if (Object* x = o.get()) {
    x->set_active(false);
    x->set_active(true);
  }
}

template <class C>
void set_collider(Object* o, bool on) {
  if (!o) return;
  if (C* c = o->get<C>()) c->set_enabled(on);
}

inline bool is(const ObjRef& r, const Object& o) { return r.get() == &o; }

// x rounded to two decimals, ties to even, in double precision, then narrowed.
float round2_even(float x);

// The press: the screen point of the picture and the grab offset.
void press_point(const Component& c, Vec3& dist, float& posX, float& posY);

// The held step of drag_objek: put under the pointer, size eased.
void held_direct(Component& c, bool nice_drag, Vec3 dist, float posX, float posY, Vec3 newScale_drag, float backspeed,
                 float new_z_Trans);
// The held step of the variants: size eased, then the position eased, twice
// as closely once the size has reached newScale_drag to two decimals.
void held_eased(Component& c, bool nice_drag, Vec3 dist, float posX, float posY, Vec3 newScale_drag, float backspeed,
                float new_z_Trans);

// Eases onto the place (world position, offsets x and y, z absolute) and into the placed size.
void settle(Object& self, const ObjRef& place, float new_x_Trans, float new_y_Trans, float new_z_Trans,
            Vec3 newScale_tempel, float backspeed);
// Glides back to the rest position and size (local).
void glide_back(Object& self, Vec3 Trans, Vec3 Scale, float backspeed);

// The overlap rule of the variants that take any place (listed, or tagged
// "pos"): the place becomes target_active and the picture lies on it.
inline void overlap_any_place(bool dragging, const std::vector<ObjRef>& target, Object& other, ObjRef& target_active,
                              bool& on_pos) {
  if (!dragging) return;
  for (const ObjRef& t : target)
    if (is(t, other)) {
      target_active = ObjRef(&other);
      on_pos = true;
    }
  if (!is(target_active, other) && other.tag() == "pos") {
    target_active = ObjRef(&other);
    on_pos = true;
  }
}

// The overlap rule of the pictures that tell a correct place from a wrong
// one: a listed target is correct; any other place that `wrong_place` names
// (by tag or by name, as the component says) is wrong.
inline void overlap_correct_or_wrong(bool dragging, const std::vector<ObjRef>& target, Object& other, bool wrong_place,
                                     ObjRef& target_active, bool& on_pos, bool& benar) {
  if (!dragging) return;
  for (const ObjRef& t : target)
    if (is(t, other)) {
      target_active = ObjRef(&other);
      on_pos = true;
      benar = true;
    }
  if (!is(target_active, other) && wrong_place) {
    target_active = ObjRef(&other);
    on_pos = true;
    benar = false;
  }
}

// Leaving the place the picture was last found on.
inline void leave_place(bool dragging, Object& other, const ObjRef& target_active, bool& on_pos, bool& benar) {
  if (dragging && is(target_active, other)) {
    on_pos = false;
    benar = true;
  }
}

// Content checks of lists of places.
void check_places_have_box(CheckCtx& ctx, const Component& c, const char* field, const std::vector<ObjRef>& places);

}  // namespace taman::drag
