// Picking by the overlap step's grid and by the list of UI elements against
// the plain walk of the hierarchy, over random scenes: nested, scaled and
// turned objects, equal and NaN depths, disabled and inactive ones,
// colliders with zero, infinite and NaN sizes, points on the edges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "harness.h"
#include "platform/physics2d.h"
#include "platform/ui.h"
#include "platform/engine.h"

namespace taman::test {
namespace {

// The UI hit as a walk of the whole hierarchy (no clips in these scenes).
Object* ui_walk(World& w, Vec3 p) {
  Object* best = nullptr;
  float best_z = 0;
  for (Object* o : Engine::of(w).hierarchy()) {
    if (!o->active()) continue;
    for (const auto& c : o->components()) {
      UiElement* e = as_ui(c.get());
      if (!e || !c->enabled() || !e->raycast || !e->hit(p)) continue;
      if (!best || o->position().z <= best_z) best = o, best_z = o->position().z;
      break;
    }
  }
  return best;
}

std::string name_of(const Object* o) { return o ? o->path() : "(none)"; }

struct RandomScene {
  std::mt19937 rng;
  float apart;
  std::uniform_real_distribution<float> unit{0, 1};
  bool odd;  // some sizes infinite or NaN
  RandomScene(unsigned seed, float apart_) : rng(seed), apart(apart_), odd(seed % 2) {}
  float in(float lo, float hi) { return lo + (hi - lo) * unit(rng); }
  float size() {
    const float r = unit(rng);
    if (odd && r < 0.03f) return std::numeric_limits<float>::infinity();
    if (odd && r < 0.05f) return std::numeric_limits<float>::quiet_NaN();
    if (r < 0.08f) return 0;
    return in(0.05f, 2.5f);
  }
  Vec3 place(int i) { return {in(-8, 8) + float(i % 3) * apart, in(-8, 8) - float(i % 2) * apart, float(int(unit(rng) * 3)) * 0.5f}; }

  void build(World& w, int n) {
    std::vector<Object*> made;
    for (int i = 0; i < n; ++i) {
      Object* parent = made.empty() || unit(rng) < 0.4f ? nullptr : made[rng() % made.size()];
      Object* o = Engine::of(w).create("o" + std::to_string(i), parent);
      if (parent) {
        o->set_local_position({in(-2, 2), in(-2, 2), float(int(unit(rng) * 3)) * 0.25f});
        if (unit(rng) < 0.3f) o->set_local_scale({in(-1.5f, 2), in(0.2f, 2), 1});
        if (unit(rng) < 0.1f) o->set_local_rotation(in(-90, 90));
      } else {
        Vec3 p = place(i);
        if (odd && unit(rng) < 0.05f) p.z = std::numeric_limits<float>::quiet_NaN();  // never nearer, never farther
        o->set_position(p);
      }
      const float shape = unit(rng);
      if (shape < 0.55f) {
        o->add<BoxCollider2D>()->size = {size(), size(), 0};
      } else if (shape < 0.85f) {
        o->add<CircleCollider2D>()->radius = size() / 2;
      }
      if (unit(rng) < 0.1f) o->add<CircleCollider2D>()->offset = {in(-1, 1), in(-1, 1), 0};
      if (unit(rng) < 0.35f) {
        Image* im = o->add<Image>();
        im->width = size(), im->height = size();
        im->raycast = unit(rng) < 0.85f;
      }
      for (const auto& c : o->components())
        if (unit(rng) < 0.1f) c->set_enabled(false);
      if (unit(rng) < 0.08f) o->set_active(false);
      made.push_back(o);
    }
  }

  // Points anywhere in the scene, and on the corners of colliders and elements.
  std::vector<Vec3> points(World& w, int n) {
    std::vector<Vec3> v;
    const auto& all = Engine::of(w).hierarchy();
    for (int i = 0; i < n; ++i) {
      Vec3 p = place(i);
      p.z = 0;
      if (i % 3 == 0) {
        const Object* o = all[rng() % all.size()];
        for (const auto& c : o->components())
          if (const Collider2D* col = as_collider2d(c.get())) {
            Collider2D::Bounds b = col->bounds();
            p = {b.cx + (rng() % 2 ? b.hx : -b.hx), b.cy + (rng() % 2 ? b.hy : -b.hy), 0};
          }
      }
      v.push_back(p);
    }
    return v;
  }

