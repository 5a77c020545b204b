// Drags and the wheel on UI elements, and the widgets built on them: the
// slider, the scroll bar and the scroll view. The camera shows 10 world units
// over 720 pixels, so world (x, y) is the screen point (640 + 72x, 360 + 72y).
#include <gtest/gtest.h>

#include "harness.h"
#include "platform/registry.h"
#include "platform/widgets.h"
#include "scene_builder.h"

namespace taman::test {
namespace {

std::vector<std::string> g_events;

class DragProbe : public Component {
 public:
  static void declare(Decl<DragProbe>& d) { d.op("hit", &DragProbe::hit); }
  void hit(std::string s) { g_events.push_back(s); }
  void ui_down() override { g_events.push_back(object().name() + ":down"); }
  void ui_up() override { g_events.push_back(object().name() + ":up"); }
  void ui_click(int) override { g_events.push_back(object().name() + ":click"); }
  void ui_drag_begin() override { g_events.push_back(object().name() + ":begin"); }
  void ui_drag() override { g_events.push_back(object().name() + ":drag"); }
  void ui_drag_end() override { g_events.push_back(object().name() + ":end"); }
  void ui_scroll(Vec3 n) override { g_events.push_back(object().name() + ":scroll " + std::to_string(int(n.y))); }
};

// Takes only presses, like a button.
class PressProbe : public Component {
 public:
  static void declare(Decl<PressProbe>&) {}
  void ui_up() override { g_events.push_back(object().name() + ":up"); }
  void ui_click(int) override { g_events.push_back(object().name() + ":click"); }
};

class Widgets : public ::testing::Test {
 protected:
  void SetUp() override {
    add_test_type<DragProbe>("drag_test_probe");
    add_test_type<PressProbe>("press_test_probe");
    g_events.clear();
  }
};

#define EXPECT_PLAYS(h, script)                 \
  do {                                          \
    auto fails_ = (h).play(script);             \
    EXPECT_TRUE(fails_.empty()) << ::testing::PrintToString(fails_); \
  } while (0)

TEST_F(Widgets, DragsBeginPastTheThresholdAndTakeTheirPressFromAnInnerElement) {
  Harness h(scene(R"(
    {"id":"pane","name":"pane","components":[{"type":"drag_test_probe"},{"type":"image","width":6,"height":6}],
     "children":[{"id":"btn","name":"btn","position":[2,2,0],"components":[{"type":"press_test_probe"},{"type":"image"}]}]})"));
  h.start();
  struct Case {
    const char* script;
    std::vector<std::string> want;
  } cases[] = {
      // Under 10 pixels of movement is still a tap; no drag, a click.
      {"press 640 360\nmove 649 360\nrelease 649 360\n", {"pane:down", "pane:up", "pane:click"}},
      // A drag: begins and drags in one frame, drags only when the pointer moves,
      // takes the last stretch on the release frame, ends after up and click.
      {"press 640 360\nmove 650 360\nmove 650 360\nmove 660 360\nrelease 670 360\n",
       {"pane:down", "pane:begin", "pane:drag", "pane:drag", "pane:drag", "pane:up", "pane:click", "pane:end"}},
      // A press on the inner button is given up (no click) when its parent's drag begins.
      {"press btn\nmove 784 540\nrelease 784 544\n", {"pane:begin", "btn:up", "pane:drag", "pane:drag", "pane:end"}},
      {"tap btn\n", {"btn:up", "btn:click"}},
      // The wheel goes to the element under the pointer, bubbled to its taker.
      {"wheel btn -2\nwheel 0 0 1\n", {"pane:scroll -2"}},
  };
  for (const Case& c : cases) {
    g_events.clear();
    EXPECT_PLAYS(h, c.script);
    EXPECT_EQ(g_events, c.want) << c.script;
  }
}

TEST_F(Widgets, TheSliderFollowsThePointerAndFiresItsBindings) {
  // A track from x = -2 to 2 for values 0 to 10; the handle is 0.5 wide.
  Harness h(scene(R"(
    {"id":"s","name":"S","components":[{"type":"slider","width":4,"height":0.5,"max_value":10,"handle_size":0.5,
      "on_drag":[{"target":"log","component":"drag_test_probe","op":"hit","arg":"drag"}],
      "on_up":[{"target":"log","component":"drag_test_probe","op":"hit","arg":"up"}]}]},
    {"id":"off","name":"Off","position":[0,-3,0],"components":[{"type":"slider","width":4,"height":0.5,"value":4,"max_value":10,"interactable":false,
      "on_up":[{"target":"log","component":"drag_test_probe","op":"hit","arg":"off"}]}]},
    {"id":"log","name":"log","position":[50,50,0],"components":[{"type":"drag_test_probe"}]})"));
  h.start();
  struct Case {
    const char* script;
    float value;
    std::vector<std::string> want;
  } cases[] = {
      {"tap 712 360\n", 7.5f, {"up"}},                                // a press on the track jumps there
      {"drag 712 360 900 360 0.1\n", 10, {"drag", "drag", "drag", "drag", "drag", "drag", "up"}},  // clamped at the end
      {"press 496 360\nmove 491 360\nrelease\n", 0, {"up"}},          // to the start; 5 pixels is no drag
      {"tap 500 360\n", 0, {"up"}},
  };
  for (const Case& c : cases) {
    g_events.clear();
    EXPECT_PLAYS(h, c.script);
    EXPECT_EQ(h.find("S")->get<Slider>()->value, c.value) << c.script;
    EXPECT_EQ(g_events, c.want) << c.script;
  }
  // Grabbed on the handle (at 5, x = 0) a little right of its centre: the grip is kept.
  h.find("S")->get<Slider>()->set_value(5);
  EXPECT_PLAYS(h, "press 654 360\nexpect field S slider.value 5\nmove 726 360\n");
  EXPECT_NEAR(h.find("S")->get<Slider>()->value, 7.5f, 1e-4);
  EXPECT_PLAYS(h, "release\n");
  g_events.clear();
  EXPECT_PLAYS(h, "drag Off 800 144 0.1\nexpect field Off slider.value 4\n");
  EXPECT_TRUE(g_events.empty());
  Slider* s = h.find("S")->get<Slider>();
  s->set_value(-3);
  EXPECT_EQ(s->value, 0);
  s->set_value(std::nanf(""));
  EXPECT_EQ(s->value, 0);
}

// A view 4 by 4 at the origin over a content 4 by 12 that starts top-aligned
// (room to scroll: 8), with a vertical bar beside it and a button at the
// content's bottom, outside the view until scrolled there.
const char* kScroll = R"(
    {"id":"view","name":"View","components":[{"type":"scroll_view","width":4,"height":4,"content":"content",
       "horizontal":false,"vertical_scrollbar":"bar","wheel_step":0.5}],
     "children":[{"id":"content","name":"Content","position":[0,-4,0],"components":[{"type":"image","width":4,"height":12}],
       "children":[{"id":"deep","name":"Deep","position":[0,-5,0],"components":[{"type":"button","width":2,"height":1,
          "on_click":[{"target":"log","component":"drag_test_probe","op":"hit","arg":"deep"}]}]}]}]},
    {"id":"bar","name":"Bar","position":[3,0,0],"components":[{"type":"scroll_bar","width":0.5,"height":4,"vertical":true}]},
    {"id":"log","name":"log","position":[50,50,0],"components":[{"type":"drag_test_probe"}]})";

TEST_F(Widgets, TheScrollViewMovesItsContentWithinBoundsAndDrivesItsBar) {
  Harness h(scene(kScroll));
  h.start();
  h.frames(1);
  ScrollView* v = h.find("View")->get<ScrollView>();
  ScrollBar* bar = h.find("Bar")->get<ScrollBar>();
  EXPECT_EQ(v->vertical_normalized_position, 1);
  EXPECT_EQ(bar->value, 1);
  EXPECT_FLOAT_EQ(bar->size, 4.0f / 12);
  // Dragged up by 2 units (sideways moves are ignored): a quarter of the room.
  EXPECT_PLAYS(h, "drag 640 360 700 504 0.2\nexpect position Content 0 -2\nexpect field View scroll_view.vertical_normalized_position 0.75\n"
                  "expect field Bar scroll_bar.value 0.75\n");
  // The wheel: one notch down moves the content 0.5 up.
  EXPECT_PLAYS(h, "wheel View -1\nexpect position Content 0 -1.5\n");
  // Past the bottom it stops there; the clipped button becomes reachable.
  g_events.clear();
  EXPECT_PLAYS(h, "tap Deep\ndrag 640 300 640 700 0.2\nexpect position Content 0 4\nexpect field Bar scroll_bar.value 0\ntap Deep\n");
  EXPECT_EQ(g_events, std::vector<std::string>{"deep"});
  // The bar drives the view: set, or pressed on its track (the handle jumps there).
  bar->set_value(0.5f);
  EXPECT_NEAR(h.find("Content")->position().y, 0, 1e-5);
  EXPECT_EQ(v->vertical_normalized_position, 0.5f);
  EXPECT_PLAYS(h, "tap 856 502\nexpect position Content 0 -4\nexpect field View scroll_view.vertical_normalized_position 1\n");
  v->set_vertical_normalized_position(0);
  EXPECT_FLOAT_EQ(h.find("Content")->position().y, 4);
  EXPECT_EQ(bar->value, 0);
  // A value the bar took stays exact across frames.
  bar->set_value(0.3f);
  h.frames(2);
  EXPECT_EQ(bar->value, 0.3f);
  EXPECT_EQ(v->vertical_normalized_position, 0.3f);
  // A value written into the field directly moves the content on the next frame.
  EXPECT_PLAYS(h, "set Bar scroll_bar.value 0.25\nwait 1f\nexpect position Content 0 2\n");
}

TEST_F(Widgets, ASidewaysViewTakesTheUpDownWheelAndStaysPutWhenTheContentFits) {
  Harness h(scene(R"(
    {"id":"view","name":"View","components":[{"type":"scroll_view","width":4,"height":4,"content":"pages","vertical":false,
       "horizontal_scrollbar":"bar"}],
     "children":[{"id":"pages","name":"Pages","position":[0,0,0],"children":[
        {"id":"p0","name":"P0","components":[{"type":"sprite","size":[4,4,0]}]},
        {"id":"p1","name":"P1","position":[4,0,0],"components":[{"type":"sprite","size":[4,4,0]}]},
        {"id":"p2","name":"P2","position":[8,0,0],"components":[{"type":"sprite","size":[4,4,0]}]}]}]},
    {"id":"bar","name":"Bar","position":[0,-3,0],"components":[{"type":"scroll_bar","width":4,"height":0.5}]},
    {"id":"small","name":"Small","position":[0,-10,0],"components":[{"type":"scroll_view","width":4,"height":4,"content":"tiny"}],
     "children":[{"id":"tiny","name":"Tiny","position":[0.5,0.5,0],"components":[{"type":"sprite","size":[1,1,0]}]}]})"));
  h.start();
  EXPECT_PLAYS(h, "wheel View -4\nexpect position Pages -2 0\nexpect field Bar scroll_bar.value 0.25\n"
                  "wheel View 10\nexpect position Pages 0 0\n"
                  "drag 640 360 40 100 0.2\nexpect position Pages -8 0\nexpect field Bar scroll_bar.value 1\n");
  h.find("Bar")->get<ScrollBar>()->set_value(0.5f);
  EXPECT_FLOAT_EQ(h.find("Pages")->position().x, -4);
  EXPECT_PLAYS(h, "drag Small 900 100 0.2\nwheel Small -3\nexpect position Tiny 0.5 -9.5\n"
                  "expect field Small scroll_view.vertical_normalized_position 1\n");
  h.find("Small")->get<ScrollView>()->set_vertical_normalized_position(0);
  EXPECT_EQ(h.find("Tiny")->position().y, -9.5f);
}

TEST_F(Widgets, ContentErrorsAndScriptErrors) {
  Harness h(scene(R"({"id":"x"})"));
  EXPECT_EQ(scene_errors(*h.world, scene(R"({"id":"s","components":[{"type":"slider","min_value":1,"max_value":1}]})")),
            std::vector<std::string>{"t.json: /objects/1/components/0/max_value: object \"s\", component slider, field max_value: must be greater than min_value"});
  EXPECT_EQ(scene_errors(*h.world, scene(R"({"id":"v","components":[{"type":"scroll_view","content":"v"}]})")),
            std::vector<std::string>{"t.json: /objects/1/components/0/content: object \"v\", component scroll_view, field content: is the view's own object or holds it"});
  EXPECT_EQ(h.play("wheel\nwheel 1 2 3 4 5\n"),
            (std::vector<std::string>{"script:1: wheel takes 2 to 4 arguments", "script:2: wheel takes 2 to 4 arguments"}));
  h.start();
  EXPECT_EQ(h.play("wheel 10 10\nwheel x up\n"),
            (std::vector<std::string>{"script:1: wheel takes POINT UP [RIGHT], the point a name or X Y",
                                      "script:2: wheel takes POINT UP [RIGHT], the point a name or X Y"}));
}

}  // namespace
}  // namespace taman::test
