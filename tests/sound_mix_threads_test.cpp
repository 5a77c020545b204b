// Sound bytes from the main thread to an audio device's thread (SoundMix):
// the device's thread takes each stream's bytes in the order they were
// queued, never twice, while the main thread queues, clears and closes.
// Built also under ThreadSanitizer (./test.sh).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/sound_mix.h"

namespace taman {
namespace {

TEST(SoundThreads, TheDeviceThreadTakesEachStreamInOrderWhileTheMainThreadQueuesAndClears) {
  SoundMix mix;
  const uint32_t a = mix.open(), b = mix.open();
  std::atomic<bool> done{false};
  // Stream a carries 0, 1, 2, ... (mod 256, skipping 200); stream b only 200s,
  // cleared now and then and closed before the end.
  long taken_a = 0, out_of_order = 0, wrong_b = 0;
  std::thread device([&] {
    int expect = 0;
    while (!done || mix.queued(a) > 0) {
      mix.take(512, [&](const uint8_t* p, size_t n) {
        // Which stream this is shows in its bytes: b holds 200s only.
        if (p[0] == 200) {
          for (size_t i = 0; i < n; ++i) wrong_b += p[i] != 200;
          return;
        }
        for (size_t i = 0; i < n; ++i) {
          out_of_order += p[i] != uint8_t(expect);
          expect = (expect + 1) % 256;
          if (expect == 200) expect = 201;  // a never carries 200
        }
        taken_a += long(n);
      });
      std::this_thread::yield();
    }
  });
  std::vector<uint8_t> chunk(1000);
  int next = 0;
  long pushed_a = 0;
  for (int round = 0; round < 2000; ++round) {
    for (auto& c : chunk) {
      c = uint8_t(next);
      next = (next + 1) % 256;
      if (next == 200) next = 201;
    }
    mix.push(a, chunk.data(), chunk.size());
    pushed_a += long(chunk.size());
    std::vector<uint8_t> twos(300, 200);
    mix.push(b, twos.data(), twos.size());
    if (round % 7 == 0) mix.clear(b);
    if (round == 1500) mix.close(b);
  }
  done = true;
  device.join();
  EXPECT_EQ(taken_a, pushed_a);
  EXPECT_EQ(out_of_order, 0);
  EXPECT_EQ(wrong_b, 0);
  EXPECT_FALSE(mix.has(b));
  EXPECT_EQ(mix.queued(b), 0u);
}

}  // namespace
}  // namespace taman
