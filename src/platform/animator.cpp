#include "animator.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "format.h"
#include "escape.h"
#include "sprite.h"
#include "ui.h"
#include "world.h"
#include "engine.h"

namespace taman {

namespace {

std::string seconds(float t) { return format_number(t) + " s"; }

Vec3 lerp(Vec3 a, Vec3 b, float f) { return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f}; }
float lerp(float a, float b, float f) { return a + (b - a) * f; }
Color lerp(Color a, Color b, float f) {
  return {lerp(a.r, b.r, f), lerp(a.g, b.g, f), lerp(a.b, b.b, f), lerp(a.a, b.a, f)};
}

// The clip length a state plays: its own, or the time of its last keyframe.
float clip_length(const AnimState& s) {
  // A length of 0 or less falls back to the largest key time, so key order does not matter here:
  // keys at 0, 0.5 and 2 give 2, and no keys give 0.
  if (s.length > 0) return s.length;
  float l = 0;
  for (const auto& k : s.keys) l = std::max(l, k.t);
  return l;
}

}  // namespace

int Animator::index_of(const std::string& name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return int(i);
  return -1;
}

// Builds one track per property, holding just the keyframes that give it, so that apply()
// interpolates across those that leave it out. With position keyed at 0 and 2 and colour at 1, the
// position track is {0, 2}, and at time 1 the object is halfway.
void Animator::compile() {
  compiled_.assign(states.size(), {});
  for (size_t s = 0; s < states.size(); ++s) {
    const AnimState& st = states[s];
    Compiled& c = compiled_[s];
    c.length = clip_length(st);
    // Keys are checked to be in order at load; sorting keeps an unchecked scene sane.
    std::vector<size_t> by_time(st.keys.size());
    std::iota(by_time.begin(), by_time.end(), size_t(0));
    // The binary search in apply() needs rising times.
    std::stable_sort(by_time.begin(), by_time.end(), [&](size_t a, size_t b) { return st.keys[a].t < st.keys[b].t; });
    auto add = [&](Track& tr, size_t k) {
      tr.t.push_back(st.keys[k].t);
      tr.key.push_back(k);
    };
    for (size_t k : by_time) {
      const AnimKey& key = st.keys[k];
      if (key.position) add(c.position, k);
      if (key.scale) add(c.scale, k);
      if (key.rotation) add(c.rotation, k);
      if (key.color) add(c.color, k);
      if (key.image) add(c.image, k);
    }
    // An unknown target is stored as -1 rather than dropped, because update() uses one index for
    // both the transitions and this list.
    for (const auto& tr : st.transitions) c.to.push_back(index_of(tr.to));
    c.order.resize(st.events.size());
    std::iota(c.order.begin(), c.order.end(), size_t(0));
    // Sorts indices, not the events; events at the same time keep their listed order and are
    // called in it.
    std::stable_sort(c.order.begin(), c.order.end(),
                     [&](size_t a, size_t b) { return st.events[a].t < st.events[b].t; });
  }
  compiled_ok_ = true;
}

void Animator::set_trigger(const std::string& name) {
  if (!has_trigger(name)) triggers.push_back(name);
  Engine::of(world()).note_change();  // taken in the next update, even in an otherwise still frame
}

void Animator::reset_trigger(const std::string& name) { std::erase(triggers, name); }

bool Animator::has_trigger(const std::string& name) const {
  return std::find(triggers.begin(), triggers.end(), name) != triggers.end();
}

bool Animator::take(const std::string& name) {
  auto it = std::find(triggers.begin(), triggers.end(), name);
  if (it == triggers.end()) return false;
  triggers.erase(it);
  return true;
}

void Animator::play_on() {
  // The state and its time stay as they are; the speed alone sets the pace.
}

void Animator::play(const std::string& name) {
  if (!compiled_ok_) compile();
  int s = index_of(name);
  if (s < 0) {
    world().log("animator of " + quoted_value(object().path()) + " has no state " + quoted_value(name));
    return;
  }
  enter(s);
  if (cur_ == s) apply();
}

void Animator::start() {
  if (!compiled_ok_) compile();
  // A state entered earlier, for instance by play(), is kept.
  if (cur_ >= 0 || states.empty()) return;
  // An unknown start state falls back to the first one, as an empty name does.
  int s = state.empty() ? 0 : index_of(state);
  enter(s < 0 ? 0 : s);
  apply();
}

