// The breeding step: one draw against the cumulated operator weights chooses
// the operator that makes the next program; its parents are selected, it
// breeds, and its child is scored and offered for admission.
#include <optional>
#include <ostream>
#include <utility>

#include "run/Environment.h"
#include "run/operators.h"

void Environment::makeNewIndividual() {
  // The remainder walks through the slots; a draw that lands exactly on a
  // boundary leaves it at 0, so the next slot (and every further one while the
  // remainder stays 0) runs as well.
  double x = static_cast<double>(getRandom(1));
  for (unsigned k = 0; k < Parameter::kOperations; ++k) {
    const double weight = parameters_.operationWeight(k);
    if (x >= 0 && weight >= x) {
      if (parameters_.traceOperation()) log_ << kOperatorTable[k].name << '\n';
      applyOperator(k);
    }
    x = x - weight;
  }
}

evopic::operators::Breeding Environment::breeding() {
  const Parameter& p = parameters_;
  return {evopic::operators::Draws([this](long double x) { return getRandom(x); }), scorer_,
          [this](const evopic::Program& program) { return measure(program); },
          p.traceGoodness() || p.traceDistance()};
}

bool Environment::applyOperator(unsigned k) {
  const GeneticOperator& op = kOperatorTable[k];
  // Every parent is drawn before any is looked at.
  const Individual* parents[2] = {nullptr, nullptr};
  for (unsigned i = 0; i < op.parents; ++i) parents[i] = selectIndividual();
  for (unsigned i = 0; i < op.parents; ++i) {
    if (parents[i] == nullptr) return false;
  }
  evopic::operators::Breeding with = breeding();
  std::optional<evopic::operators::Child> child = op.breed(parents, with);
  if (!child) return false;
  offerChild(std::move(*child));
  return true;
}
