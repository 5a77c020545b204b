// The settings store: the score counter's unchanged write of every frame
// (write + end-of-frame commit) against one committed write on the SQLite file
// (one transaction, synchronous=FULL), both measured in this run. Goal: the
// unchanged write costs at most 0.05x the committed one (counter "ratio").
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/store_file.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct BenchStore {
  fs::path dir;
  std::unique_ptr<taman::Store> store;
  BenchStore() {
    char tmpl[] = "/tmp/taman-store-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    store = std::make_unique<taman::Store>(taman::open_store_file((dir / "settings.db").string(), nullptr));
    store->set_float("score", 60);
    store->set_string("nama", "Budi");
    store->commit();
  }
  ~BenchStore() {
    store.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

double g_committed_ns = 0;  // the baseline of this run, ns per committed write

// One changed value, committed: one transaction that reaches the disk.
double committed_writes(taman::Store& s, int64_t n, float& v) {
  auto t0 = Clock::now();
  for (int64_t i = 0; i < n; ++i) {
    v += 1;
    s.set_float("score", v);
    s.commit();
  }
  return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / double(n);
}

void BM_StoreCommittedWrite(benchmark::State& state) {
  BenchStore b;
  float v = 60;
  int64_t n = 0;
  double ns = 0;
  for (auto _ : state) {
    ns += committed_writes(*b.store, 1, v);
    ++n;
  }
  g_committed_ns = ns / double(n);
  state.counters["transactions"] = double(b.store->backend()->transactions());
}

void BM_StoreUnchangedWrite(benchmark::State& state) {
  BenchStore b;
  if (g_committed_ns <= 0) {  // the baseline was filtered out: measure it here
    float v = 60;
    g_committed_ns = committed_writes(*b.store, 200, v);
  }
  const uint64_t before = b.store->backend()->transactions();
  auto t0 = Clock::now();
  int64_t n = 0;
  for (auto _ : state) {
    b.store->set_float("score", 60);  // the same value as stored
    benchmark::DoNotOptimize(b.store->commit());
    ++n;
  }
  const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / double(n);
  state.counters["ratio"] = ns / g_committed_ns;
  state.counters["goal"] = 0.05;
  state.counters["transactions"] = double(b.store->backend()->transactions() - before);
}

BENCHMARK(BM_StoreCommittedWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreUnchangedWrite)->Unit(benchmark::kNanosecond);

}  // namespace