// The index must be valid. All fields are set before the events fire, because a binding may call
// play() and come back in here; its state must not be overwritten afterwards.
void Animator::enter(int s) {
  cur_ = s;
  current = states[size_t(s)].name;
  time = 0;
  ++entries_;
  world().record("anim", object().name() + " " + current);
  // Catches the events at exactly 0, which the next update() would miss because its range leaves
  // out the starting time.
  fire_events(0, 0, true);
}

// Calls the events of the current state with from < t <= to (from <= t when
// `include_from`), in time order. An event that changes the state, or turns
// the animator off, ends the walk.
void Animator::fire_events(float from, float to, bool include_from) {
  const int s = cur_;
  // The count is compared rather than the index, so entering the same state again also ends the
  // walk.
  const uint32_t entry = entries_;
  const AnimState& st = states[size_t(s)];
  for (size_t i : compiled_[size_t(s)].order) {
    float t = st.events[i].t;
    // Ranges of successive frames share a bound: with (0.4, 0.5] followed by (0.5, 0.6], an event
    // at 0.5 is called once.
    if (t < from || (t == from && !include_from) || t > to) continue;
    Binding call = st.events[i].call;  // the call may change the animator
    call.invoke();
    if (entries_ != entry || !enabled() || !object().active()) return;
  }
}

void Animator::update() {
  if (!compiled_ok_) compile();
  if (cur_ < 0) {
    if (states.empty()) return;
    start();
  }
  // At the end of a clip that does not loop, time no longer matters (only a
  // trigger can move it on), so the clock is not read: the world may rest.
  const bool at_rest = !states[size_t(cur_)].loop && time >= compiled_[size_t(cur_)].length && speed > 0 &&
                       std::isfinite(speed) && Engine::of(world()).frame_time() > 0;
  const float step = at_rest ? speed : world().delta_time() * speed;
  // Frozen (speed 0, or no number): the frame stays, and so does the state.
  if (!(step != 0) || !std::isfinite(step)) return apply();
  const uint32_t entry = entries_;
  {
    const AnimState& st = states[size_t(cur_)];
    const Compiled& c = compiled_[size_t(cur_)];
    for (size_t i = 0; i < st.transitions.size(); ++i) {
      const AnimTransition& tr = st.transitions[i];
      if (tr.at_end || tr.trigger.empty() || c.to[i] < 0 || !take(tr.trigger)) continue;
      enter(c.to[i]);
      return apply();
    }
  }
  const float length = compiled_[size_t(cur_)].length;
  const bool loop = states[size_t(cur_)].loop;
  const float prev = time;
  bool ended = false;
  if (step > 0) {
    float end = prev + step;
    if (loop && length > 0) {
      if (end >= length) {
        // One cycle at most per frame: the rest of this one, then the start of the next.
        fire_events(prev, length, false);
        if (entries_ != entry) return apply();
        time = std::fmod(end, length);
        ended = true;
        fire_events(0, time, true);
      } else {
        time = end;
        fire_events(prev, end, false);
      }
    } else if (!loop) {
      time = std::min(end, length);
      fire_events(prev, time, false);
      ended = time >= length;
    }
  } else if (length > 0) {  // backwards: no events, no end
    float back = prev + step;
    time = loop ? back - length * std::floor(back / length) : std::max(0.0f, back);
    if (!(time < length) && loop) time = 0;
  }
  if (entries_ != entry) return apply();
  if (ended) {
    const AnimState& st = states[size_t(cur_)];
    const Compiled& c = compiled_[size_t(cur_)];
    for (size_t i = 0; i < st.transitions.size(); ++i) {
      const AnimTransition& tr = st.transitions[i];
      if (!tr.at_end || c.to[i] < 0) continue;
      if (!tr.trigger.empty() && !take(tr.trigger)) continue;
      enter(c.to[i]);
      break;
    }
  }
  apply();
}

