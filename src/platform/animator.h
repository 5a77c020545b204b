#pragma once
// The animator: states, each with a clip of keyframes (local position, local
// scale, rotation, colour and picture of the object's sprite or UI image),
// transitions on named triggers and at a clip's end, a playback speed and
// animation events that call bindings. docs/animation.md tells the rules.
#include <optional>
#include <string>
#include <vector>

#include "component.h"
#include "record.h"

namespace taman {

// One keyframe: a time and the values it gives; a value left out is not
// keyed here (the neighbouring keyframes that give it are interpolated).
struct AnimKey {
  float t = 0;
  std::optional<Vec3> position, scale;
  std::optional<float> rotation;
  std::optional<Color> color;
  std::optional<std::string> image;
  static void record(RecordDecl<AnimKey>& d) {
    d.doc("anim_key", "A keyframe: a time of the clip and the values the object has then.");
    d.required("t", &AnimKey::t, "seconds from the start of the clip; keyframes go in increasing time");
    d.field("position", &AnimKey::position, "the object's local position (world units)");
    d.field("scale", &AnimKey::scale, "the object's local scale");
    d.field("rotation", &AnimKey::rotation, "the object's rotation in degrees, counter-clockwise");
    d.field("color", &AnimKey::color, "the colour of the object's sprite or UI image");
    d.field("image", &AnimKey::image, TextKind::Image, "the picture of the object's sprite or UI image, from this keyframe on");
  }
};

// At a time of the clip, a bound operation is called.
struct AnimEvent {
  float t = 0;
  Binding call;
  static void record(RecordDecl<AnimEvent>& d) {
    d.doc("anim_event", "An animation event: at a time of the clip, a bound operation is called.");
    d.required("t", &AnimEvent::t, "seconds from the start of the clip");
    d.required("call", &AnimEvent::call, "the operation called when the clip passes t");
  }
};

struct AnimTransition {
  std::string to;
  std::string trigger;
  bool at_end = false;
  static void record(RecordDecl<AnimTransition>& d) {
    d.doc("anim_transition", "A way out of a state: on a trigger, at the clip's end, or at the end once the trigger is set.");
    d.required("to", &AnimTransition::to, "the name of the state entered");
    d.field("trigger", &AnimTransition::trigger, "the trigger that fires it; consumed when it does");
    d.field("at_end", &AnimTransition::at_end, "fires when the clip reaches its end");
  }
};

struct AnimState {
  std::string name;
  bool loop = false;
  float length = 0;
  std::vector<AnimKey> keys;
  std::vector<AnimEvent> events;
  std::vector<AnimTransition> transitions;
  static void record(RecordDecl<AnimState>& d) {
    d.doc("anim_state", "A state of an animator and its clip.");
    d.required("name", &AnimState::name, "the state's name, unique within the animator");
    d.field("loop", &AnimState::loop, "the clip starts again at its end");
    d.field("length", &AnimState::length, "the clip's length in seconds; 0: the time of its last keyframe");
    d.field("keys", &AnimState::keys, "the keyframes, in increasing time");
    d.field("events", &AnimState::events, "operations called at times of the clip");
    d.field("transitions", &AnimState::transitions, "the ways out of this state, tried in order");
  }
};

class Animator : public Component {
 public:
  std::vector<AnimState> states;
  std::string state;   // the state it starts in; empty: the first listed
  float speed = 1.0f;  // 0 freezes at the current frame, 1 plays, -1 plays backwards

  // Private state.
  std::string current;                // the state it is in
  float time = 0;                     // seconds into the current state's clip
  std::vector<std::string> triggers;  // set and not yet consumed, in the order set

  // Sets a trigger; it stays set until a transition it fires consumes it.
  void set_trigger(const std::string& name);
  void reset_trigger(const std::string& name);
  // Plays on in the current state without changing its time.
  void play_on();
  // Enters the named state from the start of its clip.
  void play(const std::string& name);
  void set_speed(float s) { speed = s; }
  bool has_trigger(const std::string& name) const;

  void start() override;
  void update() override;
  void check(CheckCtx& ctx) const override;

  static void declare(Decl<Animator>& d) {
    d.doc("Plays animation states: clips of keyframes, transitions on triggers and at a clip's end, events.");
    d.field("states", &Animator::states, "the states and their clips");
    d.field("state", &Animator::state, "the state it starts in; empty: the first of states");
    d.field("speed", &Animator::speed, "playback rate: 1 plays, 0 freezes at the current frame");
    d.state("current", &Animator::current).state("time", &Animator::time).state("triggers", &Animator::triggers);
    d.op("set_trigger", &Animator::set_trigger).op("reset_trigger", &Animator::reset_trigger);
    d.op("play", &Animator::play).op("play_on", &Animator::play_on).op("set_speed", &Animator::set_speed);
  }

 private:
  // The states in the form a frame reads them, made from `states` on first use.
  struct Track {
    std::vector<float> t;
    std::vector<size_t> key;  // index into the state's keys
  };
  struct Compiled {
    float length = 0;
    Track position, scale, rotation, color, image;
    std::vector<int> to;        // per transition: the state index entered, -1 if unknown
    std::vector<size_t> order;  // events by time, stable
  };
  void compile();
  int index_of(const std::string& name) const;
  void enter(int s);
  void fire_events(float from, float to, bool include_from);
  bool take(const std::string& trigger);
  void apply();

  std::vector<Compiled> compiled_;
  bool compiled_ok_ = false;
  int cur_ = -1;
  uint32_t entries_ = 0;  // counts state entries, so that an event can tell it changed the state
};

}  // namespace taman
