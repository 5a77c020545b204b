/*
 * Adds the component classes of helpers.h and switches.h, with those taken from watchers.h, to the
 * registry it is given, under strings equal to their class names.
 */
#include "register.h"

#include "platform/registry.h"
#include "helpers.h"
#include "switches.h"
#include "watchers.h"

namespace taman {

// Registers every component of this folder.
void register_toolkit(Registry& r) {
  // The string is written apart from the type, so renaming a class does not change its registered
  // name. A new class needs its own line here.
  r.add<set_act_nact>("set_act_nact");
  r.add<set_box>("set_box");
  r.add<set_sprite>("set_sprite");
  r.add<anim_enable>("anim_enable");
  r.add<wait_set_act>("wait_set_act");
  r.add<bukapopup>("bukapopup");
  r.add<tutuppopup>("tutuppopup");
  r.add<profil>("profil");
  r.add<skip>("skip");
  r.add<cek_alat>("cek_alat");
  r.add<cek_bahan>("cek_bahan");
  r.add<cek_baju>("cek_baju");
  r.add<jumlah_action>("jumlah_action");
  r.add<play_anim>("play_anim");
  r.add<pausenplay_anim>("pausenplay_anim");
  r.add<button_animtrigger>("button_animtrigger");
  r.add<setscale>("setscale");
  r.add<set_pos>("set_pos");
  r.add<set_color>("set_color");
  r.add<setvaluescroll>("setvaluescroll");
  r.add<reset_field>("reset_field");
  r.add<move_lerp>("move_lerp");
  r.add<hover_keterangan>("hover_keterangan");
  r.add<hover>("hover");
}

}  // namespace taman
