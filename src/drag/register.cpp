/*
 * Ties each drag and puzzle class to a text name spelled exactly like the class; a component added
 * to this folder needs its own line here.
 */
#include "register.h"

#include "drag_objek.h"
#include "drag_variants.h"
#include "platform/registry.h"
#include "puzzle.h"

namespace taman {

// Registers every component of this folder.
void register_drag(Registry& r) {
  r.add<drag_objek>("drag_objek");
  r.add<drag_objek_skor>("drag_objek_skor");
  r.add<drag_copy>("drag_copy");
  r.add<drag_active>("drag_active");
  r.add<drag_objek_anim>("drag_objek_anim");
  r.add<reset_drag>("reset_drag");
  r.add<random_pos_puzzle>("random_pos_puzzle");
  r.add<puzzle_selesai>("puzzle_selesai");
}

}  // namespace taman
