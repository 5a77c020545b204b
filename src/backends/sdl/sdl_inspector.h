#pragma once
// The inspector as the window shows it: a panel at the right of the picture
// with the scene's tree above and the selected object's values below, the
// object under the pointer outlined with its path, and the selected one
// moved by dragging it. While it is open the window's pointer, touch and
// keys go to it, not to the game. The model (platform/inspect.h) is the
// one the play scripts' `dump` line prints.
#include <SDL.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"

namespace taman::sdl {

// A place of the panel that takes a click, as last drawn (frame pixels, y down).
struct InspectorBox {
  enum What { Row, Fold, Value, Choice, Save };
  What what = Row;
  SDL_FRect rect{};
  ObjRef object;
  int component = -1;   // Value, Choice: the section's component (-1: the object's keys)
  std::string field;    // Value, Choice
  std::string choice;   // Choice: the text it sets
};

// The window's state of the inspector besides the model.
struct InspectorView {
  std::vector<InspectorBox> boxes;
  SDL_FRect panel{}, tree{}, details{};  // last drawn
  float tree_scroll = 0, details_scroll = 0;  // pixels
  ObjRef detailed;  // the object the details show; another starts them at the top
  // A value being typed: Enter sets it, Escape leaves it.
  bool editing = false;
  ObjRef edit_object;
  int edit_component = -1;
  std::string edit_field, edit_text;
  // An enum's names shown under its value, to pick one.
  std::string choosing;  // "component/field", empty when none
  std::string message;   // the last edit's or save's outcome
  bool message_bad = false;
  // A press on the scene: it selects, and a drag moves the selected object.
  bool pressed = false;
  ObjRef dragged;
  Vec3 grab;         // from the pointer's world point to the object's position
  Vec3 pointer;      // screen pixels, origin bottom left
  bool pointer_in = false;  // the pointer is over the window
  // Three fingers held still for a while open or close the inspector.
  uint32_t three_since = 0;  // SDL ticks when the third finger went down; 0: not three
  bool gesture_done = false; // toggled; waits for the fingers to lift
  std::set<int64_t> fingers;  // SDL fingers down (an event may be looked at twice)
};

// How long three fingers are held to open or close the inspector.
constexpr uint32_t kThreeFingerMs = 800;

}  // namespace taman::sdl
