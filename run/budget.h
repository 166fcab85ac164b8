// RunBudget: how long a run may breed, in seconds of the wall clock and in
// seconds of the process's CPU time, counted from the budget's construction.
// A limit of 0 (the default) sets no bound. The run asks exhausted() at every
// step boundary, so it ends at the first boundary past a limit; a run without
// limits never reads a clock for it. A run resumed after a break may count
// what it spent before the break (addSpent), and then goes on with the rest.
#pragma once

#include <time.h>

#include <chrono>
#include <cmath>

class RunBudget {
 public:
  RunBudget() : start_(Clock::now()) {}
  RunBudget(double wallSeconds, double cpuSeconds)
      : wallSeconds_(wallSeconds), cpuSeconds_(cpuSeconds), start_(Clock::now()) {}

  bool limited() const { return wallSeconds_ > 0 || cpuSeconds_ > 0; }
  double wallSeconds() const { return wallSeconds_; }
  double cpuSeconds() const { return cpuSeconds_; }

  // Counts seconds of the wall clock and of CPU time spent before this
  // budget was made as spent from it.
  void addSpent(double wallSeconds, double cpuSeconds) {
    spentWall_ += wallSeconds;
    spentCpu_ += cpuSeconds;
  }

  bool exhausted() const {
    if (wallSeconds_ > 0 && elapsed() >= wallSeconds_) return true;
    return cpuSeconds_ > 0 && cpuUsed() >= cpuSeconds_;
  }

  // Seconds left on the tightest limit, -1 when there is none. The CPU limit
  // counts as wall time: a run on a free core spends them alike.
  double secondsLeft() const {
    double left = -1;
    if (wallSeconds_ > 0) left = std::fmax(0.0, wallSeconds_ - elapsed());
    if (cpuSeconds_ > 0) {
      double cpuLeft = std::fmax(0.0, cpuSeconds_ - cpuUsed());
      left = left < 0 ? cpuLeft : std::fmin(left, cpuLeft);
    }
    return left;
  }

  // Seconds of the wall clock and of CPU time spent, those before the
  // budget was made included.
  double elapsed() const {
    return spentWall_ + std::chrono::duration<double>(Clock::now() - start_).count();
  }
  double cpuUsed() const { return spentCpu_ + processCpuSeconds(); }

  static double processCpuSeconds() {
    timespec t{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }

 private:
  using Clock = std::chrono::steady_clock;
  double wallSeconds_ = 0;
  double cpuSeconds_ = 0;
  double spentWall_ = 0;
  double spentCpu_ = 0;
  Clock::time_point start_;
};
