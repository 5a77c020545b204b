// Overlap reports: exact shapes, the report sequence and order, what ends a
// contact, handlers that switch things off inside a report, and the grid
// broad phase against the all-pairs loop.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <sstream>

#include "harness.h"
#include "platform/physics2d.h"
#include "platform/registry.h"

namespace taman::test {
namespace {

std::vector<std::string> g_reports;

// Logs "self enter|stay|exit other"; may act on another object inside a report.
class OverlapRec : public Component {
 public:
  std::string act;  // "deactivate", "destroy", "disable" (the other's collider) or "self_off"
  std::string when = "enter";
  ObjRef victim;

  void trigger_enter(Object& o) override { note("enter", o); }
  void trigger_stay(Object& o) override { note("stay", o); }
  void trigger_exit(Object& o) override { note("exit", o); }
  void note(const std::string& k, Object& o) {
    g_reports.push_back(object().name() + " " + k + " " + o.name());
    if (k != when || act.empty()) return;
    Object* v = victim.get() ? victim.get() : &o;
    if (act == "deactivate") v->set_active(false);
    else if (act == "destroy") world().destroy(v);
    else if (act == "disable") v->get<BoxCollider2D>()->set_enabled(false);
    else if (act == "self_off") object().set_active(false);
  }
  static void declare(Decl<OverlapRec>& d) {
    d.field("act", &OverlapRec::act).field("when", &OverlapRec::when).field("victim", &OverlapRec::victim);
  }
};

struct Reg {
  Reg() {
    register_all();
    add_test_type<OverlapRec>("overlap_rec");
  }
};

class Overlap : public ::testing::Test {
 protected:
  void SetUp() override {
    static Reg reg;
    g_reports.clear();
  }
  std::vector<std::string> take() { return std::exchange(g_reports, {}); }
};

// An object with a recorder and a collider.
std::string body(const std::string& id, float x, float y, const std::string& shape, const std::string& extra = "",
                 const std::string& rec = "") {
  return R"({"id":")" + id + R"(","position":[)" + std::to_string(x) + "," + std::to_string(y) + R"(,0])" + extra +
         R"(,"components":[{"type":"overlap_rec")" + rec + "}," + shape + "]}";
}
const std::string kBox = R"({"type":"box_collider_2d","size":[1,1]})";
const std::string kCircle = R"({"type":"circle_collider_2d","radius":0.5})";
std::string scene_of(const std::vector<std::string>& objs) {
  std::string s = R"({"objects":[)";
  for (size_t i = 0; i < objs.size(); ++i) s += (i ? "," : "") + objs[i];
  return s + "]}";
}

TEST_F(Overlap, ExactShapesWithScalesAndTouchingEdges) {
  using B = Collider2D::Bounds;
  struct Case {
    B a;
    bool ca;
    B b;
    bool cb;
    bool want;
    const char* what;
  };
  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  const Case cases[] = {
      {{0, 0, 1, 1}, false, {2, 0, 1, 1}, false, true, "boxes touching at an edge"},
      {{0, 0, 1, 1}, false, {2.0001f, 0, 1, 1}, false, false, "boxes just apart"},
      {{0, 0, 1, 1}, false, {2, 2, 1, 1}, false, true, "boxes touching at a corner"},
      {{0, 0, 1, 1}, true, {2, 0, 1, 1}, true, true, "circles touching"},
      {{0, 0, 1, 1}, true, {1.5f, 1.5f, 1, 1}, true, false, "circles whose boxes overlap but not they"},
      {{0, 0, 1, 1}, false, {2, 0, 1, 1}, true, true, "circle touching a box side"},
      {{0, 0, 1, 1}, false, {1.8f, 1.8f, 1, 1}, true, false, "circle near a box corner, apart"},
      {{0, 0, 1, 1}, false, {1.5f, 1.5f, 1, 1}, true, true, "circle over a box corner"},
      {{0, 0, 3, 3}, false, {0, 0, 0.5f, 0.5f}, true, true, "circle inside a box"},
      {{0, 0, 1, 1}, false, {nan, 0, 1, 1}, false, false, "a NaN centre overlaps nothing"},
      {{0, 0, inf, inf}, false, {5, 0, 1, 1}, true, false, "an infinite box overlaps nothing"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shapes_overlap(c.a, c.ca, c.b, c.cb), c.want) << c.what;
    EXPECT_EQ(shapes_overlap(c.b, c.cb, c.a, c.ca), c.want) << c.what << " (swapped)";
  }
}

TEST_F(Overlap, CollidersUseTheObjectsWorldScale) {
  // A box 1x1 under a parent scaled 3 reaches 1.5 out; a circle takes the larger scale.
  Harness h(scene_of({R"({"id":"p","scale":[3,1,1],"children":[)" + body("box", 0, 0, kBox) + "]}",
                   body("ring", 2.4f, 0, kCircle, R"(,"scale":[1,2,1])"), body("far", 0, 1.6f, kBox)}));
  h.start();
  h.frames(1);
  auto r = take();
  EXPECT_NE(std::find(r.begin(), r.end(), "box stay ring"), r.end());
  EXPECT_EQ(std::find(r.begin(), r.end(), "box stay far"), r.end());  // y half extent stays 0.5
}

TEST_F(Overlap, StartsGoesOnStopsInOrder) {
  Harness h(scene_of({body("a", 0, 0, kBox), body("b", 0.5f, 0, kCircle), body("c", 5, 0, kBox)}));
  h.start();  // the load frame's step already sees a and b
  EXPECT_EQ(take(), (std::vector<std::string>{"a enter b", "b enter a"}));
  h.frames(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"a stay b", "b stay a"}));
  // c moves onto both while b moves away: stops first, then starts, then goes-on, in creation order.
  h.find("c")->set_position({0.2f, 0, 0});
  h.find("b")->set_position({9, 0, 0});
  h.frames(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"a exit b", "b exit a", "a enter c", "c enter a"}));
  h.frames(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"a stay c", "c stay a"}));
}

