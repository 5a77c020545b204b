// The main camera's conversions between world points and screen pixels
// (origin bottom left; a screen z is the depth in front of the camera), with
// the aspect ratio taken from the screen, also after an orientation change.
#include <gtest/gtest.h>

#include "harness.h"

namespace taman::test {
namespace {

// Camera at (2, 1, -10), half height 3, on an 800x600 screen: the view spans
// x -2..6 and y -2..4.
const char* kScene = R"({"objects":[
  {"id":"cam","position":[2,1,-10],"components":[{"type":"camera","size":3}]}]})";

void expect_near(Vec3 got, Vec3 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
  EXPECT_NEAR(got.z, want.z, 1e-3) << what;
}

TEST(ServicesCamera, ScreenAndWorldPointsAtADepth) {
  WorldOptions opt;
  opt.width = 800;
  opt.height = 600;
  Harness h(kScene, opt);
  h.start();
  struct Case {
    Vec3 screen, world;
  } cases[] = {
      {{400, 300, 10}, {2, 1, 0}},     // the centre, on the z = 0 plane
      {{0, 0, 4}, {-2, -2, -6}},       // bottom left, nearer the camera
      {{800, 600, 10}, {6, 4, 0}},     // top right
      {{800, 0, 25}, {6, -2, 15}},     // bottom right, behind the plane
      {{200, 450, 0}, {0, 2.5f, -10}}, // depth 0: the camera's own plane
  };
  for (const Case& c : cases) {
    expect_near(h.world->screen_to_world(c.screen), c.world, "screen to world");
    expect_near(h.world->world_to_screen(c.world), c.screen, "world to screen");
  }
}

TEST(ServicesCamera, AspectComesFromTheScreenAndFollowsOrientation) {
  WorldOptions opt;
  opt.width = 800;
  opt.height = 600;
  Harness h(kScene, opt);
  h.start();
  h.world->set_orientation(Orientation::Portrait);  // the screen becomes 600x800
  EXPECT_EQ(h.world->screen_width(), 600);
  EXPECT_EQ(h.world->screen_height(), 800);
  // Half height still 3; half width 3 * 600 / 800 = 2.25.
  expect_near(h.world->screen_to_world({600, 800, 10}), {4.25f, 4, 0}, "top right");
  expect_near(h.world->screen_to_world({0, 0, 10}), {-0.25f, -2, 0}, "bottom left");
  h.world->set_screen_size(1200, 600);
  expect_near(h.world->screen_to_world({1200, 300, 10}), {8, 1, 0}, "right edge of a 2:1 screen");
}

TEST(ServicesCamera, TheViewFollowsTheCameraObject) {
  WorldOptions opt;
  opt.width = 800;
  opt.height = 600;
  Harness h(kScene, opt);
  h.start();
  h.find("cam")->set_position({-5, 0, -20});
  expect_near(h.world->screen_to_world({400, 300, 20}), {-5, 0, 0}, "centre after the move");
  expect_near(h.world->world_to_screen({-5, 3, 0}), {400, 600, 20}, "top centre after the move");
}

}  // namespace
}  // namespace taman::test
