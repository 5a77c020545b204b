#pragma once
// An animator, first form: an enabled flag, a playback speed, named triggers
// and "play on in the current state". It records what it is asked; clips
// and states come later.
#include <string>
#include <vector>

#include "component.h"

namespace taman {

class Animator : public Component {
 public:
  float speed = 1.0f;
  std::string state;                 // the current state's name
  float state_time = 0;              // seconds into the current state (advances with speed)
  std::vector<std::string> fired;    // triggers set, in order, not yet consumed

  void set_trigger(const std::string& name);
  // Plays on in the current state without changing its time.
  void play_on();
  void update() override;

  static void declare(Decl<Animator>& d) {
    d.doc("Plays animation states; set triggers, speed and enabled flag.");
    d.field("speed", &Animator::speed, "playback rate: 1 plays at normal speed, 0 freezes at the current frame");
    d.field("state", &Animator::state, "name of the state it starts in");
    d.state("state_time", &Animator::state_time).state("fired", &Animator::fired);
    d.op("set_trigger", &Animator::set_trigger);
  }
};

}  // namespace taman