TEST_F(Overlap, OrderHoldsForACollidersSwitchedOnAgain) {
  // a's collider comes back after the others: reports still go by creation order.
  Harness h(scene_of({body("a", 0, 0, kBox), body("b", 0.5f, 0, kBox), body("c", -0.5f, 0, kBox)}));
  h.start();
  h.find("a")->get<BoxCollider2D>()->set_enabled(false);
  h.frames(1);
  take();
  h.find("a")->get<BoxCollider2D>()->set_enabled(true);
  h.frames(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"a enter b", "b enter a", "a enter c", "c enter a", "b stay c", "c stay b"}));
}

TEST_F(Overlap, TwoAreasOfOnePlaceReportTwice) {
  Harness h(scene_of({body("pic", 0, 0, kBox), body("place", 0.5f, 0, kBox + "," + kCircle)}));
  h.start();
  take();
  h.frames(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"pic stay place", "place stay pic", "pic stay place", "place stay pic"}));
}

// A component that takes reports, added to an object whose contact goes on,
// takes them from the next report on, after the one the object had.
TEST_F(Overlap, AComponentAddedDuringAContactTakesItsReports) {
  Harness h(scene_of({body("a", 0, 0, kBox), body("b", 0.5f, 0, kBox)}));
  h.start();
  h.frames(1);
  take();
  h.find("a")->add<OverlapRec>();
  h.frames(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"a stay b", "a stay b", "b stay a"}));
}

TEST_F(Overlap, NeedsATriggerOnOneSide) {
  const std::string solid = R"({"type":"box_collider_2d","is_trigger":false})";
  Harness h(scene_of({body("a", 0, 0, solid), body("b", 0.5f, 0, solid), body("t", 0, 0.5f, kBox)}));
  h.start();
  h.frames(1);
  for (const auto& line : take()) EXPECT_NE(line.find('t'), std::string::npos) << line;
}

