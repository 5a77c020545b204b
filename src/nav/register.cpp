#include "register.h"

#include "nav.h"
#include "platform/registry.h"

namespace taman {

// Registers every component of this folder.
void register_nav(Registry& r) {
  r.add<nav_menu>("nav_menu");
  r.add<nav_control>("nav_control");
  r.add<swipe_control>("swipe_control");
}

}  // namespace taman
