/*
 * Ties each ad component class to the type name it has in the registry, spelled just like the
 * class; the registry is the caller's, and nothing here keeps state of its own.
 */
#include "register.h"

#include "myads.h"
#include "platform/registry.h"
#include "triggers.h"

namespace taman {

// Registers every component of this folder.
void register_ads(Registry& r) {
  r.add<myads>("myads");
  r.add<banner_req>("banner_req");
  r.add<banner_show>("banner_show");
  r.add<banner_destroy>("banner_destroy");
  r.add<inters_req>("inters_req");
  r.add<inters_show>("inters_show");
  r.add<inters_showrep>("inters_showrep");
  r.add<inters_showreward>("inters_showreward");
  r.add<inters_destroy>("inters_destroy");
  r.add<video_req>("video_req");
  r.add<video_show>("video_show");
  r.add<reward_manager>("reward_manager");
}

}  // namespace taman