  // Moves, rescales and switches some objects and components; or only
  // moves, rescales and resizes (the colliders that take part stay the same).
  void change(World& w, int n, bool switches = true) {
    const auto all = Engine::of(w).hierarchy();
    static constexpr int kShapes[] = {0, 1, 4};
    for (int k = 0; k < n; ++k) {
      Object* o = all[rng() % all.size()];
      switch (switches ? rng() % 5 : kShapes[rng() % 3]) {
        case 0: o->set_position(place(k)); break;
        case 1: o->set_local_scale({in(0.2f, 2), in(0.2f, 2), 1}); break;
        case 2: o->set_active(!o->active_self()); break;
        case 3:
          for (const auto& c : o->components()) c->set_enabled(!c->enabled());
          break;
        case 4:
          if (BoxCollider2D* b = o->get<BoxCollider2D>()) b->size = {size(), size(), 0};
          break;
      }
    }
  }
};

void expect_same_picks(World& w, const std::vector<Vec3>& pts, const std::string& when) {
  Physics2D& ph = Engine::of(w).physics();
  for (Vec3 p : pts) {
    Object* fast = ph.pick(w, p);
    Object* walk = ph.pick_walk(w, p);
    ASSERT_EQ(fast, walk) << when << " at (" << p.x << ", " << p.y << "): " << name_of(fast) << " vs " << name_of(walk);
    ASSERT_EQ(Engine::of(w).ui().hit(w, p), ui_walk(w, p)) << when << " UI at (" << p.x << ", " << p.y << ")";
  }
}

// In one compact area (cells in an array) and in clusters far apart (hashed
// cells): right after a step (the grid), after changes made since (the live
// colliders one by one) and after frames.
TEST(Pick, FastPicksEqualTheHierarchyWalk) {
  for (float apart : {0.0f, 5000.0f}) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
      Harness h(R"({"objects": []})");
      h.start();
      Engine& w = *h.world;
      RandomScene rs(seed, apart);
      rs.build(w, 250);
      const std::string what = "seed " + std::to_string(seed) + ", apart " + std::to_string(int(apart));
      for (int round = 0; round < 6; ++round) {
        w.physics().step(w);
        expect_same_picks(w, rs.points(w, 150), what + ", after a step");
        w.physics().step(w);  // nothing changed: the step keeps its pairs and its grid
        expect_same_picks(w, rs.points(w, 50), what + ", after a step with no change");
        rs.change(w, 20, round % 2 == 0);
        expect_same_picks(w, rs.points(w, 100), what + ", after changes");
        h.frames(1);
        expect_same_picks(w, rs.points(w, 50), what + ", after a frame");
      }
    }
  }
}

std::vector<std::string> g_entered;

// Grows its target's box when an overlap starts; notes the pointer entering.
class GrowOnEnter : public Component {
 public:
  ObjRef target;
  void trigger_enter(Object&) override {
    if (Object* t = target.get()) t->get<BoxCollider2D>()->size = {5, 5, 0};
  }
  void pointer_enter() override { g_entered.push_back(object().name()); }
  static void declare(Decl<GrowOnEnter>& d) { d.field("target", &GrowOnEnter::target); }
};

// An overlap handler between the step and the hover pick changes a
// collider's size: the pick sees the collider as it is, not as the step did.
TEST(Pick, SeesWhatAnOverlapHandlerChanged) {
  add_test_type<GrowOnEnter>("pick_test_grow");
  Harness h(R"({"objects":[{"id":"cam","position":[0,0,-10],"components":[{"type":"camera","size":5}]},
    {"id":"a","name":"a","position":[-3,-3],"components":[{"type":"pick_test_grow","target":"g"},{"type":"box_collider_2d"}]},
    {"id":"b","name":"b","position":[-3,-3],"components":[{"type":"box_collider_2d"}]},
    {"id":"g","name":"g","position":[0,3],"components":[{"type":"pick_test_grow"},{"type":"box_collider_2d","size":[0.1,0.1]}]}]})");
  h.world->input().pointer = {640 + 2 * 72, 360 + 3 * 72, 0};  // world (2, 3): inside g only once it has grown
  g_entered.clear();
  h.start();
  EXPECT_EQ(g_entered, std::vector<std::string>{"g"});
}

}  // namespace
}  // namespace taman::test
