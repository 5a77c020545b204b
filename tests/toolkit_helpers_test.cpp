// Animation and transform helpers: playing and freezing animators, triggers
// from a press, scale / position / colour / scroll-bar / field setters, the
// glide to a target, and hover captions.
#include <gtest/gtest.h>

#include <cmath>

#include "harness.h"
#include "platform/animator.h"
#include "platform/sprite.h"
#include "platform/ui.h"
#include "platform/widgets.h"
#include "scene_builder.h"
#include "toolkit/helpers.h"

namespace taman::test {
namespace {

// A looping clip that moves the object 1 unit a second along x.
json walker() {
  // Drives the helper components through small scenes and checks what they did to other objects. A
  // test describes its objects as JSON, scene() adds a camera, the harness starts the world, and
  // run() plays pointer scripts such as "press B" between checks. The clip is linear, so an
  // object's x equals the seconds its animator has played, which lets tests read playing time from
  // a position. The error tests at the end build their JSON without scene() and compare the exact
  // messages.
  return {{"type", "animator"},
          {"states", {{{"name", "walk"}, {"loop", true}, {"length", 10},
                       {"keys", {{{"t", 0}, {"position", {0, 0, 0}}}, {{"t", 10}, {"position", {10, 0, 0}}}}}}}}};
}

// The camera goes first and shifts the index of the objects after it by one. Tests that check
// paths such as /objects/2 therefore write their JSON themselves.
std::string scene(json objs) {
  json all = {json_obj("cam", {0, 0, -10}, {{{"type", "camera"}}})};
  for (auto& o : objs) all.push_back(o);
  return json{{"objects", all}}.dump();
}

// A failing script step is reported together with the script but does not stop the test, so the
// checks after it still run.
std::vector<std::string> run(Harness& h, const std::string& script) {
  auto fails = h.play(script);
  EXPECT_EQ(fails, std::vector<std::string>{}) << script;
  return fails;
}

// Both the object and its animator must exist, as neither pointer is checked.
Animator& anim(Harness& h, const char* name) { return *h.find(name)->get<Animator>(); }

// --- animators ----------------------------------------------------------------------------

TEST(PlayAnim, PlaysOnExactlyOneOfPressAndRelease) {
  // The same scene runs with both settings. A starts frozen through stop_on_awake, so a speed of 1
  // can only come from the press or the release under test.
  for (bool onmousedown : {false, true}) {
    SCOPED_TRACE(onmousedown);
    Harness h(scene({json_obj("A", {-5, 0, 0}, {walker()}),
                     json_obj("B", {3, 0, 0}, {box(2, 2), {{"type", "play_anim"}, {"animasi", {"A"}}, {"stop_on_awake", true},
                                                         {"onmousedown", onmousedown}}})}));
    h.start();
    EXPECT_EQ(anim(h, "A").speed, 0);  // frozen on becoming active
    run(h, "press B");
    EXPECT_EQ(anim(h, "A").speed, onmousedown ? 1 : 0);
    // Frozen again, so that the release is judged by itself and not by what the press left behind.
    anim(h, "A").speed = 0;
    run(h, "release B");
    EXPECT_EQ(anim(h, "A").speed, onmousedown ? 0 : 1);
  }
}

TEST(PlayAnim, AFrozenAnimationResumesFromTheFrameWhereItStopped) {
  Harness h(scene({json_obj("A", {0, 0, 0}, {walker()}),
                   json_obj("B", {3, 0, 0}, {box(), {{"type", "play_anim"}, {"animasi", {"A"}}}}),
                   json_obj("C", {0, 3, 0}, {walker(), {{"type", "pausenplay_anim"}}})}));
  // Quarter-second frames: start() runs the first one, so three more make 1 s and x = 1. The eight
  // frozen frames would add 2 s if time still ran, and the one after resuming gives 1.25.
  h.world->set_frame_time(0.25f);
  h.start();
  h.frames(3);  // 1 s in
  // play_anim on B controls an animator on another object, named in its list, while
  // pausenplay_anim controls the one on its own object.
  auto* pa = h.find("B")->get<play_anim>();
  auto* pp = h.find("C")->get<pausenplay_anim>();
  pa->stop_animasi();
  pp->pauseanim();
  h.frames(8);
  EXPECT_FLOAT_EQ(h.find("A")->local_position().x, 1);
  EXPECT_FLOAT_EQ(h.find("C")->local_position().x, 1);
  pa->play_animasi();
  pp->playanim();
  h.frames(1);
  EXPECT_FLOAT_EQ(h.find("A")->local_position().x, 1.25f);
  EXPECT_FLOAT_EQ(h.find("C")->local_position().x, 1.25f);
  EXPECT_EQ(anim(h, "A").current, "walk");
}

TEST(ButtonAnimtrigger, ListModeIgnoresTheSingleObjectAndTheReverse) {
  struct Case {
    bool onarray, ondown;
  };
  // All four combinations run: onarray picks who gets the trigger, A1 and A2 or A3 alone, and
  // ondown picks whether the press or the release sends it.
  for (Case c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
    SCOPED_TRACE(testing::Message() << "onarray " << c.onarray << " ondown " << c.ondown);
    Harness h(scene({json_obj("A1", {-6, 3, 0}, {walker()}), json_obj("A2", {-6, 0, 0}, {walker()}), json_obj("A3", {-6, -3, 0}, {walker()}),
                     json_obj("B", {3, 0, 0}, {box(2, 2), {{"type", "button_animtrigger"}, {"obj", {"A1", "A2"}}, {"anim_obj", "A3"},
                                                         {"anim_trigger", "go"}, {"onarray", c.onarray}, {"ondown", c.ondown}}})}));
    h.start();
    auto set = [&] {
      return std::vector<bool>{anim(h, "A1").has_trigger("go"), anim(h, "A2").has_trigger("go"), anim(h, "A3").has_trigger("go")};
    };
    std::vector<bool> want = c.onarray ? std::vector<bool>{true, true, false} : std::vector<bool>{false, false, true};
    run(h, "press B");
    EXPECT_EQ(set(), c.ondown ? want : std::vector<bool>(3, false));
    // Clearing between the two halves shows which of them sent the trigger; one left from the
    // press would otherwise pass for the release's.
    for (const char* n : {"A1", "A2", "A3"}) anim(h, n).triggers.clear();
    run(h, "release B");
    EXPECT_EQ(set(), c.ondown ? std::vector<bool>(3, false) : want);
  }
}

// --- setters ------------------------------------------------------------------------------

TEST(Setscale, WaitsTwoPoint9999SecondsAfterEachActivation) {
  Harness h(scene({json_obj("T", {0, 0, 0}),
                   json_obj("S", {0, 0, 0}, {{{"type", "setscale"}, {"onstart", true}, {"onwait", true}, {"obj", {"T"}}, {"size", {2, 3, 1}}}},
                       {{"active", false}})}));
  h.start();
  // S starts inactive, and find() may not return it then, so it is looked up through find_all() as
  // a fallback.
  Object* s = h.find("S") ? h.find("S") : h.world->find_all("S")[0];
  Object* t = h.find("T");
  // One frame of 2.99995 s: past 2.9999, short of 3.
  h.world->set_frame_time(2.99995f);
  s->set_active(true);
  h.frames(1);
  EXPECT_FLOAT_EQ(t->local_scale().x, 2);
  EXPECT_FLOAT_EQ(t->local_scale().y, 3);
  // Deactivated before the wait is over: no scale. Each activation starts afresh.
  t->set_local_scale({1, 1, 1});
  // One-second frames make the waits easy to count. S is switched off after 2 s, and the two
  // frames while it is inactive must not finish the wait.
  h.world->set_frame_time(1);
  s->set_active(false);
  s->set_active(true);
  h.frames(2);
  s->set_active(false);
  h.frames(2);
  EXPECT_FLOAT_EQ(t->local_scale().x, 1);
  // If the earlier 2 s still counted, the scale would change within the next two frames. It
  // changes in the third, when the new wait alone has reached 3 s.
  s->set_active(true);
  h.frames(2);
  EXPECT_FLOAT_EQ(t->local_scale().x, 1);
  h.frames(1);
  EXPECT_FLOAT_EQ(t->local_scale().x, 2);
}

TEST(Setscale, WithoutOnstartItScalesOnlyOnPresses) {
  for (bool ondown : {true, false}) {
    Harness h(scene({json_obj("T", {-5, 0, 0}),
                     json_obj("S", {3, 0, 0}, {box(2, 2), {{"type", "setscale"}, {"ondown", ondown}, {"onwait", true}, {"obj", {"T"}}, {"size", {2, 2, 1}}}})}));
    h.start();
    // Longer than the 2.9999 s wait, so a timer started without onstart would show up here.
    run(h, "wait 4s");
    EXPECT_FLOAT_EQ(h.find("T")->local_scale().x, 1);
    run(h, "press S");
    // With ondown the scale is there right after the press although onwait is true: the wait does
    // not hold back presses. Without ondown the press alone changes nothing.
    EXPECT_FLOAT_EQ(h.find("T")->local_scale().x, ondown ? 2 : 1);
  }
}

TEST(SetPos, OneAxisStepThenTheSourcesWorldPosition) {
  struct Case {
    bool x, y, z, copy;
    Vec3 want;  // local position of the moved object, a child of P at (100, 0, 0)
  };
  // One axis moves at most, taken in the order x, y, z: with all three set only x changes, and
  // with none set z moves all the same. In the last case the copy follows and overrides the step:
  // the world position (7, 8, 9) under a parent at x = 100 is the local x 7 - 100 = -93.
  for (Case c : {Case{true, false, false, false, {10, 2, 3}}, Case{true, true, true, false, {10, 2, 3}},
                 Case{false, true, false, false, {1, 20, 3}}, Case{false, false, false, false, {1, 2, 30}},
                 Case{false, false, true, false, {1, 2, 30}}, Case{true, false, false, true, {-93, 8, 9}}}) {
    SCOPED_TRACE(testing::Message() << c.x << c.y << c.z << c.copy);
    // O hangs under a parent away from the origin so that local and world positions differ;
    // otherwise the axis step and the copy could not be told apart.
    Harness h(scene({json_obj("P", {100, 0, 0}, json::array(), {{"children", {json_obj("O", {1, 2, 3})}}}), json_obj("Src", {7, 8, 9}),
                     json_obj("B", {3, 0, 0}, {box(2, 2), {{"type", "set_pos"}, {"obj", {"O"}}, {"pos", {"Src"}}, {"pos_x", 10}, {"pos_y", 20},
                                                         {"pos_z", 30}, {"set_x", c.x}, {"set_y", c.y}, {"set_z", c.z}, {"Set_Pos", c.copy}}})}));
    h.start();
    run(h, "tap B");
    Vec3 p = h.find("O")->local_position();
    EXPECT_FLOAT_EQ(p.x, c.want.x);
    EXPECT_FLOAT_EQ(p.y, c.want.y);
    EXPECT_FLOAT_EQ(p.z, c.want.z);
  }
}

TEST(SetColor, RecoloursWhatIsSetAndSkipsWhatIsNot) {
  Harness h(scene({json_obj("Sp", {0, 0, 0}, {{{"type", "sprite"}}}), json_obj("Im", {0, 2, 0}, {{{"type", "image"}}}),
                   json_obj("Only", {0, 0, 0}, {{{"type", "set_color"}, {"color1", {1, 0, 0, 1}}, {"color2", {0, 0, 1, 1}}, {"sprite", "Sp"}}}),
                   json_obj("Both", {0, 0, 0}, {{{"type", "set_color"}, {"color1", {0, 1, 0, 1}}, {"color2", {0, 0, 1, 0.5}}, {"sprite", "Sp"}, {"gambar", "Im"}}})}));
  h.start();
  // References to the live fields, so each check below reads the colour as the last call left it.
  Color& sp = h.find("Sp")->get<Sprite>()->color;
  Color& im = h.find("Im")->get<Image>()->color;
  // Only names no image: set1() must cope with the unset reference, and the image keeps its white.
  h.find("Only")->get<set_color>()->set1();
  EXPECT_EQ(sp, (Color{1, 0, 0, 1}));
  EXPECT_EQ(im, (Color{1, 1, 1, 1}));
  h.find("Both")->get<set_color>()->set1();
  EXPECT_EQ(sp, (Color{0, 1, 0, 1}));
  EXPECT_EQ(im, (Color{0, 1, 0, 1}));
  h.find("Both")->get<set_color>()->set2();
  EXPECT_EQ(im, (Color{0, 0, 1, 0.5f}));
}

TEST(Setvaluescroll, OnActivationAndOnReleaseUnlessUntouch) {
  for (bool untouch : {false, true}) {
    Harness h(scene({json_obj("Bar", {0, 3, 0}, {{{"type", "scroll_bar"}, {"width", 4}, {"height", 0.5}}}),
                     json_obj("S", {3, 0, 0}, {box(2, 2), {{"type", "setvaluescroll"}, {"scroll", "Bar"}, {"value", 0.75}, {"onstart", true}, {"untouch", untouch}}})}));
    h.start();
    ScrollBar* bar = h.find("Bar")->get<ScrollBar>();
    // The value is set on activation in both rounds; untouch turns off the release alone.
    EXPECT_FLOAT_EQ(bar->value, 0.75f);
    // Moved away from 0.75 first, so the tap has something to restore.
    bar->set_value(0.1f);
    run(h, "tap S");
    EXPECT_FLOAT_EQ(bar->value, untouch ? 0.1f : 0.75f);
  }
}

TEST(ResetField, EmptiesEveryFieldOnRelease) {
  Harness h(scene({json_obj("F1", {0, 3, 0}, {{{"type", "text_input"}, {"text", "Ani"}}}),
                   json_obj("F2", {0, 2, 0}, {{{"type", "rich_text_input"}, {"text", "<b>12</b>"}}}),
                   json_obj("R", {3, 0, 0}, {box(2, 2), {{"type", "reset_field"}, {"field", {"F1", "F2"}}}})}));
  h.start();
  // The first expectation comes while the button is held: the press must leave the text alone, and
  // the release empties both kinds of field.
  run(h, "press R\nexpect text F1 Ani\nrelease\nexpect text F1 \"\"\nexpect text F2 \"\"");
}

// --- move_lerp ------------------------------------------------------------------------------

std::string glide_scene(float speed, bool jalan = false) {
  // Home holds the inactive Flower, which arrival must show. Rock is not the target and sits off
  // the straight path from Bug to Home, so Bug meets it only when a test puts it there.
  return scene({json_obj("Home", {10, 0, 0}, {box(2, 2)}, {{"children", {json_obj("Flower", {0, 2, 0}, json::array(), {{"active", false}})}}}),
                json_obj("Rock", {5, 4, 0}, {box(1, 1)}),
                json_obj("Bug", {0, 0, 0}, {box(1, 1), {{"type", "move_lerp"}, {"target", "Home"}, {"speed", speed}, {"jalan", jalan}}})});
}

TEST(MoveLerp, EasesTheFractionSpeedOfTheWayEachFrame) {
  struct Case {
    float speed;
    float x1, x2;  // x after the first and second gliding frame
  };
  // With speed 0.1 the first frame covers a tenth of 10 and the second a tenth of the remaining 9,
  // giving 1 and then 1.9. Speeds above 1 act as 1 and do not overshoot; negative ones act as 0
  // and do not move it backwards.
  for (Case c : {Case{0.1f, 1, 1.9f}, Case{1, 10, 10}, Case{2.5f, 10, 10}, Case{0, 0, 0}, Case{-1, 0, 0}}) {
    SCOPED_TRACE(c.speed);
    Harness h(glide_scene(c.speed, true));
    h.world->set_frame_time(1);
    h.start();  // jalan set in the scene: the first frame glides already
    EXPECT_NEAR(h.find("Bug")->position().x, c.x1, 1e-5);
    // At speed 1 and above Bug is already on its target, and the next frame could hide it and put
    // it back, so there is no second position to compare.
    if (c.speed < 1) {
      h.frames(1);
      EXPECT_NEAR(h.find("Bug")->position().x, c.x2, 1e-5);
    }
  }
}

TEST(MoveLerp, ArrivingHidesItPutsItBackAndShowsTheTargetsFirstChild) {
  Harness h(glide_scene(0.5f));
  h.start();
  Object* bug = h.find("Bug");
  run(h, "wait 5f");
  EXPECT_FLOAT_EQ(bug->position().x, 0);  // not tapped yet
  // Passing over the rock's trigger area changes nothing.
  bug->set_position({5, 4, 0});
  run(h, "wait 2f");
  EXPECT_TRUE(bug->active());
  bug->set_position({0, 0, 0});
  // Each frame halves the way left: 5, 7.5, 8.75 and so on. Ten frames would still end short of
  // 10, so arrival depends on Home's trigger area and not on reaching its centre.
  run(h, "tap Bug\nwait 10f");
  EXPECT_FALSE(bug->active());
  EXPECT_FLOAT_EQ(bug->position().x, 0);
  EXPECT_TRUE(h.find("Flower"));
  // The flag survives the arrival, which is why showing Bug again starts a new glide without a
  // tap.
  EXPECT_TRUE(bug->get<move_lerp>()->jalan);
  // Shown again, it glides at once, from where it started.
  bug->set_active(true);
  h.frames(1);
  // One frame at speed 0.5 covers half of the 10 units from the start; a glide resumed from where
  // Bug arrived would be far beyond 5.
  EXPECT_NEAR(bug->position().x, 5, 1e-4);
}

// --- hover_keterangan -----------------------------------------------------------------------

TEST(HoverKeterangan, LeavingClearsTheLabelWhateverItShowsThen) {
  // In hover_keterangan, nama is the caption and name refers to the label showing it. Cat and Dog
  // share one label, so moving between them must end with the new caption and not with the old
  // one's clearing.
  Harness h(scene({json_obj("Cap", {0, 4, 0}, {{{"type", "text_label"}}}),
                   json_obj("Cat", {-4, 0, 0}, {box(2, 2), {{"type", "hover_keterangan"}, {"nama", "Kucing"}, {"name", "Cap"}}}),
                   json_obj("Dog", {4, 0, 0}, {box(2, 2), {{"type", "hover_keterangan"}, {"nama", "Anjing"}, {"name", "Cap"}}, {{"type", "hover"}}})}));
  h.start();
  run(h, "move Cat\nexpect text Cap Kucing\nmove Dog\nexpect text Cap Anjing\nmove 640 700\nexpect text Cap \"\"");
  run(h, "move Cat");
  // Another text replaces the caption while the pointer is still on Cat. Leaving empties the label
  // anyway, without comparing or restoring what it held.
  h.find("Cap")->get<TextLabel>()->set_text("lain");
  run(h, "move 640 700\nexpect text Cap \"\"");
}

// --- content errors -------------------------------------------------------------------------

struct ErrCase {
  // Becomes the test's name through the generator at the end of the instantiation, so it must be
  // unique and made of letters, digits and underscores.
  const char* what;
  json comp;  // on object "X" (box collider first), next to "A" (animator) and "N" (nothing)
  std::string line;
};

class HelperErrors : public ::testing::TestWithParam<ErrCase> {};

TEST_P(HelperErrors, OneLocatedLine) {
  const ErrCase& c = GetParam();
  Harness h(R"({"objects":[]})");
  // N gives the cases an object without the part they need, such as an animator or a text field.
  std::string text = json{{"objects", {json_obj("A", {0, 0, 0}, {walker()}), json_obj("N", {0, 0, 0}), json_obj("X", {0, 0, 0}, {box(), c.comp})}}}.dump();
  auto errors = scene_errors(*h.world, text);
  // Compares the whole list, so a second message about the same mistake fails the test as well.
  EXPECT_EQ(errors, std::vector<std::string>{c.line});
}

// Both indexes count from 0: X is the third object, and the component under test follows its box
// collider.
const std::string kX = "t.json: /objects/2/components/1";
// Each row breaks one rule and leaves the rest in order. The target without a child, for example,
// is X itself, whose collider is present, so the missing child is all there is to report. The
// single-mode row fills obj on purpose: with onarray false the list does not stand in for
// anim_obj.
INSTANTIATE_TEST_SUITE_P(
    Refs, HelperErrors,
    ::testing::Values(
        ErrCase{"play_anim_empty_entry", {{"type", "play_anim"}, {"animasi", {nullptr}}},
                kX + "/animasi: object \"X\", component play_anim, field animasi: a required reference is not set"},
        ErrCase{"pausenplay_without_animator", {{"type", "pausenplay_anim"}},
                kX + ": object \"X\", component pausenplay_anim: its object needs an animator"},
        ErrCase{"single_mode_without_object", {{"type", "button_animtrigger"}, {"obj", {"A"}}},
                kX + "/anim_obj: object \"X\", component button_animtrigger, field anim_obj: a required reference is not set (single mode, onarray false)"},
        ErrCase{"single_mode_without_animator", {{"type", "button_animtrigger"}, {"anim_obj", "N"}},
                kX + "/anim_obj: object \"X\", component button_animtrigger, field anim_obj: object \"N\" has no animator"},
        ErrCase{"list_mode_without_animator", {{"type", "button_animtrigger"}, {"onarray", true}, {"obj", {"A", "N"}}},
                kX + "/obj: object \"X\", component button_animtrigger, field obj: entry 1 (\"N\") has no animator"},
        ErrCase{"set_pos_short_sources", {{"type", "set_pos"}, {"obj", {"A", "N"}}, {"pos", {"A"}}, {"Set_Pos", true}},
                kX + "/pos: object \"X\", component set_pos, field pos: has 1 entries; Set_Pos needs one for each of the 2 objects of obj"},
        ErrCase{"setvaluescroll_without_bar", {{"type", "setvaluescroll"}},
                kX + "/scroll: object \"X\", component setvaluescroll, field scroll: a required reference is not set"},
        ErrCase{"reset_field_not_a_field", {{"type", "reset_field"}, {"field", {"N"}}},
                kX + "/field: object \"X\", component reset_field, field field: entry 0 (\"N\") has no text_input or rich_text_input"},
        ErrCase{"move_lerp_without_target", {{"type", "move_lerp"}},
                kX + "/target: object \"X\", component move_lerp, field target: a required reference is not set"},
        ErrCase{"move_lerp_target_without_child", {{"type", "move_lerp"}, {"target", "X"}},
                kX + "/target: object \"X\", component move_lerp, field target: object \"X\" needs a child, shown on arrival"},
        ErrCase{"hover_without_label", {{"type", "hover_keterangan"}, {"nama", "x"}},
                kX + "/name: object \"X\", component hover_keterangan, field name: a required reference is not set"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(HelperErrors, ListModeNeedsNoSingleObjectAndATriggerAreaIsNeeded) {
  Harness h(R"({"objects":[]})");
  // The counterpart of the single-mode rows: with onarray true, an unset anim_obj is no error.
  auto ok = json{{"objects", {json_obj("A", {0, 0, 0}, {walker()}),
                              json_obj("X", {0, 0, 0}, {box(), {{"type", "button_animtrigger"}, {"onarray", true}, {"obj", {"A"}}}})}}};
  EXPECT_EQ(scene_errors(*h.world, ok.dump()), std::vector<std::string>{});
  // T has a child, so the missing trigger area is the one thing wrong. Only two objects are in
  // this scene, hence /objects/1 for X.
  auto no_area = json{{"objects", {json_obj("T", {0, 0, 0}, json::array(), {{"children", {json_obj("C", {0, 0, 0})}}}),
                                   json_obj("X", {0, 0, 0}, {box(), {{"type", "move_lerp"}, {"target", "T"}}})}}};
  EXPECT_EQ(scene_errors(*h.world, no_area.dump()),
            std::vector<std::string>{"t.json: /objects/1/components/1/target: object \"X\", component move_lerp, field target: "
                                     "object \"T\" needs a 2D collider with is_trigger (its trigger area)"});
}

}  // namespace
}  // namespace taman::test
