// A late program as one flat array: copy, release, equality, drawing, time
// need, text and crossover's weighing of its parts, each on its own.
//
// The program is the longest line of bench/late_paint.txt (the best of a
// 60-CPU-second paint run on the rose, made by bench/make-late-paint), or of
// the file that EVOPIC_FLAT_PROGRAMS names (one program a line, as
// bench/late_seeds.txt holds them). It is drawn onto a canvas of the rose's
// size, as the run draws it.
//
// Usage: flat_bench [google benchmark flags]
//        flat_bench --workload=NAME N   N times one operation, for callgrind
//                                       (bench/flat-instructions)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bench/bench_support.h"
#include "picture/PicturMatrix.h"
#include "program/Program.h"
#include "program/large_stack.h"
#include "run/scorer.h"

namespace evopic::bench {

// The program, a copy of it with its variable slots made constants and a
// copy of that (so that equality walks them whole: a slot that reads a
// variable never equals one of another program), and a canvas of the rose's
// size.
struct Workload {
  Program program;
  Program plain, plainCopy;
  std::unique_ptr<PicturMatrix> canvas;
  uint32_t timeLimit = 0;
};

inline std::string programsFile() {
  const char* named = std::getenv("EVOPIC_FLAT_PROGRAMS");
  return named ? named : sourceRoot() + "/bench/late_paint.txt";
}

inline Workload& workload() {
  static Workload* w = [] {
    Workload* made = new Workload();
    std::ifstream in(programsFile());
    std::string line, longest;
    while (std::getline(in, line)) {
      if (line.size() > longest.size()) longest = line;
    }
    std::istringstream text(longest);
    if (!made->program.restore(text)) {
      std::fprintf(stderr, "flat_bench: no program could be read from %s\n",
                   programsFile().c_str());
      std::exit(1);
    }
    made->plain = made->program;
    for (uint32_t e = 0; e < made->plain.slotCount(); ++e) {
      if (made->plain.slot(e).isVariable()) made->plain.slotAt(e) = Slot::value(1);
    }
    made->plain.refreshAll();
    made->plainCopy = made->plain;
    PicturMatrix rose((sourceRoot() + "/examples/rose.bmp").c_str());
    made->canvas = std::make_unique<PicturMatrix>(rose, false);
    made->timeLimit = timeLimitOf(rose.getLength(0), rose.getLength(1), rose.getLength(2), 30);
    std::fprintf(stderr, "flat_bench: %u elements, %u points, %u loops and functions, %u bytes\n",
                 made->program.size(), made->program.node(made->program.root()).counts.concs + 1,
                 made->program.node(made->program.root()).movePoints(),
                 static_cast<unsigned>(made->program.size() * sizeof(Node) +
                                       made->program.slotCount() * sizeof(Slot)));
    return made;
  }();
  return *w;
}

// The operations, each a function of its own that callgrind can count.
__attribute__((noinline)) Program* arrayCopy() { return new Program(workload().program); }
__attribute__((noinline)) void arrayRelease(Program* copy) { delete copy; }
__attribute__((noinline)) bool arrayEqual() {
  return workload().plain.equalValue(workload().plainCopy);
}
__attribute__((noinline)) void arrayDraw() {
  workload().canvas->clear();
  workload().program.makeMatrix(workload().canvas.get());
}
__attribute__((noinline)) unsigned arrayTimeNeed() {
  return workload().program.getTimeNeed(workload().timeLimit);
}

// Crossover's weights of the program's parts, in a run on the rose with the
// paint preset's fitness weights.
inline Environment& weighingRun() {
  static TempDir* dir = new TempDir();
  static Environment* run = [] {
    std::ifstream from(sourceRoot() + "/examples/rose.bmp", std::ios::binary);
    std::ofstream(dir->file("target.bmp"), std::ios::binary) << from.rdbuf();
    Parameter p = scoreParameters(dir->file("target.bmp"));
    p.setGreatnessWeight(0.5);
    return new Environment(p, 1, evopic::testsupport::droppedLog());
  }();
  return *run;
}

__attribute__((noinline)) double arrayWeigh() {
  evopic::operators::Breeding breeding = weighingRun().breeding();
  return evopic::operators::weighParts(workload().program, breeding).back();
}

__attribute__((noinline)) size_t arrayText() { return textOf(workload().program).size(); }

}  // namespace evopic::bench

namespace {

using namespace evopic::bench;

void BM_ArrayCopy(benchmark::State& state) {
  for (auto _ : state) {
    evopic::Program* copy = arrayCopy();
    state.PauseTiming();
    arrayRelease(copy);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ArrayCopy);

void BM_ArrayRelease(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    evopic::Program* copy = arrayCopy();
    state.ResumeTiming();
    arrayRelease(copy);
  }
}
BENCHMARK(BM_ArrayRelease);

void BM_ArrayEqual(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(arrayEqual());
}
BENCHMARK(BM_ArrayEqual);

void BM_ArrayDraw(benchmark::State& state) {
  for (auto _ : state) arrayDraw();
}
BENCHMARK(BM_ArrayDraw);

void BM_ArrayTimeNeed(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(arrayTimeNeed());
}
BENCHMARK(BM_ArrayTimeNeed);

void BM_ArrayWeigh(benchmark::State& state) {
  weighingRun();
  for (auto _ : state) benchmark::DoNotOptimize(arrayWeigh());
}
BENCHMARK(BM_ArrayWeigh);

void BM_ArrayText(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(arrayText());
}
BENCHMARK(BM_ArrayText);

// n times one operation; its instructions are what callgrind counts (a copy
// workload copies and releases, and either is counted on its own).
int runFlatWorkload(const std::string& name, unsigned n) {
  workload();
  for (unsigned i = 0; i < n; ++i) {
    if (name == "array-copy") {
      arrayRelease(arrayCopy());
    } else if (name == "array-equal") {
      benchmark::DoNotOptimize(arrayEqual());
    } else if (name == "array-draw") {
      arrayDraw();
    } else if (name == "array-time-need") {
      benchmark::DoNotOptimize(arrayTimeNeed());
    } else if (name == "array-weigh") {
      benchmark::DoNotOptimize(arrayWeigh());
    } else if (name == "array-text") {
      benchmark::DoNotOptimize(arrayText());
    } else {
      std::fprintf(stderr, "flat_bench: no workload %s\n", name.c_str());
      return 2;
    }
  }
  std::printf("operations %u\n", n);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strncmp(argv[1], "--workload=", 11) == 0) {
    return evopic::runForDeepPrograms(
        [&] { return runFlatWorkload(argv[1] + 11, static_cast<unsigned>(std::atoi(argv[2]))); });
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  return evopic::runForDeepPrograms([]() {
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
  });
}
