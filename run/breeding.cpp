// The breeding step: one draw against the cumulated operator weights chooses
// the operator that makes the next program.
#include <iostream>

#include "run/Environment.h"

namespace {

// The operator of slot k.
void runOperator(Environment& run, unsigned k) {
  // clang-format off
  switch (k) {
    case 0: run.Operation0(); break;
    case 1: run.Operation1(); break;
    case 2: run.Operation2(); break;
    case 3: run.Operation3(); break;
    case 4: run.Operation4(); break;
    case 5: run.Operation5(); break;
    case 6: run.Operation6(); break;
    case 7: run.Operation7(); break;
    case 8: run.Operation8(); break;
    case 9: run.Operation9(); break;
    case 10: run.Operation10(); break;
    case 11: run.Operation11(); break;
    case 12: run.Operation12(); break;
    case 13: run.Operation13(); break;
    case 14: run.Operation14(); break;
    case 15: run.Operation15(); break;
    case 16: run.Operation16(); break;
    case 17: run.Operation17(); break;
    case 18: run.Operation18(); break;
  }
  // clang-format on
}

}  // namespace

void Environment::makeNewIndividual() {
  // The remainder walks through the slots; a draw that lands exactly on a
  // boundary leaves it at 0, so the next slot (and every further one while the
  // remainder stays 0) runs as well.
  double x = static_cast<double>(getRandom(1));
  for (unsigned k = 0; k < Parameter::kOperations; ++k) {
    const double weight = parameters_.operationWeight(k);
    if (x >= 0 && weight >= x) {
      if (parameters_.traceOperation()) std::cout << "Operation" << k << '\n';
      runOperator(*this, k);
    }
    x = x - weight;
  }
}
