// Test fixtures for the genetic operators: a run holding one parent, so that
// selection always picks it and an operator's draws can be scripted one by
// one, programs as arrays made from constants or texts, and a readable shape
// of a program for comparing structures.
//
// OperatorBench owns its Environment (and through it every program handed to
// it, the parent included).
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/parameter.h"
#include "program/Program.h"
#include "run/Environment.h"
#include "tests/support/run_fixtures.h"

namespace evopic::testsupport {

// Parameters for operator tests: all three fitness weights 1, so every
// goodness is positive and finite; the default 1 x 1 target unless a file is
// named; traceInsert on, so that every program offered to the population is
// logged.
inline Parameter operatorParameters(const std::string& target = "", bool traceInsert = true) {
  Parameter p;
  p.setDistanceWeight(1.0);
  p.setGreatnessWeight(1.0);
  p.setTimeNeedWeight(1.0);
  p.setTargetPictureFile(target.c_str());
  p.setTraceInsert(traceInsert);
  return p;
}

// The kinds of a program's elements, e.g. "Conc(Function(Point),Point)".
inline std::string shapeOf(const evopic::Program& program) {
  struct Shape {
    const evopic::Program& program;
    std::string text;
    void open(uint32_t i) {
      text += evopic::classnameOf(program.kind(i));
      if (program.kind(i) != evopic::NodeKind::kPoint) text += '(';
    }
    void between(uint32_t) { text += ','; }
    void close(uint32_t i) {
      if (program.kind(i) != evopic::NodeKind::kPoint) text += ')';
    }
  } shape{program, ""};
  evopic::walkInTextOrder(program, program.root(), shape);
  return shape.text;
}

// A run whose population holds one parent.
class OperatorBench {
 public:
  // The run's own log (start and end lines, traces) goes to a string that
  // takeLog() reads.
  explicit OperatorBench(evopic::Program parent, int32_t seed = 7)
      : run_(std::make_unique<Environment>(operatorParameters(), seed, log_.log)) {
    run_->insertObject(std::move(parent));
    log_.take();
  }
  explicit OperatorBench(const std::string& parent, int32_t seed = 7)
      : OperatorBench(programOf(parent), seed) {}
  OperatorBench(const OperatorBench&) = delete;
  OperatorBench& operator=(const OperatorBench&) = delete;

  Environment& run() { return *run_; }
  // What the run has logged since the last call.
  std::string takeLog() { return log_.take(); }
  const evopic::Program& parent() const { return run_->getPopulation().front()->program; }
  // The program admitted after the parent, or null when none was admitted.
  const evopic::Program* offspring() const {
    const auto& population = run_->getPopulation();
    return population.size() > 1 ? &population.back()->program : nullptr;
  }
  // Its text, or "" when none was admitted.
  std::string offspringText() const { return offspring() ? evopic::textOf(*offspring()) : ""; }

  // Runs an operator on scripted draws (the selection draw first) and returns
  // how many programs it offered to the population. Fails the test unless the
  // operator used exactly the scripted draws.
  unsigned apply(unsigned op, std::deque<long double> draws) {
    constexpr long double kSentinel = 0.314159L;
    draws.push_back(kSentinel);
    run_->scriptDraws(draws);
    log_.take();
    run_->applyOperator(op);
    const std::string log = log_.take();
    EXPECT_NEAR(static_cast<double>(run_->getRandom(1)), static_cast<double>(kSentinel), 1e-12)
        << "the operator did not use exactly the scripted draws";
    unsigned offered = 0;
    for (size_t at = log.find("insertIndividual"); at != std::string::npos;
         at = log.find("insertIndividual", at + 1)) {
      ++offered;
    }
    return offered;
  }

 private:
  StringLog log_;  // outlives the run, which logs its end lines
  std::unique_ptr<Environment> run_;
};

}  // namespace evopic::testsupport
