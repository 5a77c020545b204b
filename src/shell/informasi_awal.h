#pragma once
// The first-run panel: shown the first time its scene starts after install
// (or after the preference reset), hidden on every later start. It acts at
// its first activation, so a panel hidden this way is never drawn.
#include "platform_markers.h"

namespace taman {

class informasi_awal : public FirstActivation {
 public:
  void first_activation() override;
  static void declare(Decl<informasi_awal>& d) {
    d.doc("First-run panel: hides its object when \"informasi_awal\" is already 1, then stores 1.");
  }
};

}  // namespace taman
