// Moving an Area/Function element (X) through a picture program.
//
// moveElementTo is a recursive walk. While X is still in the tree, the
// movePoint number addresses it in the numbering of the element called. On the
// way down X is lifted out and carried: its former sub-object takes its place,
// X still points at that sub-object, and movePoint stays X's own move point
// count, so X's getDefinedVariableFrom(movePoint) is X's variable. A carried
// element always ends up in the tree again through insertObject. The walk
// never deletes an element and copies only X alone, where both children of a
// Conc need X's variable.
//
// Known scope gaps, left to the caller to repair: the copy made at a split
// has no sub-object, so asked with that number it names no variable and is
// carried on as if nothing below used its variable; and a Conc cuts its left
// child X by force and puts it around its right child, even where X's former
// sub-object still uses X's variable.
//
// steps > 0 moves X deeper, steps < 0 outward; both numbers are updated in
// place as X moves, and the result tells the caller whether it still has to act.
#include "program/Conc.h"
#include "program/ListObject.h"

namespace {

// element takes what sits at place as its sub-object and sits there itself.
void wrapInto(PicturObject*& place, PicturObject* element) {
  element->insertObject(place);
  place = element;
}

// Whether the element with objectNumber inside enclosing, an Area/Function
// whose sub-object it is, needs the enclosing element's variable in its own
// list vectors, so that it cannot leave it.
bool needsEnclosingVariable(const PicturObject* enclosing, unsigned objectNumber) {
  const double* variable = enclosing->getDefinedVariableFrom(enclosing->getNumberOfMovePoints());
  return enclosing->getObjectFrom(objectNumber)->isUsedVariableInElement(variable);
}

}  // namespace

// ---------------------------------------------------------------------------
// Conc

bool Conc::moveElement(unsigned movePoint, int steps) {
  const KeptCounts::Edit edit(keptCounts);
  return moveElementTo(movePoint, nullptr, steps);
}

bool Conc::moveElementTo(unsigned& movePoint, PicturObject* carried, int& steps) {
  const KeptCounts::Edit edit(keptCounts);
  if (movePoint == 0) return false;
  if (steps == 0) return placeCarried(movePoint, carried);
  if (steps > 0) return moveDeeper(movePoint, carried, steps);
  return moveOutward(movePoint, carried, steps);
}

// Puts the carried element around the child that uses its variable (the left
// one when neither does); when both do, a copy of it goes around the right one.
bool Conc::placeCarried(unsigned movePoint, PicturObject* carried) {
  const KeptCounts::Edit edit(keptCounts);
  if (!carried) return true;
  double* variable = carried->getDefinedVariableFrom(movePoint);
  const bool usedLeft = left->isUsedVariable(variable);
  const bool usedRight = right->isUsedVariable(variable);
  if (usedLeft && usedRight) {
    PicturObject* twin = makeTwinForRight(carried, variable);
    wrapInto(left, carried);
    wrapInto(right, twin);
  } else if (usedRight) {
    wrapInto(right, carried);
  } else {
    wrapInto(left, carried);
  }
  return true;
}

bool Conc::moveDeeper(unsigned& movePoint, PicturObject* carried, int& steps) {
  const KeptCounts::Edit edit(keptCounts);
  const unsigned leftMoves = left->getNumberOfMovePoints();
  const unsigned rightMoves = right->getNumberOfMovePoints();
  // X is the left child, or the last move point of a left Conc.
  if (movePoint == leftMoves) {
    if (left->isConc()) return left->moveElementTo(movePoint, carried, steps);
    return lowerChildElement(left, movePoint, 0, steps);
  }
  // X is the right child, or the last move point of a right Conc.
  if (movePoint == leftMoves + rightMoves) {
    if (right->isConc()) {
      unsigned inRight = movePoint - leftMoves;
      return right->moveElementTo(inRight, carried, steps);
    }
    return lowerChildElement(right, movePoint, leftMoves, steps);
  }
  if (movePoint < leftMoves) return left->moveElementTo(movePoint, carried, steps);
  if (movePoint < leftMoves + rightMoves) {
    unsigned inRight = movePoint - leftMoves;
    return right->moveElementTo(inRight, carried, steps);
  }
  // Past every move point here: X is being carried down through this Conc.
  return carryDownThrough(movePoint, carried, steps);
}

// The child is X itself (its number in the child is movePoint - offset). X
// lets go of its sub-object S, which takes X's place, and travels down into
// S, unless S's own vectors need X's variable.
bool Conc::lowerChildElement(PicturObject*& child, unsigned& movePoint, unsigned offset,
                             int& steps) {
  const KeptCounts::Edit edit(keptCounts);
  PicturObject* element = child;
  const unsigned own = movePoint - offset;
  PicturObject* subObject = element->getObjectFrom(element->movePointToObjectPoint(own) - 1);
  const double* variable = element->getDefinedVariableFrom(own);
  if (subObject->isUsedVariableInElement(variable)) return true;
  child = subObject;
  --steps;
  movePoint = own;
  if (subObject->moveElementTo(movePoint, element, steps)) return true;
  // S could not take X (a Point): X is placed here again.
  steps = 0;
  return moveElementTo(movePoint, element, steps);
}

