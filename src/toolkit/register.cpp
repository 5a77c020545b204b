#include "platform/registry.h"
#include "switches.h"
#include "watchers.h"

namespace taman {

// Registers every component of this folder.
void register_toolkit(Registry& r) {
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
}

}  // namespace taman
