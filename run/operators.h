// The run's nineteen genetic operators in one table. Each row is an operator
// slot k of operationWeight: its name as the trace prints it ("Operation5"),
// a plain name for what it does, a line describing it, how many parents the
// breeding step selects for it, and the unit that breeds the child
// (run/operators/unit.h). The breeding step runs the operators through this
// table; the parameter tool and docs/parameters.md use its names.
#pragma once

#include "config/parameter.h"
#include "run/operators/unit.h"

struct GeneticOperator {
  unsigned number;          // the slot k in operationWeight
  const char* name;         // "Operation" followed by number, as the trace prints it
  const char* plainName;    // camelCase, for people: the unit's own name
  const char* description;  // a few words
  unsigned parents;         // 1, or 2 for a graft: the donor, then the host
  evopic::operators::Breed breed;
};

// Row k is operator k.
extern const GeneticOperator kOperatorTable[Parameter::kOperations];
