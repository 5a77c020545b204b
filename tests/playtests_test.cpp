// Runs every playtest of the demo (content/demo/tests/*.play) through the
// headless player, one test per file, and smoke-tests the real binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/commands.h"
#include "app/session.h"
#include "platform/settings_keys.h"
#include "platform/store_file.h"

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
  if (fs::exists(prefill)) ASSERT_TRUE(prefill_store(prefill.string(), *s->store, err)) << err;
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

// Runs a command; returns its exit status and fills `out` with what it printed.
int run(const std::string& cmd, std::string& out) {
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return -1;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  int st = pclose(p);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

TEST(TamanBinary, ChecksTheDemoClean) {
  std::string out;
  EXPECT_EQ(run(quoted(TAMAN_BINARY) + " check " + quoted(kDemo), out), 0) << out;
  EXPECT_EQ(out, "");
}

// The walk passes as every platform: the web player runs it as html, where
// the exit button is hidden.
TEST(TamanBinary, PlaysThePlaythrough) {
  for (const char* platform : {"android", "desktop", "html"}) {
    std::string out;
    int rc = run(quoted(TAMAN_BINARY) + " play " + quoted(kDemo) + " --platform " + platform + " --script " +
                     quoted(kDemo / "tests" / "playthrough.play"),
                 out);
    EXPECT_EQ(rc, 0) << platform << ":\n" << out;
  }
}

// A second run of the demo over the store the first one left (the child's
// name typed, the welcome panel seen) walks through just the same.
TEST(TamanBinary, PlaythroughPassesOverTheStoreOfAnEarlierRun) {
  const fs::path dir = fs::temp_directory_path() / ("taman-again-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string cmd = quoted(TAMAN_BINARY) + " play " + quoted(kDemo) + " --quiet --store " +
                          quoted(dir / "settings.db") + " --script " + quoted(kDemo / "tests" / "playthrough.play");
  for (int i = 0; i < 2; ++i) {
    std::string out;
    EXPECT_EQ(run(cmd, out), 0) << "run " << i + 1 << ":\n" << out;
  }
  fs::remove_all(dir);
}

// The real player over a store file an older run left: after the loading
// screen the five sound keys hold their defaults with their own types, and
// the other keys are untouched; on the next run the welcome panel is hidden.
TEST(TamanBinary, LoadingScreenOverwritesAnOlderStoreFile) {
  const fs::path dir = fs::temp_directory_path() / ("taman-h2-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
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
    std::string out;
    EXPECT_EQ(run(quoted(TAMAN_BINARY) + " play " + quoted(kDemo) + " --store " + quoted(file) + " --script " +
                      quoted(script),
                  out),
              0)
        << out;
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
  fs::remove_all(dir);
}

}  // namespace
}  // namespace taman::test
