/*
 * Gives the shell's scene, quit, platform, screen and touch components their registry names. Scene
 * files use these strings, so changing one breaks scenes that still carry the old name.
 */
#include "register.h"

#include "bukascene.h"
#include "esc_scene.h"
#include "informasi_awal.h"
#include "loading.h"
#include "open_scene.h"
#include "opening.h"
#include "platform/registry.h"
#include "platform_markers.h"
#include "quit_buttons.h"
#include "screen_fit.h"
#include "touch_glow.h"

namespace taman {

// Registers every component of this folder.
void register_shell(Registry& r) {
  r.add<loading>("loading");
  r.add<open_scene>("open_scene");
  r.add<opening>("opening");
  r.add<bukascene>("bukascene");
  r.add<esc_scene>("esc_scene");
  r.add<yes_exit>("yes_exit");
  r.add<exitapp>("exitapp");
  // This and the four markers below derive from FirstActivation, which is abstract and so gets no
  // entry.
  r.add<informasi_awal>("informasi_awal");
  r.add<objandroid>("objandroid");
  r.add<objdesktop>("objdesktop");
  r.add<objhtml>("objhtml");
  r.add<exitdisable>("exitdisable");
  r.add<screen>("screen");
  r.add<orientation>("orientation");
  r.add<scrollup>("scrollup");
  r.add<multitouch>("multitouch");
  r.add<touch_glow>("touch_glow");
}

}  // namespace taman
