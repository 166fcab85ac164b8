// Population: the individuals a run keeps, oldest first, with what selection
// and erasure draw against: the running sums of goodness and of 1 / goodness,
// the best goodness ever admitted and the elite list.
//
// Invariants: no two individuals hold programs equal in value (admission
// refuses the second); the two sums change only when an individual is
// admitted (added) or erased (subtracted), never recomputed, so they carry
// the rounding of every update since the run began; the best goodness never
// falls; the elite list is ascending, kept only when eliteCount >= 1, and its
// first value (the protection threshold) never falls once it holds two.
//
// Ownership: the population owns every individual admitted to it, and
// through it every program; it frees them, oldest first, when destroyed. An
// individual it refuses stays its caller's. It reads the run's parameters
// (populationSize, eliteCount, the insert, counter and erase traces) through
// a reference, writes its traces to the run's log, and draws through the
// run's draw function, in the order the rules fix; all three must outlive it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "config/log.h"
#include "config/parameter.h"
#include "run/Individual.h"
#include "run/checkpoint.h"

class Population {
 public:
  // A uniform draw on [0, x], both ends reachable (Environment::getRandom).
  using Draw = std::function<long double(long double)>;

  Population(const Parameter& parameters, Log& log, Draw draw);
  ~Population();
  Population(const Population&) = delete;
  Population& operator=(const Population&) = delete;

  // Writes the insert and counter traces for an individual offered while
  // creationCounter individuals have been created, as they come before the
  // duplicate test.
  void traceOffer(const Individual& individual, unsigned creationCounter) const;
  // Whether a member's program is equal in value to program.
  bool isDuplicate(const evopic::Program& program) const;
  // Takes individual in past its duplicate test: appends it, adds it to the
  // sums and the elite list. True when it is a new best (its goodness above
  // every goodness admitted before).
  bool admit(Individual* individual);
  // Erases individuals, drawn in inverse proportion to goodness with the
  // elite spared, until at most populationSize remain; writes the erase
  // trace. Gives up when the elite protects every individual left.
  void erase();
  // An individual drawn in proportion to goodness (still the population's),
  // or null when the population is empty.
  Individual* select() const { return select(draw_); }
  // The same with another draw: a child of a batch selects with its own
  // stream from the population as it stands.
  Individual* select(const Draw& draw) const;

  const std::vector<Individual*>& individuals() const { return individuals_; }
  size_t size() const { return individuals_.size(); }
  bool empty() const { return individuals_.empty(); }
  long double goodnessSum() const { return goodnessSum_; }
  long double inverseGoodnessSum() const { return inverseGoodnessSum_; }
  double bestGoodness() const { return bestGoodness_; }
  const std::vector<double>& eliteList() const { return eliteList_; }
  // The text forms of the count best individuals, best first (of equal
  // goodness, the older first); fewer when the population is smaller.
  std::vector<std::string> bestTexts(unsigned count) const;

  // The individuals and figures of a saved state, for a checkpoint.
  void save(evopic::RunState* state) const;
  // Takes over the individuals and figures of a saved state. REQUIRES: an
  // empty population. False, with *err naming the individual, and the
  // population left empty, at the first program that cannot be read or
  // goodness no run gives.
  bool restore(const evopic::RunState& state, std::string* err);

 private:
  // Whether an individual of this goodness may be erased: the elite spares
  // those above the elite list's first value.
  bool isErasable(double goodness) const;
  void updateEliteList(double goodness);

  const Parameter& parameters_;
  Log& log_;
  Draw draw_;
  std::vector<Individual*> individuals_;  // oldest first
  long double goodnessSum_ = 0;
  long double inverseGoodnessSum_ = 0;
  double bestGoodness_ = 0;
  std::vector<double> eliteList_;  // ascending
};
