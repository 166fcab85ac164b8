// The breeding step: one draw against the cumulated operator weights chooses
// the operator that makes the next program; its parents are selected, it
// breeds, and its child is scored and offered for admission.
#include <functional>
#include <optional>
#include <ostream>
#include <utility>

#include "run/Environment.h"
#include "run/operators.h"

void Environment::chooseOperators(const evopic::operators::Draws& draws, Log& log,
                                  const std::function<void(unsigned)>& apply) const {
  // The remainder walks through the slots; a draw that lands exactly on a
  // boundary leaves it at 0, so the next slot (and every further one while the
  // remainder stays 0) runs as well.
  double x = static_cast<double>(draws(1));
  for (unsigned k = 0; k < Parameter::kOperations; ++k) {
    const double weight = parameters_.operationWeight(k);
    if (x >= 0 && weight >= x) {
      if (parameters_.traceOperation()) log << kOperatorTable[k].name << '\n';
      apply(k);
    }
    x = x - weight;
  }
}

bool Environment::selectParents(unsigned k, const evopic::operators::Draws& draws,
                                const Individual* parents[2]) const {
  const GeneticOperator& op = kOperatorTable[k];
  const Population::Draw draw = [&draws](long double x) { return draws(x); };
  // Every parent is drawn before any is looked at.
  parents[0] = parents[1] = nullptr;
  for (unsigned i = 0; i < op.parents; ++i) parents[i] = population_.select(draw);
  for (unsigned i = 0; i < op.parents; ++i) {
    if (parents[i] == nullptr) return false;
  }
  return true;
}

void Environment::makeNewIndividual() {
  chooseOperators(ownDraws(), log_, [this](unsigned k) { applyOperator(k); });
}

evopic::operators::Draws Environment::ownDraws() const {
  return evopic::operators::Draws([this](long double x) { return getRandom(x); });
}

evopic::operators::Breeding Environment::breeding() {
  const Parameter& p = parameters_;
  return {ownDraws(), scorer_, [this](const evopic::Program& program) { return measure(program); },
          p.traceGoodness() || p.traceDistance()};
}

bool Environment::applyOperator(unsigned k) {
  evopic::operators::Breeding with = breeding();
  const Individual* parents[2];
  if (!selectParents(k, with.draws, parents)) return false;
  std::optional<evopic::operators::Child> child = kOperatorTable[k].breed(parents, with);
  if (!child) return false;
  offerChild(std::move(*child));
  return true;
}
