#pragma once
// Animation and transform helpers: components that play, pause and trigger
// animators, set the scale, position or colour of objects, set a scroll bar,
// clear input fields, glide an object to a target, and show a caption while
// the pointer is over an object. Wired only by the scene.
#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/component.h"
#include "platform/sprite.h"
#include "platform/trigger_switches.h"
#include "platform/ui.h"
#include "platform/widgets.h"

namespace taman {

// Plays (speed 1, on in the current state) and freezes (speed 0) a list of animators.
// Its switches: onstart is stop_on_awake, ondown is onmousedown.
class play_anim : public Switched<play_anim, ActAt<At::Enable, When::OnStart>, ActAt<At::PointerDown, When::OnDown>,
                                  ActAt<At::PointerUp, When::Release>> {
 public:
  std::vector<CompRef<Animator>> animasi;

  void play_animasi();
  void stop_animasi();
  void act(At at);  // freezes on activation, else plays

  static void declare(Decl<play_anim>& d);
};

// Freezes and plays the animator of its own object; bound calls only.
class pausenplay_anim : public Component {
 public:
  void pauseanim();
  void playanim();
  void check(CheckCtx& ctx) const override;
  static void declare(Decl<pausenplay_anim>& d);
};

// Sets a named trigger on the animator of one object, or of each of a list.
class button_animtrigger
    : public Switched<button_animtrigger, ActAt<At::PointerDown, When::OnDown>, ActAt<At::PointerUp, When::Release>> {
 public:
  std::vector<ObjRef> obj;
  ObjRef anim_obj;
  std::string anim_trigger;
  bool onarray = false;

  void trigger();
  void array_trigger();
  void act();  // the trigger in the chosen mode

  void check(CheckCtx& ctx) const override;

  static void declare(Decl<button_animtrigger>& d);
};

// Gives a list of objects one local scale: on activation (at once or after
// 2.9999 s), or on the pointer press.
class setscale : public Switched<setscale, ActAt<At::Enable, When::OnStart>, ActAt<At::PointerDown, When::OnDown>> {
 public:
  static constexpr float kWait = 2.9999f;
  bool onwait = false;
  std::vector<ObjRef> obj;
  Vec3 size{0, 0, 0};

  void scale();
  void act(At at);  // on activation after the wait when onwait, else at once

  static void declare(Decl<setscale>& d);

 private:
  void waitscale();
};

// Sets one axis of the local position of a list of objects, then optionally
// copies the world positions of a matching list of sources.
class set_pos : public Component {
 public:
  std::vector<ObjRef> obj;
  std::vector<ObjRef> pos;
  float pos_x = 0, pos_y = 0, pos_z = 0;
  bool set_x = false, set_y = false, set_z = false;
  bool Set_Pos = false;

  void Set_Position();

  void pointer_up() override { Set_Position(); }
  void check(CheckCtx& ctx) const override;

  static void declare(Decl<set_pos>& d);
};

// Recolours a UI image and a sprite, either of which may be left out; bound calls only.
class set_color : public Component {
 public:
  Color color1{0, 0, 0, 0};
  Color color2{0, 0, 0, 0};
  CompRef<Image> gambar;
  CompRef<Sprite> sprite;

  void set1();
  void set2();

  static void declare(Decl<set_color>& d);

 private:
  void paint(Color c);
};

// Sets a scroll bar's value on activation (onstart) and on the pointer release (unless untouch).
class setvaluescroll
    : public Switched<setvaluescroll, ActAt<At::Enable, When::OnStart>, ActAt<At::PointerUp, When::Touched>> {
 public:
  CompRef<ScrollBar> scroll;
  float value = 0;

  void act() { set_value(); }

  static void declare(Decl<setvaluescroll>& d);

 private:
  void set_value();
};

// Empties a list of text input fields on the pointer release.
class reset_field : public Component {
 public:
  std::vector<ObjRef> field;

  void Clear();

  void pointer_up() override { Clear(); }
  void check(CheckCtx& ctx) const override;

  static void declare(Decl<reset_field>& d);
};

// Glides toward a target once tapped; on reaching the target's trigger area
// it hides, goes back to where it started and shows the target's first child.
class move_lerp : public Component {
 public:
  ObjRef target;
  float speed = 0;
  bool jalan = false;
  Vec3 pos_ori{0, 0, 0};  // private: the world position before the first frame

  void collision();

  void start() override;
  void update() override;
  void pointer_up() override;
  void trigger_enter(Object& other) override;
  void check(CheckCtx& ctx) const override;

  static void declare(Decl<move_lerp>& d);
};

// Shows `nama` on a label while the pointer is over the object.
class hover_keterangan : public Component {
 public:
  std::string nama;
  CompRef<TextLabel> name;

  void pointer_enter() override;
  void pointer_exit() override;

  static void declare(Decl<hover_keterangan>& d);
};

// A marker with no fields and no behaviour.
class hover : public Component {
 public:
  static void declare(Decl<hover>& d) { d.doc("A marker: no fields, no behaviour."); }
};

}  // namespace taman
