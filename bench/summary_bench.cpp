// The figures the run is held to, each a ratio of two times measured side by
// side in this one binary (absolute times drift with the machine's load), and
// named for what it compares:
//
//   large / small target      evaluation of a 10-point program on a 1024 x 1024
//                             target / the same on 32 x 32            goal <= 1.5
//   evaluation / bare loop    evaluation of a 100-point program / a bare loop
//                             writing 100 colours into a flat array and summing
//                             100 per-cell differences                goal <= 4
//   step / its evaluations    a breeding step of the example run / the fitness
//                             evaluations that the step makes         goal <= 2
//   plain / run's evaluation  the straightforward evaluation (fresh dense canvas,
//                             walk over every cell) / the run's evaluation, 10
//                             points on 256 x 256                     goal >= 100
//
// and the growth of the large cases as their size doubles: the whole-picture
// seed (built, scored, admitted), one crossover choice (selectPartObject) on
// that seed, and a breeding step on a population of 1000 large programs.
//
// Usage: summary_bench [google benchmark flags]
//        summary_bench --workload=steps|scores N   (for bench/instructions)
#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "program/large_stack.h"

namespace {

using namespace evopic::bench;

// One target per side, made on first use and kept for the whole binary.
struct TargetRun {
  ~TargetRun() { run.reset(); }
  TempDir dir;
  std::unique_ptr<Environment> run;
};

Environment& runOnSide(int side) {
  static std::map<int, std::unique_ptr<TargetRun>> runs;
  std::unique_ptr<TargetRun>& entry = runs[side];
  if (!entry) {
    entry = std::make_unique<TargetRun>();
    std::mt19937 gen(static_cast<uint32_t>(side));
    writeRandomBmp(entry->dir.file("target.bmp"), side, gen);
    entry->run = std::make_unique<Environment>(scoreParameters(entry->dir.file("target.bmp")), 1,
                                               evopic::testsupport::droppedLog());
  }
  return *entry->run;
}

// Large / small target: the 10 points lie inside the smallest picture, so
// both draw alike.
void BM_Eval10(benchmark::State& state) {
  Environment& run = runOnSide(static_cast<int>(state.range(0)));
  std::mt19937 gen(10);
  const evopic::Program flat = randomProgram(10, 32, gen);
  for (auto _ : state) benchmark::DoNotOptimize(run.getGoodness(flat));
}
BENCHMARK(BM_Eval10)->Arg(32)->Arg(1024);

// Evaluation / bare loop, its numerator.
void BM_Eval100(benchmark::State& state) {
  Environment& run = runOnSide(256);
  std::mt19937 gen(100);
  const evopic::Program flat = randomProgram(100, 256, gen);
  for (auto _ : state) benchmark::DoNotOptimize(run.getGoodness(flat));
}
BENCHMARK(BM_Eval100);

// Evaluation / bare loop, its denominator: what drawing 100 cells and
// comparing them costs at least.
void BM_BareLoop100(benchmark::State& state) {
  const int side = 256;
  std::mt19937 gen(100);
  std::vector<int32_t> target(static_cast<size_t>(side) * side * 3), canvas(target.size());
  for (int32_t& v : target) v = static_cast<int32_t>(gen() % 256);
  struct Stroke {
    uint32_t cell;
    int32_t colour[3];
  };
  std::vector<Stroke> strokes(100);
  for (Stroke& s : strokes) {
    s.cell = gen() % (side * side);
    for (int32_t& c : s.colour) c = static_cast<int32_t>(gen() % 256);
  }
  for (auto _ : state) {
    for (const Stroke& s : strokes) {
      std::memcpy(&canvas[3 * s.cell], s.colour, sizeof s.colour);
    }
    benchmark::ClobberMemory();
    uint64_t sum = 0;
    for (const Stroke& s : strokes) {
      for (int m = 0; m < 3; ++m) {
        sum += static_cast<uint64_t>(std::abs(canvas[3 * s.cell + m] - target[3 * s.cell + m]));
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_BareLoop100);

// Plain / run's evaluation: the run's path against the straightforward one,
// same program and target.
void BM_Eval10On256(benchmark::State& state) {
  Environment& run = runOnSide(256);
  std::mt19937 gen(4);
  const evopic::Program flat = randomProgram(10, 256, gen);
  for (auto _ : state) benchmark::DoNotOptimize(run.getGoodness(flat));
}
BENCHMARK(BM_Eval10On256);

void BM_LiteralEval10On256(benchmark::State& state) {
  Environment& run = runOnSide(256);
  std::mt19937 gen(4);
  const evopic::Program program = randomProgram(10, 256, gen);
  for (auto _ : state) benchmark::DoNotOptimize(literalGoodness(run, program));
}
BENCHMARK(BM_LiteralEval10On256);

// Step / its evaluations: kSteps breeding steps of the seeded example run,
// after its first population; and, for the same steps, only the evaluations
// they made.
constexpr unsigned kSteps = 2000;

void BM_ExampleSteps(benchmark::State& state) {
  ExampleRun example;
  for (auto _ : state) {
    state.PauseTiming();
    example.restart();
    state.ResumeTiming();
    example.steps(kSteps);
  }
  state.counters["steps"] = kSteps;
}
BENCHMARK(BM_ExampleSteps)->Iterations(3);

void BM_ExampleStepScores(benchmark::State& state) {
  ExampleRun example;
  const std::vector<evopic::Program> programs = example.evaluatedPrograms(kSteps);
  for (auto _ : state) example.score(programs);
  state.counters["evaluations"] = static_cast<double>(programs.size());
}
BENCHMARK(BM_ExampleStepScores)->Iterations(3);

// Scale: the whole-picture seed of a side x side target.
void BM_WholePictureSeed(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  TempDir dir;
  std::mt19937 gen(static_cast<uint32_t>(side));
  writeRandomBmp(dir.file("target.bmp"), side, gen);
  Parameter p = scoreParameters(dir.file("target.bmp"));
  p.setWholePictureSeeds(1);
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Environment> run;
    { run = std::make_unique<Environment>(p, 5, evopic::testsupport::droppedLog()); }
    state.ResumeTiming();
    run->init();
    state.PauseTiming();
    { run.reset(); }
    state.ResumeTiming();
  }
  state.counters["points"] = static_cast<double>(side) * side + 1;
}
BENCHMARK(BM_WholePictureSeed)->RangeMultiplier(2)->Range(16, 256)->Iterations(1);

// Scale: one crossover choice on the whole-picture seed.
void BM_SelectPartObject(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  TempDir dir;
  std::mt19937 gen(static_cast<uint32_t>(side));
  writeRandomBmp(dir.file("target.bmp"), side, gen);
  Parameter p = scoreParameters(dir.file("target.bmp"));
  p.setWholePictureSeeds(1);
  std::unique_ptr<Environment> run;
  {
    run = std::make_unique<Environment>(p, 5, evopic::testsupport::droppedLog());
    run->init();
  }
  // On the individual's array, as crossover takes it.
  const evopic::Program& program = run->getPopulation().front()->program;
  evopic::operators::Breeding breeding = run->breeding();
  for (auto _ : state) {
    std::optional<evopic::Program> part = evopic::operators::selectPart(program, breeding);
    state.PauseTiming();
    part.reset();
    state.ResumeTiming();
  }
  state.counters["points"] = static_cast<double>(side) * side + 1;
  run.reset();
}
BENCHMARK(BM_SelectPartObject)->RangeMultiplier(2)->Range(16, 256)->Iterations(1);

// Scale: breeding steps on 1000 programs of n points each.
void BM_LargePopulationStep(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  ExampleRun example(1000);
  example.fill(1000, points);
  constexpr unsigned kLargeSteps = 20;
  for (auto _ : state) example.steps(kLargeSteps);
  state.counters["steps"] = kLargeSteps;
}
BENCHMARK(BM_LargePopulationStep)->RangeMultiplier(2)->Range(128, 1024)->Iterations(1);

// Keeps the CPU time per iteration of every run for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        // In nanoseconds whatever the unit the benchmark reports in.
        times_[run.benchmark_name()] =
            run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Nanoseconds per iteration, or a negative number when the run is missing.
  double time(const std::string& name) const {
    const auto t = times_.find(name);
    return t == times_.end() ? -1 : t->second;
  }

 private:
  std::map<std::string, double> times_;
};

void printRatio(const SummaryReporter& r, const char* label, const std::string& a,
                const std::string& b, double scaleA, double scaleB, bool atMost, double goal) {
  const double ta = r.time(a), tb = r.time(b);
  if (ta < 0 || tb < 0) {
    std::printf("  %-24s (not run)\n", label);
    return;
  }
  const double x = (ta / scaleA) / (tb / scaleB);
  const bool met = atMost ? x <= goal : x >= goal;
  std::printf("  %-24s %10.2f   goal %s %-6g %-7s  %s %.0f ns / %s %.0f ns\n", label, x,
              atMost ? "<=" : ">=", goal, met ? "met" : "MISSED", a.c_str(), ta / scaleA, b.c_str(),
              tb / scaleB);
}

void printCurve(const SummaryReporter& r, const char* label, const std::string& name, int from,
                int to, double perIteration) {
  std::printf("  %s\n", label);
  double previous = -1;
  for (int size = from; size <= to; size *= 2) {
    // Runs with a fixed iteration count carry it in their name.
    const double t = r.time(name + "/" + std::to_string(size) + "/iterations:1");
    if (t < 0) continue;
    const double ms = t / perIteration / 1e6;
    if (previous > 0) {
      std::printf("    %6d  %12.3f ms   x%.2f\n", size, ms, ms / previous);
    } else {
      std::printf("    %6d  %12.3f ms\n", size, ms);
    }
    previous = ms;
  }
}

void printSummary(const SummaryReporter& r) {
  std::printf("\nSummary (CPU time ratios from this run)\n");
  printRatio(r, "large / small target", "BM_Eval10/1024", "BM_Eval10/32", 1, 1, true, 1.5);
  printRatio(r, "evaluation / bare loop", "BM_Eval100", "BM_BareLoop100", 1, 1, true, 4);
  printRatio(r, "step / its evaluations", "BM_ExampleSteps/iterations:3",
             "BM_ExampleStepScores/iterations:3", 1, 1, true, 2);
  printRatio(r, "plain / run's evaluation", "BM_LiteralEval10On256", "BM_Eval10On256", 1, 1, false,
             100);
  std::printf(
      "\nScale (time per operation; x = growth from the half size: for the seed, twice\n"
      "the side is four times the points)\n");
  printCurve(r,
             "whole-picture seed of side x side (built, scored, admitted):", "BM_WholePictureSeed",
             16, 256, 1);
  printCurve(r, "selectPartObject on that seed:", "BM_SelectPartObject", 16, 256, 1);
  printCurve(r, "breeding step, 1000 programs of n points:", "BM_LargePopulationStep", 128, 1024,
             20);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strncmp(argv[1], "--workload=", 11) == 0) {
    return runWorkload(argv[1] + 11, static_cast<unsigned>(std::atoi(argv[2])));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The whole-picture seed is a chain as deep as its target has cells: the
  // benchmarks walk it on the stack the run itself would use.
  return evopic::runForDeepPrograms([]() {
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter);
    benchmark::Shutdown();
    return 0;
  });
}
