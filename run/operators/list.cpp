// The function and area operators: they wrap a copy of one parent into a new
// Function or Area, or add or remove a list vector.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "program/numbering.h"
#include "program/slot_edits.h"
#include "run/operators/unit.h"

namespace evopic::operators {

namespace {

// x + d held at the ends of the int range: a constant taken from a program can
// be any int, and a range around it must not overflow.
int shifted(int x, int64_t d) {
  return static_cast<int>(std::clamp<int64_t>(x + d, INT32_MIN, INT32_MAX));
}

// program wrapped in a new Area/Function (kind) with the one list vector
// given, whose variable replaces value valueNumber.
Child wrapInNew(Program program, NodeKind kind, const Slot* slots, uint32_t count,
                unsigned valueNumber, const Individual& parent) {
  wrapInListObject(program, kind, slots, count);
  // The new element is the last move point, and the root.
  setValueToVariable(program, valueNumber, program.root());
  return Child{std::move(program), &parent, std::nullopt};
}

}  // namespace

// Wraps the program into a new Function whose variable replaces one constant x:
// one term (x, 1, r), which gives exactly x, or (1, x, 1).
std::optional<Child> wrapInFunction(const Individual* const* parents, Breeding& breeding) {
  const Individual& parent = *parents[0];
  const Draws& draws = breeding.draws;
  Program copy(parent.program, 1, 4);  // room for the new element
  const unsigned v = draws.whole(countsOf(copy).values);
  const int x = getValue(copy, v);
  Slot term[3];
  if (draws(2) < 1) {
    term[0] = Slot::value(x);
    term[1] = Slot::value(1);
    term[2] = Slot::value(static_cast<int>(draws.whole(10)));
  } else {
    term[0] = Slot::value(1);
    term[1] = Slot::value(x);
    term[2] = Slot::value(1);
  }
  return wrapInNew(std::move(copy), NodeKind::kFunction, term, 3, v, parent);
}

// Wraps the program into a new Area whose variable replaces one constant x:
// the range x..x, or x - r1 .. x + r2 with r1, r2 below 10.
std::optional<Child> wrapInArea(const Individual* const* parents, Breeding& breeding) {
  const Individual& parent = *parents[0];
  const Draws& draws = breeding.draws;
  Program copy(parent.program, 1, 3);  // room for the new element
  const unsigned v = draws.whole(countsOf(copy).values);
  const int x = getValue(copy, v);
  Slot range[2];
  if (draws(2) < 1) {
    range[0] = Slot::value(x);
    range[1] = Slot::value(x);
  } else {
    range[0] = Slot::value(shifted(x, -int64_t{draws.whole(10)}));
    range[1] = Slot::value(shifted(x, draws.whole(10)));
  }
  return wrapInNew(std::move(copy), NodeKind::kArea, range, 2, v, parent);
}

// Gives one Function a new term (0..9, 0..4, 0..2); gives up when no Function
// has the drawn number.
std::optional<Child> addFunctionTerm(const Individual* const* parents, Breeding& breeding) {
  const Individual& parent = *parents[0];
  const Draws& draws = breeding.draws;
  Slot term[3];
  term[0] = Slot::value(static_cast<int>(draws.whole(10)));
  term[1] = Slot::value(static_cast<int>(draws.whole(5)));
  term[2] = Slot::value(static_cast<int>(draws.whole(3)));
  const unsigned k = draws.whole(countsOf(parent.program).functions);
  // Every number from 1 to the count names a Function; 0 names none, and
  // then the parent is not even copied.
  if (k == 0) return std::nullopt;
  Program copy(parent.program, 0, 4);  // room for the term
  if (!insertFunctionVector(copy, k, term, 3)) return std::nullopt;
  return Child{std::move(copy), &parent, std::nullopt};
}

// Gives one Area a new range c - r1 .. c + r2 (c below 100, r1, r2 below 10);
// gives up when no Area has the drawn number.
std::optional<Child> addAreaRange(const Individual* const* parents, Breeding& breeding) {
  const Individual& parent = *parents[0];
  const Draws& draws = breeding.draws;
  const int c = static_cast<int>(draws.whole(100));
  Slot range[2];
  range[0] = Slot::value(c - static_cast<int>(draws.whole(10)));
  range[1] = Slot::value(c + static_cast<int>(draws.whole(10)));
  const unsigned k = draws.whole(countsOf(parent.program).areas);
  // As for functions: 0 names no Area, and the parent is not copied.
  if (k == 0) return std::nullopt;
  Program copy(parent.program, 0, 3);  // room for the range
  if (!insertAreaVector(copy, k, range, 2)) return std::nullopt;
  return Child{std::move(copy), &parent, std::nullopt};
}

// Removes one list vector.
std::optional<Child> removeListVector(const Individual* const* parents, Breeding& breeding) {
  const Individual& parent = *parents[0];
  Program copy = parent.program;
  const unsigned k = breeding.draws.whole(countsOf(copy).listVectors);
  const bool changed = evopic::removeListVector(copy, k);
  return editedCopy(std::move(copy), changed, parent);
}

}  // namespace evopic::operators
