// Ray casts against 3D boxes and spheres: the exact entry point and distance,
// the hit object (the rigid body's object when the collider has one), layer
// masks, the nearest of several, and colliders that stop taking rays.
#include <gtest/gtest.h>

#include "harness.h"
#include "platform/camera.h"
#include "platform/physics3d.h"

namespace taman::test {
namespace {

// On a 1024x512 screen the camera sees 64 pixels per world unit, so screen
// points turn into world points exactly: world (x, y) is (512 + 64x, 256 + 64y).
const char* kScene = R"({"objects":[
  {"id":"cam","name":"Main Camera","position":[0,0,-10],"components":[{"type":"camera","size":4}]},
  {"name":"Box","position":[0,0,0],"components":[{"type":"box_collider","size":[2,2,2]}]},
  {"name":"Ball","position":[3,0,0],"components":[{"type":"sphere_collider","radius":1.25}]},
  {"name":"Big Ball","position":[-3,0,0],"scale":[2,-1,0.5],"components":[{"type":"sphere_collider"}]},
  {"name":"Shifted","position":[6,0,0],"scale":[1,1,2],"components":[{"type":"box_collider","size":[1,1,1],"center":[0,0,1]}]},
  {"name":"Body","position":[0,3,0],"components":[{"type":"rigidbody"}],"children":[
    {"name":"Arm","position":[1,0,0],"children":[
      {"name":"Hand","position":[1,0,0],"components":[{"type":"sphere_collider","radius":0.5}]}]},
    {"name":"Own","position":[-2,0,0],"components":[{"type":"rigidbody"},{"type":"box_collider"}]}]},
  {"name":"Far Layer","position":[0,-3,0],"layer":8,"components":[{"type":"box_collider"}]},
  {"name":"Front","position":[3,-3,0],"components":[{"type":"sphere_collider","radius":1,"center":[0,0,-0.5]}]},
  {"name":"Back","position":[3,-3,0],"components":[{"type":"box_collider","size":[2,2,2]}]},
  {"name":"Tie A","position":[-3,-3,0],"components":[{"type":"box_collider"}]},
  {"name":"Tie B","position":[-3,-3,0],"components":[{"type":"box_collider"}]}]})";

class Raycast : public ::testing::Test {
 protected:
  Raycast() : h(kScene, WorldOptions{.width = 1024, .height = 512}) { h.start(); }
  RayHit cast_at(float wx, float wy, uint32_t mask = 1) {
    Camera* cam = h.world->main_camera();
    Ray r = h.world->screen_ray(*cam, {512 + 64 * wx, 256 + 64 * wy, 0});
    return h.world->physics3d().raycast(*h.world, r, LayerMask{mask});
  }
  Harness h;
};

TEST_F(Raycast, TheRayFromTheCameraEntersEachShapeExactly) {
  struct Case {
    float wx, wy;
    const char* collider;  // the collider's object, "" for a miss
    const char* object;    // the hit's object
    Vec3 point;
    float distance;
  } cases[] = {
      {0, 0, "Box", "Box", {0, 0, -1}, 9},
      {0.5f, -1, "Box", "Box", {0.5f, -1, -1}, 9},             // on the box's bottom edge
      {3, 0, "Ball", "Ball", {3, 0, -1.25f}, 8.75f},
      {3.75f, 1, "Ball", "Ball", {3.75f, 1, 0}, 10},           // 3-4-5: 0.75² + 1² = 1.25²
      {4.25f, 0, "Ball", "Ball", {4.25f, 0, 0}, 10},           // tangent
      {-3, 0, "Big Ball", "Big Ball", {-3, 0, -1}, 9},         // radius 0.5 times the largest |scale|
      {6, 0, "Shifted", "Shifted", {6, 0, 1}, 11},             // centre 0 0 1 and depth 1, both times 2
      {2, 3, "Hand", "Body", {2, 3, -0.5f}, 9.5f},             // the rigid body two levels up
      {-2, 3, "Own", "Own", {-2, 3, -0.5f}, 9.5f},             // its own rigid body comes first
      {3, -3, "Front", "Front", {3, -3, -1.5f}, 8.5f},         // the nearer of two
      {-3, -3, "Tie B", "Tie B", {-3, -3, -0.5f}, 9.5f},       // equal: the later in hierarchy order
      {0, -3, "", "", {0, 0, 0}, 0},                           // layer 8 is not in the mask
      {0, 1.5f, "", "", {0, 0, 0}, 0},                         // empty space
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.wx) + " " + std::to_string(c.wy));
    RayHit hit = cast_at(c.wx, c.wy);
    if (!*c.collider) {
      EXPECT_FALSE(hit);
      EXPECT_EQ(hit.object, nullptr);
      EXPECT_EQ(hit.point, Vec3(0, 0, 0));
      continue;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->object().name(), c.collider);
    ASSERT_NE(hit.object, nullptr);
    EXPECT_EQ(hit.object->name(), c.object);
    EXPECT_EQ(hit.point, c.point) << hit.point.x << " " << hit.point.y << " " << hit.point.z;
    EXPECT_EQ(hit.distance, c.distance);
  }
}

