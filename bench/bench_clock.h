// The clock the paired benchmarks time their two sides with.
#pragma once

#include <ctime>

namespace taman {

// This thread's CPU time in seconds: other work on a busy machine does not count.
inline double cpu_now() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

}  // namespace taman
