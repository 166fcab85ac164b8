// Fixtures for tests of the evolution run: a temporary directory, a tiny
// 24-bit bmp target written into it, parameter builders and a seeded run.
//
// RunDir removes its directory and everything in it when destroyed. SeededRun
// owns its RunDir and its Environment (and through it every program handed
// to it). Program builders return new elements owned by the caller.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/parameter.h"
#include "program/structure_edits.h"
#include "program/text_form.h"
#include "run/Environment.h"
#include "run/observer.h"
#include "tests/support/files.h"
#include "tests/support/reference_walk.h"
#include "tests/support/string_log.h"

namespace evopic::testsupport {

// The goodness as the plain design computes it: the program drawn point by
// point by the plain recursive walk onto a fresh canvas, every cell
// compared, weighed by the run's scorer; the time need and the greatness as
// the program counts them. What run.getGoodness must give.
inline double referenceGoodness(const Environment& run, const evopic::Program& program) {
  const Scorer& scorer = run.scorer();
  const unsigned timeNeed = program.getTimeNeed(scorer.timeLimit());
  const unsigned greatness = program.countAfresh(program.root()).values +
                             program.countAfresh(program.root()).variables + program.size();
  if (timeNeed > scorer.timeLimit()) return scorer.goodnessOf(0, greatness, timeNeed);
  PicturMatrix canvas(scorer.target(), false);
  referenceDrawing(program, &canvas);
  return scorer.goodnessOf(scorer.target().distanceToByWalk(canvas), greatness, timeNeed);
}

// A fresh directory under /tmp with a short path (names in the parameter
// record hold at most 49 characters).
class RunDir : public ScratchDir {
 public:
  RunDir() : ScratchDir("evopic-run", "/tmp") {}
};

// Parameters of a quiet run on target: the distance weight only, no seeds,
// best files in the same directory, every trace off.
// Writes p as the binary parameter file dir/name.
inline void writeParameterFile(const ScratchDir& dir, const std::string& name, const Parameter& p) {
  std::string bytes(Parameter::kFileSize, '\0');
  p.toBytes(reinterpret_cast<uint8_t*>(bytes.data()));
  dir.write(name, bytes);
}

inline Parameter runParameters(const RunDir& dir, const std::string& target = "target.bmp") {
  Parameter p;
  p.setPopulationSize(10);
  p.setDistanceWeight(1.0);
  p.setTargetPictureFile(dir.file(target).c_str());
  p.setBestPictureFile(dir.file("best.bmp").c_str());
  p.setBestProgramFile(dir.file("best.txt").c_str());
  return p;
}

// Parameters of a small evolving run started in the target's directory:
// five random and five target-coloured points, the example weights, an
// elite of 2, the best files beside the target. Operator weights are the
// caller's.
inline Parameter evolvingRunParameters(uint32_t populationSize, double maxIndividuals) {
  Parameter p;
  p.setPopulationSize(populationSize);
  p.setRandomPointSeeds(5);
  p.setTargetPointSeeds(5);
  p.setMaxIndividuals(maxIndividuals);
  p.setTargetGoodness(1e9);
  p.setDistanceWeight(1.0);
  p.setGreatnessWeight(1.0);
  p.setTimeNeedWeight(0.1);
  p.setEliteCount(2);
  p.setTargetPictureFile("target.bmp");
  p.setBestPictureFile("best.bmp");
  p.setBestProgramFile("best.txt");
  return p;
}

// An observer that keeps the run's warnings, one a line.
struct WarningRecorder : RunObserver {
  std::string warnings;
  void step(unsigned, double, size_t) override {}
  void warning(const std::string& text) override { warnings += text + "\n"; }
};

// Switches on every trace of the log.
inline void setEveryTrace(Parameter& p) {
  p.setTraceInsert(true);
  p.setTraceOperation(true);
  p.setTraceErase(true);
  p.setTraceDistance(true);
  p.setTraceCounter(true);
  p.setTraceGoodness(true);
}

// The 2 x 2 target used by most run tests: rows from the top are
// (white, red-ish) and (black, grey).
inline std::vector<Pixel> smallTargetPixels() {
  return {{255, 255, 255}, {0, 0, 200}, {0, 0, 0}, {90, 90, 90}};
}

// A run on the 2 x 2 target with a fixed seed. Its log goes to a string:
// takeLog() returns what it logged since the last call (construction's start
// lines are dropped).
class SeededRun {
 public:
  using Adjust = std::function<void(Parameter&)>;

  explicit SeededRun(Adjust adjust = nullptr, int32_t seed = 11) {
    writeBmp24(dir_.file("target.bmp"), 2, 2, smallTargetPixels());
    Parameter p = runParameters(dir_);
    if (adjust) adjust(p);
    run_ = std::make_unique<Environment>(p, seed, log_.log);
    log_.take();
  }
  SeededRun(const SeededRun&) = delete;
  SeededRun& operator=(const SeededRun&) = delete;

  Environment& run() { return *run_; }
  const RunDir& dir() const { return dir_; }
  std::string takeLog() { return log_.take(); }
  // The run's log, for another run a test builds beside it.
  Log& log() { return log_.log; }
  // Replaces the run's parameters, keeping what the run derived at start.
  void adjust(const Adjust& change) {
    Parameter p = run_->getParameter();
    change(p);
    run_->setParameter(p);
  }

 private:
  RunDir dir_;
  StringLog log_;  // outlives the run, which logs its end lines
  std::unique_ptr<Environment> run_;
};

// A one-point program with the given position and colour constants (as many
// of each as given: a text reads two coordinates and three components at
// most).
inline evopic::Program point(std::initializer_list<int> position,
                             std::initializer_list<int> colour) {
  std::vector<evopic::Slot> entries{evopic::Slot::head(static_cast<uint32_t>(position.size()))};
  for (int v : position) entries.push_back(evopic::Slot::value(v));
  entries.push_back(evopic::Slot::head(static_cast<uint32_t>(colour.size())));
  for (int v : colour) entries.push_back(evopic::Slot::value(v));
  evopic::Program program;
  program.append(evopic::NodeKind::kPoint, entries.data(), static_cast<uint32_t>(entries.size()),
                 2);
  return program;
}

// A program read from its text. REQUIRES: the text reads.
inline evopic::Program programOf(const std::string& text) {
  std::istringstream in(text);
  evopic::Program program;
  EXPECT_TRUE(program.restore(in)) << text;
  return program;
}

using evopic::textOf;

// A new individual that the test hands to insertIndividual.
inline Individual* individual(evopic::Program program, double goodness, unsigned ident) {
  return new Individual{std::move(program), goodness, ident};
}

// The fraction that makes a scripted whole draw of n give k.
inline long double whole(unsigned k, unsigned n) { return (k + 0.5L) / n; }

}  // namespace evopic::testsupport
