#pragma once
// A marker with no fields and no behaviour.
#include "platform/component.h"

namespace taman {

class skorreset : public Component {
 public:
  static void declare(Decl<skorreset>& d) { d.doc("A marker with no fields and no behaviour."); }
};

}  // namespace taman
