// Runs every playtest of the demo (content/demo/tests/*.play) through the
// headless player, one test per file, and smoke-tests the real binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/commands.h"
#include "app/session.h"
#include "platform/settings_keys.h"
#include "platform/store_file.h"
#include "run_taman.h"
#include "temp_dir.h"

namespace taman::test {
namespace {

namespace fs = std::filesystem;

const fs::path kDemo = fs::path(TAMAN_SOURCE_DIR) / "content" / "demo";

std::vector<std::string> playtest_files() {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(kDemo / "tests", ec))
    if (e.path().extension() == ".play") out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class Playtest : public ::testing::TestWithParam<std::string> {};

TEST_P(Playtest, Passes) {
  const fs::path script = kDemo / "tests" / GetParam();
  SessionOptions o;
  o.app_dir = kDemo.string();
  o.memory_store = true;
  std::vector<std::string> early;
  auto s = open_session(o, early);
  ASSERT_TRUE(s) << "the demo app does not open";
  fs::path prefill = script;
  prefill.replace_extension(".store.json");
  std::string err;
  if (fs::exists(prefill)) { ASSERT_TRUE(prefill_store(prefill.string(), *s->store, err)) << err; }
  std::vector<std::string> failures = play_headless(*s, script.string(), 0, Echo::Nothing);
  std::string all;
  for (const auto& f : failures) all += f + "\n";
  EXPECT_TRUE(failures.empty()) << all;
}

std::string test_name(const ::testing::TestParamInfo<std::string>& p) {
  std::string n = fs::path(p.param).stem().string();
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Demo, Playtest, ::testing::ValuesIn(playtest_files()), test_name);

TEST(Playtests, DemoHasPlaytests) {
  auto files = playtest_files();
  EXPECT_NE(std::find(files.begin(), files.end(), "playthrough.play"), files.end());
}

TEST(TamanBinary, ChecksTheDemoClean) {
  Output r = run_taman("check " + shell_word(kDemo));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
}

// The walk passes as every platform: the web player runs it as html, where
// the exit button is hidden.
TEST(TamanBinary, PlaysThePlaythrough) {
  for (const char* platform : {"android", "desktop", "html"}) {
    Output r = run_taman("play " + shell_word(kDemo) + " --platform " + platform + " --script " +
                      shell_word(kDemo / "tests" / "playthrough.play"));
    EXPECT_EQ(r.status, 0) << platform << ":\n" << r.out;
  }
}

// A second run of the demo over the store the first one left (the child's
// name typed, the welcome panel seen) walks through just the same.
TEST(TamanBinary, PlaythroughPassesOverTheStoreOfAnEarlierRun) {
  TempDir dir("taman-again");
  const std::string args = "play " + shell_word(kDemo) + " --quiet --store " + shell_word(dir / "settings.db") +
                           " --script " + shell_word(kDemo / "tests" / "playthrough.play");
  for (int i = 0; i < 2; ++i) {
    Output r = run_taman(args);
    EXPECT_EQ(r.status, 0) << "run " << i + 1 << ":\n" << r.out;
  }
}

// The real player over a store file an older run left: after the loading
// screen the five sound keys hold their defaults with their own types, and
// the other keys are untouched; on the next run the welcome panel is hidden.
TEST(TamanBinary, LoadingScreenOverwritesAnOlderStoreFile) {
  TempDir tmp("taman-h2");
  const fs::path& dir = tmp.path;
  const fs::path file = dir / "settings.db";
  {
    Store old(open_store_file(file.string(), nullptr));
    old.set_float(keys::sound, 0.5f);  // an older type
    old.set_float(keys::voicevolume, 0.2f);
    old.set_float(keys::musicvolume, 0);
    old.set_float(keys::volume, 0.3f);
    old.set_float(keys::volumeefek, 0.1f);
    old.set_int(keys::pos_materi, 4);
    old.commit();
    old.checkpoint();
  }
  const fs::path script = dir / "welcome.play";
  auto run_menu = [&](bool welcome) {
    std::ofstream(script) << "wait 2.5s\nwait 2f\nexpect scene main\nexpect active \"Selamat Datang\" "
                          << (welcome ? "true" : "false") << "\n";
    Output r = run_taman("play " + shell_word(kDemo) + " --store " + shell_word(file) + " --script " + shell_word(script));
    EXPECT_EQ(r.status, 0) << r.out;
  };
  run_menu(true);
  std::map<std::string, StoreValue> v;
  std::string why;
  ASSERT_TRUE(read_store_file(file.string(), v, why)) << why;
  auto is = [&](const char* key, StoreType t, double want) {
    ASSERT_TRUE(v.count(key)) << key;
    EXPECT_EQ(v[key].type, t) << key;
    EXPECT_EQ(t == StoreType::Int ? double(v[key].i) : double(v[key].f), double(float(want))) << key;
  };
  is(keys::sound, StoreType::Int, 0);
  is(keys::voicevolume, StoreType::Float, 1);
  is(keys::musicvolume, StoreType::Float, 1);
  is(keys::volume, StoreType::Float, 1);
  is(keys::volumeefek, StoreType::Float, 0.7);
  is(keys::pos_materi, StoreType::Int, 4);
  is(keys::informasi_awal, StoreType::Int, 1);
  run_menu(false);
}

}  // namespace
}  // namespace taman::test
