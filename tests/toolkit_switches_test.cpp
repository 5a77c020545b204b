// Activation switches driven through scenes and play scripts: list order,
// triggers, start semantics, delayed passes, popups, profil and skip.
#include <gtest/gtest.h>

#include "harness.h"
#include "scene_builder.h"
#include "platform/animator.h"
#include "platform/physics2d.h"
#include "platform/registry.h"
#include "platform/sprite.h"
#include "toolkit/switches.h"
#include "platform/engine.h"

namespace taman::test {
namespace {

// Counts the activations of its object: an object in both lists of a switch
// is activated once per pass.
class enable_counter : public Component {
 public:
  // Declared as state in declare() below, which is what lets a play script read it with "expect
  // field X test_enable_counter.count".
  int count = 0;
  void on_enable() override { ++count; }
  static void declare(Decl<enable_counter>& d) { d.state("count", &enable_counter::count); }
};

// Builds the type registry in its constructor: the toolkit's own types first, then the counter
// under the name the scenes use for it.
struct Reg {
  Reg() {
    register_all();
    add_test_type<enable_counter>("test_enable_counter");
  }
};

// A root object: {"id": id, "name": id, ...extra, "components": [comps]}.
const std::string kBox = R"({"type":"box_collider_2d","size":[1,1,0]})";
// Goes into the extra fields of obj(), after the id and name, hence the leading comma. An object
// built with it starts inactive.
const std::string kOff = R"(,"active":false)";

class Switches : public ::testing::Test {
 protected:
  // The local static is built by the first test that gets here, so the counter type is added once
  // per process and later tests find it already registered.
  void SetUp() override { static Reg reg; }
};

// What each two-list switch switches, and on which pointer event.
struct TwoList {
  const char* type;
  const char* first;
  const char* second;
  // Empty for set_act_nact, whose lists switch whole objects. The test takes the empty string as
  // the sign to start A inactive instead of giving it a disabled component.
  const char* target;  // component the lists name
  // True when the switch acts as soon as the pointer goes down, false when it waits for the
  // release. Only anim_enable has it true here.
  bool on_press;
  // Tells whether the object counts as switched on. For set_sprite both the object's own flag and
  // the sprite's must be on, so either one being off reads as off.
  std::function<bool(Object&)> on;
};

// Works through each switch with the same three objects. Lists [A,B] and [B,C] must leave A on, C
// off, and B off as well, because the second list is applied after the first. Were the order
// reversed, B would end on.
TEST_F(Switches, ObjectInBothListsEndsInSecondListsStateOnItsTrigger) {
  const TwoList cases[] = {
      {"set_act_nact", "obj_active", "obj_nonactive", "", false, [](Object& o) { return o.active_self(); }},
      {"set_box", "obj_active", "obj_nonactive", "box_collider_2d", false,
       [](Object& o) { return o.get<BoxCollider2D>()->enabled(); }},
      {"set_sprite", "obj_active", "obj_nonactive", "sprite", false,
       [](Object& o) { return o.active_self() && o.get<Sprite>()->enabled(); }},
      {"anim_enable", "animasi_act", "animasi_nact", "animator", true,
       [](Object& o) { return o.get<Animator>()->enabled(); }},
  };
  for (const TwoList& c : cases) {
    SCOPED_TRACE(c.type);
    // A must start in the opposite state to the one its list asks for, or the checks on A could
    // pass without the switch doing anything.
    std::string target = *c.target ? R"({"type":")" + std::string(c.target) + R"(","enabled":false})" : "";
    bool by_flag = *c.target != 0;
    // A starts off and is in the first list; B starts on and is in both; C starts on and is second.
    std::string a = obj("A", target, by_flag ? "" : kOff);
    std::string b = obj("B", by_flag ? R"({"type":")" + std::string(c.target) + "\"}" : "");
    std::string cc = obj("C", by_flag ? R"({"type":")" + std::string(c.target) + "\"}" : "");
    // For set_box this gives {"type":"set_box","obj_active":["A","B"],"obj_nonactive":["B","C"]}.
    std::string sw = std::string(R"({"type":")") + c.type + R"(",")" + c.first + R"(":["A","B"],")" + c.second +
                     R"(":["B","C"]})";
    // Btn is placed three units aside because A, B and C have no position of their own and carry
    // colliders in the set_box case. The press is meant to meet Btn and nothing else.
    Harness h(scene(obj("Btn", kBox + "," + sw, R"(,"position":[3,0,0])") + "," + a + "," + b + "," + cc));
    h.start();
    // A is inactive in the set_act_nact case, so it is looked up with find_all, which also returns
    // inactive objects. The references are taken before the tap, while B and C are still on.
    Object& A = *h.world->find_all("A")[0];
    Object& B = *h.find("B");
    Object& C = *h.find("C");
    expect_ok(h.play("press \"Btn\""));
    // A was off at the start, so it is on here only if the switch reacts to the press. For the
    // three that react to the release it must still be off.
    EXPECT_EQ(c.on(A), c.on_press) << "after the press";
    expect_ok(h.play("release"));
    EXPECT_TRUE(c.on(A));
    EXPECT_FALSE(c.on(B));
    EXPECT_FALSE(c.on(C));
  }
}

