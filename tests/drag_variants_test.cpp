// The drag variants through scenes and play scripts: each one's overlap,
// end-of-overlap and release rules, the eased held step, and content checks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "drag/drag_common.h"
#include "drag/drag_variants.h"
#include "harness.h"
#include "scene_builder.h"
#include "platform/animator.h"
#include "platform/registry.h"

namespace taman::test {
namespace {



// A picture "Pic" at (-4,-1) carrying `drag`, a listed place "Plate" at (3,0),
// an object named "pos" at (0,3) and one tagged "pos" named "Bin" at (0,-3).
json drag_scene(json drag, json extra_objects = json::array()) {
  json common = {{"newScale_tempel", {0.8, 0.8, 1}}, {"newScale_drag", {1.5, 1.5, 1}}, {"backspeed", 0.1},
                 {"new_z_Trans", -1}, {"target", {"Plate"}}};
  // `drag` brings the type and replaces whole values: a target list given there stands in for
  // {"Plate"} instead of adding to it. A null replaces its key too, which the content error test
  // relies on.
  common.update(drag);
  // Tray is reached as objects[11], so an entry added before it shifts that index; extra objects
  // go to the end. The animators of Plate and Pic start switched off so that a test can see them
  // come on.
  json objects = json::array({
      json_obj("cam", {0, 0, -10}, {{{"type", "camera"}, {"size", 5}}}),
      json_obj("sfx_back", {}, sound("back.wav")), json_obj("sfx_place", {}, sound("place.wav")),
      json_obj("sfx_wrong", {}, sound("wrong.wav")),
      json_obj("Good", {}, json::array(), {{"active", false}}), json_obj("Bad", {}, json::array(), {{"active", false}}),
      json_obj("Shown", {}, json::array(), {{"active", false}}),
      json_obj("Score", {}, {{{"type", "skor"}}, {{"type", "text_label"}}}),
      json_obj("Plate", {3, 0, 0}, {box(2, 2), {{"type", "circle_collider_2d"}, {"radius", 1}}, {{"type", "animator"}, {"enabled", false}}}),
      json_obj("pos", {0, 3, 0}, {box(2, 2)}),
      json_obj("Bin", {0, -3, 0}, {box(2, 2)}, {{"tag", "pos"}}),
      json_obj("Tray", {0, 0, 0}, json::array(),
          {{"children", {json_obj("Pic", {-4, -1, 0}, {box(), {{"type", "animator"}, {"enabled", false}}, common})}}}),
  });
  for (auto& o : extra_objects) objects.push_back(o);
  return {{"objects", objects}};
}

json skor_pic(json more = json::object()) {
  json d = {{"type", "drag_objek_skor"}, {"suara_balik", "sfx_back"}, {"suara_tempel", "sfx_place"},
            {"skor", "Score"}, {"skor_tambah", 10}};
  d.update(more);
  return d;
}
json copy_pic(json more = json::object()) {
  json d = {{"type", "drag_copy"}, {"suara_balik", "sfx_back"}, {"suara_tempel", "sfx_place"},
            {"suara_salah", "sfx_wrong"}, {"feed_benar", "Good"}, {"feed_salah", "Bad"}};
  d.update(more);
  return d;
}
json active_pic(json more = json::object()) {
  json d = {{"type", "drag_active"}, {"objek_active", {"Shown"}}, {"colider_target", true}};
  d.update(more);
  return d;
}
json anim_pic(json more = json::object()) {
  json d = {{"type", "drag_objek_anim"}, {"objek_animasi", {"Plate"}}};
  d.update(more);
  return d;
}

class DragVariants : public ::testing::Test {
 protected:
  void SetUp() override { register_all(); }
  void run(const json& s, const std::string& script) {
    // A second run in the same test replaces the whole world, so object pointers taken before it
    // must not be used afterwards; look them up again.
    h = std::make_unique<Harness>(s.dump());
    h->start();
    auto f = h->play(script);
    std::string all;
    for (auto& l : f) all += l + "\n";
    EXPECT_TRUE(f.empty()) << all;
  }
  Object* pic() { return h->world->find_all("Pic")[0]; }
  std::unique_ptr<Harness> h;
};

TEST_F(DragVariants, SkorEveryPlaceAcceptsOnlyATargetScores) {
  // "pos" is accepted by its name: the place sound plays and the picture eases onto it, but the
  // counter stays at 0, because only the listed Plate earns the 10 points.
  run(drag_scene(skor_pic()), R"(
    drag "Pic" "pos"
    expect trace sound "sfx_place place.wav"
    expect field Score skor.score 0
    wait 2s
    expect position Pic 0 3 -1
  )");
  EXPECT_FALSE(pic()->get<BoxCollider2D>()->enabled());
  EXPECT_FALSE(h->find("pos")->get<BoxCollider2D>()->enabled());
  run(drag_scene(skor_pic()), "drag \"Pic\" \"Plate\"\nexpect field Score skor.score 10\nwait 2s\nexpect position Pic 3 0 -1");
  EXPECT_FALSE(h->find("Plate")->get<CircleCollider2D>()->enabled());
  // Tagged "pos" under another name is no place for this variant.
  run(drag_scene(skor_pic()), "drag \"Pic\" \"Bin\"\nexpect trace sound \"sfx_back back.wav\"\nwait 3s\nexpect position Pic -4 -1 0");
}

// A press leaves two pictures in the scene, the held one and its copy. After a wrong or missed
// drop one of them goes away, hence the count of 1.
TEST_F(DragVariants, CopyRecognisesPosByNameAndRemembersAWrongPlace) {
  // Passing over "pos" and letting go in empty space is still a wrong drop.
  run(drag_scene(copy_pic()), R"(
    press "Pic"
    move "pos"
    wait 30f
    move 640 100
    wait 30f
    release
    expect trace sound "sfx_wrong wrong.wav"
    expect active Bad true
    expect count Pic 1
  )");
  // Passing over the listed plate and leaving it clears it: a missed drop.
  run(drag_scene(copy_pic()), R"(
    press "Pic"
    move "Plate"
    wait 30f
    move 640 100
    wait 30f
    release
    expect trace sound "sfx_back back.wav"
    expect active Good false
    expect count Pic 1
  )");
  // Tagged "pos" under another name: a missed drop.
  run(drag_scene(copy_pic()), "drag \"Pic\" \"Bin\"\nexpect trace sound \"sfx_back back.wav\"");
}

TEST_F(DragVariants, CopySourceNeverRunsOut) {
  // A correct drop switches its place off, so five pictures need five places.
  json slots = json::array(), names = json::array();
  std::string five_hits, five_misses;
  for (int i = 0; i < 5; ++i) {
    std::string n = "Slot" + std::to_string(i);
    slots.push_back(json_obj(n, {float(i) * 1.5f - 3, 3, 0}, {box()}));
    names.push_back(n);
    // Spot has no box, so it is only a point to let go at and counts as no place. It is added
    // once, in the first pass.
    if (i == 0) slots.push_back(json_obj("Spot", {1, -4.5f, 0}));
    // The path Tray/Pic picks the source: placed pictures are also named Pic but sit under their
    // slots.
    five_hits += "drag \"Tray/Pic\" \"" + n + "\" 1\nwait 5f\n";
    five_misses += "drag \"Tray/Pic\" \"Spot\" 1\nwait 5f\n";
  }
  run(drag_scene(copy_pic({{"target", names}}), slots), five_hits + "expect count Pic 6\nexpect active Good true");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(h->find("Slot" + std::to_string(i))->child_count(), 1u) << i;
  Object* source = h->find("Tray")->child(0);
  EXPECT_EQ(source->name(), "Pic");
  EXPECT_EQ(source->position(), Vec3(-4, -1, 0));
  EXPECT_TRUE(source->get<drag_copy>()->dragging);
  // The five sounds are one for each miss, so making the copy on a press adds none.
  run(drag_scene(copy_pic({{"target", names}}), slots), five_misses + "expect count Pic 1\nexpect traces sound 5");
}

TEST_F(DragVariants, CopyIsMadeBeforeThePressAtSiblingIndexZero) {
  json s = drag_scene(copy_pic());
  s["objects"][11]["children"].push_back(json_obj("Other", {5, 5, 0}));
  run(s, "press \"Pic\"");
  Object* tray = h->find("Tray");
  // The new copy takes index 0, which moves the pressed picture to 1 and Other to 2.
  ASSERT_EQ(tray->child_count(), 3u);
  EXPECT_EQ(tray->child(0)->name(), "Pic");
  EXPECT_EQ(tray->child(0)->position(), Vec3(-4, -1, 0));
  EXPECT_NE(tray->child(0), tray->child(1));
  // The copy is ready to be picked up itself, so the tray has a fresh source while the first
  // picture is still held.
  EXPECT_TRUE(tray->child(0)->get<drag_copy>()->dragging);
  EXPECT_EQ(tray->child(0)->get<drag_copy>()->target.size(), 1u);
}

TEST_F(DragVariants, ActiveShowsItsListAndHidesOnAnyPlace) {
  for (const char* place : {"Plate", "Bin"}) {
    run(drag_scene(active_pic()), std::string("drag \"Pic\" \"") + place + "\"\nexpect active Shown true\nexpect active Pic false");
    EXPECT_FALSE(pic()->get<BoxCollider2D>()->enabled());
    EXPECT_TRUE(h->find(place)->get<BoxCollider2D>()->enabled());  // colider_target true
  }
  // Off every place: no sound, glides back; "pos" by name alone is no place here.
  run(drag_scene(active_pic()), "drag \"Pic\" \"pos\"\nexpect traces sound 0\nexpect active Shown false\nwait 3s\nexpect position Pic -4 -1 0");
}

TEST_F(DragVariants, AnimSwitchesAnimatorsOnAndStaysWhereLetGo) {
  struct Case {
    bool pindah;
    const char* parent;
  };
  for (Case c : {Case{false, "Tray"}, Case{true, "Plate"}}) {
    // Letting go 0.2 left of the plate's centre at x 3 tells a picture that stays where it was
    // dropped from one that eases to the centre.
    run(drag_scene(anim_pic({{"pindahparent", c.pindah}})), "drag \"Pic\" 842 360\nwait 1s");  // (2.8, 0): on the plate
    EXPECT_TRUE(h->find("Plate")->get<Animator>()->enabled());
    EXPECT_TRUE(pic()->get<Animator>()->enabled());
    EXPECT_EQ(pic()->parent()->name(), c.parent);
    Vec3 p = pic()->position();
    h->find("Plate")->set_position({3, 1, 0});  // the plate moves: only a child follows
    EXPECT_NEAR(pic()->position().y - p.y, c.pindah ? 1 : 0, 1e-5);
    EXPECT_NE(p.x, 3.0f);  // not eased onto the place
  }
}

TEST_F(DragVariants, EasedHeldStepDoublesOnceTheSizeRoundsToTheDragSize) {
  struct Case {
    float drag_x;
    int doubles_from;  // the first frame of 60 %, or -1
  };
  // After n steps of 30 % the size is 1.5 - 0.5 * 0.7^n: 1.4931 after 12 steps and 1.4952 after
  // 13, the first to round to 1.50, hence 13. The size 1.234 has a third decimal, so no value
  // rounded to two decimals equals it and the step never doubles.
  for (Case c : {Case{1.5f, 13}, Case{1.234f, -1}}) {
    run(drag_scene(skor_pic({{"newScale_drag", {c.drag_x, c.drag_x, 1}}})), "");
    Input& in = h->world->input();
    // Pressing exactly on the pivot leaves no grab offset, so the picture heads for x 4 itself and
    // its progress can be measured against 4.
    in.pointer = h->world->world_to_screen({-4, -1, 0});
    in.pointer_down = true;
    h->frames(1);
    in.pointer = h->world->world_to_screen({4, -1, 0});
    for (int k = 1; k <= 20; ++k) {
      float x0 = pic()->position().x;
      h->frames(1);
      // The share of the remaining way covered in this frame: from x -4, a 30 % step covers 2.4 of
      // the 8 units and ends at -1.6.
      float f = (pic()->position().x - x0) / (4 - x0);
      float want = (c.doubles_from > 0 && k >= c.doubles_from) ? 0.6f : 0.3f;
      EXPECT_NEAR(f, want, 1e-3) << c.drag_x << " frame " << k << " scale " << pic()->local_scale().x;
    }
  }
  // backspeed 0: a held variant picture does not move at all.
  run(drag_scene(skor_pic({{"backspeed", 0}})), "press \"Pic\"\nmove 900 600\nmove 900 600\nexpect position Pic -4 -1 0");
}

TEST_F(DragVariants, RoundingToTwoDecimalsTiesToEven) {
  struct Case {
    float in, out;
  };
  // 0.125 and 0.375 are exact in binary and so are true ties: 12.5 goes to 12 and 37.5 to 38.
  // 2.675f is really about 2.67499995, no tie, and goes down. Multiplied by 100 in float it would
  // become 267.5 and end as 2.68, so the scaling needs more precision than float.
  for (Case c : {Case{0.125f, 0.12f}, Case{0.375f, 0.38f}, Case{-0.125f, -0.12f}, Case{1.494f, 1.49f},
                 Case{1.495f, 1.5f}, Case{1.5f, 1.5f}, Case{2.675f, 2.67f}})
    EXPECT_EQ(drag::round2_even(c.in), c.out) << c.in;
}

TEST_F(DragVariants, RequiredReferencesAreContentErrors) {
  struct Case {
    json pic;
    const char* field;
  };
  // Null stands for a missing reference; Good has no box to serve as a target, and Bin has no
  // animator to switch on.
  const Case cases[] = {
      {skor_pic({{"suara_tempel", nullptr}}), "suara_tempel"},
      {skor_pic({{"skor", nullptr}}), "skor"},
      {copy_pic({{"feed_salah", nullptr}}), "feed_salah"},
      {copy_pic({{"suara_salah", nullptr}}), "suara_salah"},
      {active_pic({{"objek_active", {"Shown", nullptr}}}), "objek_active"},
      {active_pic({{"target", {"Good"}}}), "target"},
      {anim_pic({{"objek_animasi", {"Bin"}}}), "objek_animasi"},
  };
  for (const Case& c : cases) {
    // This local h hides the fixture's h, which stays empty in this test, so run() and pic()
    // cannot be used here.
    Harness h(drag_scene(c.pic).dump());
    h.start();
    EXPECT_EQ(h.world->scene_name(), "") << c.field;
    bool named = false;
    // One single line has to name both the object's path and the field; the two spread over
    // separate lines do not count.
    for (const auto& l : h.log_lines())
      named = named || (l.find("Tray/Pic") != std::string::npos && l.find(c.field) != std::string::npos);
    EXPECT_TRUE(named) << c.field;
  }
}

}  // namespace
}  // namespace taman::test
