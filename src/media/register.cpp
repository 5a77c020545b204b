/*
 * Ties the names used in scene files to the component classes of the sound, press and tracking
 * headers, ten in all, through one call on the registry.
 */
#include "register.h"

#include "platform/registry.h"
#include "press.h"
#include "sound.h"
#include "tracking.h"

namespace taman {

// Registers every component of this folder.
void register_media(Registry& r) {
  r.add<bgm>("bgm");
  r.add<play_sound>("play_sound");
  r.add<sound_setting>("sound_setting");
  r.add<sound_volume>("sound_volume");
  r.add<suaratombol>("suaratombol");
  r.add<sound_btn>("sound_btn");
  r.add<kliktombol>("kliktombol");
  r.add<tombolscale>("tombolscale");
  r.add<tombolgelap>("tombolgelap");
  r.add<tracking>("tracking");
}

}  // namespace taman
