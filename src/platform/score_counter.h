#pragma once
// The score counter's contract: a component with a public float `score` that
// other components add to. The kit's counter (`skor`) is one; components in
// other folders hold it as CompRef<ScoreCounter>.
#include "component.h"

namespace taman {

class ScoreCounter : public Component {
 public:
  float score = 0;
  static const char* interface_name() { return "skor"; }
};

}  // namespace taman
