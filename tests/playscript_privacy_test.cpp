// A failed expectation never prints the child's name or attendance number.
#include <gtest/gtest.h>

#include "harness.h"
#include "platform/ui.h"

namespace taman::test {
namespace {

TEST(PlayScriptPrivacy, FailuresLeaveOutTheNameAndNumber) {
  Harness h(R"({"objects":[{"id":"hello","name":"Sapaan","components":[{"type":"text_label"}]}]})");
  h.start();
  h.store->set_string("nama", "Rahasia");
  h.store->set_string("absen", "17");
  h.find("Sapaan")->get<TextLabel>()->text = "Halo, Rahasia (17)!";
  auto fails = h.play(R"(expect store nama string Ani
expect store absen string 3
expect text Sapaan "Halo!"
expect field Sapaan text_label.text "x"
)");
  ASSERT_EQ(fails.size(), 4u);
  for (const auto& f : fails) {
    EXPECT_EQ(f.find("Rahasia"), std::string::npos) << f;
    EXPECT_EQ(f.find("17"), std::string::npos) << f;
  }
  EXPECT_NE(fails[2].find("Halo, ... (...)!"), std::string::npos) << fails[2];
}

}  // namespace
}  // namespace taman::test