// What ends a contact, and when its stop goes out.
TEST_F(Overlap, EndsOfAContact) {
  struct Case {
    const char* what;
    std::function<void(Harness&)> act;
    std::vector<std::string> want;  // reports of the frame after the act
  };
  const std::vector<Case> cases = {
      {"collider disabled", [](Harness& h) { h.find("b")->get<BoxCollider2D>()->set_enabled(false); },
       {"a exit b", "b exit a"}},
      {"object deactivated", [](Harness& h) { h.find("b")->set_active(false); }, {"a exit b"}},
      {"moved under an inactive parent", [](Harness& h) { h.find("b")->set_parent(h.world->find_all("off")[0]); },
       {"a exit b"}},
      {"moved under an active parent, still overlapping", [](Harness& h) { h.find("b")->set_parent(h.find("on")); },
       {"a stay b", "b stay a"}},
      {"moved away", [](Harness& h) { h.find("b")->set_position({7, 7, 0}); }, {"a exit b", "b exit a"}},
  };
  for (const Case& c : cases) {
    Harness h(scene_of({body("a", 0, 0, kBox), body("b", 0.5f, 0, kBox), R"({"id":"off","active":false})",
                     R"({"id":"on","position":[3,3,0]})"}));
    h.start();
    h.frames(1);
    take();
    c.act(h);
    auto now = take();  // the stop of a switched-off collider goes out at once
    h.frames(1);
    auto after = take();
    now.insert(now.end(), after.begin(), after.end());
    EXPECT_EQ(now, c.want) << c.what;
    h.frames(1);
    if (c.want.size() == 2 && c.want[0] == "a stay b") continue;
    EXPECT_TRUE(take().empty()) << c.what;
  }
}

TEST_F(Overlap, DestroyedObjectStopsAtTheEndOfTheFrame) {
  Harness h(scene_of({body("a", 0, 0, kBox), body("b", 0.5f, 0, kBox)}));
  h.start();
  take();
  h.world->destroy(h.find("b"));
  h.frames(1);  // still there during this frame's step; gone at its end
  EXPECT_EQ(take(), (std::vector<std::string>{"a stay b", "b stay a", "a exit b"}));
  h.frames(2);
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(h.world->physics().contact_count(), 0u);
}

// Handlers that switch things off inside a report: the loop goes on safely,
// and no pair reports after its stop.
TEST_F(Overlap, HandlersSwitchingThingsOffInsideReports) {
  struct Case {
    const char* act;
    const char* when;
  };
  const Case cases[] = {{"deactivate", "enter"}, {"destroy", "enter"}, {"disable", "enter"},
                        {"self_off", "enter"},   {"deactivate", "stay"}, {"destroy", "stay"},
                        {"disable", "exit"},     {"self_off", "stay"}};
  for (const Case& c : cases) {
    std::string rec = std::string(R"(,"act":")") + c.act + R"(","when":")" + c.when + "\"";
    Harness h(scene_of({body("a", 0, 0, kBox, "", rec), body("b", 0.5f, 0, kBox), body("c", -0.5f, 0, kBox),
                     body("d", 0, 0.5f, kBox)}));
    h.start();
    h.frames(3);
    if (std::string(c.when) == "exit") {
      h.find("b")->set_position({20, 0, 0});
      h.frames(3);
    }
    // Every report to a side of a pair after its exit would be a fault.
    std::set<std::string> ended;
    for (const std::string& line : take()) {
      std::istringstream in(line);
      std::string self, kind, other;
      in >> self >> kind >> other;
      std::string pair = self + ">" + other;
      EXPECT_FALSE(ended.count(pair) && kind != "enter") << c.act << "/" << c.when << ": " << line;
      if (kind == "exit") ended.insert(pair);
      if (kind == "enter") ended.erase(pair);
    }
  }
}

TEST_F(Overlap, RescalingEveryFrameKeepsTheContact) {
  Harness h(scene_of({body("pic", 0, 0, kBox), body("place", 0.6f, 0, kCircle)}));
  h.start();
  take();
  for (int i = 0; i < 120; ++i) {
    float s = 1.0f + 0.5f * std::sin(float(i) * 0.3f);  // 0.5 .. 1.5, always reaching the place
    h.find("pic")->set_local_scale({s, s, 1});
    h.frames(1);
  }
  for (const auto& line : take()) EXPECT_NE(line.find("stay"), std::string::npos) << line;
}

