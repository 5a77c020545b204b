#include "register.h"

#include "links.h"
#include "platform/registry.h"

namespace taman {

// Registers every component of this folder.
void register_links(Registry& r) {
  r.add<data_apps>("data_apps");
  r.add<open_url>("open_url");
  r.add<bukalink>("bukalink");
  r.add<mail_to>("mail_to");
  r.add<openHyperlink>("openHyperlink");
  r.add<linkassets>("linkassets");
}

}  // namespace taman
