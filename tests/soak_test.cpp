// A short soak: twenty minutes of seeded random play over every demo scene,
// headless. No crash, no load that fails, memory flat once warmed up (the
// hour is scripts/soak.sh; its figures are in docs/reliability.md).
#include <gtest/gtest.h>

#include "soak/soak.h"

namespace taman::test {
namespace {

TEST(Soak, TwentyMinutesOfRandomPlayOverEveryScene) {
  const long frames = 72'000;
  soak::Result r = soak::run(std::string(TAMAN_SOURCE_DIR "/content/demo"), 20261223, frames, 7200);
  EXPECT_EQ(r.frames, frames);
  EXPECT_EQ(r.failed_loads, 0) << ::testing::PrintToString(r.problems);
  EXPECT_GE(r.loads, 20);
  EXPECT_GT(r.scenes_entered, r.loads);  // the content changes scene too
  ASSERT_GE(r.rss_kb.size(), 3u);
#if !defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer keeps freed memory in quarantine, so resident memory
  // grows under it by design; its leak check covers that build instead.
  for (size_t i = 2; i < r.rss_kb.size(); ++i)  // from the second sample on
    EXPECT_NEAR(double(r.rss_kb[i]), double(r.rss_kb[1]), 2048.0) << "sample " << i;
#endif
}

}  // namespace
}  // namespace taman::test
