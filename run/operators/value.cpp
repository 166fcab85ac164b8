// The value and variable operators: they change the numbers of a copy of one
// parent and keep its shape.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "program/numbering.h"
#include "program/slot_edits.h"
#include "run/operators/unit.h"

namespace evopic::operators {

namespace {

// The variable at position k of a scope list, or its first when k runs past
// the end (k equals the length only at the generator's maximum).
uint32_t pickVariable(const std::vector<uint32_t>& variables, unsigned k) {
  return k < variables.size() ? variables[k] : variables.front();
}

}  // namespace

// Shifts one constant by -20 to 19 (20 at the generator's maximum).
std::optional<Child> shiftConstant(const Individual* const* parents, Breeding& breeding) {
  const Individual& parent = *parents[0];
  Program copy = parent.program;
  const unsigned v = breeding.draws.whole(countsOf(copy).values);
  const int d = static_cast<int>(breeding.draws.whole(40)) - 20;
  const bool changed = changeValueAbout(copy, v, d) && d != 0;
  return editedCopy(std::move(copy), changed, parent);
}

// Points one variable slot at a variable in scope there; the last slot is
// drawn half as often as the others.
std::optional<Child> relinkVariable(const Individual* const* parents, Breeding& breeding) {
  const Individual& parent = *parents[0];
  const unsigned v = breeding.draws.whole(countsOf(parent.program).variables + 0.5);
  const std::vector<uint32_t> variables = getAllDefinedVariableOverVariable(parent.program, v);
  // Where no variable is in scope the operator gives up before copying.
  if (variables.empty()) return std::nullopt;
  Program copy = parent.program;
  const unsigned k = breeding.draws.whole(variables.size());
  const uint32_t before = getVariable(copy, v);
  const uint32_t after = pickVariable(variables, k);
  const bool changed = setVariableToVariable(copy, v, after) && after != before;
  return editedCopy(std::move(copy), changed, parent);
}

// Turns one constant into a reference to a variable in scope there.
std::optional<Child> constantToVariable(const Individual* const* parents, Breeding& breeding) {
  const Individual& parent = *parents[0];
  const unsigned v = breeding.draws.whole(countsOf(parent.program).values);
  const std::vector<uint32_t> variables = getAllDefinedVariableOverValue(parent.program, v);
  // Where no variable is in scope the operator gives up before copying.
  if (variables.empty()) return std::nullopt;
  Program copy = parent.program;
  const unsigned k = breeding.draws.whole(variables.size());
  const bool changed = setValueToVariable(copy, v, pickVariable(variables, k));
  return editedCopy(std::move(copy), changed, parent);
}

// Turns one variable slot into a constant 0 to 49 (50 at the generator's maximum).
std::optional<Child> variableToConstant(const Individual* const* parents, Breeding& breeding) {
  const Individual& parent = *parents[0];
  Program copy = parent.program;
  const unsigned v = breeding.draws.whole(countsOf(copy).variables);
  const int c = static_cast<int>(breeding.draws.whole(50));
  const bool changed = setVariableToValue(copy, v, c);
  return editedCopy(std::move(copy), changed, parent);
}

}  // namespace evopic::operators
