// The function and area operators: they wrap a copy of one parent into a new
// Function or Area, or add or remove a list vector.

#include <algorithm>
#include <cstdint>
#include <utility>

#include "program/numbering.h"
#include "program/slot_edits.h"
#include "run/Environment.h"

namespace {

const evopic::Counts& countsOf(const evopic::Program& program) {
  return program.node(program.root()).counts;
}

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
  evopic::Program copy(parent->program, 1, 4);  // room for the new element
  const unsigned v = wholeDraw(countsOf(copy).values);
  const int x = evopic::getValue(copy, v);
  evopic::Slot term[3];
  if (getRandom(2) < 1) {
    term[0] = evopic::Slot::value(x);
    term[1] = evopic::Slot::value(1);
    term[2] = evopic::Slot::value(static_cast<int>(wholeDraw(10)));
  } else {
    term[0] = evopic::Slot::value(1);
    term[1] = evopic::Slot::value(x);
    term[2] = evopic::Slot::value(1);
  }
  wrapInNew(std::move(copy), evopic::NodeKind::kFunction, term, 3, v);
}

// Wraps the program into a new Area whose variable replaces one constant x:
// the range x..x, or x - r1 .. x + r2 with r1, r2 below 10.
void Environment::Operation10() {
  Individual* parent = selectIndividual();
  if (parent == nullptr) return;
  evopic::Program copy(parent->program, 1, 3);  // room for the new element
  const unsigned v = wholeDraw(countsOf(copy).values);
  const int x = evopic::getValue(copy, v);
  evopic::Slot range[2];
  if (getRandom(2) < 1) {
    range[0] = evopic::Slot::value(x);
    range[1] = evopic::Slot::value(x);
  } else {
    range[0] = evopic::Slot::value(shifted(x, -int64_t{wholeDraw(10)}));
    range[1] = evopic::Slot::value(shifted(x, wholeDraw(10)));
  }
  wrapInNew(std::move(copy), evopic::NodeKind::kArea, range, 2, v);
}

void Environment::wrapInNew(evopic::Program program, evopic::NodeKind kind,
                            const evopic::Slot* slots, uint32_t count, unsigned valueNumber) {
  evopic::wrapInListObject(program, kind, slots, count);
  // The new element is the last move point, and the root.
  evopic::setValueToVariable(program, valueNumber, program.root());
  offerProgram(std::move(program), nullptr);
}

// Gives one Function a new term (0..9, 0..4, 0..2); gives up when no Function
// has the drawn number.
void Environment::Operation12() {
  Individual* parent = selectIndividual();
  if (parent == nullptr) return;
  evopic::Slot term[3];
  term[0] = evopic::Slot::value(static_cast<int>(wholeDraw(10)));
  term[1] = evopic::Slot::value(static_cast<int>(wholeDraw(5)));
  term[2] = evopic::Slot::value(static_cast<int>(wholeDraw(3)));
  const unsigned k = wholeDraw(countsOf(parent->program).functions);
  // Every number from 1 to the count names a Function; 0 names none, and
  // then the parent is not even copied.
  if (k == 0) return;
  evopic::Program copy(parent->program, 0, 4);  // room for the term
  if (!evopic::insertFunctionVector(copy, k, term, 3)) return;
  offerProgram(std::move(copy), nullptr);
}

// Gives one Area a new range c - r1 .. c + r2 (c below 100, r1, r2 below 10);
// gives up when no Area has the drawn number.
void Environment::Operation13() {
  Individual* parent = selectIndividual();
  if (parent == nullptr) return;
  const int c = static_cast<int>(wholeDraw(100));
  evopic::Slot range[2];
  range[0] = evopic::Slot::value(c - static_cast<int>(wholeDraw(10)));
  range[1] = evopic::Slot::value(c + static_cast<int>(wholeDraw(10)));
  const unsigned k = wholeDraw(countsOf(parent->program).areas);
  // As for functions: 0 names no Area, and the parent is not copied.
  if (k == 0) return;
  evopic::Program copy(parent->program, 0, 3);  // room for the range
  if (!evopic::insertAreaVector(copy, k, range, 2)) return;
  offerProgram(std::move(copy), nullptr);
}

// Removes one list vector.
void Environment::Operation14() {
  Individual* parent = selectIndividual();
  if (parent == nullptr) return;
  evopic::Program copy = parent->program;
  const unsigned k = wholeDraw(countsOf(copy).listVectors);
  const bool changed = evopic::removeListVector(copy, k);
  offerCopy(std::move(copy), changed, *parent);
}
