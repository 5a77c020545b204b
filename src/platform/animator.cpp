#include "animator.h"

#include "world.h"

namespace taman {

void Animator::set_trigger(const std::string& name) { fired.push_back(name); }

void Animator::play_on() {
  // Resuming keeps the state and its time; only the speed decides the pace.
}

void Animator::update() { state_time += world().delta_time() * speed; }

}  // namespace taman
