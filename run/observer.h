// RunObserver: whoever watches a run from outside, such as the terminal
// progress display. The run calls it from its main loop and never depends on
// it: an observer sees the run's counters, draws no random numbers and writes
// nothing to the run's log, so a run with or without one is the same run.
#pragma once

#include <cstddef>

class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // The initial population is in place; the first breeding step follows.
  virtual void breedingStarts() {}
  // A breeding step is done: created individuals so far, the best goodness,
  // and the population's size after erasure.
  virtual void step(unsigned created, double bestGoodness, size_t populationSize) = 0;
};
