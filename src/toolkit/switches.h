#pragma once
// Activation switches: two-list switches that show and hide objects or switch
// their box colliders, sprites and animators; popups; the first-panel switch
// `profil`; the step-through row `skip`.
//
// A switch pass is always the first list's operation, then the second's, so an
// object named in both ends in the second list's state. Each pass walks a copy
// of its list by index, so a pass that deactivates its own object still ends.
#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/component.h"
#include "platform/physics2d.h"
#include "platform/sprite.h"
#include "platform/trigger_switches.h"

namespace taman {

// Shows the first list's objects and hides the second's, at once or after a wait.
class set_act_nact
    : public Switched<set_act_nact, ActAt<At::Enable, When::OnStart>, ActAt<At::PointerUp, When::Touched>> {
 public:
  std::vector<ObjRef> obj_active;
  std::vector<ObjRef> obj_nonactive;
  bool ondelay = false;
  float delay_time = 0;

  void active_obj();
  void non_active_obj();
  void active_specific_obj(int a);
  void non_active_specific_obj(int a);
  void act();  // a pass now, or a fresh delayed one

  static void declare(Decl<set_act_nact>& d);

 private:
  void Delay();
};

// Enables the first list's box colliders and disables the second's.
class set_box : public Switched<set_box, ActAt<At::Start, When::OnStart>, ActAt<At::PointerUp, When::Touched>> {
 public:
  std::vector<CompRef<BoxCollider2D>> obj_active;
  std::vector<CompRef<BoxCollider2D>> obj_nonactive;

  void active_obj_box();
  void non_active_obj_box();
  void act();

  static void declare(Decl<set_box>& d);
};

// Draws the first list's sprites and hides the second's; the objects stay active.
class set_sprite
    : public Switched<set_sprite, ActAt<At::Enable, When::OnStart>, ActAt<At::PointerUp, When::Touched>> {
 public:
  std::vector<CompRef<Sprite>> obj_active;
  std::vector<CompRef<Sprite>> obj_nonactive;

  void active_obj_sprite();
  void non_active_obj_sprite();
  void act();

  static void declare(Decl<set_sprite>& d);
};

// Enables the first list's animators and disables the second's; acts on the press.
class anim_enable
    : public Switched<anim_enable, ActAt<At::Enable, When::OnStart>, ActAt<At::PointerDown, When::Touched>> {
 public:
  std::vector<CompRef<Animator>> animasi_act;
  std::vector<CompRef<Animator>> animasi_nact;

  void active_anim();
  void nonactive_anim();
  void act();

  static void declare(Decl<anim_enable>& d);
};

// Three seconds after each activation of its object, runs a switch pass.
class wait_set_act : public Component {
 public:
  static constexpr float kWait = 3.0f;
  std::vector<ObjRef> obj_active;
  std::vector<ObjRef> obj_nonactive;

  void active_obj();
  void non_active_obj();

  void on_enable() override;

  static void declare(Decl<wait_set_act>& d);

 private:
  void mulai();
};

// Opens its popup on a pointer release on the object or a UI release on the element.
class bukapopup : public Component {
 public:
  ObjRef obj;
  void pointer_up() override;
  void ui_up() override;
  static void declare(Decl<bukapopup>& d);
};

// Closes its popup on the same two events.
class tutuppopup : public Component {
 public:
  ObjRef obj;
  void pointer_up() override;
  void ui_up() override;
  static void declare(Decl<tutuppopup>& d);
};

// On each activation shows its object's first child and hides its third.
class profil : public Component {
 public:
  void on_enable() override;
  static void declare(Decl<profil>& d);
};

// Steps a row of panels (the children of `parent`) on from the shown one.
class skip : public Component {
 public:
  ObjRef parent;
  void lanjut();
  void pointer_down() override;
  static void declare(Decl<skip>& d);

 private:
  static Object* getobjactive(Object* parent);
};

}  // namespace taman
