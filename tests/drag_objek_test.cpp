// drag_objek through scenes and play scripts: Resting, Held, Returning and
// Placed, the release cases, the overlap rules and the easing fractions.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "drag/drag_objek.h"
#include "harness.h"
#include "scene_builder.h"
#include "platform/physics2d.h"
#include "platform/registry.h"

namespace taman::test {
namespace {

std::vector<std::string> g_events;

// Logs each activation of its object, to see feedback restarts.
class EnableLog : public Component {
 public:
  void on_enable() override { g_events.push_back(object().name() + " on"); }
  static void declare(Decl<EnableLog>&) {}
};

struct Reg {
  Reg() {
    register_all();
    add_test_type<EnableLog>("enable_log");
  }
};


// The fruit exercise: an apple under a tray, a basket (its target), a bin tagged "pos".
json fruit(json drag = json::object(), bool with_score = true) {
  json d = {{"type", "drag_objek"},     {"feed_salah", "Bad"},          {"feed_benar", "Good"},
            {"newScale_tempel", {0.8, 0.8, 1}}, {"newScale_drag", {1.5, 1.5, 1}}, {"backspeed", 0.1},
            {"new_z_Trans", -1},        {"new_y_Trans", 0.5},           {"new_x_Trans", 0.25},
            {"nice_drag", true},        {"suara_balik", "sfx_back"},    {"suara_tempel", "sfx_place"},
            {"suara_ambil", "sfx_pick"}, {"suara_salah", "sfx_wrong"},  {"target", {"Basket"}},
            {"skor_tambah", 10},        {"target_colider", false}};
  if (with_score) d["skor"] = "Score";
  d.update(drag);
  json objects = json::array({
      json_obj("cam", {0, 0, -10}, {{{"type", "camera"}, {"size", 5}}}),
      json_obj("sfx_back", {}, sound("back.wav")), json_obj("sfx_place", {}, sound("place.wav")),
      json_obj("sfx_pick", {}, sound("pick.wav")), json_obj("sfx_wrong", {}, sound("wrong.wav")),
      json_obj("Good", {}, {{{"type", "enable_log"}}}, {{"active", false}}),
      json_obj("Bad", {}, {{{"type", "enable_log"}}}, {{"active", false}}),
      json_obj("Score", {}, {{{"type", "skor"}}, {{"type", "text_label"}}}),
      json_obj("Basket", {3, 0, 0}, {box(2, 2), {{"type", "circle_collider_2d"}, {"radius", 1}}}),
      json_obj("Bin", {0, 3, 0}, {box(2, 2)}, {{"tag", "pos"}}),
      json_obj("Tray", {-4, 0, 0}, json::array(),
          {{"children", {json_obj("Apple", {0, -1, 0}, {{{"type", "sprite"}}, box(), d})}}}),
  });
  return {{"objects", objects}};
}

class DragObjek : public ::testing::Test {
 protected:
  void SetUp() override {
    static Reg reg;
    g_events.clear();
  }
  // Runs the script on a fresh scene and fails the test with its failure lines.
  void run(const json& scene, const std::string& script) {
    h = std::make_unique<Harness>(scene.dump());
    h->start();
    auto f = h->play(script);
    std::string all;
    for (auto& l : f) all += l + "\n";
    EXPECT_TRUE(f.empty()) << all;
  }
  drag_objek& apple() { return *h->world->find_all("Apple")[0]->get<drag_objek>(); }
  std::unique_ptr<Harness> h;
};

TEST_F(DragObjek, CorrectDropWithScoreCounter) {
  run(fruit(), R"(
    drag "Apple" "Basket"
    expect trace sound "sfx_pick pick.wav"
    expect trace sound "sfx_place place.wav"
    expect field Score skor.score 10
    wait 2s
    expect position "Tray/Apple" 3.25 0.5 -1
    expect field Apple drag_objek.on_pos true
    expect field Apple drag_objek.dragging false
  )");
  Object* a = h->world->find_all("Apple")[0];
  EXPECT_EQ(a->parent()->name(), "Tray");                     // stays under its old parent
  EXPECT_FLOAT_EQ(a->local_scale().x, 0.8f);                   // placed size
  EXPECT_FALSE(a->get<BoxCollider2D>()->enabled());            // cannot be picked up again
  EXPECT_FALSE(h->find("Basket")->get<BoxCollider2D>()->enabled());  // target_colider false
  EXPECT_FALSE(h->find("Basket")->get<CircleCollider2D>()->enabled());
  EXPECT_TRUE(g_events.empty());                               // feed_benar untouched
  // Placed is final: another press does nothing.
  EXPECT_TRUE(h->play("tap \"Apple\"\nexpect traces sound 2\nexpect field Score skor.score 10").empty());
}

TEST_F(DragObjek, CorrectDropWithoutCounterBecomesChildOfThePlace) {
  run(fruit({{"target_colider", true}}, false), R"(
    drag "Apple" "Basket"
    wait 2s
    expect position "Basket/Apple" 3.25 0.5 -1
  )");
  EXPECT_EQ(g_events, std::vector<std::string>{"Good on"});
  EXPECT_TRUE(h->find("Basket")->get<BoxCollider2D>()->enabled());  // target_colider true keeps it open
}

TEST_F(DragObjek, WrongDropCostsOnePointAndGlidesBack) {
  run(fruit({{"skor_tambah", 5}}), R"(
    drag "Apple" "Bin"
    expect trace sound "sfx_wrong wrong.wav"
    expect field Score skor.score -1
    expect field Apple drag_objek.on_pos false
    expect field Apple drag_objek.benar false
    wait 3s
    expect position Apple -4 -1 0
  )");
  EXPECT_EQ(g_events, std::vector<std::string>{"Bad on"});
  // The same wrong place again: a drop off every place, no feedback, no penalty.
  auto f = h->play("drag \"Apple\" \"Bin\"\nexpect trace sound \"sfx_back back.wav\"\nexpect field Score skor.score -1");
  EXPECT_TRUE(f.empty()) << (f.empty() ? "" : f[0]);
  EXPECT_EQ(g_events.size(), 1u);
  EXPECT_EQ(apple().target_active.get(), h->find("Bin"));  // never cleared
}

TEST_F(DragObjek, LeavingAWrongPlaceAndComingBackInOneDragIsNoPlace) {
  run(fruit(), R"(
    press "Apple"
    move "Bin"
    move "Bin"
    move 640 100
    move 640 100
    move "Bin"
    move "Bin"
    release
    expect trace sound "sfx_back back.wav"
    expect no-trace sound "sfx_wrong wrong.wav"
    expect field Score skor.score 0
  )");
}

TEST_F(DragObjek, LeavingATargetAndComingBackCountsAgain) {
  run(fruit(), R"(
    press "Apple"
    move "Basket"
    move "Basket"
    move 640 100
    move 640 100
    move "Basket"
    move "Basket"
    release
    expect field Score skor.score 10
  )");
}

TEST_F(DragObjek, ListedTargetTaggedPosIsCorrect) {
  json s = fruit();
  for (auto& o : s["objects"])
    if (o["id"] == "Basket") o["tag"] = "pos";
  run(s, "drag \"Apple\" \"Basket\"\nexpect field Score skor.score 10");
}

TEST_F(DragObjek, PictureStartingOnItsTargetIsACorrectDropInPlace) {
  json s = fruit();
  for (auto& o : s["objects"])
    if (o["id"] == "Basket") o["position"] = {-4, -1, 0};
  run(s, "tap \"Apple\"\nexpect field Score skor.score 10\nexpect trace sound \"sfx_place place.wav\"");
}

TEST_F(DragObjek, RestingUntilTheFirstReleaseThenReturning) {
  run(fruit(), "wait 5f");
  Object* a = h->world->find_all("Apple")[0];
  a->set_position({0, -3, 0});  // nothing eases it back while resting
  h->frames(30);
  EXPECT_EQ(a->position(), Vec3(0, -3, 0));
  // A press and release off every place: the return sound, then a 10 % glide per frame.
  EXPECT_TRUE(h->play("tap 100 100\ntap \"Apple\"\nexpect trace sound \"sfx_back back.wav\"").empty());
  Vec3 before = a->local_position();
  h->frames(1);
  Vec3 after = a->local_position();
  EXPECT_NEAR(after.x - before.x, (0 - before.x) * 0.1f, 1e-5);
  h->frames(240);
  EXPECT_NEAR(a->position().x, -4, 1e-3);
  EXPECT_NEAR(a->position().y, -1, 1e-3);
}

TEST_F(DragObjek, HeldPictureFollowsThePointerAtTwiceTheZ) {
  // nice_drag true keeps the grab offset; false puts the pivot under the pointer.
  struct Case {
    bool nice;
    float want_x;
  };
  for (Case c : {Case{true, -4 + 1}, Case{false, -4 + 1 + 0.25f}}) {
    run(fruit({{"nice_drag", c.nice}}), "");
    // Grab a quarter unit right of the pivot (18 px), then move one unit (72 px) right.
    Vec3 s = h->world->world_to_screen({-4, -1, 0});
    Input& in = h->world->input();
    in.pointer = {s.x + 18, s.y, 0};
    in.pointer_down = true;
    h->frames(1);
    in.pointer = {s.x + 18 + 72, s.y, 0};
    h->frames(1);
    Vec3 p = h->world->find_all("Apple")[0]->position();
    EXPECT_NEAR(p.x, c.want_x, 1e-4) << c.nice;
    EXPECT_FLOAT_EQ(p.z, -2);
    EXPECT_NEAR(h->world->find_all("Apple")[0]->local_scale().x, 1 + 0.5f * 0.3f, 1e-6);
  }
}

TEST_F(DragObjek, EasingFractions) {
  // backspeed: snapping covers 3x backspeed of the distance per frame, gliding back 1x; clamped to 1.
  struct Case {
    float backspeed, snap, glide;
  };
  for (Case c : {Case{0.1f, 0.3f, 0.1f}, Case{0.4f, 1, 0.4f}, Case{1.5f, 1, 1}, Case{0, 0, 0}}) {
    run(fruit({{"backspeed", c.backspeed}}), "drag \"Apple\" \"Basket\"");
    Object* a = h->world->find_all("Apple")[0];
    // The release frame ran no easing step yet after lepas (updates follow the pointer).
    Vec3 p0 = a->position();
    h->frames(1);
    Vec3 p1 = a->position();
    EXPECT_NEAR(p1.x - p0.x, (3.25f - p0.x) * c.snap, 1e-4) << c.backspeed;
    // Bin: a wrong drop glides back.
    run(fruit({{"backspeed", c.backspeed}}), "drag \"Apple\" \"Bin\"");
    a = h->world->find_all("Apple")[0];
    p0 = a->local_position();
    h->frames(1);
    p1 = a->local_position();
    EXPECT_NEAR(p1.y - p0.y, (-1 - p0.y) * c.glide, 1e-4) << c.backspeed;
  }
}

TEST_F(DragObjek, PlaceSwitchedOffIsNotSeenByAnotherPicture) {
  json s = fruit();
  json pear = s["objects"][10]["children"][0];
  pear["id"] = pear["name"] = "Pear";
  pear["position"] = {0, 1, 0};
  s["objects"][10]["children"].push_back(pear);
  run(s, R"(
    drag "Apple" "Basket"
    wait 10f
    drag "Pear" "Basket"
    expect field Score skor.score 10
    expect trace sound "sfx_back back.wav"
  )");
}

}  // namespace
}  // namespace taman::test
