// The store in trouble: a file locked by another program never stalls a
// frame (the batch waits and is written once the lock is gone), and a file
// that cannot be written is said once on the screen as well as in the log,
// with every value kept.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/store_file.h"
#include "platform/world.h"
#include "temp_dir.h"
#include "platform/engine.h"

namespace taman::test {
namespace {

namespace fs = std::filesystem;

size_t count_with(const std::vector<std::string>& lines, const std::string& part) {
  size_t n = 0;
  for (const auto& l : lines) n += l.find(part) != std::string::npos;
  return n;
}

TEST(StoreTrouble, ALockHeldElsewhereNeverStallsAFrameAndNothingIsLost) {
  TempDir d{"taman-trouble"};
  const std::string path = (d.path / "settings.db").string();
  std::vector<std::string> log;
  Store s(open_store_file(path, nullptr));
  s.log = [&](const std::string& l) { log.push_back(l); };
  s.set_int("score", 1);
  s.commit();

  // Another program takes the write lock and keeps it.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto t0 = std::chrono::steady_clock::now();
  for (int frame = 2; frame <= 30; ++frame) {
    s.set_int("score", frame);
    s.commit();
  }
  // Waiting out the lock would take seconds a frame; trying costs next to nothing.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
  EXPECT_EQ(count_with(log, "could not save settings; will retry"), 1u) << ::testing::PrintToString(log);
  EXPECT_EQ(s.get_int("score"), 30);

  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  s.commit();  // nothing new: the waiting batch is written
  EXPECT_EQ(count_with(log, "settings saved again"), 1u) << ::testing::PrintToString(log);
  std::map<std::string, StoreValue> disk;
  std::string why;
  ASSERT_TRUE(read_store_file(path, disk, why)) << why;
  EXPECT_EQ(disk["score"].i, 30);
}

TEST(StoreTrouble, AFileThatCannotBeWrittenIsSaidOnceOnTheScreen) {
  TempDir d{"taman-trouble"};
  const std::string path = (d.path / "settings.db").string();
  Store s(open_store_file(path, nullptr));
  AppInfo app;
  app.id = "trouble";
  Engine w(app, s);
  s.set_string("nama", "Ani");
  s.commit();

  // No file may grow past one byte: every write of the store fails, as on a
  // full or read-only disk (a file's mode would not stop root).
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  rlimit one{1, old.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &one), 0);
  for (int i = 0; i < 5; ++i) {
    s.set_int("score", i);
    s.commit();
  }
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, old_handler);

  EXPECT_EQ(w.trace().count("notice"), 1u);
  size_t could_not = 0;
  for (const auto& e : w.trace().entries())
    if (e.kind == "log") could_not += e.text.find("could not save settings") != std::string::npos;
  EXPECT_EQ(could_not, 1u);
  EXPECT_EQ(s.get_int("score"), 4);  // kept in memory meanwhile

  s.commit();  // the disk takes writes again
  std::map<std::string, StoreValue> disk;
  std::string why;
  ASSERT_TRUE(read_store_file(path, disk, why)) << why;
  EXPECT_EQ(disk["score"].i, 4);
  EXPECT_EQ(disk["nama"].s, "Ani");
  EXPECT_EQ(w.trace().count("notice"), 1u);
}

}  // namespace
}  // namespace taman::test