// The carried element goes down the side that uses its variable (the left
// when neither does), or is split in two when both sides use it.
bool Conc::carryDownThrough(unsigned& movePoint, PicturObject* carried, int& steps) {
  const KeptCounts::Edit edit(keptCounts);
  if (!carried) return true;
  double* variable = carried->getDefinedVariableFrom(movePoint);
  const bool usedLeft = left->isUsedVariable(variable);
  const bool usedRight = right->isUsedVariable(variable);
  if (usedLeft && usedRight) {
    PicturObject* twin = makeTwinForRight(carried, variable);
    carryHalfInto(left, movePoint, carried, variable, steps);
    carryHalfInto(right, movePoint, twin, twin->getDefinedVariableFrom(0), steps);
    return true;
  }
  // A child that does not use the variable at all does not use it in its own
  // vectors either, so the side without it passes the same test.
  if (usedRight) return carryIntoChild(right, movePoint, carried, variable, steps);
  return carryIntoChild(left, movePoint, carried, variable, steps);
}

// One step down into the child unless its own vectors need the variable; when
// the child does not take the carried element, it is placed here.
bool Conc::carryIntoChild(PicturObject*& child, unsigned& movePoint, PicturObject* carried,
                          const double* variable, int& steps) {
  const KeptCounts::Edit edit(keptCounts);
  if (!child->isUsedVariableInElement(variable)) {
    --steps;
    if (child->moveElementTo(movePoint, carried, steps)) return true;
  }
  steps = 0;
  return moveElementTo(movePoint, carried, steps);
}

// One half of a split: as carryIntoChild, but the element that the child does
// not take goes directly around that child.
void Conc::carryHalfInto(PicturObject*& child, unsigned& movePoint, PicturObject* element,
                         const double* variable, int& steps) {
  const KeptCounts::Edit edit(keptCounts);
  if (!child->isUsedVariableInElement(variable)) {
    --steps;
    if (child->moveElementTo(movePoint, element, steps)) return;
  }
  wrapInto(child, element);
}

// A copy of the carried element alone (no sub-object, its own new variable);
// the right side's references to the carried element's variable now refer to
// the copy's, so that each side has the variable defined once.
PicturObject* Conc::makeTwinForRight(PicturObject* carried, double* variable) {
  PicturObject* twin = carried->copyElement(carried->getNumberOfObjects());
  right->setVariableToVariable(variable, twin->getDefinedVariableFrom(0));
  return twin;
}

bool Conc::moveOutward(unsigned& movePoint, PicturObject* carried, int& steps) {
  const KeptCounts::Edit edit(keptCounts);
  const unsigned leftMoves = left->getNumberOfMovePoints();
  const unsigned rightMoves = right->getNumberOfMovePoints();
  if (movePoint < leftMoves) return moveOutOfLeft(movePoint, carried, steps);
  if (movePoint == leftMoves) return moveCutElementAroundRight(movePoint);
  // X is the last move point here: the enclosing Area/Function moves it.
  if (movePoint == leftMoves + rightMoves) return true;
  if (movePoint > leftMoves + rightMoves) return false;
  return moveOutOfRight(movePoint, carried, steps);
}

// X lies inside the left child. Once the left child has moved it as far as it
// can, X either leaves an Area/Function that is the left child (changing
// places with it, or going around the right child) or goes around the right
// child; it stays where its own vectors need the left child's variable.
bool Conc::moveOutOfLeft(unsigned& movePoint, PicturObject* carried, int& steps) {
  const KeptCounts::Edit edit(keptCounts);
  if (!left->moveElementTo(movePoint, carried, steps)) return false;
  if (steps > 0) return true;
  const unsigned objectNumber = left->movePointToObjectPoint(movePoint);
  if (objectNumber + 1 != left->getNumberOfObjects()) return moveCutElementAroundRight(movePoint);
  // The left child is an Area/Function whose sub-object is X.
  if (needsEnclosingVariable(left, objectNumber)) {
    steps = 1;
    return true;
  }
  PicturObject* element = cutElement(movePoint, true);
  if (!element) return false;
  if (steps == -1) {
    wrapInto(left, element);
    steps = 1;
    movePoint = movePoint + 1;
    return true;
  }
  wrapInto(right, element);
  steps += 1;
  movePoint = getNumberOfMovePoints();
  return true;
}

// X lies inside the right child; where the right child is an Area/Function
// whose sub-object is X, they change places unless X's own vectors need its
// variable.
bool Conc::moveOutOfRight(unsigned& movePoint, PicturObject* carried, int& steps) {
  const KeptCounts::Edit edit(keptCounts);
  unsigned inRight = movePoint - left->getNumberOfMovePoints();
  if (!right->moveElementTo(inRight, carried, steps)) return false;
  if (steps > 0) return true;
  const unsigned objectNumber = right->movePointToObjectPoint(inRight);
  if (objectNumber + 1 != right->getNumberOfObjects()) return true;
  if (needsEnclosingVariable(right, objectNumber)) {
    steps = 1;
    return true;
  }
  PicturObject* element = right->cutElement(inRight, true);
  if (!element) return false;
  wrapInto(right, element);
  steps += 1;
  movePoint = getNumberOfMovePoints();
  return true;
}

