// The run's nineteen genetic operators in one table. Each row is an operator
// slot k of operationWeight: its name as the trace prints it ("Operation5"),
// a plain name for what it does, a line describing it, and the member of
// Environment that applies it. The breeding step runs the operators through
// this table; the parameter tool and docs/parameters.md use its names.
#pragma once

#include "config/parameter.h"
#include "run/Environment.h"

struct GeneticOperator {
  unsigned number;          // the slot k in operationWeight
  const char* name;         // "Operation" followed by number, as the trace prints it
  const char* plainName;    // camelCase, for people
  const char* description;  // a few words
  void (Environment::*apply)();
};

// Row k is operator k.
extern const GeneticOperator kOperatorTable[Parameter::kOperations];
