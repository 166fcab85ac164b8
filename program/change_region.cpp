/*
 * Walks two program trees in step and gathers one box around the cells of the parts that differ.
 * At each pair of elements it stops if they are alike, goes deeper if they are counterparts with
 * equal own vectors, and otherwise adds boxes to the shared region. On the way down, the box walks
 * and the list of paired variables grow together and shrink together, so a box or a slot
 * comparison depends on the elements entered around that place.
 */
#include "program/change_region.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "program/ListObject.h"
#include "program/Point.h"
#include "program/box_walk.h"

namespace {

class ChangeWalk {
 public:
  CellBox region() const { return region_; }

  void walk(const PicturObject& mine, const PicturObject& theirs) {
    if (same(mine, theirs)) return;
    // The descent comes last in the condition because it adds to the region itself. It refuses
    // before adding anything, so the cases below start from an untouched region.
    if (mine.kind() == theirs.kind() && mine.copiedFrom() == &theirs && walkInside(mine, theirs)) {
      return;
    }
    // One side is the other with a part joined to it, or taken from it.
    if (mine.isConc() && mine.hasUnderAllObjects()) {
      if (same(*mine.getNext(true), theirs)) return add(myBoxes_, *mine.getNext(false));
      if (same(*mine.getNext(false), theirs)) return add(myBoxes_, *mine.getNext(true));
    }
    if (theirs.isConc() && theirs.hasUnderAllObjects()) {
      if (same(mine, *theirs.getNext(true))) return add(theirBoxes_, *theirs.getNext(false));
      if (same(mine, *theirs.getNext(false))) return add(theirBoxes_, *theirs.getNext(true));
    }
    // Both sides count: cells the old part drew may now be bare, and cells of the new part may be
    // newly covered.
    add(myBoxes_, mine);
    add(theirBoxes_, theirs);
  }

 private:
  void add(BoxWalk& boxes, const PicturObject& part) { region_.add(boxes.boxOf(part)); }

  // Both elements are one and the same copy, changed below: walks on inside
  // them where they still agree in kind and own vectors; false where not.
  bool walkInside(const PicturObject& mine, const PicturObject& theirs) {
    if (!mine.hasUnderAllObjects() || !theirs.hasUnderAllObjects()) return false;
    if (mine.isConc()) {
      walk(*mine.getNext(true), *theirs.getNext(true));
      walk(*mine.getNext(false), *theirs.getNext(false));
      return true;
    }
    if (mine.kind() == GraphicObject::Kind::kPoint) return false;
    const auto& myList = static_cast<const ListObject&>(mine);
    const auto& theirList = static_cast<const ListObject&>(theirs);
    const ListObject::VectorList& myVectors = *myList.getVectorList();
    const ListObject::VectorList& theirVectors = *theirList.getVectorList();
    if (myVectors.size() != theirVectors.size()) return false;
    for (size_t i = 0; i < myVectors.size(); ++i) {
      if (!sameSlots(*myVectors[i], *theirVectors[i])) return false;
    }
    // Entered before descending, so that a point whose row reads an Area running from 2 to 5 gives
    // rows 2 to 5; with the variable unknown it would give every row.
    myBoxes_.enter(myList);
    theirBoxes_.enter(theirList);
    variables_.emplace_back(myList.definedVariablePointer(), theirList.definedVariablePointer());
    walk(*mine.getNext(true), *theirs.getNext(true));
    variables_.pop_back();
    theirBoxes_.leave();
    myBoxes_.leave();
    return true;
  }

  bool same(const PicturObject& mine, const PicturObject& theirs) const {
    if (mine.kind() != theirs.kind()) return false;
    if (mine.kind() != GraphicObject::Kind::kPoint) {
      return mine.copiedFrom() == &theirs && !mine.changedSinceCopy();
    }
    const auto& p = static_cast<const Point&>(mine);
    const auto& q = static_cast<const Point&>(theirs);
    return sameSlots(p.getPosition(), q.getPosition()) && sameSlots(p.getColor(), q.getColor());
  }

  // Slot by slot the same constants, or variables of elements that are
  // counterparts on the two sides.
  bool sameSlots(const Vector& mine, const Vector& theirs) const {
    if (mine.getNumberOfSlots() != theirs.getNumberOfSlots()) return false;
    for (unsigned i = 0; i < mine.getNumberOfSlots(); ++i) {
      const VectorSlot& a = mine.slot(i);
      const VectorSlot& b = theirs.slot(i);
      if (a.isValue != b.isValue) return false;
      if (a.isValue) {
        // A NaN constant differs from itself, so it counts as a change.
        if (a.constant != b.constant) return false;
      } else if (a.variable != nullptr || b.variable != nullptr) {
        const std::pair<const double*, const double*> pair(a.variable, b.variable);
        // The two variables must belong to the same pair: an outer variable here against an inner
        // one there is a difference, though both are in scope.
        if (std::find(variables_.begin(), variables_.end(), pair) == variables_.end()) return false;
      }
    }
    return true;
  }

  BoxWalk myBoxes_{BoxWalk::Outer::kOpen};
  BoxWalk theirBoxes_{BoxWalk::Outer::kOpen};
  // The variables of the elements around the place walked, mine and theirs.
  std::vector<std::pair<const double*, const double*>> variables_;
  // A single box, so changes at (2, 3) and (10, 4) also take in the rows between them.
  CellBox region_;
};

}  // namespace

// The copy goes first, since only the first side is asked what it was copied from. The result is
// empty when nothing differs.
CellBox changedCells(const PicturObject& copy, const PicturObject& source) {
  ChangeWalk walk;
  walk.walk(copy, source);
  return walk.region();
}