// X is cut out of the left side and goes around the right child, which makes
// it the last move point here; no step is used up.
bool Conc::moveCutElementAroundRight(unsigned& movePoint) {
  const KeptCounts::Edit edit(keptCounts);
  PicturObject* element = cutElement(movePoint, true);
  if (!element) return false;
  wrapInto(right, element);
  movePoint = getNumberOfMovePoints();
  return true;
}

// ---------------------------------------------------------------------------
// ListObject

bool ListObject::moveElement(unsigned movePoint, int steps) {
  const KeptCounts::Edit edit(keptCounts);
  return moveElementTo(movePoint, nullptr, steps);
}

bool ListObject::moveElementTo(unsigned& n, PicturObject* carried, int& steps) {
  const KeptCounts::Edit edit(keptCounts);
  if (n == 0) return false;
  if (steps == 0) {
    // The carried element settles directly below this element.
    if (carried) wrapInto(object, carried);
    return true;
  }
  if (steps > 0) return moveDeeper(n, carried, steps);
  return moveOutward(n, carried, steps);
}

bool ListObject::moveDeeper(unsigned& n, PicturObject* carried, int& steps) {
  const KeptCounts::Edit edit(keptCounts);
  const unsigned subMoves = object->getNumberOfMovePoints();
  if (subMoves == n) {
    if (object->isConc()) return object->moveElementTo(n, carried, steps);
    return lowerSubObject(n, steps);
  }
  if (subMoves > n) return object->moveElementTo(n, carried, steps);
  return carryDownThrough(n, carried, steps);
}

// The sub-object is X. X lets go of its own sub-object S, which becomes this
// element's sub-object, and travels down into S, unless S's own vectors need
// X's variable.
bool ListObject::lowerSubObject(unsigned& n, int& steps) {
  const KeptCounts::Edit edit(keptCounts);
  PicturObject* element = object;
  PicturObject* subObject = element->getObjectFrom(element->movePointToObjectPoint(n) - 1);
  const double* variable = element->getDefinedVariableFrom(n);
  if (subObject->isUsedVariableInElement(variable)) return true;
  object = subObject;
  --steps;
  if (subObject->moveElementTo(n, element, steps)) return true;
  // S could not take X (a Point): X goes back directly below this element.
  steps = 0;
  return moveElementTo(n, element, steps);
}

// X is carried past this element: one step is used up unless the sub-object's
// own vectors need X's variable; where it stops, X settles directly below.
bool ListObject::carryDownThrough(unsigned& n, PicturObject* carried, int& steps) {
  const KeptCounts::Edit edit(keptCounts);
  if (!carried) return true;
  const double* variable = carried->getDefinedVariableFrom(n);
  if (!object->isUsedVariableInElement(variable)) {
    --steps;
    if (object->moveElementTo(n, carried, steps)) return true;
  }
  steps = 0;
  return moveElementTo(n, carried, steps);
}

bool ListObject::moveOutward(unsigned& n, PicturObject* carried, int& steps) {
  const KeptCounts::Edit edit(keptCounts);
  const unsigned subMoves = object->getNumberOfMovePoints();
  if (subMoves < n) return false;
  if (subMoves == n) {
    // X directly below: the swap with this element is the parent's business.
    if (!object->isConc()) return true;
    return hoistAboveSubObject(n);
  }
  if (!object->moveElementTo(n, carried, steps)) return false;
  if (steps > 0) return true;
  const unsigned objectNumber = object->movePointToObjectPoint(n);
  if (objectNumber + 1 != object->getNumberOfObjects()) return hoistAboveSubObject(n);
  return exchangeWithSubObject(n, objectNumber, steps);
}

// The sub-object O is an Area/Function whose sub-object is X: X and O change
// places, one step used up, unless X's own vectors need O's variable.
bool ListObject::exchangeWithSubObject(unsigned& n, unsigned objectNumber, int& steps) {
  const KeptCounts::Edit edit(keptCounts);
  if (needsEnclosingVariable(object, objectNumber)) {
    steps = 1;
    return true;
  }
  PicturObject* element = cutElement(n, true);
  if (!element) return false;
  wrapInto(object, element);
  if (steps == -1) {
    steps = 1;
    n = n + 1;
  } else {
    steps += 1;
    n = element->getNumberOfMovePoints();
  }
  return true;
}

// X, somewhere inside the sub-object, is lifted to enclose the whole
// sub-object; no step is used up.
bool ListObject::hoistAboveSubObject(unsigned& n) {
  const KeptCounts::Edit edit(keptCounts);
  PicturObject* element = cutElement(n, true);
  if (!element) return false;
  wrapInto(object, element);
  n = element->getNumberOfMovePoints();
  return true;
}