TEST_F(Raycast, MasksSelectLayers) {
  EXPECT_EQ(cast_at(0, -3, 1u << 8).object->name(), "Far Layer");
  EXPECT_EQ(cast_at(0, -3, 1u | 1u << 8).object->name(), "Far Layer");
  EXPECT_FALSE(cast_at(0, 0, 1u << 8));
  EXPECT_FALSE(cast_at(0, 0, 0));
}

TEST_F(Raycast, RaysInAnyAxisDirectionAndFromInside) {
  Physics3D& p = h.world->physics3d();
  Engine& w = *h.world;
  const LayerMask all{~0u};
  RayHit from_behind = p.raycast(w, {{0, 0, 10}, {0, 0, -4}}, all);  // any length of direction
  ASSERT_TRUE(from_behind);
  EXPECT_EQ(from_behind.point, Vec3(0, 0, 1));
  EXPECT_EQ(from_behind.distance, 9);
  RayHit sideways = p.raycast(w, {{-20, 0, 0}, {1, 0, 0}}, all);
  ASSERT_TRUE(sideways);
  EXPECT_EQ(sideways.collider->object().name(), "Big Ball");
  EXPECT_EQ(sideways.point, Vec3(-4, 0, 0));
  // A ray that starts inside a shape meets only what lies ahead of it.
  RayHit inside = p.raycast(w, {{0, 0, 0}, {1, 0, 0}}, all);
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside.collider->object().name(), "Ball");
  EXPECT_EQ(inside.point, Vec3(1.75f, 0, 0));
  EXPECT_FALSE(p.raycast(w, {{0, 0, 0}, {0, 0, 1}}, all));
  // Behind the origin, beyond the limit, or with no direction: nothing.
  EXPECT_FALSE(p.raycast(w, {{0, 0, -10}, {0, 0, -1}}, all));
  EXPECT_FALSE(p.raycast(w, {{0, 0, -10}, {0, 0, 1}}, all, 8.5f));
  EXPECT_TRUE(p.raycast(w, {{0, 0, -10}, {0, 0, 1}}, all, 9));
  EXPECT_FALSE(p.raycast(w, {{0, 0, -10}, {0, 0, 0}}, all));
}

TEST_F(Raycast, OnlyLiveCollidersTakeRays) {
  Object* box = h.find("Box");
  box->get<BoxCollider>()->set_enabled(false);
  EXPECT_FALSE(cast_at(0, 0));
  box->get<BoxCollider>()->set_enabled(true);
  box->set_active(false);
  EXPECT_FALSE(cast_at(0, 0));
  box->set_active(true);
  EXPECT_EQ(cast_at(0, 0).object, box);
  // A rigid body's enabled flag does not matter; a moved collider is met where it is now.
  h.find("Body")->get<Rigidbody>()->set_enabled(false);
  EXPECT_EQ(cast_at(2, 3).object->name(), "Body");
  box->set_position({0, 0, 4});
  EXPECT_EQ(cast_at(0, 0).point, Vec3(0, 0, 3));
  h.world->destroy(box);
  h.frames(1);
  EXPECT_FALSE(cast_at(0, 0));
}

TEST_F(Raycast, TheRayFollowsTheScreenAndTheCamera) {
  // On a 4:3 screen the same world point has another screen point; a camera
  // that is not the main one casts from its own place and size.
  h.world->set_screen_size(1024, 768);
  Object* cam2 = h.world->create("Side Camera");
  cam2->set_position({3, 0, -10});
  auto* c2 = cam2->add<Camera>();
  c2->size = 2;
  Ray r = h.world->screen_ray(*c2, {512, 384, 0});
  EXPECT_EQ(r.origin, Vec3(3, 0, -10));
  RayHit hit = h.world->physics3d().raycast(*h.world, r, LayerMask{1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.object->name(), "Ball");
  Ray corner = h.world->screen_ray(*c2, {1024, 768, 0});
  EXPECT_FLOAT_EQ(corner.origin.x, 3 + 2 * (1024.0f / 768.0f));
  EXPECT_FLOAT_EQ(corner.origin.y, 2);
}

}  // namespace
}  // namespace taman::test
