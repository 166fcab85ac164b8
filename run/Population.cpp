// The population: admission (duplicates refused, running sums, elite list),
// erasure in inverse proportion to goodness with the elite spared, and
// selection in proportion to goodness.
#include "run/Population.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

#include "program/Program.h"
#include "run/Environment.h"

namespace {

// The first individual after whose weight the remainder r reaches 0 or less;
// when rounding leaves r above 0 after the whole walk, the last individual.
// REQUIRES: population is not empty.
template <typename Weight>
size_t walkTo(const std::vector<Individual*>& population, long double r, Weight weight) {
  for (size_t i = 0; i < population.size(); ++i) {
    r -= weight(*population[i]);
    if (r <= 0) return i;
  }
  return population.size() - 1;
}

}  // namespace

Population::Population(const Parameter& parameters, Log& log, Draw draw)
    : parameters_(parameters), log_(log), draw_(std::move(draw)) {}

Population::~Population() {
  for (Individual* individual : individuals_) destroyIndividual(individual);
}

void Population::traceOffer(const Individual& individual, unsigned creationCounter) const {
  if (parameters_.traceInsert()) {
    log_ << "insertIndividual  " << individual.ident << " good: " << individual.goodness
         << " idv : " << evopic::textOf(individual.program) << '\n';
  }
  if (parameters_.traceCounter()) log_ << creationCounter << '\n';
}

bool Population::isDuplicate(const evopic::Program& program) const {
  // Programs of different digests are never equal; the digest 0 tells nothing.
  const uint64_t digest = program.node(program.root()).counts.digest;
  for (const Individual* member : individuals_) {
    if (digest != 0 && member->digest != 0 && member->digest != digest) continue;
    if (member->program.equalValue(program)) return true;
  }
  return false;
}

bool Population::admit(Individual* individual) {
  const double g = individual->goodness;
  individual->digest = individual->program.node(individual->program.root()).counts.digest;
  individuals_.push_back(individual);
  goodnessSum_ += g;
  inverseGoodnessSum_ += 1 / g;
  const bool newBest = g > bestGoodness_;
  if (newBest) bestGoodness_ = g;
  updateEliteList(g);
  return newBest;
}

void Population::updateEliteList(double g) {
  const double eliteCount = parameters_.eliteCount();
  if (!(eliteCount >= 1)) return;
  if (eliteList_.size() > 1) {
    if (g <= eliteList_.front()) return;
    // A full list gives up its smallest values to make room; the threshold
    // (the first value) therefore never falls.
    while (static_cast<double>(eliteList_.size() - 1) > eliteCount && g > eliteList_.front()) {
      eliteList_.erase(eliteList_.begin());
    }
  }
  eliteList_.insert(std::upper_bound(eliteList_.begin(), eliteList_.end(), g), g);
}

bool Population::isErasable(double goodness) const {
  return parameters_.eliteCount() == 0 || eliteList_.empty() || goodness <= eliteList_.front();
}

void Population::erase() {
  const unsigned populationSize = parameters_.populationSize();
  if (parameters_.traceErase()) {
    log_ << "erase individual  best good : " << bestGoodness_ << " noi: " << size() << " >? "
         << populationSize << '\n';
  }
  while (individuals_.size() > populationSize) {
    // When the elite protects everyone, drawing again could never end.
    if (std::none_of(individuals_.begin(), individuals_.end(),
                     [this](const Individual* i) { return isErasable(i->goodness); })) {
      return;
    }
    const size_t k = walkTo(individuals_, draw_(inverseGoodnessSum_),
                            [](const Individual& i) { return 1 / i.goodness; });
    Individual* candidate = individuals_[k];
    if (!isErasable(candidate->goodness)) continue;

    goodnessSum_ -= candidate->goodness;
    inverseGoodnessSum_ -= 1 / candidate->goodness;
    if (parameters_.traceErase()) {
      log_ << " idv : " << evopic::textOf(candidate->program) << '\n'
           << " idv ident : " << candidate->ident << '\n';
    }
    individuals_.erase(individuals_.begin() + static_cast<std::ptrdiff_t>(k));
    destroyIndividual(candidate);
  }
}

Individual* Population::select(const Draw& draw) const {
  if (individuals_.empty()) return nullptr;
  const size_t k =
      walkTo(individuals_, draw(goodnessSum_), [](const Individual& i) { return i.goodness; });
  return individuals_[k];
}

std::vector<std::string> Population::bestTexts(unsigned count) const {
  std::vector<const Individual*> ranked(individuals_.begin(), individuals_.end());
  const size_t n = std::min<size_t>(count, ranked.size());
  std::stable_sort(ranked.begin(), ranked.end(), [](const Individual* a, const Individual* b) {
    return a->goodness > b->goodness;
  });
  std::vector<std::string> texts;
  for (size_t i = 0; i < n; ++i) texts.push_back(evopic::textOf(ranked[i]->program));
  return texts;
}

void Population::save(evopic::RunState* state) const {
  state->goodnessSum = goodnessSum_;
  state->inverseGoodnessSum = inverseGoodnessSum_;
  state->bestGoodness = bestGoodness_;
  state->eliteList = eliteList_;
  // Writing a program's text sets its variables, which every drawing sets
  // again before it reads them: the run goes on as if it had not been saved.
  for (const Individual* individual : individuals_) {
    state->population.push_back(
        {individual->ident, individual->goodness, evopic::textOf(individual->program)});
  }
}

bool Population::restore(const evopic::RunState& state, std::string* err) {
  std::vector<Individual*> restored;
  for (const evopic::SavedIndividual& saved : state.population) {
    std::istringstream text(saved.text);
    evopic::Program program;
    const bool read = program.restore(text);
    // Goodness is positive and finite for every program a run scores.
    const bool usable = std::isfinite(saved.goodness) && saved.goodness > 0;
    if (!read || !usable) {
      for (Individual* individual : restored) destroyIndividual(individual);
      *err = "it is damaged (individual " + std::to_string(saved.ident) +
             (usable ? " holds a program that cannot be read)" : " has no usable goodness)");
      return false;
    }
    const uint64_t digest = program.node(program.root()).counts.digest;
    Individual* individual = new Individual{std::move(program), saved.goodness, saved.ident};
    individual->digest = digest;
    restored.push_back(individual);
  }
  individuals_ = std::move(restored);
  goodnessSum_ = state.goodnessSum;
  inverseGoodnessSum_ = state.inverseGoodnessSum;
  bestGoodness_ = state.bestGoodness;
  eliteList_ = state.eliteList;
  return true;
}
