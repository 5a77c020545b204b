// Work posted from other threads: run on the main thread in step 7, once
// each, in posting order. Built also under ThreadSanitizer (./test.sh).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/world.h"
#include "platform/engine.h"

namespace taman {
namespace {

// Members are built in the order they stand, so store comes before the engine that is handed it,
// and on destruction it goes last.
struct Bare {
  Store store;
  Engine world{[] {
                AppInfo a;
                a.id = "threads";
                return a;
              }(),
              store};
};

TEST(EngineThreads, EightThreadsPostingWhileFramesRunLoseNothingAndRunEachOnceInOrderOnTheMainThread) {
  constexpr int kThreads = 8, kEach = 100000;
  Bare b;
  const auto main_id = std::this_thread::get_id();
  // Written only by posted work, so only on the main thread.
  std::vector<std::vector<uint8_t>> runs(kThreads, std::vector<uint8_t>(kEach, 0));
  // The order is checked for each thread by itself: posts of different threads may mix freely.
  std::vector<int> next(kThreads, 0);
  long off_main = 0, out_of_order = 0;
  std::atomic<int> started{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Each thread reports in and then waits for go, so posting begins only when all eight are
      // running.
      ++started;
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kEach; ++i)
        b.world.post([&, t, i] {
          if (std::this_thread::get_id() != main_id) ++off_main;
          if (i != next[t]) ++out_of_order;
          // Set from i even after a mismatch, so one gap is counted once: if 5 is missing, 6 adds
          // one and 7 matches again.
          next[t] = i + 1;
          ++runs[t][i];
        });
    });
  while (started < kThreads) std::this_thread::yield();
  go = true;
  long frames_while_posting = 0;
  auto all_posted = [&] {
    for (int t = 0; t < kThreads; ++t)
      if (next[t] < kEach) return false;
    return true;
  };
  // The cap ends the loop if work is lost, so the counts below can fail instead of the test
  // hanging.
  while (!all_posted() && frames_while_posting < 10000000) {
    b.world.frame();
    ++frames_while_posting;
  }
  for (auto& th : threads) th.join();
  b.world.frame();
  EXPECT_EQ(b.world.posted_count(), 0u);
  EXPECT_EQ(off_main, 0);
  EXPECT_EQ(out_of_order, 0);
  long lost = 0, twice = 0;
  for (const auto& r : runs)
    for (uint8_t n : r) lost += n == 0, twice += n > 1;
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(twice, 0);
}

TEST(EngineThreads, WorkRunsInStepSevenAndWhatItPostsWaitsForTheNextFrame) {
  Bare b;
  std::vector<std::string> seen;
  // The inner post happens while a frame is working through the queue. It must not join that same
  // run, or work that posts itself again would keep the frame from ending.
  b.world.post([&] {
    seen.push_back("first " + std::to_string(b.world.frame_count()));
    b.world.post([&] { seen.push_back("posted by work " + std::to_string(b.world.frame_count())); });
  });
  b.world.post([&] { seen.push_back("second " + std::to_string(b.world.frame_count())); });
  EXPECT_TRUE(seen.empty()) << "posting never runs the work at once";
  b.world.frame();
  b.world.frame();
  EXPECT_EQ(seen, (std::vector<std::string>{"first 1", "second 1", "posted by work 2"}));
}

TEST(EngineThreads, WorkStillQueuedWhenTheWorldGoesIsDroppedUnrun) {
  int ran = 0;
  // The queued closure holds a second reference, so a count back at 1 shows that it was destroyed,
  // not just skipped.
  auto owned = std::make_shared<int>(7);
  {
    Bare b;
    b.world.post([&ran, owned] { ++ran; });
  }
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(owned.use_count(), 1) << "the dropped work released what it held";
}

}  // namespace
}  // namespace taman
