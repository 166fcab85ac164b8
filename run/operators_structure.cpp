// The structural operators: they remove, move or swap parts of a copy of one
// parent and add nothing new.
//
// Operation15 moves inside a Function without list vectors appended around the
// copied root, so that the root itself can move; the new root is that
// Function's sub-object.

#include <utility>

#include "program/structure_edits.h"
#include "run/Environment.h"

namespace {

const evopic::Counts& countsOf(const evopic::Program& program) {
  return program.node(program.root()).counts;
}

}  // namespace

// Removes the element at one object point; a Conc left with one child gives
// way to that child, at the root too.
void Environment::Operation4() {
  Individual* parent = selectIndividual();
  if (parent == nullptr) return;
  evopic::Program copy = parent->program;
  const unsigned r = wholeDraw(countsOf(copy).concs * 2);  // its object points
  const bool removed = evopic::removeObject(copy, r);
  offerCopy(std::move(copy), removed, *parent);
}

// Takes up to ten Area/Function elements whose variable is unused out of the
// tree, keeping what they enclosed.
void Environment::Operation11() {
  Individual* parent = selectIndividual();
  if (parent == nullptr) return;
  evopic::Program copy = parent->program;
  bool removed = false;
  for (int i = 0; i < 10; ++i) {
    const evopic::Counts& counts = countsOf(copy);
    removed = evopic::removeElement(copy, wholeDraw(counts.functions + counts.areas)) || removed;
  }
  offerCopy(std::move(copy), removed, *parent);
}

// Moves one Area/Function -10 to 19 levels (20 at the generator's maximum),
// deeper for positive steps, outward for negative ones. A move that leaves a
// variable slot outside the scope of its variable is void: the parent goes
// in again unchanged.
void Environment::Operation15() {
  Individual* parent = selectIndividual();
  if (parent == nullptr) return;
  evopic::Program copy(parent->program, 1, 0);
  // The move runs inside a Function without list vectors around the root, so
  // that the root itself can move; nothing reads that Function's variable.
  copy.append(evopic::NodeKind::kFunction, nullptr, 0, 0);
  const int steps = static_cast<int>(wholeDraw(30)) - 10;
  const evopic::Counts& counts = countsOf(parent->program);
  const unsigned m = wholeDraw(counts.functions + counts.areas);
  evopic::moveElement(copy, m, steps);
  evopic::Program moved = copy.copyPart(copy.root() - 1, {});
  const bool sound = evopic::isScopeSound(moved);
  if (!sound) moved = parent->program;
  offerCopy(std::move(moved), sound, *parent);
}

// Swaps the two children of one Conc.
void Environment::Operation16() {
  Individual* parent = selectIndividual();
  if (parent == nullptr) return;
  evopic::Program copy = parent->program;
  const bool flipped = evopic::flipObjects(copy, wholeDraw(countsOf(copy).concs));
  offerCopy(std::move(copy), flipped, *parent);
}
