// Runs in batches: what the parallel runtime (OpenMP) costs per batch, and
// children bred per second on the example run for batches of K on T threads.
//
// BM_RuntimePerBatch hands K children that do nothing to T threads, as a
// batch does: its time per batch is the runtime's own cost (starting the
// team's work, the dynamic hand-out, the barrier at the end), to compare with
// the children's work (some 100 us each on the example). BM_BatchBreeding
// breeds the example run in batches and counts children per wall second;
// with T = 1 and K = 1 it is the one-at-a-time run.
//
// Usage: batch_bench [google benchmark flags]; the machine's other load
// shows in the wall times.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "bench/bench_support.h"
#include "run/Environment.h"

namespace {

void BM_RuntimePerBatch(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const long k = state.range(1);
  std::atomic<uint64_t> done{0};
  for (auto _ : state) {
#ifdef _OPENMP
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
#endif
    for (long i = 0; i < k; ++i) done.fetch_add(1, std::memory_order_relaxed);
  }
  benchmark::DoNotOptimize(done.load());
  state.counters["threads"] = threads;
  state.counters["K"] = static_cast<double>(k);
#ifndef _OPENMP
  state.SetLabel("built without OpenMP: the batch runs on one thread");
#endif
}
BENCHMARK(BM_RuntimePerBatch)
    ->ArgsProduct({{1, 2, 4, 8}, {8, 32}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_BatchBreeding(benchmark::State& state) {
  const unsigned threads = static_cast<unsigned>(state.range(0));
  const unsigned k = static_cast<unsigned>(state.range(1));
  evopic::bench::ExampleRun example;
  Environment& run = example.run();
  run.setBatch(k, threads);
  constexpr unsigned kChildren = 2000;
  uint64_t bred = 0;
  for (auto _ : state) {
    const unsigned before = run.getCreationCounter();
    run.breedUntil(before + kChildren);
    bred += run.getCreationCounter() - before;
  }
  state.counters["children/s"] =
      benchmark::Counter(static_cast<double>(bred), benchmark::Counter::kIsRate);
  state.counters["threads"] = threads;
  state.counters["K"] = k;
}
BENCHMARK(BM_BatchBreeding)
    ->Args({1, 1})
    ->Args({1, 32})
    ->Args({2, 32})
    ->Args({4, 32})
    ->Args({8, 32})
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
