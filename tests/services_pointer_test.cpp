// Pointer picking: the nearest enabled collider of an active object takes the
// press (ties go to the later object in hierarchy order), hover gives enter
// and exit, and the release goes to the pressed object wherever it happens.
#include <gtest/gtest.h>

#include "harness.h"
#include "platform/registry.h"

namespace taman::test {
namespace {

std::vector<std::string> g_seen;

class PointerProbe : public Component {
 public:
  static void declare(Decl<PointerProbe>&) {}
  void note(const char* what) { g_seen.push_back(object().name() + ":" + what); }
  void pointer_down() override { note("down"); }
  void pointer_up() override { note("up"); }
  void pointer_enter() override { note("enter"); }
  void pointer_exit() override { note("exit"); }
};

class Pointer : public ::testing::Test {
 protected:
  void SetUp() override {
    register_all();
    add_test_type<PointerProbe>("pointer_test_probe");
    g_seen.clear();
  }
};

std::string box(const std::string& name, const std::string& pos, const std::string& extra = "",
                const std::string& collider = "") {
  return R"({"id":")" + name + R"(","name":")" + name + R"(","position":)" + pos + extra +
         R"(,"components":[{"type":"pointer_test_probe"},{"type":"box_collider_2d","size":[2,2])" + collider + "}]}";
}

// All boxes overlap the screen centre (world 0,0).
std::string pointer_scene() {
  return R"({"objects":[{"id":"cam","position":[0,0,-10],"components":[{"type":"camera","size":5}]},)" +
         box("back", "[0,0,0]") + "," + box("tie_first", "[0.2,0,-1]") + "," + box("tie_second", "[-0.2,0,-1]") + "," +
         box("hidden", "[0,0,-3]", R"(,"active":false)") + "," +
         R"({"id":"off","name":"off","position":[0,0,-2],"components":[{"type":"pointer_test_probe"},)"
         R"({"type":"box_collider_2d","size":[2,2],"enabled":false}]}]})";
}

TEST_F(Pointer, TheNearestLiveColliderTakesThePressAndTiesGoToTheLaterObject) {
  Harness h(pointer_scene());
  h.start();
  g_seen.clear();
  // "hidden" (inactive) and "off" (collider disabled) are nearer but never picked.
  EXPECT_TRUE(h.play("press 640 360\nrelease 0 0\n").empty());
  EXPECT_EQ(g_seen, (std::vector<std::string>{"tie_second:enter", "tie_second:down", "tie_second:exit",
                                               "tie_second:up"}));
}

TEST_F(Pointer, HoverEntersAndExitsAsThePointerMoves) {
  Harness h(pointer_scene());
  h.start();
  h.find("tie_first")->set_active(false);
  h.find("tie_second")->set_active(false);
  h.find("off")->set_active(false);
  g_seen.clear();
  EXPECT_TRUE(h.play("move 640 360\nwait 2f\nmove 10 10\nmove 640 360\n").empty());
  EXPECT_EQ(g_seen, (std::vector<std::string>{"back:enter", "back:exit", "back:enter"}));
}

}  // namespace
}  // namespace taman::test