// Btn comes first in its own list, so the switch makes its own object inactive before it reaches D
// and E. Both must still be hidden: the pass may not stop halfway when its owner goes inactive.
TEST_F(Switches, ComponentThatHidesItsOwnObjectFinishesThePass) {
  Harness h(scene(obj("Btn", kBox + R"(,{"type":"set_act_nact","obj_nonactive":["Btn","D","E"]})") + "," +
                  obj("D", "") + "," + obj("E", "")));
  h.start();
  expect_ok(h.play("tap \"Btn\"\nexpect active Btn false\nexpect active D false\nexpect active E false"));
}

// The waits add up at 60 frames a second with two frames for a tap. The first pass is due 120
// frames after the first release: 28 + 2 + 88 + 1 + 1 = 120. The second release came 30 frames
// after the first, so its pass follows 29 + 1 frames later. A second tap therefore neither
// restarts nor replaces the pending wait, and the last five seconds show that no further pass is
// left over.
TEST_F(Switches, DelayedPassesRunOncePerTriggerEachAfterItsOwnWait) {
  // X is in both lists, so every pass activates it once.
  Harness h(scene(obj("Btn", kBox + R"(,{"type":"set_act_nact","ondelay":true,"delay_time":2,)"
                                    R"("obj_active":["X"],"obj_nonactive":["X"]})") +
                  "," + obj("X", R"({"type":"test_enable_counter"})", kOff)));
  h.start();
  expect_ok(h.play(R"(
    tap "Btn"
    wait 28f
    tap "Btn"
    wait 88f
    expect field X test_enable_counter.count 0
    wait 1f
    expect field X test_enable_counter.count 0
    wait 1f
    expect field X test_enable_counter.count 1
    wait 29f
    expect field X test_enable_counter.count 1
    wait 1f
    expect field X test_enable_counter.count 2
    wait 5s
    expect field X test_enable_counter.count 2
  )"));
}

// A pending pass keeps the delay it started with. The wait begins with 1 second, the field is
// changed to 10 while it runs, and X still comes on after 59 + 1 = 60 frames.
TEST_F(Switches, DelayReadsItsWaitWhenItStarts) {
  Harness h(scene(obj("Btn", kBox + R"(,{"type":"set_act_nact","ondelay":true,"delay_time":1,)"
                                    R"("obj_active":["X"],"obj_nonactive":[]})") +
                  "," + obj("X", "", kOff)));
  h.start();
  expect_ok(h.play("tap \"Btn\""));
  // Must come after the tap: set earlier, the new value would be the one the wait starts with.
  h.find("Btn")->get<set_act_nact>()->delay_time = 10;
  expect_ok(h.play("wait 59f\nexpect active X false\nwait 1f\nexpect active X true"));
}

// A wait does not pause while its object is inactive. Half of the 120 frames have passed when Sw
// goes off. If the rest were merely held back, X would come on 60 frames after the reactivation,
// but it has to stay off for 119 and come on with the 120th.
TEST_F(Switches, DeactivationEndsTheWaitAndReactivationStartsAFreshOne) {
  Harness h(scene(obj("Sw", R"({"type":"set_act_nact","onstart":true,"ondelay":true,"delay_time":2,)"
                            R"("obj_active":["X"],"obj_nonactive":[]})") +
                  "," + obj("X", "", kOff)));
  h.start();
  Object* sw = h.find("Sw");
  h.frames(60);
  sw->set_active(false);
  // Long enough for the first wait to run out twice over, so a pass that survived the deactivation
  // would show in the next check.
  h.frames(120);
  // X is inactive until the pass has run, hence find_all here and below.
  EXPECT_FALSE(h.world->find_all("X")[0]->active_self());
  sw->set_active(true);
  h.frames(119);
  EXPECT_FALSE(h.world->find_all("X")[0]->active_self());
  h.frames(1);
  EXPECT_TRUE(h.world->find_all("X")[0]->active_self());
}

// Two taps leave two passes waiting, about 12 frames apart. Switching Btn off has to drop both, so
// X is never activated and its count stays 0. Had just the latest wait been ended, the count would
// be 1.
TEST_F(Switches, DeactivationEndsEveryPendingDelayedPass) {
  Harness h(scene(obj("Btn", kBox + R"(,{"type":"set_act_nact","ondelay":true,"delay_time":1,)"
                                    R"("obj_active":["X"],"obj_nonactive":["X"]})") +
                  "," + obj("X", R"({"type":"test_enable_counter"})", kOff)));
  h.start();
  expect_ok(h.play("tap Btn\nwait 10f\ntap Btn\nwait 10f"));
  // Comes about 22 frames after the first release, well inside the 60-frame wait, so neither pass
  // has run yet.
  h.find("Btn")->set_active(false);
  expect_ok(h.play("wait 3s\nexpect field X test_enable_counter.count 0"));
}

// untouch stops only the pointer trigger, onstart only the start trigger;
// set_box starts once in its life, the others on every activation.
TEST_F(Switches, StartAndPointerTriggersAreIndependent) {
  struct Case {
    const char* type;
    const char* target;
    bool untouch, onstart;
    // The expected state of T at three moments. T is switched off again before the second and the
    // third, so each value shows what that one trigger did.
    bool after_start, after_tap, after_reactivation;
  };
  const Case cases[] = {
      {"set_act_nact", "", true, true, true, false, true},
      {"set_act_nact", "", false, false, false, true, false},
      {"set_act_nact", "", true, false, false, false, false},
      {"set_sprite", "sprite", true, true, true, false, true},
      {"set_sprite", "sprite", false, false, false, true, false},
      {"set_box", "box_collider_2d", true, true, true, false, false},
      {"set_box", "box_collider_2d", false, false, false, true, false},
      {"anim_enable", "animator", true, true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " untouch=" + (c.untouch ? "1" : "0") + " onstart=" + (c.onstart ? "1" : "0"));
    bool by_flag = *c.target != 0;
    // anim_enable names its first list differently from the other switches. Only that list is
    // filled, so a pass can only turn T on.
    std::string list = std::string(c.type) == "anim_enable" ? "animasi_act" : "obj_active";
    std::string sw = std::string(R"({"type":")") + c.type + R"(","untouch":)" + (c.untouch ? "true" : "false") +
                     R"(,"onstart":)" + (c.onstart ? "true" : "false") + R"(,")" + list + R"(":["T"]})";
    std::string t = by_flag ? obj("T", R"({"type":")" + std::string(c.target) + R"(","enabled":false})")
                            : obj("T", "", kOff);
    Harness h(scene(obj("Btn", kBox + "," + sw, R"(,"position":[3,0,0])") + "," + t));
    h.start();
    // Leaves a frame for a switch that acts on its start, so that the state read next already
    // includes that pass.
    h.frames(1);
    Object& T = *h.world->find_all("T")[0];
    // T has the target as its sole component, so components()[0] is the one the switch works on.
    // For set_act_nact T has no components and its own active flag is read.
    auto on = [&] { return by_flag ? T.components()[0]->enabled() : T.active_self(); };
    // Resets T directly, without the switch. Without it a T left on by an earlier trigger would
    // make the next check pass by itself.
    auto off = [&] { by_flag ? T.components()[0]->set_enabled(false) : T.set_active(false); };
    EXPECT_EQ(on(), c.after_start) << "after start";
    off();
    expect_ok(h.play("tap \"Btn\""));
    EXPECT_EQ(on(), c.after_tap) << "after the tap";
    off();
    h.find("Btn")->set_active(false);
    // Btn is inactive at this point, so it is fetched with find_all. Only set_box with onstart
    // differs here: it has already had its one start and leaves T off.
    h.world->find_all("Btn")[0]->set_active(true);
    h.frames(1);
    EXPECT_EQ(on(), c.after_reactivation) << "after reactivation";
  }
}

// The untouch flag is checked inside the handler and not just where pointer events are delivered.
// Sw has no collider of its own, and the button Go calls its pointer_up through on_click. With
// untouch true that call must do nothing, so X stays off; with false X comes on.
TEST_F(Switches, UntouchAlsoStopsTheReleaseHandlerCalledThroughABinding) {
  for (bool untouch : {false, true}) {
    Harness h(scene(obj("Sw", std::string(R"({"type":"set_act_nact","untouch":)") + (untouch ? "true" : "false") +
                                  R"(,"obj_active":["X"],"obj_nonactive":[]})") +
                    "," + obj("X", "", kOff) + "," +
                    obj("Go", R"({"type":"button","width":2,"height":2,"on_click":[)"
                              R"({"target":"Sw","component":"set_act_nact","op":"pointer_up"}]})",
                        R"(,"position":[-3,0,0])")));
    h.start();
    expect_ok(h.play(std::string("tap \"Go\"\nexpect active X ") + (untouch ? "false" : "true")));
  }
}

// Three seconds are 180 frames, checked on both sides as 179 + 1. The switch needs no pointer: the
// activation of its own object starts the wait.
TEST_F(Switches, WaitSetActWaitsExactlyThreeSecondsAfterEachActivation) {
  Harness h(scene(obj("W", R"({"type":"wait_set_act","obj_active":["X"],"obj_nonactive":["Y"]})") + "," +
                  obj("X", "", kOff) + "," + obj("Y", "")));
  h.start();  // W became active in this frame
  h.frames(179);
  EXPECT_FALSE(h.world->find_all("X")[0]->active_self());
  h.frames(1);
  EXPECT_TRUE(h.world->find_all("X")[0]->active_self());
  EXPECT_FALSE(h.world->find_all("Y")[0]->active_self());
  // A second activation waits another full three seconds.
  h.world->find_all("X")[0]->set_active(false);
  // Off and on again with no frame between, which must still count as a new activation.
  h.find("W")->set_active(false);
  h.world->find_all("W")[0]->set_active(true);
  h.frames(179);
  EXPECT_FALSE(h.world->find_all("X")[0]->active_self());
  h.frames(1);
  EXPECT_TRUE(h.world->find_all("X")[0]->active_self());
}

// An index counts within the list that the called operation uses, from 0. Calling
// active_specific_obj with 1 turns on Y and leaves X off. Indexes 2 and -1 fall outside [X,Y], so
// nothing changes and one line is logged. For non_active_specific_obj index 1 is already outside,
// because obj_nonactive holds X alone, even though obj_active has two entries.
TEST_F(Switches, SpecificIndexSwitchesOneObjectAndIgnoresIndexesOutsideTheList) {
  struct Case {
    const char* op;
    int arg;
    bool x, y;
    // True where the index is outside the list: the call then reports itself in the log instead of
    // failing silently.
    bool logged;
  };
  const Case cases[] = {
      {"active_specific_obj", 1, false, true, false},     {"non_active_specific_obj", 0, false, true, false},
      {"active_specific_obj", 2, false, false, true},     {"active_specific_obj", -1, false, false, true},
      {"non_active_specific_obj", 1, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + "(" + std::to_string(c.arg) + ")");
    // obj_active = [X, Y] (both off); obj_nonactive = [X] with X on for the deactivating cases.
    bool deact = std::string(c.op) == "non_active_specific_obj";
    // The button passes the index through its binding's "arg", so the tap covers the path from a
    // scene's on_click to the operation. X and Y start in the state opposite to what the operation
    // sets, so that a change can be seen.
    Harness h(scene(obj("Sw", R"({"type":"set_act_nact","obj_active":["X","Y"],"obj_nonactive":["X"]})") + "," +
                    obj("X", "", deact ? "" : kOff) + "," + obj("Y", "", deact ? "" : kOff) + "," +
                    obj("Go", std::string(R"({"type":"button","width":2,"height":2,"on_click":[)") +
                                  R"({"target":"Sw","component":"set_act_nact","op":")" + c.op + R"(","arg":)" +
                                  std::to_string(c.arg) + "}]}")));
    h.start();
    expect_ok(h.play("tap \"Go\""));
    EXPECT_EQ(h.world->find_all("X")[0]->active_self(), c.x);
    EXPECT_EQ(h.world->find_all("Y")[0]->active_self(), c.y);
    EXPECT_EQ(h.log_lines().size(), c.logged ? 1u : 0u);
    // EXPECT_EQ does not end the test on failure, so the emptiness check keeps a missing log line
    // from becoming an out-of-range read.
    if (c.logged && !h.log_lines().empty()) {
      // The line has to name the object holding the switch, so that a content author can find the
      // bad index.
      EXPECT_NE(h.log_lines()[0].find("\"Sw\""), std::string::npos);
    }
  }
}

// Neither component acts on the press, so the popup stays closed until the release. Close sits
// inside Popup: it can be tapped only once the popup is open, and its release then hides its own
// parent.
TEST_F(Switches, PopupOpensAndClosesFromUiAndPointerReleases) {
  // Open is a UI image; close is a collider object inside the popup.
  Harness h(scene(obj("Open", R"({"type":"image","width":2,"height":2},{"type":"bukapopup","obj":"Popup"})",
                      R"(,"position":[-4,0,0])") +
                  "," +
                  obj("Popup", "", kOff,
                      obj("Close", kBox + R"(,{"type":"tutuppopup","obj":"Popup"})", R"(,"position":[4,0,0])"))));
  h.start();
  expect_ok(h.play(R"(
    expect active Popup false
    press "Open"
    expect active Popup false
    release
    expect active Popup true
    tap "Close"
    expect active Popup false
  )"));
}

// Makes the children P0, P1 and so on, one for each flag and in the same order, as the text for
// the child list of obj(). An empty vector gives an empty string, hence no children.
std::string children(const std::vector<bool>& on) {
  std::string out;
  for (size_t i = 0; i < on.size(); ++i)
    out += (i ? "," : "") + obj("P" + std::to_string(i), "", on[i] ? "" : kOff);
  return out;
}
// Reads each child's own flag in sibling order, so the result compares directly with the vector
// given to children(). An inactive parent makes no difference.
std::vector<bool> states(Object& parent) {
  std::vector<bool> out;
  for (Object* c : parent.children()) out.push_back(c->active_self());
  return out;
}

// Works by position: child 0 is shown and child 2 hidden, whatever they were before, and others
// keep their state. With two children the first is still shown before the missing third is logged,
// so {false, true} becomes {true, true}. With none, just the log line remains.
TEST_F(Switches, ProfilShowsTheFirstAndHidesTheThirdChildOnEveryActivation) {
  struct Case {
    std::vector<bool> before, after;
    bool logged;
  };
  const Case cases[] = {
      {{false, true, true}, {true, true, false}, false},
      {{false, false, true}, {true, false, false}, false},  // the second child is never touched
      {{false, false, true, false}, {true, false, false, false}, false},
      {{false, true}, {true, true}, true},  // too few children: the last one stays
      {{}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.before));
    Harness h(scene(obj("Row", R"({"type":"profil"})", "", children(c.before))));
    h.start();
    Object& row = *h.find("Row");
    // Read with no further frame after start(), so the switching has to happen within the
    // activation.
    EXPECT_EQ(states(row), c.after);
    EXPECT_EQ(h.log_lines().size(), c.logged ? 1u : 0u);
    if (c.before.size() >= 3) {  // and again on the next activation
      // Undoes both effects first, so that the second check can pass only if profil runs again.
      row.child(0)->set_active(false);
      row.child(2)->set_active(true);
      row.set_active(false);
      row.set_active(true);
      EXPECT_EQ(states(row), c.after);
    }
  }
}

// One press moves one step. In {false, true, true, false} the first shown child is 1: it is hidden
// and child 2 shown, which it already was, and child 3 is left alone. If no child is shown, or the
// shown one has no next sibling, nothing changes and one line is logged. Hiding must therefore
// wait until a next sibling is known to exist.
TEST_F(Switches, SkipHidesTheFirstShownStepAndShowsItsNextSibling) {
  struct Case {
    std::vector<bool> before, after;
    bool logged;
  };
  const Case cases[] = {
      {{false, true, true, false}, {false, false, true, false}, false},
      {{true, false, false}, {false, true, false}, false},
      {{false, false, true}, {false, false, true}, true},  // the last step stays shown
      {{false, false, false}, {false, false, false}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.before));
    Harness h(scene(obj("Next", kBox + R"(,{"type":"skip","parent":"Row"})", R"(,"position":[4,-3,0])") + "," +
                    obj("Row", "", "", children(c.before))));
    h.start();
    // A press without a release: skip acts on the pointer going down.
    expect_ok(h.play("press \"Next\""));
    EXPECT_EQ(states(*h.find("Row")), c.after);
    EXPECT_EQ(h.log_lines().size(), c.logged ? 1u : 0u);
  }
}

// Row is inactive, so neither step is visible in the scene, yet the first has its own flag set.
// Judging by effective visibility would find no shown step and change nothing.
TEST_F(Switches, SkipLooksAtTheStepsOwnFlagsEvenUnderAnInactiveRow) {
  Harness h(scene(obj("Next", kBox + R"(,{"type":"skip","parent":"Row"})", R"(,"position":[4,-3,0])") + "," +
                  obj("Row", "", kOff, children({true, false}))));
  h.start();
  // Calls the step directly on the component, so the result does not depend on where the pointer
  // is.
  h.find("Next")->get<skip>()->lanjut();
  EXPECT_EQ(states(*h.world->find_all("Row")[0]), (std::vector<bool>{false, true}));
}

// Such mistakes are caught while loading, before a scene can run. X exists but has no components,
// so the first three lists name an object lacking the box, sprite or animator they switch. The
// fourth names an object that is not there, and the last two leave out a reference the component
// needs.
TEST_F(Switches, ListsMustNameObjectsCarryingTheSwitchedComponent) {
  struct Case {
    const char* comps;
    const char* field;
  };
  const Case cases[] = {
      {R"({"type":"set_box","obj_active":["X"]})", "obj_active"},
      {R"({"type":"set_sprite","obj_nonactive":["X"]})", "obj_nonactive"},
      {R"({"type":"anim_enable","animasi_act":["X"]})", "animasi_act"},
      {R"({"type":"set_act_nact","obj_active":["nobody"]})", "obj_active"},
      {R"({"type":"bukapopup"})", "obj"},
      {R"({"type":"skip"})", "parent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comps);
    Store store;
    // An engine is made directly, because the load is expected to return false and there is no
    // scene to start.
    Engine w(AppInfo{}, store);
    EXPECT_FALSE(w.load_scene_text("s", scene(obj("Sw", c.comps) + "," + obj("X", "")), "s.json"));
    // One single trace entry has to hold the file, the object and the field together. Spread over
    // several entries they would not lead an author to the mistake.
    bool named = false;
    for (const auto& e : w.trace().entries())
      named = named || (e.text.find("s.json") != std::string::npos && e.text.find("Sw") != std::string::npos &&
                        e.text.find(c.field) != std::string::npos);
    EXPECT_TRUE(named);
  }
}

}  // namespace
}  // namespace taman::test
