/*
 * Tests the stored flag before setting it, so the first activation leaves the object visible.
 */
#include "informasi_awal.h"

#include "platform/settings_keys.h"
#include "platform/world.h"

namespace taman {

void informasi_awal::first_activation() {
  Store& s = world().store();
  if (s.get_int(keys::informasi_awal) == 1) object().set_active(false);
  s.set_int(keys::informasi_awal, 1);
}

}  // namespace taman
