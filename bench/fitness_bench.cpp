// Fitness evaluations per second for programs of 1 to 10000 points on targets
// of 32 x 32 to 512 x 512 pixels, and breeding steps per second on the example
// run (examples/rose.bmp with the settings of examples/demo.toml).
//
// An evaluation should cost in proportion to the program, not to the picture:
// the summary after the table prints, from the same run, the time ratio of the
// largest to the smallest target for each program size (goal: close to 1).
// Programs whose time need is above the target's limit (30 per pixel) are
// refused without drawing; their rows carry drawn = 0.
//
// Usage: fitness_bench [google benchmark flags]
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "bench/bench_support.h"
#include "config/parameter.h"
#include "run/Environment.h"

namespace {

using evopic::bench::randomProgram;
using evopic::bench::sourceRoot;
using evopic::bench::TempDir;
using evopic::bench::writeRandomBmp;

const int kSides[] = {32, 64, 128, 256, 512};
const int kPoints[] = {1, 10, 100, 1000, 10000};

Parameter fitnessParameters(const std::string& target) {
  Parameter p;
  p.setPopulationSize(10);
  p.setDistanceWeight(1.0);
  p.setGreatnessWeight(1.0);
  p.setTimeNeedWeight(0.1);
  p.setTargetPictureFile(target.c_str());
  return p;
}

void BM_Goodness(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  const int side = static_cast<int>(state.range(1));
  TempDir dir;
  std::mt19937 gen(1);
  writeRandomBmp(dir.file("target.bmp"), side, gen);
  std::unique_ptr<Environment> run;
  {
    run = std::make_unique<Environment>(fitnessParameters(dir.file("target.bmp")), 1,
                                        evopic::testsupport::droppedLog());
  }
  const evopic::Program program = randomProgram(points, side, gen);
  for (auto _ : state) benchmark::DoNotOptimize(run->getGoodness(program));
  state.counters["evals/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["drawn"] = program.getTimeNeed(run->getTimeLimit()) <= run->getTimeLimit();
  run.reset();
}

void fitnessArguments(benchmark::internal::Benchmark* b) {
  for (int points : kPoints) {
    for (int side : kSides) b->Args({points, side});
  }
}
BENCHMARK(BM_Goodness)->Apply(fitnessArguments)->Unit(benchmark::kMicrosecond);

// The example run from its first population up to the given number of
// admitted individuals, with a fixed seed; one iteration is the whole run.
void BM_ExampleRun(benchmark::State& state) {
  TempDir dir;
  std::filesystem::copy_file(sourceRoot() + "/examples/rose.bmp", dir.file("rose.bmp"));
  uint64_t steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Environment> run;
    {
      run =
          std::make_unique<Environment>(exampleParameters(dir, static_cast<double>(state.range(0))),
                                        3, evopic::testsupport::droppedLog());
      run->init();
    }
    state.ResumeTiming();
    {
      while (!run->reachTerminalCondition()) {
        run->makeNewIndividual();
        run->eraseIndividual();
        ++steps;
      }
    }
    state.PauseTiming();
    { run.reset(); }
    state.ResumeTiming();
  }
  state.counters["steps/s"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
  state.counters["steps"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ExampleRun)->Arg(5000)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond);

// Keeps the CPU time per iteration of every run for the summary.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
        const auto drawn = run.counters.find("drawn");
        if (drawn != run.counters.end() && drawn->second.value == 0) {
          refused_.insert(run.benchmark_name());
        }
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  bool drawn(const std::string& name) const {
    return times_.count(name) != 0 && refused_.count(name) == 0;
  }
  // 0 when either run is missing (filtered out).
  double ratio(const std::string& a, const std::string& b) const {
    const auto x = times_.find(a), y = times_.find(b);
    return x == times_.end() || y == times_.end() || y->second == 0 ? 0 : x->second / y->second;
  }

 private:
  std::map<std::string, double> times_;
  std::set<std::string> refused_;
};

std::string goodnessName(int points, int side) {
  return "BM_Goodness/" + std::to_string(points) + "/" + std::to_string(side);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nSummary (ratios of CPU time per evaluation, measured in this run)\n");
  // Against the smallest target on which the program is drawn at all.
  for (int points : kPoints) {
    for (int side : kSides) {
      if (!reporter.drawn(goodnessName(points, side))) continue;
      const double r = reporter.ratio(goodnessName(points, 512), goodnessName(points, side));
      if (r > 0) {
        std::printf("  %5d points: 512 x 512 / %d x %d = %.2f\n", points, side, side, r);
      }
      break;
    }
  }
  benchmark::Shutdown();
  return 0;
}
