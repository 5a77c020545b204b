#include "platform/registry.h"

namespace taman {

// Registers every component of this folder.
void register_nav(Registry& r) { (void)r; }

}  // namespace taman
