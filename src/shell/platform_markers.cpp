/*
 * Deactivates a marker's object when the world reports the given platform.
 */
#include "platform_markers.h"

#include "platform/world.h"

namespace taman {

void hide_on(Component& c, Platform p) {
  if (c.world().platform() == p) c.object().set_active(false);
}

}  // namespace taman
