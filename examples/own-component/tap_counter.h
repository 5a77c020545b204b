#pragma once
// Counts the taps on its object and shows the count on a label: "3 taps".
#include "platform/component.h"
#include "platform/ui.h"

namespace studio {

class tap_counter : public taman::Component {
 public:
  taman::CompRef<taman::TextLabel> label;  // where the count is shown
  int step = 1;                            // added by each tap
  std::string unit = "taps";               // the word after the number

  void tap();    // adds `step` and shows the count
  void reset();  // back to 0
  void pointer_up() override { tap(); }

  static void declare(taman::Decl<tap_counter>& d) {
    d.doc("Counts the taps on its object (a release of a press on it) and shows \"N taps\" on `label`.");
    d.required("label", &tap_counter::label, "The text label that shows the count.");
    d.field("step", &tap_counter::step, "How much each tap adds to the count.");
    d.field("unit", &tap_counter::unit, "The word shown after the number.");
    d.state("count", &tap_counter::count);
    d.op("tap", &tap_counter::tap).op("reset", &tap_counter::reset);
  }

 private:
  int count = 0;
  void show();
};

}  // namespace studio
