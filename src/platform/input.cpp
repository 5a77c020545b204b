/*
 * Converts touch phases to and from their names and carries input over between frames. end_frame
 * must run after the frame has used its input, since it clears the one-frame events and saves the
 * held state that press and release detection compares against.
 */
#include "input.h"

#include <cctype>

namespace taman {

const char* touch_phase_name(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began: return "began";
    case TouchPhase::Moved: return "moved";
    case TouchPhase::Stationary: return "stationary";
    case TouchPhase::Ended: return "ended";
    case TouchPhase::Cancelled: return "cancelled";
  }
  return "?";
}

// Any letter case, and "canceled" as well.
bool parse_touch_phase(const std::string& s, TouchPhase& out) {
  std::string w;
  // tolower is undefined for negative char values, hence the cast.
  for (char c : s) w += char(std::tolower(static_cast<unsigned char>(c)));
  if (w == "canceled") w = "cancelled";
  for (TouchPhase p : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary, TouchPhase::Ended,
                       TouchPhase::Cancelled})
    if (w == touch_phase_name(p)) return out = p, true;
  return false;
}

void Input::drop_keys() {
  back_down = false;
  typed.clear();
  backspaces = 0;
  submit = false;
}

void Input::end_frame() {
  prev_pointer_down = pointer_down;
  prev_back_down = back_down;
  typed.clear();
  backspaces = 0;
  wheel = {};
  submit = false;
  toggle_debug = false;
  // Lifted touches must go before the loop below, which would turn them into stationary ones.
  std::erase_if(touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled; });
  for (Touch& t : touches) t.phase = TouchPhase::Stationary;
}

}  // namespace taman
