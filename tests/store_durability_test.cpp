// Crash durability: a child process writes the store at 60 frames per second,
// with a checkpoint every seventh frame as a scene load makes, and is killed
// with SIGKILL at random moments, 200 times, on fresh and reused files. After
// every kill, everything it committed is on disk, no frame is torn, and the
// file passes SQLite's integrity check.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "platform/store_file.h"
#include "temp_dir.h"

namespace taman::test {
namespace {

namespace fs = std::filesystem;

std::string integrity(const std::string& path) {
  sqlite3* db = nullptr;
  std::string out = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
  }
  sqlite3_close_v2(db);
  return out;
}

std::string nama_for(int32_t frame) { return "anak nomor " + std::to_string(frame); }

// The child: continues from the stored frame number, one commit per frame, and
// tells the parent each frame number once its commit has returned. Every tenth
// frame is a preference-style reset (clear, then write back); every seventh
// is followed by a checkpoint, as at a scene load.
[[noreturn]] void writer(const std::string& path, int report_fd) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the test
  auto b = open_store_file(path, nullptr);
  if (!b) _exit(2);
  Store s(std::move(b));
  int32_t frame = s.get_int("frame");
  auto next = std::chrono::steady_clock::now();
  for (int n = 0; n < 600; ++n) {  // ten seconds at most
    ++frame;
    if (frame % 10 == 0) s.erase_all();
    s.set_int("frame", frame);
    s.set_float("score", float(frame) * 0.5f);
    s.set_string("nama", nama_for(frame));
    s.set_float("bgm_volume", 1.0f);  // unchanged on most frames
    s.commit();
    if (frame % 7 == 0) s.checkpoint();
    if (write(report_fd, &frame, sizeof frame) != sizeof frame) _exit(3);
    next += std::chrono::microseconds(16667);
    std::this_thread::sleep_until(next);
  }
  _exit(4);
}

TEST(StoreDurability, EveryCommittedValueSurvivesSigkill) {
  TempDir tmp("taman-durable");
  const fs::path& dir = tmp.path;
  const std::string path = (dir / "settings.db").string();
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> pause_us(1'000, 60'000);
  constexpr int kRounds = 200;
  int32_t committed = 0;  // the last frame the child reported as committed
  int kills = 0, mid_run = 0, fresh = 0;
  for (int round = 0; round < kRounds; ++round) {
    if (round % 40 == 0) {  // now and then a fresh file: the first commits create it
      std::error_code ec;
      for (const char* side : {"", "-wal", "-shm"}) fs::remove(path + side, ec);
      committed = 0;
      ++fresh;
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      writer(path, fds[1]);
    }
    close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(pause_us(rng)));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself with " << status;
    ++kills;
    int32_t f = 0;
    bool reported = false;
    while (read(fds[0], &f, sizeof f) == sizeof f) {
      committed = f;
      reported = true;
    }
    close(fds[0]);
    mid_run += reported;

    if (!fs::exists(path)) continue;  // killed before the fresh file was made
    ASSERT_EQ(integrity(path), "ok") << "after kill " << kills;
    std::map<std::string, StoreValue> got;
    std::string why;
    ASSERT_TRUE(read_store_file(path, got, why)) << why;
    if (committed == 0) continue;
    // The frame may be one ahead: committed, killed before it was reported.
    ASSERT_TRUE(got.count("frame")) << "after kill " << kills;
    const int32_t on_disk = got["frame"].i;
    EXPECT_GE(on_disk, committed) << "after kill " << kills;
    EXPECT_LE(on_disk, committed + 1) << "after kill " << kills;
    // All values of one frame are one transaction.
    EXPECT_EQ(got["score"].f, float(on_disk) * 0.5f);
    EXPECT_EQ(got["nama"].s, nama_for(on_disk));
    EXPECT_EQ(got.size(), 4u);
    committed = on_disk;
  }
  EXPECT_EQ(kills, kRounds);
  EXPECT_EQ(fresh, 5);
  EXPECT_GT(mid_run, kRounds / 2);  // most kills came after some frames were committed
  EXPECT_GT(committed, 30);
}

}  // namespace
}  // namespace taman::test
