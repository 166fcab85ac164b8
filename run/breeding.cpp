// The breeding step: one draw against the cumulated operator weights chooses
// the operator that makes the next program.
#include <ostream>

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
      const GeneticOperator& op = kOperatorTable[k];
      if (parameters_.traceOperation()) log_ << op.name << '\n';
      (this->*op.apply)();
    }
    x = x - weight;
  }
}
