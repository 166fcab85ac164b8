// The value and variable operators: they change the numbers of a copy of one
// parent and keep its shape.

#include "program/numbering.h"
#include "run/Environment.h"

namespace {

// The variable at position k of a scope list, or its first when k runs past
// the end (k equals the length only at the generator's maximum).
double* pickVariable(const VariableList& variables, unsigned k) {
  return k < variables.size() ? variables[k] : variables.front();
}

}  // namespace

// Shifts one constant by -20 to 19 (20 at the generator's maximum).
void Environment::Operation5() {
  Individual* parent = selectIndividual();
  if (parent == nullptr) return;
  PicturObject* copy = treeOf(*parent);
  const unsigned v = wholeDraw(copy->getNumberOfValue());
  const int d = static_cast<int>(wholeDraw(40)) - 20;
  offerCopy(copy, copy->changeValueAbout(v, d) && d != 0, *parent);
}

// Points one variable slot at a variable in scope there; the last slot is
// drawn half as often as the others.
void Environment::Operation6() {
  Individual* parent = selectIndividual();
  if (parent == nullptr) return;
  const unsigned v = wholeDraw(parent->program.node(parent->program.root()).counts.variables + 0.5);
  // Where no variable is in scope the operator gives up before copying.
  if (evopic::getAllDefinedVariableOverVariable(parent->program, v).empty()) return;
  PicturObject* copy = treeOf(*parent);
  const VariableList variables = copy->getAllDefinedVariableOverVariable(v);
  const unsigned k = wholeDraw(variables.size());
  double* before = copy->getVariable(v);
  double* after = pickVariable(variables, k);
  offerCopy(copy, copy->setVariableToVariable(v, after) && after != before, *parent);
}

// Turns one constant into a reference to a variable in scope there.
void Environment::Operation7() {
  Individual* parent = selectIndividual();
  if (parent == nullptr) return;
  const unsigned v = wholeDraw(parent->program.node(parent->program.root()).counts.values);
  // Where no variable is in scope the operator gives up before copying.
  if (evopic::getAllDefinedVariableOverValue(parent->program, v).empty()) return;
  PicturObject* copy = treeOf(*parent);
  const VariableList variables = copy->getAllDefinedVariableOverValue(v);
  const unsigned k = wholeDraw(variables.size());
  offerCopy(copy, copy->setValueToVariable(v, pickVariable(variables, k)), *parent);
}

// Turns one variable slot into a constant 0 to 49 (50 at the generator's maximum).
void Environment::Operation8() {
  Individual* parent = selectIndividual();
  if (parent == nullptr) return;
  PicturObject* copy = treeOf(*parent);
  const unsigned v = wholeDraw(copy->getNumberOfVariable());
  const int c = static_cast<int>(wholeDraw(50));
  offerCopy(copy, copy->setVariableToValue(v, c), *parent);
}
