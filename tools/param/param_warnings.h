// Warnings the parameter tool gives about a record the run accepts but that
// does not do what it seems to.
#pragma once

#include <string>
#include <vector>

#include "config/parameter.h"

// What a record the run accepts does otherwise than it seems to, one sentence
// each: operation weights that do not sum to 1 (and the operators that then
// never run or run less than written), a target the run does not read, a best
// picture it does not write. Empty when there is nothing to say.
std::vector<std::string> parameterWarnings(const Parameter& p);