// The grid finds exactly the pairs the plain loop finds, report for report:
// in one compact area (cells in an array) and in clusters far apart (hashed cells).
TEST_F(Overlap, GridMatchesAllPairs) {
  for (float apart : {0.0f, 5000.0f}) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-8, 8), size(0.05f, 2.5f), unit(0, 1);
    auto place = [&](int i, std::mt19937& r) { return Vec3{pos(r) + (i % 3) * apart, pos(r) - (i % 2) * apart, 0}; };
    std::string objs;
    for (int i = 0; i < 150; ++i) {
      Vec3 p = place(i, rng);
      // Grid-aligned spots and exact touching pairs test the cell edges.
      if (i % 10 == 0) p.x = std::round(p.x), p.y = std::round(p.y);
      std::string shape = unit(rng) < 0.5f ? R"({"type":"box_collider_2d","size":[)" + std::to_string(size(rng)) +
                                                 "," + std::to_string(size(rng)) + "]}"
                                           : R"({"type":"circle_collider_2d","radius":)" + std::to_string(size(rng)) + "}";
      if (i % 7 == 0) shape += "," + kCircle;
      if (i == 3) shape = R"({"type":"box_collider_2d","size":[40,3]})";  // larger than any cell
      objs += (i ? "," : "") + body("o" + std::to_string(i), p.x, p.y, shape);
    }
    Harness grid(R"({"objects":[)" + objs + "]}"), all(R"({"objects":[)" + objs + "]}");
    all.world->physics().set_broad_phase(Physics2D::BroadPhase::AllPairs);
    grid.start();
    std::vector<std::string> g = take();
    all.start();
    std::vector<std::string> a = take();
    ASSERT_EQ(g, a);
    std::mt19937 move(11);
    for (int step = 0; step < 40; ++step) {
      for (int k = 0; k < 30; ++k) {
        const int i = int(move() % 150);
        Vec3 p = place(i, move);
        float s = 0.5f + unit(move);
        for (Harness* h : {&grid, &all}) {
          Object* o = h->world->find_all("o" + std::to_string(i))[0];
          o->set_position(p);
          o->set_local_scale({s, s, 1});
        }
      }
      grid.frames(1);
      g = take();
      all.frames(1);
      a = take();
      ASSERT_EQ(g, a) << "apart " << apart << ", step " << step;
      ASSERT_FALSE(g.empty());
    }
  }
}

// Between steps the grid looks again only at colliders that changed and
// keeps the contacts of two that did not: every kind of change, alone or
// after steps where nothing changed, and a switch of the first world's broad
// phase and back, gives exactly the plain loop's reports.
TEST_F(Overlap, GridKeepsOnlyThePairsOfUnchangedColliders) {
  // A 10x10 lattice of pitch 0.9 (neighbours overlap): every fourth a
  // circle, every ninth not a trigger, the last row children of "p".
  std::string objs, kids;
  for (int i = 0; i < 100; ++i) {
    const std::string shape = i % 4 == 0 ? kCircle : kBox;
    const std::string trig = i % 9 == 0 ? R"(,"is_trigger":false})" : "}";
    const std::string obj = body("o" + std::to_string(i), 0.9f * float(i % 10), 0.9f * float(i / 10),
                                 shape.substr(0, shape.size() - 1) + trig);
    std::string& list = i >= 90 ? kids : objs;
    list += (list.empty() ? "" : ",") + obj;
  }
  objs += R"(,{"id":"p","position":[0,0,0],"children":[)" + kids + "]}";
  Harness grid(scene_of({objs})), all(scene_of({objs}));
  all.world->physics().set_broad_phase(Physics2D::BroadPhase::AllPairs);
  grid.start();
  std::vector<std::string> g = take();
  all.start();
  ASSERT_EQ(g, take());
  const char* steps[] = {"still", "move",   "still",  "still", "resize",   "trigger", "still",  "move",
                         "switch", "still", "nan",    "still", "back",     "parent",  "still",  "off",
                         "still", "on",     "allpairs", "move", "grid",   "resize",  "still",  "still",
                         "parent", "trigger", "allpairs", "grid", "move", "still"};
  std::mt19937 rng(5);
  std::vector<int> picked;
  size_t starts = 0, stops = 0;
  for (const std::string step : steps) {
    if (step == "move" || step == "resize" || step == "trigger" || step == "switch" || step == "nan" ||
        step == "off") {  // "back" and "on" act on the last ones picked
      picked.clear();
      for (int k = 0; k < 3; ++k) picked.push_back(int(rng() % 100));
    }
    // Each world changes and steps in turn: switching a collider off reports at once.
    std::vector<std::string> got[2];
    if (step == "allpairs" || step == "grid")
      grid.world->physics().set_broad_phase(step == "grid" ? Physics2D::BroadPhase::Grid : Physics2D::BroadPhase::AllPairs);
    for (Harness* h : {&grid, &all}) {
      for (int i : picked) {
        Object* o = h->world->find_all("o" + std::to_string(i))[0];
        Collider2D* c = o->get<BoxCollider2D>();
        if (!c) c = o->get<CircleCollider2D>();
        if (step == "move") o->set_position(o->position() + Vec3{0.3f, -0.2f, 0});
        if (step == "resize" && i % 4 == 0) o->get<CircleCollider2D>()->radius = 0.2f;
        if (step == "resize" && i % 4 != 0) o->get<BoxCollider2D>()->size = {2.5f, 0.4f, 0};
        if (step == "trigger") c->is_trigger = !c->is_trigger;
        if (step == "switch") c->set_enabled(false), c->set_enabled(true);
        if (step == "off" || step == "on") c->set_enabled(step == "on");
        if (step == "nan" || step == "back") {
          Vec3 at = o->local_position();
          at.x = step == "nan" ? std::nanf("") : 0.9f * float(i % 10);
          o->set_local_position(at);
        }
      }
      if (step == "parent") {
        Object* p = h->world->find_all("p")[0];
        p->set_position(p->position() + Vec3{0.45f, -0.5f, 0});
      }
      h->frames(1);
      got[h == &all] = take();
    }
    ASSERT_EQ(got[0], got[1]) << "at " << step;
    for (const auto& line : got[0]) {
      starts += line.find(" enter ") != std::string::npos;
      stops += line.find(" exit ") != std::string::npos;
    }
  }
  EXPECT_GT(starts, 20u);
  EXPECT_GT(stops, 20u);
}

