// A late program as a tree of elements against the same program as one flat
// array: copy, release, equality, drawing, time need, text and crossover's
// weighing of its parts. The summary
// after the table prints, from the same run, how many times the tree's time
// each operation takes on the array.
//
// The program is the longest line of bench/late_paint.txt (the best of a
// 60-CPU-second paint run on the rose, made by bench/make-late-paint), or of
// the file that EVOPIC_FLAT_PROGRAMS names (one program a line, as
// bench/late_seeds.txt holds them). It is drawn onto a canvas of the rose's
// size, as the run draws it (the tree with its makeMatrixLast).
//
// Usage: flat_bench [google benchmark flags]
//        flat_bench --workload=NAME N   N times one operation, for callgrind
//                                       (bench/flat-instructions)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "bench/bench_support.h"
#include "picture/PicturMatrix.h"
#include "program/PicturObject.h"
#include "program/Program.h"
#include "program/large_stack.h"
#include "program/program_tree.h"
#include "run/scorer.h"

namespace evopic::bench {

// The program, its array, a copy of each with its variable slots made
// constants (so that equality walks them whole: a slot that reads a variable
// never equals one of another program), and a canvas of the rose's size.
struct Workload {
  PicturObject* tree = nullptr;
  Program program;
  PicturObject* plainTree = nullptr;
  PicturObject* plainTreeCopy = nullptr;
  Program plain, plainCopy;
  std::unique_ptr<PicturMatrix> canvas;
  uint32_t timeLimit = 0;

  ~Workload() {
    deleteProgram(tree);
    deleteProgram(plainTree);
    deleteProgram(plainTreeCopy);
  }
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
    made->tree = PicturObject::restoreProgram(text);
    if (!made->tree || !programFromTree(*made->tree, &made->program)) {
      std::fprintf(stderr, "flat_bench: no program could be read from %s\n",
                   programsFile().c_str());
      std::exit(1);
    }
    made->plainTree = made->tree->copy();
    for (unsigned n = made->plainTree->getNumberOfVariable(); n >= 1; --n) {
      made->plainTree->setVariableToValue(n, 1);
    }
    made->plainTreeCopy = made->plainTree->copy();
    programFromTree(*made->plainTree, &made->plain);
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
__attribute__((noinline)) PicturObject* treeCopy() { return workload().tree->copy(); }
__attribute__((noinline)) void treeRelease(PicturObject* copy) { deleteProgram(copy); }
__attribute__((noinline)) Program* arrayCopy() { return new Program(workload().program); }
__attribute__((noinline)) void arrayRelease(Program* copy) { delete copy; }
__attribute__((noinline)) bool treeEqual() {
  return workload().plainTree->equalValue(workload().plainTreeCopy);
}
__attribute__((noinline)) bool arrayEqual() {
  return workload().plain.equalValue(workload().plainCopy);
}
__attribute__((noinline)) void treeDraw() {
  workload().canvas->clear();
  workload().tree->makeMatrixLast(workload().canvas.get(), true);
}
__attribute__((noinline)) void arrayDraw() {
  workload().canvas->clear();
  workload().program.makeMatrix(workload().canvas.get());
}
__attribute__((noinline)) unsigned treeTimeNeed() {
  return workload().tree->getTimeNeed(workload().timeLimit);
}
__attribute__((noinline)) unsigned arrayTimeNeed() {
  return workload().program.getTimeNeed(workload().timeLimit);
}
// Crossover's weights of the program's parts, in a run on the rose with the
// paint preset's fitness weights. The tree's way takes the tree of the
// program first, as crossover did before it weighed the array.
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
__attribute__((noinline)) double treeWeigh() {
  PicturObject* tree = treeFromProgram(workload().program);
  const double last = weighingRun().weighParts(tree).back();
  deleteProgram(tree);
  return last;
}
__attribute__((noinline)) double arrayWeigh() {
  evopic::operators::Breeding breeding = weighingRun().breeding();
  return evopic::operators::weighParts(workload().program, breeding).back();
}
__attribute__((noinline)) size_t treeText() { return textOf(*workload().tree).size(); }
__attribute__((noinline)) size_t arrayText() { return textOf(workload().program).size(); }

}  // namespace evopic::bench

namespace {

using namespace evopic::bench;

void BM_TreeCopy(benchmark::State& state) {
  for (auto _ : state) {
    PicturObject* copy = treeCopy();
    state.PauseTiming();
    treeRelease(copy);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TreeCopy);

void BM_ArrayCopy(benchmark::State& state) {
  for (auto _ : state) {
    evopic::Program* copy = arrayCopy();
    state.PauseTiming();
    arrayRelease(copy);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ArrayCopy);

void BM_TreeRelease(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    PicturObject* copy = treeCopy();
    state.ResumeTiming();
    treeRelease(copy);
  }
}
BENCHMARK(BM_TreeRelease);

void BM_ArrayRelease(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    evopic::Program* copy = arrayCopy();
    state.ResumeTiming();
    arrayRelease(copy);
  }
}
BENCHMARK(BM_ArrayRelease);

template <bool (*equal)()>
void BM_Equal(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(equal());
}
BENCHMARK_TEMPLATE(BM_Equal, treeEqual)->Name("BM_TreeEqual");
BENCHMARK_TEMPLATE(BM_Equal, arrayEqual)->Name("BM_ArrayEqual");

template <void (*draw)()>
void BM_Draw(benchmark::State& state) {
  for (auto _ : state) draw();
}
BENCHMARK_TEMPLATE(BM_Draw, treeDraw)->Name("BM_TreeDraw");
BENCHMARK_TEMPLATE(BM_Draw, arrayDraw)->Name("BM_ArrayDraw");

template <unsigned (*timeNeed)()>
void BM_TimeNeed(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(timeNeed());
}
BENCHMARK_TEMPLATE(BM_TimeNeed, treeTimeNeed)->Name("BM_TreeTimeNeed");
BENCHMARK_TEMPLATE(BM_TimeNeed, arrayTimeNeed)->Name("BM_ArrayTimeNeed");

template <double (*weigh)()>
void BM_Weigh(benchmark::State& state) {
  weighingRun();
  for (auto _ : state) benchmark::DoNotOptimize(weigh());
}
BENCHMARK_TEMPLATE(BM_Weigh, treeWeigh)->Name("BM_TreeWeigh");
BENCHMARK_TEMPLATE(BM_Weigh, arrayWeigh)->Name("BM_ArrayWeigh");

template <size_t (*text)()>
void BM_Text(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(text());
}
BENCHMARK_TEMPLATE(BM_Text, treeText)->Name("BM_TreeText");
BENCHMARK_TEMPLATE(BM_Text, arrayText)->Name("BM_ArrayText");

// Keeps the CPU time per iteration of every run for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if ((run.run_type == Run::RT_Iteration || median) && !run.error_occurred) {
        times_[run.benchmark_name()] =
            run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The time of a run, or its median where it was repeated; negative when
  // it is missing.
  double time(const std::string& name) const {
    for (const std::string& key : {name, name + "_median"}) {
      const auto t = times_.find(key);
      if (t != times_.end()) return t->second;
    }
    return -1;
  }

