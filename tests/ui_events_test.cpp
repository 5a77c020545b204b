// UI elements take press, release and click through their own hit test,
// independently of colliders: a press on an object with both reaches both.
// Buttons call their bindings on a click; typed text goes to the focused field.
#include <gtest/gtest.h>

#include "harness.h"
#include "scene_builder.h"
#include "platform/registry.h"

namespace taman::test {
namespace {

// Plays pointer and typing scripts against small JSON scenes and compares what the objects
// reported. UiProbe appends the hooks and bound calls it gets to g_events as "name:event", in the
// order they happen, so comparing the whole list catches missing, extra and reordered calls alike.
// The tests share that list, so SetUp empties it and the table-driven tests empty it again before
// each case. The text field test checks the fields from inside its script instead.
std::vector<std::string> g_events;

// Records the pointer and UI hooks it gets, and the bound calls of `hit`.
class UiProbe : public Component {
 public:
  // Publishes hit under the name the scenes' on_click entries give as op; their arg becomes n, so
  // arg 7 on the object counter logs "counter:hit7".
  static void declare(Decl<UiProbe>& d) { d.op("hit", &UiProbe::hit); }
  void hit(int n) { g_events.push_back(object().name() + ":hit" + std::to_string(n)); }
  void pointer_down() override { g_events.push_back(object().name() + ":pointer_down"); }
  void pointer_up() override { g_events.push_back(object().name() + ":pointer_up"); }
  void ui_down() override { g_events.push_back(object().name() + ":ui_down"); }
  void ui_up() override { g_events.push_back(object().name() + ":ui_up"); }
  void ui_click(int) override { g_events.push_back(object().name() + ":ui_click"); }
};

class Ui : public ::testing::Test {
 protected:
  void SetUp() override {
    register_all();
    // The scenes name ui_test_probe as a component type, so it has to be registered before a test
    // builds its Harness.
    add_test_type<UiProbe>("ui_test_probe");
    g_events.clear();
  }
};


TEST_F(Ui, APressOnAColliderAndAUiElementReachesBoth) {
  Harness h(scene(R"(
    {"id":"both","name":"both","components":[{"type":"ui_test_probe"},{"type":"box_collider_2d","size":[2,2]},
      {"type":"image","width":2,"height":2}]},
    {"id":"ui_only","name":"ui_only","position":[4,0,0],"components":[{"type":"ui_test_probe"},{"type":"image","width":1,"height":1}]},
    {"id":"col_only","name":"col_only","position":[-4,0,0],"components":[{"type":"ui_test_probe"},{"type":"box_collider_2d"}]})"));
  h.start();
  // In the first row the order differs by phase: the UI hook runs before the collider's on the
  // press but after it on the release, and the click comes last.
  struct Case {
    const char* target;
    std::vector<std::string> want;
  } cases[] = {
      {"both", {"both:ui_down", "both:pointer_down", "both:pointer_up", "both:ui_up", "both:ui_click"}},
      {"ui_only", {"ui_only:ui_down", "ui_only:ui_up", "ui_only:ui_click"}},
      {"col_only", {"col_only:pointer_down", "col_only:pointer_up"}},
  };
  for (const Case& c : cases) {
    g_events.clear();
    EXPECT_TRUE(h.play(std::string("tap \"") + c.target + "\"\n").empty());
    EXPECT_EQ(g_events, c.want) << c.target;
  }
  // A collider's pointer hooks take any button.
  g_events.clear();
  EXPECT_TRUE(h.play("tap \"col_only\" --button secondary\n").empty());
  EXPECT_EQ(g_events, (std::vector<std::string>{"col_only:pointer_down", "col_only:pointer_up"}));
}

TEST_F(Ui, AButtonClickCallsItsBindingsOnlyWhenReleasedOverIt) {
  // The counter has neither collider nor UI element, so it logs bound calls only. No case expects
  // hit9, so a call from the button that is not interactable fails the test.
  Harness h(scene(R"(
    {"id":"ok","name":"ok","components":[{"type":"button","width":2,"height":1,
      "on_click":[{"target":"counter","component":"ui_test_probe","op":"hit","arg":7},
                  {"target":"counter","component":"ui_test_probe","op":"hit","arg":8}]}]},
    {"id":"off","name":"off","position":[0,-3,0],"components":[{"type":"button","width":2,"height":1,"interactable":false,
      "on_click":[{"target":"counter","component":"ui_test_probe","op":"hit","arg":9}]}]},
    {"id":"counter","name":"counter","position":[20,20,0],"components":[{"type":"ui_test_probe"}]})"));
  h.start();
  struct Case {
    const char* script;
    std::vector<std::string> want;
  } cases[] = {
      {"tap \"ok\"\n", {"counter:hit7", "counter:hit8"}},
      {"press \"ok\"\nrelease 10 10\n", {}},             // released away from the button
      {"press 10 10\nrelease \"ok\"\n", {}},             // pressed elsewhere
      {"tap \"off\"\n", {}},                             // not interactable
      {"drag \"ok\" \"off\" 0.1\n", {}},                 // released over another button
      {"tap \"ok\" --button secondary\n", {}},          // a button clicks on the primary button only
      {"tap \"ok\" --button primary\n", {"counter:hit7", "counter:hit8"}},
  };
  for (const Case& c : cases) {
    g_events.clear();
    // A tap that clicks nothing is no script failure, so the events need their own comparison.
    EXPECT_TRUE(h.play(c.script).empty()) << c.script;
    EXPECT_EQ(g_events, c.want) << c.script;
  }
}

TEST_F(Ui, TypedTextGoesIntoTheFocusedInputField) {
  Harness h(scene(R"(
    {"id":"nama","name":"Nama","position":[0,2,0],"components":[{"type":"text_input","width":4,"height":1}]},
    {"id":"absen","name":"Absen","position":[0,-2,0],"components":[{"type":"rich_text_input","width":4,"height":1,"text":"No. "}]})"));
  h.start();
  // Focus and text carry over from line to line. The first backspace takes the whole emoji,
  // leaving "Siti " for the R. In the other field "No. 12" loses three characters, its original
  // space included, and 07 makes it "No.07". The point 5 5 is off both fields, so that tap drops
  // the focus and "lost" lands nowhere.
  auto fails = h.play(R"(
    type "ignored: nothing is focused"
    expect text "Nama" ""
    tap "Nama"
    type "Siti 😀"
    backspace
    type "R"
    expect text "Nama" "Siti R"
    expect text "Absen" "No. "
    tap "Absen"
    type "12"
    backspace 3
    type "07"
    expect text "Absen" "No.07"
    expect text "Nama" "Siti R"
    tap 5 5
    type "lost"
    expect text "Nama" "Siti R"
    expect text "Absen" "No.07"
  )");
  EXPECT_TRUE(fails.empty()) << ::testing::PrintToString(fails);
}

}  // namespace
}  // namespace taman::test
