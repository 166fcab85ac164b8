// The structural operators: they remove, move or swap parts of a copy of one
// parent and add nothing new.
//
// moveMovePoint moves inside a Function without list vectors appended around
// the copied root, so that the root itself can move; the new root is that
// Function's sub-object.

#include <optional>
#include <utility>

#include "program/structure_edits.h"
#include "run/operators/unit.h"

namespace evopic::operators {

// Removes the element at one object point; a Conc left with one child gives
// way to that child, at the root too.
std::optional<Child> removeObjectPoint(const Individual* const* parents, Breeding& breeding) {
  const Individual& parent = *parents[0];
  Program copy = parent.program;
  const unsigned r = breeding.draws.whole(countsOf(copy).concs * 2);  // its object points
  const bool removed = removeObject(copy, r);
  return editedCopy(std::move(copy), removed, parent);
}

// Takes up to ten Area/Function elements whose variable is unused out of the
// tree, keeping what they enclosed.
std::optional<Child> removeMovePoints(const Individual* const* parents, Breeding& breeding) {
  const Individual& parent = *parents[0];
  Program copy = parent.program;
  bool removed = false;
  for (int i = 0; i < 10; ++i) {
    const Counts& counts = countsOf(copy);
    removed = removeElement(copy, breeding.draws.whole(counts.functions + counts.areas)) || removed;
  }
  return editedCopy(std::move(copy), removed, parent);
}

// Moves one Area/Function -10 to 19 levels (20 at the generator's maximum),
// deeper for positive steps, outward for negative ones. A move that leaves a
// variable slot outside the scope of its variable is void: the parent goes
// in again unchanged.
std::optional<Child> moveMovePoint(const Individual* const* parents, Breeding& breeding) {
  const Individual& parent = *parents[0];
  Program copy(parent.program, 1, 0);
  // The move runs inside a Function without list vectors around the root, so
  // that the root itself can move; nothing reads that Function's variable.
  copy.append(NodeKind::kFunction, nullptr, 0, 0);
  const int steps = static_cast<int>(breeding.draws.whole(30)) - 10;
  const Counts& counts = countsOf(parent.program);
  const unsigned m = breeding.draws.whole(counts.functions + counts.areas);
  moveElement(copy, m, steps);
  Program moved = copy.copyPart(copy.root() - 1, {});
  const bool sound = isScopeSound(moved);
  if (!sound) moved = parent.program;
  return editedCopy(std::move(moved), sound, parent);
}

// Swaps the two children of one Conc.
std::optional<Child> swapJoinChildren(const Individual* const* parents, Breeding& breeding) {
  const Individual& parent = *parents[0];
  Program copy = parent.program;
  const bool flipped = flipObjects(copy, breeding.draws.whole(countsOf(copy).concs));
  return editedCopy(std::move(copy), flipped, parent);
}

}  // namespace evopic::operators