 private:
  std::map<std::string, double> times_;
};

void printSummary(const SummaryReporter& r) {
  std::printf("\nSummary (CPU time ratios from this run: tree / array)\n");
  for (const char* op : {"Copy", "Release", "Equal", "Draw", "TimeNeed", "Text", "Weigh"}) {
    const double tree = r.time(std::string("BM_Tree") + op);
    const double array = r.time(std::string("BM_Array") + op);
    if (tree < 0 || array < 0) {
      std::printf("  %-10s (not run)\n", op);
      continue;
    }
    std::printf("  %-10s %8.1f   tree %10.0f ns   array %10.0f ns\n", op, tree / array, tree,
                array);
  }
}

// n times one operation; its instructions are what callgrind counts (a copy
// workload copies and releases, and either is counted on its own).
int runFlatWorkload(const std::string& name, unsigned n) {
  workload();
  for (unsigned i = 0; i < n; ++i) {
    if (name == "tree-copy") {
      treeRelease(treeCopy());
    } else if (name == "array-copy") {
      arrayRelease(arrayCopy());
    } else if (name == "tree-equal") {
      benchmark::DoNotOptimize(treeEqual());
    } else if (name == "array-equal") {
      benchmark::DoNotOptimize(arrayEqual());
    } else if (name == "tree-draw") {
      treeDraw();
    } else if (name == "array-draw") {
      arrayDraw();
    } else if (name == "tree-time-need") {
      benchmark::DoNotOptimize(treeTimeNeed());
    } else if (name == "array-time-need") {
      benchmark::DoNotOptimize(arrayTimeNeed());
    } else if (name == "tree-weigh") {
      benchmark::DoNotOptimize(treeWeigh());
    } else if (name == "array-weigh") {
      benchmark::DoNotOptimize(arrayWeigh());
    } else if (name == "tree-text") {
      benchmark::DoNotOptimize(treeText());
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
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter);
    benchmark::Shutdown();
    return 0;
  });
}
