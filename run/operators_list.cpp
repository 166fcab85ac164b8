// The function and area operators: they wrap a copy of one parent into a new
// Function or Area, or add or remove a list vector.

#include <algorithm>
#include <cstdint>

#include "program/Area.h"
#include "program/Function.h"
#include "run/Environment.h"

namespace {

// x + d held at the ends of the int range: a constant taken from a program can
// be any int, and a range around it must not overflow.
int shifted(int x, int64_t d) {
  return static_cast<int>(std::clamp<int64_t>(x + d, INT32_MIN, INT32_MAX));
}

}  // namespace

// Wraps the program into a new Function whose variable replaces one constant x:
// one term (x, 1, r), which gives exactly x, or (1, x, 1).
void Environment::Operation9() {
  Individual* parent = selectIndividual();
  if (parent == nullptr) return;
  PicturObject* copy = treeOf(*parent);
  const unsigned v = wholeDraw(copy->getNumberOfValue());
  const int x = copy->getValue(v);
  auto* term = new UnderFunction();
  if (getRandom(2) < 1) {
    term->setValueToValue(1, x);
    term->setValueToValue(2, 1);
    term->setValueToValue(3, static_cast<int>(wholeDraw(10)));
  } else {
    term->setValueToValue(1, 1);
    term->setValueToValue(2, x);
    term->setValueToValue(3, 1);
  }
  auto* function = new Function(copy, {term});
  function->setValueToVariable(v,
                               function->getDefinedVariableFrom(function->getNumberOfMovePoints()));
  insertObject(function);
}

// Wraps the program into a new Area whose variable replaces one constant x:
// the range x..x, or x - r1 .. x + r2 with r1, r2 below 10.
void Environment::Operation10() {
  Individual* parent = selectIndividual();
  if (parent == nullptr) return;
  PicturObject* copy = treeOf(*parent);
  const unsigned v = wholeDraw(copy->getNumberOfValue());
  const int x = copy->getValue(v);
  auto* range = new UnderArea();
  if (getRandom(2) < 1) {
    range->setValueToValue(1, x);
    range->setValueToValue(2, x);
  } else {
    range->setValueToValue(1, shifted(x, -int64_t{wholeDraw(10)}));
    range->setValueToValue(2, shifted(x, wholeDraw(10)));
  }
  auto* area = new Area(copy, {range});
  area->setValueToVariable(v, area->getDefinedVariableFrom(area->getNumberOfMovePoints()));
  insertObject(area);
}

// Gives one Function a new term (0..9, 0..4, 0..2); gives up when no Function
// has the drawn number.
void Environment::Operation12() {
  Individual* parent = selectIndividual();
  if (parent == nullptr) return;
  auto* term = new UnderFunction();
  term->setValueToValue(1, static_cast<int>(wholeDraw(10)));
  term->setValueToValue(2, static_cast<int>(wholeDraw(5)));
  term->setValueToValue(3, static_cast<int>(wholeDraw(3)));
  const unsigned k = wholeDraw(parent->program.node(parent->program.root()).counts.functions);
  // Every number from 1 to the count names a Function; 0 names none, and
  // then the parent is not even copied.
  PicturObject* copy = k == 0 ? nullptr : treeOf(*parent);
  if (!copy || !copy->insertFunctionVector(k, term)) {
    delete term;
    deleteProgram(copy);
    return;
  }
  insertObject(copy);
}

// Gives one Area a new range c - r1 .. c + r2 (c below 100, r1, r2 below 10);
// gives up when no Area has the drawn number.
void Environment::Operation13() {
  Individual* parent = selectIndividual();
  if (parent == nullptr) return;
  const int c = static_cast<int>(wholeDraw(100));
  auto* range = new UnderArea();
  range->setValueToValue(1, c - static_cast<int>(wholeDraw(10)));
  range->setValueToValue(2, c + static_cast<int>(wholeDraw(10)));
  const unsigned k = wholeDraw(parent->program.node(parent->program.root()).counts.areas);
  // As for functions: 0 names no Area, and the parent is not copied.
  PicturObject* copy = k == 0 ? nullptr : treeOf(*parent);
  if (!copy || !copy->insertAreaVector(k, range)) {
    delete range;
    deleteProgram(copy);
    return;
  }
  insertObject(copy);
}

// Removes one list vector.
void Environment::Operation14() {
  Individual* parent = selectIndividual();
  if (parent == nullptr) return;
  PicturObject* copy = treeOf(*parent);
  const unsigned k = wholeDraw(copy->getNumberOfListVectors());
  offerCopy(copy, copy->removeListVector(k), *parent);
}
