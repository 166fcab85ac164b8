// The structural operators: they remove, move or swap parts of a copy of one
// parent and add nothing new.
//
// Operation4 and Operation15 edit through a wrapper, a local Function without
// list vectors around the copied root, so that the root itself can be replaced;
// the new root is read back from the wrapper. Nothing refers to the wrapper's
// variable, and the wrapper's destructor never deletes its sub-object.

#include "program/Function.h"
#include "program/scope.h"
#include "run/Environment.h"
#include "vector/numeric.h"

namespace {

// The wrapper's sub-object, handed back to the caller.
PicturObject* releaseRoot(Function& wrapper) {
  PicturObject* root = wrapper.getNext(true);
  wrapper.insertObject(nullptr);
  return root;
}

}  // namespace

// Removes the element at one object point; a Conc left with one child gives
// way to that child, at the root too.
void Environment::Operation4() {
  Individual* parent = selectIndividual();
  if (parent == nullptr) return;
  PicturObject* copy = treeOf(*parent);
  Function wrapper(copy, {});
  const unsigned r = wholeDraw(copy->getNumberOfObjectPoints());
  const bool removed = wrapper.removeObject(r);  // may delete the node copy points at
  offerCopy(releaseRoot(wrapper), removed, *parent);
}

// Takes up to ten Area/Function elements whose variable is unused out of the
// tree, keeping what they enclosed.
void Environment::Operation11() {
  Individual* parent = selectIndividual();
  if (parent == nullptr) return;
  PicturObject* copy = treeOf(*parent);
  bool removed = false;
  for (int i = 0; i < 10; ++i) {
    removed = copy->removeElement(wholeDraw(copy->getNumberOfMovePoints())) || removed;
  }
  offerCopy(copy, removed, *parent);
}

// Moves one Area/Function -10 to 19 levels (20 at the generator's maximum),
// deeper for positive steps, outward for negative ones. A move that leaves a
// variable slot outside the scope of its variable is void: the parent goes
// in again unchanged.
void Environment::Operation15() {
  Individual* parent = selectIndividual();
  if (parent == nullptr) return;
  PicturObject* copy = treeOf(*parent);
  Function wrapper(copy, {});
  const int steps = static_cast<int>(wholeDraw(30)) - 10;
  const unsigned m = wholeDraw(copy->getNumberOfMovePoints());
  wrapper.moveElement(m, steps);
  PicturObject* moved = releaseRoot(wrapper);
  const bool sound = evopic::isScopeSound(moved);
  if (!sound) {
    deleteProgram(moved);
    moved = treeOf(*parent);
  }
  offerCopy(moved, sound, *parent);
}

// Swaps the two children of one Conc.
void Environment::Operation16() {
  Individual* parent = selectIndividual();
  if (parent == nullptr) return;
  PicturObject* copy = treeOf(*parent);
  offerCopy(copy, copy->flipObjects(wholeDraw(copy->getNumberOfConc())), *parent);
}
