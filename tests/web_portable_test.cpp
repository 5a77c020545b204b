// The web build's replacements for what its C++ library lacks give the same
// results as the desktop's: numbers as text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "platform/format.h"

using namespace taman;

TEST(WebPortable, NumbersAsTextMatchToChars) {
  const double doubles[] = {0.0, -0.0, 1.0, -1.0, 20.0, 0.1, 0.5, 1.5, -2.25, 1e-7, 1.5e-7, 123456.789, 1e20, 1e21,
                            1e22, 1.0 / 3.0, 2.0 / 3.0, 1e-300, 1.7976931348623157e308, 5e-324, 100.0, 1234567890123.0,
                            0.001, 0.0001, 12345e-10, std::numeric_limits<double>::infinity(), -1e15, 9007199254740993.0};
  for (double d : doubles) {
    EXPECT_EQ(format_number_portable(d), format_number(d)) << d;
    const float f = float(d);
    EXPECT_EQ(format_number_portable(f), format_number(f)) << f;
  }
  // Any bit pattern: every float and double a scene or a store can hold.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    uint64_t bits = rng();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    uint32_t fbits = uint32_t(bits >> 17);
    float f;
    std::memcpy(&f, &fbits, sizeof f);
    if (!std::isnan(d)) { ASSERT_EQ(format_number_portable(d), format_number(d)) << d; }
    if (!std::isnan(f)) { ASSERT_EQ(format_number_portable(f), format_number(f)) << f; }
    // Values of everyday size, with few digits.
    double small = double(int64_t(bits % 2000001) - 1000000) / 1000.0;
    ASSERT_EQ(format_number_portable(small), format_number(small)) << small;
    ASSERT_EQ(format_number_portable(float(small)), format_number(float(small))) << small;
  }
}
