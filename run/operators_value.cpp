// The value and variable operators: they change the numbers of a copy of one
// parent and keep its shape.

#include <cstdint>
#include <utility>
#include <vector>

#include "program/numbering.h"
#include "program/slot_edits.h"
#include "run/Environment.h"

namespace {

const evopic::Counts& countsOf(const evopic::Program& program) {
  return program.node(program.root()).counts;
}

// The variable at position k of a scope list, or its first when k runs past
// the end (k equals the length only at the generator's maximum).
uint32_t pickVariable(const std::vector<uint32_t>& variables, unsigned k) {
  return k < variables.size() ? variables[k] : variables.front();
}

}  // namespace

// Shifts one constant by -20 to 19 (20 at the generator's maximum).
void Environment::Operation5() {
  Individual* parent = selectIndividual();
  if (parent == nullptr) return;
  evopic::Program copy = parent->program;
  const unsigned v = wholeDraw(countsOf(copy).values);
  const int d = static_cast<int>(wholeDraw(40)) - 20;
  const bool changed = evopic::changeValueAbout(copy, v, d) && d != 0;
  offerCopy(std::move(copy), changed, *parent);
}

// Points one variable slot at a variable in scope there; the last slot is
// drawn half as often as the others.
void Environment::Operation6() {
  Individual* parent = selectIndividual();
  if (parent == nullptr) return;
  const unsigned v = wholeDraw(countsOf(parent->program).variables + 0.5);
  const std::vector<uint32_t> variables =
      evopic::getAllDefinedVariableOverVariable(parent->program, v);
  // Where no variable is in scope the operator gives up before copying.
  if (variables.empty()) return;
  evopic::Program copy = parent->program;
  const unsigned k = wholeDraw(variables.size());
  const uint32_t before = evopic::getVariable(copy, v);
  const uint32_t after = pickVariable(variables, k);
  const bool changed = evopic::setVariableToVariable(copy, v, after) && after != before;
  offerCopy(std::move(copy), changed, *parent);
}

// Turns one constant into a reference to a variable in scope there.
void Environment::Operation7() {
  Individual* parent = selectIndividual();
  if (parent == nullptr) return;
  const unsigned v = wholeDraw(countsOf(parent->program).values);
  const std::vector<uint32_t> variables =
      evopic::getAllDefinedVariableOverValue(parent->program, v);
  // Where no variable is in scope the operator gives up before copying.
  if (variables.empty()) return;
  evopic::Program copy = parent->program;
  const unsigned k = wholeDraw(variables.size());
  const bool changed = evopic::setValueToVariable(copy, v, pickVariable(variables, k));
  offerCopy(std::move(copy), changed, *parent);
}

// Turns one variable slot into a constant 0 to 49 (50 at the generator's maximum).
void Environment::Operation8() {
  Individual* parent = selectIndividual();
  if (parent == nullptr) return;
  evopic::Program copy = parent->program;
  const unsigned v = wholeDraw(countsOf(copy).variables);
  const int c = static_cast<int>(wholeDraw(50));
  const bool changed = evopic::setVariableToValue(copy, v, c);
  offerCopy(std::move(copy), changed, *parent);
}