// Puts the object as the current state's clip has it at the current time.
void Animator::apply() {
  if (cur_ < 0) return;
  const AnimState& st = states[size_t(cur_)];
  const Compiled& c = compiled_[size_t(cur_)];
  const float t = time;
  // The pair of keyframes around t and how far between them; a time outside
  // the keyed span takes the nearest keyframe.
  auto around = [&](const Track& tr, size_t& a, size_t& b, float& f) {
    // Finds the first keyframe later than t. For times {0, 1, 3} and t = 2 that is index 2, so a =
    // 1, b = 2 and f = 0.5. The track must not be empty, which is why each caller tests it first.
    size_t i = size_t(std::upper_bound(tr.t.begin(), tr.t.end(), t) - tr.t.begin());
    if (i == 0) a = b = 0, f = 0;
    else if (i == tr.t.size()) a = b = i - 1, f = 0;
    else {
      a = i - 1, b = i;
      float span = tr.t[b] - tr.t[a];
      f = span > 0 ? (t - tr.t[a]) / span : 1;
    }
    // Track positions become indices into the state's keys; the two differ where a keyframe lacks
    // the property.
    a = tr.key[a], b = tr.key[b];
  };
  size_t a, b;
  float f;
  Object& o = object();
  // A property without a track is left alone and keeps what the previous state gave it.
  if (!c.position.t.empty()) {
    around(c.position, a, b, f);
    o.set_local_position(lerp(*st.keys[a].position, *st.keys[b].position, f));
  }
  if (!c.scale.t.empty()) {
    around(c.scale, a, b, f);
    o.set_local_scale(lerp(*st.keys[a].scale, *st.keys[b].scale, f));
  }
  if (!c.rotation.t.empty()) {
    around(c.rotation, a, b, f);
    // Degrees blend as plain numbers: 350 to 10 turns back through 180, not forward through 0.
    o.set_local_rotation(lerp(*st.keys[a].rotation, *st.keys[b].rotation, f));
  }
  if (!c.color.t.empty() || !c.image.t.empty()) {
    Sprite* sp = get<Sprite>();
    Image* im = get<Image>();
    if (!c.color.t.empty()) {
      around(c.color, a, b, f);
      Color col = lerp(*st.keys[a].color, *st.keys[b].color, f);
      if (sp) sp->color = col;
      if (im) im->color = col;
    }
    if (!c.image.t.empty()) {
      around(c.image, a, b, f);  // a picture changes at its keyframe, it does not blend
      const std::string& pic = *st.keys[a].image;
      // Compared before the assignment, so the trace gets a line when the picture changes and not
      // on each frame.
      bool changed = (sp && sp->image != pic) || (im && im->image != pic);
      if (sp) sp->image = pic;
      if (im) im->image = pic;
      if (changed) world().record("image", o.name() + " " + pic);
    }
  }
}

void Animator::check(CheckCtx& ctx) const {
  auto at = [](size_t i, const char* key, size_t j, const char* leaf) {
    std::string p = "/" + std::to_string(i) + "/" + key + "/" + std::to_string(j);
    return leaf ? p + "/" + leaf : p;
  };
  for (size_t i = 0; i < states.size(); ++i) {
    const AnimState& st = states[i];
    const std::string si = "/" + std::to_string(i);
    if (st.name.empty()) ctx.error_at(*this, "states", si + "/name", "a state needs a name");
    for (size_t j = 0; j < i; ++j)
      if (!st.name.empty() && states[j].name == st.name) {
        ctx.error_at(*this, "states", si + "/name", "a second state named " + quoted_value(st.name));
        break;
      }
    if (st.length < 0) ctx.error_at(*this, "states", si + "/length", "the length must not be negative");
    for (size_t k = 0; k < st.keys.size(); ++k) {
      float t = st.keys[k].t;
      if (t < 0) {
        ctx.error_at(*this, "states", at(i, "keys", k, "t"), "a keyframe's time must not be negative");
      } else if (k > 0 && !(t > st.keys[k - 1].t)) {
        ctx.error_at(*this, "states", at(i, "keys", k, "t"),
                     "keyframes out of order: keyframe " + std::to_string(k) + " at " + seconds(t) +
                         " is not later than keyframe " + std::to_string(k - 1) + " at " + seconds(st.keys[k - 1].t));
      }
      if (st.length > 0 && t > st.length)
        ctx.error_at(*this, "states", at(i, "keys", k, "t"),
                     "keyframe " + std::to_string(k) + " at " + seconds(t) + " is past the clip's length of " +
                         seconds(st.length));
    }
    const float length = clip_length(st);
    for (size_t k = 0; k < st.events.size(); ++k) {
      float t = st.events[k].t;
      if (t < 0 || t > length)
        ctx.error_at(*this, "states", at(i, "events", k, "t"),
                     "the event at " + seconds(t) + " is outside the clip, which is " + seconds(length) + " long");
    }
    for (size_t k = 0; k < st.transitions.size(); ++k) {
      const AnimTransition& tr = st.transitions[k];
      if (index_of(tr.to) < 0)
        ctx.error_at(*this, "states", at(i, "transitions", k, "to"), "no state is named " + quoted_value(tr.to));
      if (tr.trigger.empty() && !tr.at_end)
        ctx.error_at(*this, "states", at(i, "transitions", k, nullptr), "a transition needs a trigger, at_end or both");
    }
  }
  if (!state.empty() && index_of(state) < 0)
    ctx.error(*this, "state", "no state is named " + quoted_value(state));
}

}  // namespace taman
