#pragma once
// The input of one frame, filled by the backend (window events or a play
// script) before the frame runs.
#include <string>
#include <vector>

#include "math.h"

namespace taman {

// What a touch did since the last frame. An ended or cancelled touch is gone
// in the next frame; one that is neither is stationary there until it moves.
enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// The phase's name as play scripts and logs write it ("began" ... "cancelled").
const char* touch_phase_name(TouchPhase p);
// Reads a phase name (any case; "canceled" too); false for any other word.
bool parse_touch_phase(const std::string& s, TouchPhase& out);

// One finger on the screen.
struct Touch {
  int id = 0;                           // the same for one finger from its press until it lifts
  Vec3 position;                        // screen pixels, origin bottom left (z is 0)
  TouchPhase phase = TouchPhase::Began; // what the finger did since the last frame
};

struct Input {
  Vec3 pointer;              // screen pixels, origin bottom left
  bool pointer_down = false; // primary button (or first finger) is held
  int pointer_button = 0;    // the button of the current press: 0 primary, 1 secondary
  bool back_down = false;    // the back key is held
  std::vector<Touch> touches;  // the fingers on the screen, in the order they went down
  Vec3 wheel;                // scroll-wheel notches during this frame: x right, y up (away from the user)
  std::string typed;         // text typed during this frame (UTF-8)
  int backspaces = 0;        // backspace presses during this frame
  bool submit = false;       // enter pressed during this frame
  bool toggle_debug = false; // the debug overlay key went down

  // Kept by the engine from one frame to the next.
  bool prev_pointer_down = false;
  bool prev_back_down = false;

  bool pointer_pressed() const { return pointer_down && !prev_pointer_down; }
  bool pointer_released() const { return !pointer_down && prev_pointer_down; }
  // The back key went down in this frame.
  bool back_pressed() const { return back_down && !prev_back_down; }

  // Drops the keys of this frame (back, typed text, backspaces, enter): a
  // full-screen ad covers the screen.
  void drop_keys();
  // The end of a frame: the held state becomes the previous frame's, what
  // happened during the frame is cleared, lifted touches are gone and the
  // others stand still.
  void end_frame();
};

}  // namespace taman
