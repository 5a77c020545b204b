// World transforms: the values an object keeps between changes against the
// plain walk through its parents, bit for bit, after moves, rescales, turns,
// reparenting, activation, copies and destruction, read in varying orders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "harness.h"
#include "platform/engine.h"

namespace taman::test {
namespace {

// --- the plain walk, worked out from the local values on every read ----------

Vec3 rotate_z(Vec3 v, float degrees) {
  // Skips the arithmetic for 0 and -0. Multiplying by a sine of 0 could turn an infinite
  // coordinate into NaN or change the sign of a zero, and the comparison here is by bits.
  if (degrees == 0) return v;
  const float a = degrees * 0.017453292519943295f;
  const float c = std::cos(a), s = std::sin(a);
  return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
}

// Multiplies from the object upward, one parent at a time. For d that is ((0.11 * 7.1) * 1.9) *
// 0.3 in x. Another grouping can round to a different last bit, so the order is part of the
// expected result.
Vec3 plain_scale(const Object* o) {
  Vec3 s = o->local_scale();
  for (const Object* p = o->parent(); p; p = p->parent()) {
    Vec3 l = p->local_scale();
    s = {s.x * l.x, s.y * l.y, s.z * l.z};
  }
  return s;
}

// Adds the turns from the object upward, again in a fixed order because float sums depend on it.
float plain_rotation(const Object* o) {
  float r = o->local_rotation();
  for (const Object* p = o->parent(); p; p = p->parent()) r += p->local_rotation();
  return r;
}

// Tells whether this object or one above it is turned. -0 counts as not turned, since it compares
// equal to 0.
bool plain_turned(const Object* o) {
  for (; o; o = o->parent())
    if (o->local_rotation() != 0) return true;
  return false;
}

// Takes a point in the object's own space to the world: scale, turn, then shift, repeated for each
// parent. In the loaded scene the point (1, 0) of b becomes (1.9 + 0.7, 0 - 1.3) = (2.6, -1.3),
// and a turns that into (2.6 * 0.3 + 1.1, -1.3 * 3.7 + 2.2) = (1.88, -2.61).
Vec3 plain_transform(const Object* o, Vec3 p) {
  Vec3 l = o->local_scale();
  Vec3 q = rotate_z({p.x * l.x, p.y * l.y, p.z * l.z}, o->local_rotation()) + o->local_position();
  return o->parent() ? plain_transform(o->parent(), q) : q;
}

// Uses two formulas that agree mathematically but can round differently. With no turn above the
// object, the local offset times the parent's total scale is added to the parent's position: for
// b, x is 1.1 + 0.7 * 0.3 = 1.31. With a turn above, the point goes through plain_transform. The
// object's own turn plays no part, as it does not move its own origin.
Vec3 plain_position(const Object* o) {
  const Object* p = o->parent();
  if (!p) return o->local_position();
  if (plain_turned(p)) return plain_transform(p, o->local_position());
  Vec3 pp = plain_position(p), ps = plain_scale(p), l = o->local_position();
  return {pp.x + l.x * ps.x, pp.y + l.y * ps.y, pp.z + l.z * ps.z};
}

template <class T>
bool same_bits(const T& a, const T& b) {
  // Compares bytes because == would call a NaN different from itself and 0 the same as -0. Both
  // occur in the steps below.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Prints six decimals, so two values that differ in the last bits can look the same in a failure
// message.
std::string show(Vec3 v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// Reads every object's kept values in a shuffled order (so that a deep one is
// sometimes read before its parents) and compares each with the plain walk.
void expect_plain(World& w, std::mt19937& rng, const std::string& after) {
  // The list is fetched on each call, because the steps before it may have added, moved or
  // destroyed objects.
  std::vector<Object*> all = Engine::of(w).hierarchy();
  std::shuffle(all.begin(), all.end(), rng);
  for (Object* o : all) {
    // All three kept values are read before the plain walk is made. That walk uses nothing but
    // local values and parents, so it cannot share a mistake with them.
    const Vec3 pos = o->position(), scale = o->lossy_scale();
    const float rot = o->rotation();
    EXPECT_TRUE(same_bits(pos, plain_position(o)))
        << after << ": " << o->path() << " position " << show(pos) << " != " << show(plain_position(o));
    EXPECT_TRUE(same_bits(scale, plain_scale(o)))
        << after << ": " << o->path() << " scale " << show(scale) << " != " << show(plain_scale(o));
    EXPECT_TRUE(same_bits(rot, plain_rotation(o))) << after << ": " << o->path() << " rotation";
  }
}

// Roots with chains of children; scales and turns that round differently
// depending on the order they are multiplied in.
const char* kScene = R"({"objects": [
  {"id": "a", "name": "a", "position": [1.1, 2.2, 0.3], "scale": [0.3, 3.7, 1], "children": [
    {"id": "b", "name": "b", "position": [0.7, -1.3], "scale": [1.9, 0.1, 1], "children": [
      {"id": "c", "name": "c", "position": [0.2, 0.9, -0.4], "scale": [7.1, 0.7, 1], "rotation": 33, "children": [
        {"id": "d", "name": "d", "position": [3.3, 1.7], "scale": [0.11, 9.3, 1], "children": [
          {"id": "e", "name": "e", "position": [-0.5, 0.25], "components": [{"type": "box_collider_2d"}]}]}]},
      {"id": "f", "name": "f", "position": [5, 5], "scale": [1.3, 1.3, 1], "components": [{"type": "circle_collider_2d"}]}]}]},
  {"id": "g", "name": "g", "position": [-4, 1], "rotation": -20, "children": [
    {"id": "h", "name": "h", "position": [2, 0], "scale": [0.6, 0.6, 1], "children": [
      {"id": "i", "name": "i", "position": [1, 1]}]}]}
]})";

TEST(Transform, KeptValuesEqualThePlainWalkAfterEveryKindOfChange) {
  Harness h(kScene);
  h.start();
  Engine& w = *h.world;
  // A fixed seed makes the reading orders repeat from run to run, so a failure can be reproduced.
  // The one generator is passed along, giving each check a new order.
  std::mt19937 rng(7);
  // Looks the object up by name at the moment of use. The steps move, copy and destroy objects, so
  // a pointer kept from the start could outlive its object.
  auto o = [&](const char* name) {
    Object* x = w.find(name);
    if (!x) ADD_FAILURE() << "no object " << name;
    return x;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  expect_plain(w, rng, "load");

  // The steps build on each other and run in the order of the table: "turn back to zero" needs the
  // turn before it, and "reparent back" the move to the root.
  struct Step {
    const char* what;
    std::function<void()> act;
  };
  const Step steps[] = {
      {"move a root", [&] { o("a")->set_local_position({0.1f, -7.3f, 2}); }},
      {"move a middle object in world space", [&] { o("b")->set_position({9.9f, 0.3f, 0}); }},
      {"rescale a middle object", [&] { o("b")->set_local_scale({0.37f, 2.9f, 1.3f}); }},
      {"turn a root", [&] { o("a")->set_local_rotation(12.5f); }},
      {"turn back to zero", [&] { o("a")->set_local_rotation(0); }},
      {"turn to minus zero", [&] { o("c")->set_local_rotation(-0.0f); }},
      {"set the same values again", [&] {
         // Writes back what was just read. Setters may skip such a call or not; the values must
         // hold either way.
         Object* d = o("d");
         d->set_local_position(d->local_position());
         d->set_local_scale(d->local_scale());
       }},
      {"move under a zero scale", [&] {
         // With an x scale of 0 no local x can give the requested world x of 1. What counts is
         // that the kept position still equals the walk over whatever local value was stored.
         o("b")->set_local_scale({0, 1, 1});
         o("d")->set_position({1, 2, 3});
       }},
      {"negative scale", [&] { o("b")->set_local_scale({-1.5f, 0.75f, 1}); }},
      {"NaN position on a parent", [&] { o("b")->set_local_position({nan, 1, 0}); }},
      {"finite again", [&] { o("b")->set_local_position({0.5f, 1, 0}); }},
      {"infinite scale", [&] { o("h")->set_local_scale({inf, 1, 1}); }},
      {"finite scale", [&] { o("h")->set_local_scale({0.6f, 0.6f, 1}); }},
      {"reparent under a turned parent, keeping the world place", [&] { o("c")->set_parent(o("h")); }},
      {"reparent without keeping the world place", [&] { o("d")->set_parent(o("a"), false); }},
      {"reparent to the root", [&] { o("h")->set_parent(nullptr); }},
      {"reparent back", [&] { o("h")->set_parent(o("g")); }},
      {"deactivate and activate a parent", [&] {
         // A frame passes while b is inactive, and b is then fetched with find_all, which finds it
         // in that state.
         o("b")->set_active(false);
         w.frame();
         w.find_all("b")[0]->set_active(true);
       }},
      {"copy a subtree under a moved parent", [&] {
         // The copy is made first and its new parent moved afterwards, so values taken over or
         // worked out during the copying must be renewed when f moves.
         w.instantiate(*o("g"), o("f"));
         o("f")->set_local_position({-2, -2, 0});
       }},
      {"persist a child", [&] { w.persist(o("i")); }},
      {"reorder siblings", [&] { o("f")->set_sibling_index(0); }},
      {"destroy a parent", [&] {
         // The frame gives the destruction time to complete before the remaining objects are read.
         w.destroy(o("c"));
         w.frame();
       }},
      {"frames with the pointer over the scene", [&] {
         // No local value is set here. The frames themselves, run with the pointer over objects
         // that have colliders, must leave the kept values right.
         w.input().pointer = {640, 360, 0};
         h.frames(2);
       }},
  };
  for (const Step& s : steps) {
    // Checked after each step and not once at the end, so the message names the change that broke
    // a value and later steps cannot hide it.
    s.act();
    expect_plain(w, rng, s.what);
  }

  // Then random changes on whatever is left, each checked.
  std::uniform_real_distribution<float> val(-3, 3);
  for (int k = 0; k < 300; ++k) {
    // Taken anew each round, since earlier rounds may have added copies or changed the order.
    std::vector<Object*> all = w.hierarchy();
    Object* x = all[rng() % all.size()];
    // May be the same object as x, or lie below it, so the reparenting and copying cases also get
    // such awkward pairs.
    Object* y = all[rng() % all.size()];
    std::string what = "random change " + std::to_string(k);
    switch (rng() % 6) {
      case 0: x->set_local_position({val(rng), val(rng), val(rng)}); break;
      case 1: x->set_position({val(rng), val(rng), val(rng)}); break;
      case 2: x->set_local_scale({val(rng), val(rng), 1}); break;
      // Gives turns between -120 and 120 degrees.
      case 3: x->set_local_rotation(val(rng) * 40); break;
      // The new parent is the root in about one of four draws, and the world place is kept in
      // about half of them.
      case 4: x->set_parent(rng() % 4 ? y : nullptr, rng() % 2); break;
      case 5:
        // A copy takes a whole subtree with it, so the number of objects could grow very fast. The
        // limit is tested before copying, so one last copy may still go past 400.
        if (w.object_count() < 400) w.instantiate(*x, y);
        break;
    }
    expect_plain(w, rng, what);
    // Stops at the first mismatch, because a wrong kept value would be reported again in the
    // following rounds and bury the change that caused it.
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace taman::test