// Equal colliders make a cell barely larger than one collider; far from the
// origin the grid still files each in one cell (it does not fall back to
// testing all pairs) and still finds exactly the pairs of the plain loop,
// touching edges included.
TEST_F(Overlap, GridStaysExactAndLocalFarFromTheOrigin) {
  const std::string box = R"({"type":"box_collider_2d","size":[0.5,0.5]})";
  const std::string ring = R"({"type":"circle_collider_2d","radius":0.25})";
  for (float centre : {0.0f, 300.0f, 1e5f}) {
    // A 20x20 lattice of pitch 0.5: neighbours touch exactly at their edges;
    // every third object is a circle, every seventh is nudged off the lattice.
    std::string objs;
    for (int i = 0; i < 400; ++i) {
      float x = centre + 0.5f * float(i % 20), y = centre + 0.5f * float(i / 20);
      if (i % 7 == 0) x += 0.125f, y -= 0.25f;
      objs += (i ? "," : "") + body("o" + std::to_string(i), x, y, i % 3 == 0 ? ring : box);
    }
    Harness grid(scene_of({objs})), all(scene_of({objs}));
    all.world->physics().set_broad_phase(Physics2D::BroadPhase::AllPairs);
    grid.start();
    std::vector<std::string> g = take();
    all.start();
    ASSERT_EQ(g, take()) << "centre " << centre;
    ASSERT_GT(g.size(), 1000u) << "centre " << centre;  // touching neighbours report
    std::mt19937 move(3);
    for (int step = 0; step < 5; ++step) {
      for (int k = 0; k < 40; ++k) {
        const int i = int(move() % 400);
        const float dx = 0.125f * float(int(move() % 5) - 2), dy = 0.125f * float(int(move() % 5) - 2);
        for (Harness* h : {&grid, &all}) {
          Object* o = h->world->find_all("o" + std::to_string(i))[0];
          o->set_position(o->position() + Vec3{dx, dy, 0});
        }
      }
      grid.frames(1);
      g = take();
      all.frames(1);
      ASSERT_EQ(g, take()) << "centre " << centre << ", step " << step;
      // Each collider tests only its neighbours: a few per collider, not all 400.
      EXPECT_LT(grid.world->physics().last_tests(), 400u * 12) << "centre " << centre << ", step " << step;
    }
  }
}

TEST_F(Overlap, PickPrefersTheNearestThenTheLaterOne) {
  Harness h(scene_of({body("back", 0, 0, kBox, R"(,"position":[0,0,1])"), body("front", 0, 0, kBox),
                   body("late", 0, 0, kBox), body("off", 0, 0, R"({"type":"box_collider_2d","enabled":false})")}));
  h.start();
  Object* got = h.world->physics().pick(*h.world, {0, 0, 0});
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->name(), "late");
  h.find("late")->set_active(false);
  EXPECT_EQ(h.world->physics().pick(*h.world, {0, 0, 0})->name(), "front");
}

}  // namespace
}  // namespace taman::test
