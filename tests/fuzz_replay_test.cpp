// Every reproducer a fuzz run found (tests/fuzz/repro/TARGET/*) is replayed
// through its target: each must pass without a crash or a sanitizer report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz/targets.h"

namespace taman::test {
namespace {

namespace fs = std::filesystem;

TEST(FuzzReplay, EveryKeptReproducerPassesItsTarget) {
  size_t replayed = 0;
  for (const fuzz::Named& t : fuzz::targets()) {
    const fs::path dir = fs::path(TAMAN_SOURCE_DIR) / "tests" / "fuzz" / "repro" / t.name;
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (!e.is_regular_file()) continue;
      SCOPED_TRACE(e.path().string());
      std::ifstream f(e.path(), std::ios::binary);
      std::stringstream ss;
      ss << f.rdbuf();
      const std::string bytes = ss.str();
      EXPECT_EQ(t.fn(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0u);
}

}  // namespace
}  // namespace taman::test
