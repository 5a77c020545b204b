/*
 * Maps touch phases to names and back; parsing compares with touch_phase_name, so the accepted
 * spellings come from one switch.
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
  // tolower is undefined for negative values other than EOF, which a plain char can hold for
  // non-ASCII bytes.
  for (char c : s) w += char(std::tolower(static_cast<unsigned char>(c)));
  if (w == "canceled") w = "cancelled";
  for (TouchPhase p : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary, TouchPhase::Ended,
                       TouchPhase::Cancelled})
    if (w == touch_phase_name(p)) return out = p, true;
  return false;
}

}  // namespace taman
