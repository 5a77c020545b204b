/*
 * Both operations change the count first, then redraw the label if it resolves.
 */
#include "tap_counter.h"

namespace studio {

void tap_counter::tap() {
  count += step;
  show();
}

void tap_counter::reset() {
  count = 0;
  show();
}

void tap_counter::show() {
  if (taman::TextLabel* l = label.get()) l->set_text(std::to_string(count) + " " + unit);
}

}  // namespace studio
