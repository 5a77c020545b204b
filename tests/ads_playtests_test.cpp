// The ad manager and its triggers against the simulated ad service: every
// play script of tests/fixtures/ads/tests, one test each. Each runs over a
// store that holds a canary as the child's name and attendance number, and no
// `ad` line may carry it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/commands.h"
#include "app/session.h"
#include "platform/settings_keys.h"

namespace taman::test {
namespace {

namespace fs = std::filesystem;

const fs::path kApp = fs::path(TAMAN_SOURCE_DIR) / "tests" / "fixtures" / "ads";
constexpr const char* kCanaryName = "Canary Budiwati 7Q";
constexpr const char* kCanaryNumber = "4711-canary";

std::vector<std::string> scripts() {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(kApp / "tests", ec))
    if (e.path().extension() == ".play") out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class AdPlaytest : public ::testing::TestWithParam<std::string> {};

TEST_P(AdPlaytest, PassesAndNoAdLineCarriesTheStore) {
  SessionOptions o;
  o.app_dir = kApp.string();
  o.memory_store = true;
  std::vector<std::string> early;
  auto s = open_session(o, early);
  ASSERT_TRUE(s);
  s->store->set_string(keys::nama, kCanaryName);
  s->store->set_string(keys::absen, kCanaryNumber);
  s->store->commit();
  auto failures = play_headless(*s, (kApp / "tests" / GetParam()).string(), 0, Echo::Nothing);
  std::string all;
  for (const auto& f : failures) all += f + "\n";
  EXPECT_TRUE(failures.empty()) << all;
  for (const auto& e : s->world->trace().entries()) {
    if (e.kind != "ad") continue;
    EXPECT_EQ(e.text.find("Canary"), std::string::npos) << e.text;
    EXPECT_EQ(e.text.find("4711"), std::string::npos) << e.text;
  }
}

std::string test_name(const ::testing::TestParamInfo<std::string>& p) {
  std::string n = fs::path(p.param).stem().string();
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Ads, AdPlaytest, ::testing::ValuesIn(scripts()), test_name);

}  // namespace
}  // namespace taman::test
