#include "register.h"

#include "platform/registry.h"
#include "prefs.h"

namespace taman {

// Registers every component of this folder.
void register_prefs(Registry& r) {
  r.add<set_perf>("set_perf");
  r.add<get_perf>("get_perf");
  r.add<del_perf>("del_perf");
}

}  // namespace taman
