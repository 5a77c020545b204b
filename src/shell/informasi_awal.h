#pragma once
// The first-run panel: shown the first time its scene starts after install
// (or after the preference reset), hidden on every later start.
#include "platform/component.h"

namespace taman {

class informasi_awal : public Component {
 public:
  void start() override;
  static void declare(Decl<informasi_awal>& d) {
    d.doc("First-run panel: hides its object when \"informasi_awal\" is already 1, then stores 1.");
  }
};

}  // namespace taman
