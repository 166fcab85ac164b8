// Helpers shared by the benchmark programs: scratch directories, random
// targets and programs, the straightforward evaluation the run's fast path is
// measured against, and the seeded example run (examples/rose.bmp with the
// settings of examples/demo.toml) whose breeding steps are timed and counted.
//
// Ownership: TempDir removes its directory when destroyed; ExampleRun owns its
// directory and its Environment; programs returned to the caller are the
// caller's.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "config/parameter.h"
#include "picture/PicturMatrix.h"
#include "program/Program.h"
#include "run/Environment.h"
#include "tests/support/files.h"
#include "tests/support/reference_walk.h"
#include "tests/support/string_log.h"

namespace evopic::bench {

// A scratch directory under $TMPDIR when it is set, else the system's.
class TempDir : public evopic::testsupport::ScratchDir {
 public:
  TempDir() : ScratchDir("evopic-bench") {}
};

// A square 24-bit bmp of random colours, drawn in the order of the file's
// bytes (bottom row first).
inline void writeRandomBmp(const std::string& path, int side, std::mt19937& gen) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<evopic::testsupport::Pixel> pixels(static_cast<size_t>(side) * side);
  for (int row = side; row-- > 0;) {
    for (int column = 0; column < side; ++column) {
      evopic::testsupport::Pixel& p = pixels[static_cast<size_t>(row) * side + column];
      p.c1 = static_cast<uint8_t>(byte(gen));
      p.c2 = static_cast<uint8_t>(byte(gen));
      p.c3 = static_cast<uint8_t>(byte(gen));
    }
  }
  evopic::testsupport::writeBmp24(path, side, side, pixels);
}

// Appends a balanced tree of n random points inside a side x side picture:
// the left half first.
inline void appendRandomPoints(Program* program, int n, int side, std::mt19937& gen) {
  std::uniform_int_distribution<int> coordinate(0, side - 1), component(0, 255);
  if (n <= 1) {
    Slot entries[7] = {Slot::head(2), {}, {}, Slot::head(3)};
    entries[1] = Slot::value(coordinate(gen));
    entries[2] = Slot::value(coordinate(gen));
    for (int k = 4; k < 7; ++k) entries[k] = Slot::value(component(gen));
    program->append(NodeKind::kPoint, entries, 7, 2);
    return;
  }
  appendRandomPoints(program, n / 2, side, gen);
  appendRandomPoints(program, n - n / 2, side, gen);
  program->append(NodeKind::kConc, nullptr, 0, 0);
}

inline Program randomProgram(int n, int side, std::mt19937& gen) {
  Program program;
  appendRandomPoints(&program, n, side, gen);
  return program;
}

// Scores programs on target: the three weights of the example run, no seeds.
inline Parameter scoreParameters(const std::string& target) {
  Parameter p;
  p.setPopulationSize(10);
  p.setMaxIndividuals(1e9);
  p.setTargetGoodness(1e9);
  p.setDistanceWeight(1.0);
  p.setGreatnessWeight(1.0);
  p.setTimeNeedWeight(0.1);
  p.setTargetPictureFile(target.c_str());
  const std::filesystem::path dir = std::filesystem::path(target).parent_path();
  p.setBestPictureFile((dir / "best.bmp").c_str());
  p.setBestProgramFile((dir / "best.txt").c_str());
  return p;
}

// The goodness as the plain design computes it: a fresh canvas for every
// evaluation, drawn point by point by the plain recursive walk, every cell
// compared, weighed by the run's scorer. The same result as run.getGoodness.
inline double literalGoodness(const Environment& run, const Program& program) {
  const Scorer& scorer = run.scorer();
  const unsigned timeNeed = program.getTimeNeed(scorer.timeLimit());
  if (timeNeed > scorer.timeLimit()) return scorer.goodnessOf(0, 0, timeNeed);
  PicturMatrix canvas(scorer.target(), false);
  evopic::testsupport::referenceDrawing(program, &canvas);
  return scorer.goodnessOf(scorer.target().distanceToByWalk(canvas), program.getGreatness(),
                           timeNeed);
}

// The project root, as the build names it: this file's own name may be
// relative to the build folder (a compiler cache rewrites it so), and the
// benchmarks are started from anywhere.
inline std::string sourceRoot() { return EVOPIC_SOURCE_DIR; }

// The settings of examples/demo.toml, with the best files in dir (the
// best-program file appended to).
inline Parameter exampleParameters(const TempDir& dir, double maxIndividuals) {
  Parameter p;
  p.setPopulationSize(100);
  p.setRandomPointSeeds(40);
  p.setTargetPointSeeds(60);
  p.setMaxIndividuals(maxIndividuals);
  p.setTargetGoodness(1e9);
  p.setDistanceWeight(1.0);
  p.setGreatnessWeight(1.0);
  p.setTimeNeedWeight(0.1);
  p.setEliteCount(5);
  const double weights[Parameter::kOperations] = {0.06, 0.06, 0.01, 0.01,  0.06, 0.19, 0.02,
                                                  0.03, 0.02, 0.02, 0.04,  0.02, 0.02, 0.04,
                                                  0.02, 0.03, 0.04, 0.155, 0.155};
  for (unsigned k = 0; k < Parameter::kOperations; ++k) p.setOperationWeight(k, weights[k]);
  p.setTargetPictureFile(dir.file("rose.bmp").c_str());
  p.setBestPictureFile(dir.file("best.bmp").c_str());
  p.setBestProgramFile(dir.file("best.txt").c_str());
  p.setAppendBestProgram(true);
  return p;
}

// The late workload's seeding file: the last 30 best programs of a
// 200,000-individual run of the example, thousands of elements each
// (bench/make-late-seeds makes it).
inline std::string lateSeedsFile() { return sourceRoot() + "/bench/late_seeds.txt"; }
constexpr unsigned kLatePopulation = 30;

