// taman_soak APP_DIR FRAMES [SEED]: the long soak (scripts/soak.sh runs an hour
// of frames); prints the figures and exits 1 on a failed load or a memory
// drift beyond 2 MB after the first minute.
#include <cstdio>
#include <cstdlib>

#include "soak.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: taman_soak APP_DIR FRAMES [SEED]\n");
    return 2;
  }
  const long frames = std::atol(argv[2]);
  const uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
  taman::soak::Result r = taman::soak::run(argv[1], seed, frames);
  long lo = 0, hi = 0;
  for (size_t i = 1; i < r.rss_kb.size(); ++i) {  // after the first minute
    const long d = r.rss_kb[i] - r.rss_kb[0];
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  std::printf("frames %ld, app starts %ld, actions %ld, loads asked %ld, scenes entered %ld, failed loads %ld\n", r.frames, r.starts, r.actions,
              r.loads, r.scenes_entered, r.failed_loads);
  std::printf("resident memory after the first minute: %ld kB, then within %+ld..%+ld kB\n",
              r.rss_kb.empty() ? 0 : r.rss_kb[0], lo, hi);
  for (const auto& p : r.problems) std::printf("failed load: %s\n", p.c_str());
  return r.failed_loads == 0 && hi - lo <= 2048 ? 0 : 1;
}
