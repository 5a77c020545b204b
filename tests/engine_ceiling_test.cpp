// The ceiling on living objects: a copy or create past it is refused with one
// log line for the whole run of refusals, and a scene file with more objects
// than a world holds is a located error.
#include <gtest/gtest.h>

#include "harness.h"

namespace taman::test {
namespace {

WorldOptions ceiling(size_t n) {
  WorldOptions o;
  o.max_objects = n;
  return o;
}

size_t refusals(const std::vector<std::string>& lines) {
  size_t n = 0;
  for (const auto& l : lines) n += l.find("refused: the world holds") != std::string::npos;
  return n;
}

TEST(ObjectCeiling, ACopyStormStopsAtTheCeilingWithOneLine) {
  // A tree of five objects, copied again and again.
  Harness h(R"({"objects":[{"name":"Tree","children":[{"name":"a"},{"name":"b"},{"name":"c"},{"name":"d"}]}]})",
            ceiling(42));
  h.start();
  Object* tree = h.find("Tree");
  std::vector<Object*> copies;
  for (int i = 0; i < 100; ++i)
    if (Object* c = h.world->instantiate(*tree, nullptr)) copies.push_back(c);
  EXPECT_EQ(copies.size(), 7u);  // 5 + 7 * 5 = 40; one more would make 45
  EXPECT_EQ(h.world->object_count(), 40u);
  EXPECT_EQ(refusals(h.log_lines()), 1u);
  EXPECT_EQ(h.log_lines().back(), "a copy of \"Tree\" refused: the world holds 40 objects and takes at most 42");
  EXPECT_NE(h.world->create("one"), nullptr);  // room for one more object, not for a tree
  EXPECT_NE(h.world->create("two"), nullptr);
  EXPECT_EQ(h.world->create("three"), nullptr);

  // Room again once objects are gone; the next run of refusals has its own line.
  h.world->destroy(copies.back());
  h.frames(1);
  EXPECT_NE(h.world->instantiate(*tree, nullptr), nullptr);
  EXPECT_EQ(h.world->instantiate(*tree, nullptr), nullptr);
  EXPECT_EQ(refusals(h.log_lines()), 3u);
}

TEST(ObjectCeiling, CopiesInOneFrameStopAtTheFrameBudgetWithOneLine) {
  WorldOptions o;
  o.max_made_per_frame = 12;
  Harness h(R"({"objects":[{"name":"Tree","children":[{"name":"a"},{"name":"b"}]}]})", o);
  h.start();
  Object* tree = h.find("Tree");
  int made = 0;
  for (int i = 0; i < 10; ++i) made += h.world->instantiate(*tree, nullptr) != nullptr;
  EXPECT_EQ(made, 4);  // 4 copies of 3 objects fill the budget of 12
  std::vector<std::string> lines = h.log_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "a copy of \"Tree\" refused for this frame: 12 objects were made in this frame, at most 12 a frame");
  h.frames(1);  // a new frame, a new budget
  EXPECT_NE(h.world->instantiate(*tree, nullptr), nullptr);
  EXPECT_EQ(refusals(h.log_lines()), 0u);
}

TEST(ObjectCeiling, TheSameLogLineInOneFrameIsToldOnceWithItsCount) {
  Harness h(R"({"objects":[{"name":"A"}]})");
  h.start();
  const size_t before = h.log_lines().size();
  h.world->post([&] {
    for (int i = 0; i < 100000; ++i) h.world->log("again");
    h.world->log("other");
    h.world->log("again");
  });
  h.frames(2);
  h.world->post([&] { h.world->log("again"); });
  h.frames(1);
  const std::vector<std::string> lines = h.log_lines();
  const std::vector<std::string> want = {"again", "other", "again (100,000 more times in this frame)", "again"};
  EXPECT_EQ(std::vector<std::string>(lines.begin() + long(before), lines.end()), want);
}

TEST(ObjectCeiling, ASceneWithMoreObjectsThanAWorldHoldsIsAnError) {
  std::string objs;
  for (int i = 0; i < 30; ++i) objs += std::string(i ? "," : "") + R"({"name":"x"})";
  Harness h({{"good", R"({"objects":[{"name":"Keeper"}]})"}, {"big", "{\"objects\":[" + objs + "]}"}}, "good",
            ceiling(25));
  h.start();
  EXPECT_FALSE(h.load("big"));
  ASSERT_EQ(h.log_lines().size(), 2u);
  EXPECT_EQ(h.log_lines()[0], "big.json: /objects/25: the scene has more than 25 objects, the most a world holds");
  EXPECT_EQ(h.world->scene_name(), "good");
}

}  // namespace
}  // namespace taman::test