// The example run with a fixed seed, ready to breed after its first population.
class ExampleRun {
 public:
  // A population of the given size; the example's seeds unless the caller
  // fills the population itself (fill) or names a seeding file, whose first
  // populationSize programs then make the first population alone.
  explicit ExampleRun(unsigned populationSize = 100, const std::string& seeds = "")
      : populationSize_(populationSize), seeded_(!seeds.empty()) {
    std::filesystem::copy_file(sourceRoot() + "/examples/rose.bmp", dir_.file("rose.bmp"));
    if (seeded_) std::filesystem::copy_file(seeds, dir_.file("seeds.txt"));
    restart();
  }
  ~ExampleRun() { run_.reset(); }

  Environment& run() { return *run_; }

  // A new run from the same seed, with its first population.
  void restart() {
    { run_.reset(); }
    run_ = start(false);
  }

  // Replaces the population with count random programs of points points.
  void fill(unsigned count, int points) {
    Parameter p = parameters(false);
    p.setRandomPointSeeds(0);
    p.setTargetPointSeeds(0);
    run_.reset();
    run_ = std::make_unique<Environment>(p, kSeed, evopic::testsupport::droppedLog());
    run_->setBestFileInterval(kBestFilesWait);
    std::mt19937 gen(static_cast<uint32_t>(points));
    for (unsigned i = 0; i < count; ++i) run_->insertObject(randomProgram(points, 66, gen));
  }

  void steps(unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
      run_->makeNewIndividual();
      run_->eraseIndividual();
    }
  }

  // Every program that the first n steps of a fresh run evaluate, in order,
  // read back from the run's trace of evaluations; with offspringOnly, only
  // the programs the steps offer to the population (not the parts that
  // crossover weighs), read back from the trace of admissions.
  std::vector<Program> evaluatedPrograms(unsigned n, bool offspringOnly = false) {
    evopic::testsupport::StringLog log;
    std::unique_ptr<Environment> traced = start(!offspringOnly, offspringOnly, log.log);
    log.take();  // the start lines and the first population's traces
    for (unsigned i = 0; i < n; ++i) {
      traced->makeNewIndividual();
      traced->eraseIndividual();
    }
    std::istringstream in(log.take());
    traced.reset();
    std::vector<Program> programs;
    const std::string label = offspringOnly ? " idv : " : "goodness of : ";
    for (std::string line; std::getline(in, line);) {
      const size_t at = line.find(label);
      if (offspringOnly ? line.rfind("insertIndividual", 0) != 0 : at != 0) continue;
      std::istringstream text(line.substr(at + label.size()));
      Program program;
      if (program.restore(text)) programs.push_back(std::move(program));
    }
    return programs;
  }

  void score(const std::vector<Program>& programs) {
    for (const Program& program : programs) run_->getGoodness(program);
  }

 private:
  static constexpr int32_t kSeed = 3;
  // The new bests of a workload wait in memory past its end. At full speed
  // a workload lasts a few of the run's intervals between best-file writes
  // at most, under callgrind many times more, and writes driven by the clock
  // would make its counts differ from one measurement to the next.
  static constexpr double kBestFilesWait = 1e9;

  Parameter parameters(bool traceScores, bool traceOffspring = false) const {
    Parameter p = exampleParameters(dir_, 1e9);
    p.setPopulationSize(populationSize_);
    if (seeded_) {
      p.setRandomPointSeeds(0);
      p.setTargetPointSeeds(0);
      p.setStoredProgramSeeds(populationSize_);
      p.setSeedProgramFile(dir_.file("seeds.txt").c_str());
    }
    p.setTraceInsert(traceOffspring);
    p.setTraceGoodness(traceScores);
    return p;
  }

  std::unique_ptr<Environment> start(bool traceScores, bool traceOffspring = false,
                                     Log& log = evopic::testsupport::droppedLog()) {
    auto run = std::make_unique<Environment>(parameters(traceScores, traceOffspring), kSeed, log);
    run->setBestFileInterval(kBestFilesWait);
    run->init();
    return run;
  }

  TempDir dir_;
  unsigned populationSize_;
  bool seeded_;
  std::unique_ptr<Environment> run_;
};

// The fixed workloads that bench/instructions counts under callgrind. Only the
// two functions below are measured (--toggle-collect), so setting up the run
// costs nothing in the count.
__attribute__((noinline)) inline void workloadSteps(ExampleRun& example, unsigned n) {
  example.steps(n);
}
__attribute__((noinline)) inline void workloadScores(ExampleRun& example,
                                                     const std::vector<Program>& programs) {
  example.score(programs);
}

// "steps": n breeding steps of the example run. "scores": the evaluations
// those steps make, alone. "late-steps": n breeding steps of the late run (the
// example's settings on a population of the late seeds). "late-scores": one
// evaluation of each program those steps offer to the population, alone.
// Prints the counts the script divides by.
inline int runWorkload(const std::string& kind, unsigned n) {
  const bool late = kind.rfind("late-", 0) == 0;
  ExampleRun example = late ? ExampleRun(kLatePopulation, lateSeedsFile()) : ExampleRun();
  if (kind == "steps" || kind == "late-steps") {
    workloadSteps(example, n);
    std::printf("steps %u\n", n);
    return 0;
  }
  if (kind == "scores" || kind == "late-scores") {
    const std::vector<Program> programs = example.evaluatedPrograms(n, late);
    workloadScores(example, programs);
    std::printf("evaluations %zu\n", programs.size());
    return 0;
  }
  std::fprintf(stderr, "unknown workload %s\n", kind.c_str());
  return 2;
}

}  // namespace evopic::bench
