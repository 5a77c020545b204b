// The animator: clips of keyframes played in states, transitions on triggers
// and at a clip's end, speed and resuming, animation events calling bindings,
// and the located errors of bad clips. Frames are 0.25 s so times are exact.
#include <gtest/gtest.h>

#include "harness.h"
#include "platform/animator.h"
#include "platform/registry.h"
#include "platform/sprite.h"
#include "platform/ui.h"
#include "scene_builder.h"

namespace taman::test {
namespace {

// Counts the calls an animation event makes.
class Tally : public Component {
 public:
  int hits = 0;
  void hit() { ++hits; }
  // Scene text reaches the component by these names. The event_to_nothing case expects "its
  // operations: hit", so another operation here changes that message.
  static void declare(Decl<Tally>& d) {
    d.state("hits", &Tally::hits);
    d.op("hit", &Tally::hit);
  }
};

struct Reg {
  // A scene names its components by registered type, so "tally" has to be known before any text
  // using it is loaded. The fixtures hold a Reg in a static inside SetUp, which makes it on the
  // fixture's first test and not again for the later ones.
  Reg() {
    register_all();
    registry().add<Tally>("tally");
  }
};

// Keys in `more` are merged last and win over the two set here. In braces, json takes a list of
// pairs that each start with a string as an object and other lists as an array: animator({walk})
// passes an array of one state, while {{"state", "second"}} passes an object.
json animator(json states, json more = json::object()) {
  json a = {{"type", "animator"}, {"states", states}};
  a.update(more);
  return a;
}

// A scene of a camera, an object "A" with a sprite and the animator, and a
// counter "T" with a label.
std::string scene(json anim, json extra_objects = json::array()) {
  // The order is relied on elsewhere: A is object 1 and its animator component 1, which the
  // expected error paths spell out, and T is object 2, which one test indexes directly.
  json objs = {json_obj("cam", {0, 0, -10}, {{{"type", "camera"}}}),
               json_obj("A", {0, 0, 0}, {{{"type", "sprite"}}, anim}),
               json_obj("T", {0, 3, 0}, {{{"type", "tally"}}, {{"type", "text_label"}}})};
  // Extra objects go to the end so that those indexes do not move.
  for (auto& o : extra_objects) objs.push_back(o);
  return json{{"objects", objs}}.dump();
}

// Builds a binding as scene text has it. A null argument leaves the "arg" key out altogether
// instead of writing a null.
json call(const std::string& target, const std::string& comp, const std::string& op, json arg = nullptr) {
  json b = {{"target", target}, {"component", comp}, {"op", op}};
  if (!arg.is_null()) b["arg"] = arg;
  return b;
}

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override { static Reg reg; }
  // Loads the scene and runs its first frame: the default state is entered
  // and plays one frame (0.25 s).
  void open(const std::string& text) {
    // The empty "next" scene is there for the test whose event loads it. The frame time is set
    // before start(), so the first frame already lasts 0.25 s, a value that floats add up exactly.
    h = std::make_unique<Harness>(Scenes{{"s", text}, {"next", R"({"objects":[]})"}}, "s");
    h->world->set_frame_time(0.25f);
    h->start();
    // A scene that fails to load shows here with the log in the message. The assertion returns
    // from open() alone, so the calling test goes on after it.
    ASSERT_EQ(h->world->scene_name(), "s") << ::testing::PrintToString(h->log_lines());
  }
  // These accessors dereference what they find, so they need an open() that loaded a scene with A
  // and T.
  Animator& anim() { return *h->find("A")->get<Animator>(); }
  Object& a() { return *h->find("A"); }
  int hits() { return h->find("T")->get<Tally>()->hits; }
  std::string label() { return h->find("T")->get<TextLabel>()->text; }
  // The texts of one kind of trace entry, in the order they were recorded.
  std::vector<std::string> trace(const std::string& kind) {
    std::vector<std::string> out;
    for (const auto& e : h->world->trace().entries())
      if (e.kind == kind) out.push_back(e.text);
    return out;
  }
  std::unique_ptr<Harness> h;
};

void expect_vec(Vec3 got, Vec3 want) {
  EXPECT_FLOAT_EQ(got.x, want.x);
  EXPECT_FLOAT_EQ(got.y, want.y);
  EXPECT_FLOAT_EQ(got.z, want.z);
}

TEST_F(AnimatorTest, ClipsInterpolateEachKeyedChannelAndHoldTheLastFrame) {
  // The middle keyframe has just a picture, so the other channels run straight across it from 0 to
  // 1 s. At 0.25 s x is 4 * 0.25 = 1, the scale 1 + 2 * 0.25 = 1.5, the angle 90 * 0.25 = 22.5 and
  // alpha 1 - 0.25.
  json walk = {{"name", "walk"},
               {"keys",
                {{{"t", 0}, {"position", {0, 0, 0}}, {"scale", {1, 1, 1}}, {"rotation", 0}, {"color", {0, 0, 0, 1}}, {"image", "a.png"}},
                 {{"t", 0.5}, {"image", "b.png"}},
                 {{"t", 1}, {"position", {4, 2, 0}}, {"scale", {3, 3, 1}}, {"rotation", 90}, {"color", {1, 0.5, 0, 0}}}}}};
  open(scene(animator({walk})));
  Sprite& sp = *a().get<Sprite>();
  // 0.25 s: a quarter of the way, and the first picture.
  expect_vec(a().local_position(), {1, 0.5f, 0});
  expect_vec(a().local_scale(), {1.5f, 1.5f, 1});
  EXPECT_FLOAT_EQ(a().local_rotation(), 22.5f);
  EXPECT_EQ(sp.color, (Color{0.25f, 0.125f, 0, 1 - 0.25f}));
  EXPECT_EQ(sp.image, "a.png");
  h->frames(1);  // 0.5 s: the picture changes at its keyframe, it does not blend
  EXPECT_EQ(sp.image, "b.png");
  h->frames(3);  // 1.25 s: a clip that does not loop holds its last frame
  expect_vec(a().local_position(), {4, 2, 0});
  EXPECT_FLOAT_EQ(a().local_rotation(), 90);
  // The time stops at the clip's length instead of running on to 1.25.
  EXPECT_FLOAT_EQ(anim().time, 1);
  EXPECT_EQ(sp.image, "b.png");
  EXPECT_EQ(trace("anim"), (std::vector<std::string>{"A walk"}));
  // One line per change of picture, not one per frame: five frames have run and b.png is listed
  // once.
  EXPECT_EQ(trace("image"), (std::vector<std::string>{"A a.png", "A b.png"}));
}

TEST_F(AnimatorTest, StartsInItsDefaultStateAndLoopsWithoutLosingTime) {
  // Listed first but not the default. Entering it would put A at (9, 9) and add a line to the
  // trace.
  json first = {{"name", "first"}, {"keys", {{{"t", 0}, {"position", {9, 9, 0}}}}}};
  json second = {{"name", "second"}, {"loop", true}, {"length", 1},
                 {"keys", {{{"t", 0}, {"position", {0, 0, 0}}}, {{"t", 1}, {"position", {4, 0, 0}}}}}};
  open(scene(animator({first, second}, {{"state", "second"}})));
  EXPECT_EQ(anim().current, "second");
  h->frames(4);  // 1.25 s: the second cycle, a quarter in
  // 1.25 s less one cycle of 1 s leaves 0.25, and x = 4 * 0.25 = 1. Restarting the cycle at 0
  // would drop the remainder.
  EXPECT_FLOAT_EQ(anim().time, 0.25f);
  expect_vec(a().local_position(), {1, 0, 0});
  // Wrapping round in a loop is not an entry into the state, so it adds no line.
  EXPECT_EQ(trace("anim"), std::vector<std::string>{"A second"});
}

TEST_F(AnimatorTest, TriggersFireTransitionsAndAreConsumed) {
  json idle = {{"name", "idle"}, {"loop", true}, {"length", 1},
               {"transitions", {{{"trigger", "jump"}, {"to", "jump"}}, {{"trigger", "nowhere"}, {"to", "idle"}, {"at_end", true}}}}};
  json jump = {{"name", "jump"}, {"length", 0.5}, {"keys", {{{"t", 0}, {"position", {0, 1, 0}}}}},
               {"transitions", {{{"at_end", true}, {"to", "idle"}}}}};
  open(scene(animator({idle, jump})));
  // A trigger no transition of the state uses stays set; setting one twice sets it once.
  anim().set_trigger("later");
  anim().set_trigger("jump");
  anim().set_trigger("jump");
  h->frames(1);
  EXPECT_EQ(anim().current, "jump");
  EXPECT_FLOAT_EQ(anim().time, 0);  // entered this frame
  EXPECT_EQ(anim().triggers, std::vector<std::string>{"later"});
  expect_vec(a().local_position(), {0, 1, 0});
  // Jump is entered at time 0, so two frames of 0.25 s reach its length of 0.5.
  h->frames(2);  // 0.5 s into jump: its end leads back to idle
  EXPECT_EQ(anim().current, "idle");
  // At the end of a cycle, an at-end transition with a trigger waits for it.
  h->frames(4);
  // Idle was entered at 0 and these four frames complete its 1 s cycle, so the at-end condition
  // held while the trigger was missing.
  EXPECT_EQ(anim().current, "idle");
  anim().set_trigger("nowhere");
  h->frames(1);
  EXPECT_EQ(anim().triggers, (std::vector<std::string>{"later", "nowhere"}));  // not at the end yet
  // With the frame above these make 1 s again, and now both conditions hold: the trigger is used
  // up and "later" stays.
  h->frames(3);
  EXPECT_TRUE(anim().triggers == std::vector<std::string>{"later"});
  // The fourth entry comes from idle's transition to itself, which counts as entering the state
  // anew, unlike the plain wrap before it.
  EXPECT_EQ(trace("anim"), (std::vector<std::string>{"A idle", "A jump", "A idle", "A idle"}));
  // A reset trigger fires nothing.
  anim().set_trigger("jump");
  anim().reset_trigger("jump");
  h->frames(1);
  EXPECT_EQ(anim().current, "idle");
}

TEST_F(AnimatorTest, SpeedZeroFreezesTheFrameAndResumingGoesOnFromIt) {
  json sway = {{"name", "sway"}, {"loop", true}, {"length", 2},
               {"keys", {{{"t", 0}, {"position", {0, 0, 0}}}, {{"t", 2}, {"position", {8, 0, 0}}}}},
               {"transitions", {{{"trigger", "jump"}, {"to", "jump"}}}}};
  json jump = {{"name", "jump"}, {"keys", {{{"t", 0}, {"position", {0, 5, 0}}}}}};
  open(scene(animator({sway, jump})));
  // The clip moves 8 units in 2 s, so 0.75 s puts x at 3.
  h->frames(2);  // 0.75 s
  expect_vec(a().local_position(), {3, 0, 0});
  anim().set_speed(0);
  anim().set_trigger("jump");  // frozen: the trigger waits
  h->frames(8);
  expect_vec(a().local_position(), {3, 0, 0});
  EXPECT_FLOAT_EQ(anim().time, 0.75f);
  EXPECT_EQ(anim().current, "sway");
  // Disabled, it does not move either; enabled again it keeps its place.
  anim().reset_trigger("jump");
  // The waiting trigger has to be dropped before the speed returns, or the first running frame
  // would take the transition to jump.
  anim().set_speed(1);
  anim().set_enabled(false);
  h->frames(3);
  EXPECT_FLOAT_EQ(anim().time, 0.75f);
  anim().set_enabled(true);
  anim().play_on();
  // Goes on from 0.75 to 1 s, which is x = 4. A restart would show 0.25.
  h->frames(1);
  EXPECT_FLOAT_EQ(anim().time, 1);
  expect_vec(a().local_position(), {4, 0, 0});
  // Backwards, then not a number: it goes back, then stays.
  anim().set_speed(-2);
  // One frame at speed -2 moves the time by -0.5, from 1 to 0.5.
  h->frames(1);
  EXPECT_FLOAT_EQ(anim().time, 0.5f);
  anim().set_speed(std::nanf(""));
  // A single NaN step added to the time would make it NaN for good, so finding 0.5 shows that the
  // step was not taken.
  h->frames(2);
  EXPECT_FLOAT_EQ(anim().time, 0.5f);
}

TEST_F(AnimatorTest, EventsCallTheirBindingsAtTheirTimesEveryCycle) {
  // The events are listed with the later one first, yet each must be called at its own time.
  json beat = {{"name", "beat"}, {"loop", true}, {"length", 1},
               {"events", {{{"t", 0.5}, {"call", call("T", "tally", "hit")}},
                           {{"t", 0}, {"call", call("T", "text_label", "set_text", "mulai")}}}}};
  open(scene(animator({beat})));
  EXPECT_EQ(label(), "mulai");  // an event at 0 is called on entering the state
  EXPECT_EQ(hits(), 0);
  // Cleared so that finding "mulai" again below proves a second call.
  h->find("T")->get<TextLabel>()->text = "";
  h->frames(1);  // 0.5 s
  EXPECT_EQ(hits(), 1);
  h->frames(2);  // 1.0 s: the next cycle starts, and calls the event at 0 again
  EXPECT_EQ(label(), "mulai");
  // The event at 0.5 has by now been passed at 0.5, 1.5 and 2.5 s, once in each cycle.
  h->frames(6);  // 2.5 s
  EXPECT_EQ(hits(), 3);
}

TEST_F(AnimatorTest, AnEventAtTheEndLoadsTheNextScene) {
  // The event's time equals the length of a clip that does not loop, so it must still be called on
  // the frame that reaches the end.
  json intro = {{"name", "intro"}, {"length", 1},
                {"events", {{{"t", 1}, {"call", call("T", "open_scene", "open_scene_baru", "next")}}}}};
  std::string text = scene(animator({intro}));
  // The call goes to an open_scene on T.
  json j = json::parse(text);
  // Index 2 is T in the order scene() lays down. The binding names an open_scene there, which
  // scene() does not add itself.
  j["objects"][2]["components"].push_back({{"type", "open_scene"}});
  open(j.dump());
  h->frames(3);  // 1.0 s: the event asks; the load happens in the next frame
  EXPECT_EQ(h->world->scene_name(), "s");
  h->frames(1);
  EXPECT_EQ(h->world->scene_name(), "next");
}

TEST_F(AnimatorTest, AnEventThatChangesTheStateEndsTheOldStatesEvents) {
  // Both events fall due in the frame that open() runs, and the first one plays b on this same
  // animator. The second belongs to the state just left, so hits stays 0.
  json a1 = {{"name", "a"}, {"length", 1},
             {"events", {{{"t", 0.25}, {"call", call("A", "animator", "play", "b")}},
                         {{"t", 0.25}, {"call", call("T", "tally", "hit")}}}}};
  json b = {{"name", "b"}, {"length", 1}};
  open(scene(animator({a1, b})));
  EXPECT_EQ(anim().current, "b");
  EXPECT_EQ(hits(), 0);
}

TEST_F(AnimatorTest, ACopyCallsItsOwnCopiedObjects) {
  // L is a child of the object holding the animator, so copying H copies the event's target along
  // with it.
  json beat = {{"name", "beat"}, {"length", 1}, {"events", {{{"t", 0.5}, {"call", call("L", "tally", "hit")}}}}};
  json holder = json_obj("H", {0, 0, 0}, {{{"type", "sprite"}}, animator({beat})}, {{"children", {json_obj("L", {0, 0, 0}, {{{"type", "tally"}}})}}});
  open(scene(animator(json::array()), {holder}));
  Object* src = h->find("H");
  Object* copy = h->world->instantiate(*src, nullptr);
  // The source stands at 0.25 s when copied, and two frames take it past its event at 0.5 once.
  h->frames(2);
  // One hit each means that the copy's binding leads to the copied L. If it still led to the
  // source's child, the counts would be 2 and 0.
  EXPECT_EQ(src->child(0)->get<Tally>()->hits, 1);
  EXPECT_EQ(copy->child(0)->get<Tally>()->hits, 1);
  EXPECT_EQ(copy->get<Animator>()->states.size(), 1u);
  EXPECT_EQ(copy->get<Animator>()->current, "beat");
}

TEST_F(AnimatorTest, ClipsSaveAsTheyAreWritten) {
  // The two keyframes set different channels, so the comparison also fails if saving adds a
  // channel that a keyframe does not set. The false at_end is written out because saving keeps it.
  json st = {{"name", "s"}, {"loop", true}, {"length", 2},
             {"keys", {{{"t", 0}, {"color", {1, 0, 0, 1}}}, {{"t", 1}, {"position", {1, 2, 3}}, {"image", "x.png"}}}},
             {"events", {{{"t", 1}, {"call", call("T", "tally", "hit")}}}},
             {"transitions", {{{"to", "s"}, {"trigger", "go"}, {"at_end", false}}}}};
  open(scene(animator({st})));
  json saved = anim().type().field("states")->save(anim());
  json want = json::array({st});
  want[0]["events"][0]["call"]["target"] = "T";  // references save as paths
  EXPECT_EQ(saved, want);
}

// --- errors -------------------------------------------------------------------------------

struct ErrCase {
  // Becomes the end of the test's name, so it must be unique and hold just letters, digits and
  // underscores.
  const char* what;
  json anim;
  std::string line;
};

class AnimatorErrors : public ::testing::TestWithParam<ErrCase> {
 protected:
  void SetUp() override { static Reg reg; }
};

TEST_P(AnimatorErrors, OneLocatedLine) {
  const ErrCase& c = GetParam();
  // The empty scene merely supplies a world. The faulty text is checked by scene_errors and is not
  // what the harness runs.
  Harness h(R"({"objects":[]})");
  auto errors = scene_errors(*h.world, scene(c.anim));
  // Equality with a list of one also rules out follow-up errors from the same fault.
  EXPECT_EQ(errors, std::vector<std::string>{c.line});
}

// Object 1 is A and component 1 its animator, after the sprite; this changes if scene() reorders
// them.
const std::string kAt = "t.json: /objects/1/components/1/states";
const std::string kWho = ": object \"A\", component animator, field states: ";
json st(json more) {
  json s = {{"name", "x"}};
  // st({}) arrives as null, not as an empty object, and update() throws on a null.
  if (more.is_object()) s.update(more);
  return s;
}

// Each animator has one fault and is otherwise valid: the transition without a cause, for example,
// leads to its own state x, which exists. Where no length is given, the last keyframe sets it, so
// in event_outside a key at 1 s puts the event at 2 s outside. unknown_default spells its line out
// in full because its path ends in "state", not "states".
INSTANTIATE_TEST_SUITE_P(
    Clips, AnimatorErrors,
    ::testing::Values(
        ErrCase{"unknown_transition_state", animator({st({{"transitions", {{{"trigger", "go"}, {"to", "y"}}}}})}),
                kAt + "/0/transitions/0/to" + kWho + "no state is named \"y\""},
        ErrCase{"transition_without_cause", animator({st({{"transitions", {{{"to", "x"}}}}})}),
                kAt + "/0/transitions/0" + kWho + "a transition needs a trigger, at_end or both"},
        ErrCase{"keys_out_of_order", animator({st({{"keys", {{{"t", 0}}, {{"t", 0.8}}, {{"t", 0.5}}}}})}),
                kAt + "/0/keys/2/t" + kWho + "keyframes out of order: keyframe 2 at 0.5 s is not later than keyframe 1 at 0.8 s"},
        ErrCase{"keys_at_the_same_time", animator({st({{"keys", {{{"t", 1}}, {{"t", 1}}}}})}),
                kAt + "/0/keys/1/t" + kWho + "keyframes out of order: keyframe 1 at 1 s is not later than keyframe 0 at 1 s"},
        ErrCase{"key_past_length", animator({st({{"length", 1}, {"keys", {{{"t", 1.5}}}}})}),
                kAt + "/0/keys/0/t" + kWho + "keyframe 0 at 1.5 s is past the clip's length of 1 s"},
        ErrCase{"negative_key", animator({st({{"keys", {{{"t", -1}}}}})}),
                kAt + "/0/keys/0/t" + kWho + "a keyframe's time must not be negative"},
        ErrCase{"event_outside", animator({st({{"keys", {{{"t", 1}}}}, {"events", {{{"t", 2}, {"call", call("T", "tally", "hit")}}}}})}),
                kAt + "/0/events/0/t" + kWho + "the event at 2 s is outside the clip, which is 1 s long"},
        ErrCase{"twice_named", animator({st({}), st({})}), kAt + "/1/name" + kWho + "a second state named \"x\""},
        ErrCase{"negative_length", animator({st({{"length", -1}})}), kAt + "/0/length" + kWho + "the length must not be negative"},
        ErrCase{"unknown_default", animator({st({})}, {{"state", "y"}}),
                "t.json: /objects/1/components/1/state: object \"A\", component animator, field state: no state is named \"y\""},
        ErrCase{"unknown_key", animator({st({{"keys", {{{"t", 0}, {"pos", {1, 1}}}}}})}),
                kAt + "/0/keys/0/pos" + kWho +
                    "unknown key \"pos\"; expected one of \"t\", \"position\", \"scale\", \"rotation\", \"color\", \"image\""},
        ErrCase{"missing_time", animator({st({{"keys", {{{"scale", {1, 1}}}}}})}),
                kAt + "/0/keys/0" + kWho + "the key \"t\" is missing"},
        ErrCase{"bad_value", animator({st({{"keys", {{{"t", 0}, {"color", "red"}}}}})}),
                kAt + "/0/keys/0/color" + kWho + "expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a], got \"red\""},
        ErrCase{"event_to_nothing", animator({st({{"events", {{{"t", 0}, {"call", call("T", "tally", "nope")}}}}})}),
                kAt + "/0/events/0/call" + kWho + "tally has no operation \"nope\"; its operations: hit"}),
    [](const auto& info) { return std::string(info.param.what); });

// --- rotation -------------------------------------------------------------------------

TEST(Rotation, TurnsChildrenRoundTheParentAndSurvivesReparenting) {
  Harness h(R"({"objects":[{"id":"p","name":"P","position":[1,0,0],"rotation":90,"scale":[2,2,1],
                 "children":[{"id":"c","name":"C","position":[1,0,0],"rotation":10}]}]})");
  h.start();
  Object* p = h.find("P");
  Object* c = h.find("C");
  // The child's (1, 0) is scaled to (2, 0), turned by 90 degrees to (0, 2) and moved by the
  // parent's (1, 0) to (1, 2). The angles add up to 90 + 10 = 100.
  Vec3 w = c->position();
  EXPECT_NEAR(w.x, 1, 1e-5);
  EXPECT_NEAR(w.y, 2, 1e-5);
  EXPECT_FLOAT_EQ(c->rotation(), 100);
  // The same steps backwards: (-1, 0) less the parent's place is (-2, 0), turned back it is (0,
  // 2), and halved it is (0, 1).
  c->set_position({-1, 0, 0});
  EXPECT_NEAR(c->local_position().x, 0, 1e-5);
  EXPECT_NEAR(c->local_position().y, 1, 1e-5);
  c->set_parent(nullptr);  // keeps its world place and turn
  EXPECT_NEAR(c->position().x, -1, 1e-5);
  EXPECT_FLOAT_EQ(c->local_rotation(), 100);
  // Attaching again keeps the world angle as well: 100 - 90 = 10, the value the child began with.
  c->set_parent(p);
  EXPECT_FLOAT_EQ(c->local_rotation(), 10);
}

}  // namespace
}  // namespace taman::test
