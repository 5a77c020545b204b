#pragma once
// Steps shared by the drag components: the press point, the two kinds of
// held step, easing onto a place and gliding back, and small helpers.
#include <string>
#include <vector>

#include "platform/audio_source.h"
#include "platform/component.h"
#include "platform/physics2d.h"

namespace taman {

// How a held picture moves: its rest position and size, its dragging and
// placed sizes, the placed offsets and the easing speed. Every drag component
// has these fields; the helpers below take them as one.
struct DragMotion {
  Vec3 Trans;            // rest local position, recorded before the first frame
  Vec3 newScale_tempel;  // placed local scale
  Vec3 newScale_drag;    // held local scale
  Vec3 Scale;            // rest local scale, recorded before the first frame
  float backspeed = 0;   // base easing fraction per frame
  float new_z_Trans = 0, new_y_Trans = 0, new_x_Trans = 0;
  float new_y_save = 0, new_z_save = 0;  // new_y_Trans and new_z_Trans before the first frame

  // Before the first frame: the rest position and size, and the placed offsets.
  void record_rest(const Object& o) {
    Trans = o.local_position();
    Scale = o.local_scale();
    new_y_save = new_y_Trans;
    new_z_save = new_z_Trans;
  }

  template <class T>
  static void declare_group(Decl<T>& d) {
    d.field("Trans", &DragMotion::Trans,
            "rest local position; recorded from the object before the first frame, so the scene value is replaced")
        .replaced();
    d.field("newScale_tempel", &DragMotion::newScale_tempel, "local scale a placed picture eases to");
    d.field("newScale_drag", &DragMotion::newScale_drag, "local scale a held picture eases to");
    d.field("Scale", &DragMotion::Scale,
            "rest local scale; recorded from the object before the first frame, so the scene value is replaced")
        .replaced();
    d.field("backspeed", &DragMotion::backspeed,
            "base fraction of every easing step, per frame (0 stays put, 1 jumps at once)");
    d.field("new_z_Trans", &DragMotion::new_z_Trans,
            "world z of a placed picture; a held picture is put at twice this z");
    d.field("new_y_Trans", &DragMotion::new_y_Trans,
            "y offset of a placed picture from its place's world position, in world units");
    d.field("new_x_Trans", &DragMotion::new_x_Trans,
            "x offset of a placed picture from its place's world position, in world units");
    d.state("new_y_save", &DragMotion::new_y_save).state("new_z_save", &DragMotion::new_z_save);
  }
};

// Lines for the fields that mean the same in every drag component.
inline constexpr const char* kNiceDrag =
    "true: the picture keeps the offset at which it was grabbed; false: its pivot is put under the pointer";
inline constexpr const char* kDragging = "true while the picture is held; also true from creation until its first release";
inline constexpr const char* kOnPos = "the picture lies on a place (correct or wrong)";
inline constexpr const char* kBenar = "the place the picture lies on is a correct one";

// Where the press took hold of the picture: its screen point and the grab offset.
struct DragGrab {
  Vec3 dist;                // screen point of the picture at the press (pixels; z: depth in world units)
  float posX = 0, posY = 0;  // pointer at the press minus dist

  template <class T>
  static void declare_group(Decl<T>& d) {
    d.state("dist", &DragGrab::dist).state("posX", &DragGrab::posX).state("posY", &DragGrab::posY);
  }
};

}  // namespace taman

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
void press_point(const Component& c, DragGrab& g);

// The held step of drag_objek: put under the pointer, size eased.
void held_direct(Component& c, const DragMotion& m, const DragGrab& g, bool nice_drag);
// The held step of the variants: size eased, then the position eased, twice
// as closely once the size has reached newScale_drag to two decimals.
void held_eased(Component& c, const DragMotion& m, const DragGrab& g, bool nice_drag);

// Eases onto the place (world position, offsets x and y, z absolute) and into the placed size.
void settle(Object& self, const ObjRef& place, const DragMotion& m);
// Glides back to the rest position and size (local).
void glide_back(Object& self, const DragMotion& m);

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
