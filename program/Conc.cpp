#include "program/Conc.h"

#include <utility>

namespace {

// A child is missing only in a Conc made empty (default constructor,
// copyElement), in one that has just lost a child, or after a text that could
// not be read; such a child counts as nothing.
template <typename Count>
unsigned countOf(const PicturObject* child, Count count) {
  return child ? (child->*count)() : 0u;
}

// Children compare by equalValue; a missing child equals only a missing one.
bool sameChild(const PicturObject* mine, const PicturObject* theirs) {
  if (!mine || !theirs) return mine == theirs;
  return mine->equalValue(theirs);
}

}  // namespace

Conc::Conc() : left(nullptr), right(nullptr) {}

Conc::Conc(PicturObject* left, PicturObject* right) : left(left), right(right) {}

Conc::Conc(const Conc& other)
    : PicturObject(other),
      left(other.left ? other.left->copy() : nullptr),
      right(other.right ? other.right->copy() : nullptr),
      keptCounts(other.keptCounts) {}

Conc::~Conc() = default;

// Counts ------------------------------------------------------------------
// Kept in the Conc (KeptCounts); a missing child counts as nothing.

PicturObject::Counts Conc::countFromChildren(Counts (PicturObject::*count)() const) const {
  Counts c = left ? (left->*count)() : Counts();
  if (!left) c.digest = 'n';
  uint64_t rightDigest = 'n';
  if (right) {
    const Counts r = (right->*count)();
    c.values += r.values;
    c.variables += r.variables;
    c.listVectors += r.listVectors;
    c.movePoints += r.movePoints;
    c.objects += r.objects;
    c.concs += r.concs;
    c.functions += r.functions;
    c.areas += r.areas;
    c.greatness += r.greatness;
    c.fixedTimeNeed = Counts::saturatedSum(c.fixedTimeNeed, r.fixedTimeNeed);
    rightDigest = r.digest;
  }
  c.digest = Counts::mix(Counts::mix(c.digest, rightDigest), 'C');
  c.objects += 1;
  c.concs += 1;
  c.greatness += 1;
  c.fixedTimeNeed = Counts::saturatedSum(c.fixedTimeNeed, 1);
  return c;
}

const PicturObject::Counts& Conc::kept() const {
  return keptCounts.get([this] { return countFromChildren(&PicturObject::getCounts); },
                        [this] { return countAfresh(); });
}

PicturObject::Counts Conc::getCounts() const { return kept(); }

PicturObject::Counts Conc::countAfresh() const {
  return countFromChildren(&PicturObject::countAfresh);
}

unsigned Conc::getNumberOfValue() const { return kept().values; }
unsigned Conc::getNumberOfVariable() const { return kept().variables; }
unsigned Conc::getNumberOfListVectors() const { return kept().listVectors; }
unsigned Conc::getNumberOfMovePoints() const { return kept().movePoints; }
unsigned Conc::getNumberOfObjects() const { return kept().objects; }
unsigned Conc::getNumberOfConc() const { return kept().concs; }
unsigned Conc::getNumberOfPoints() const { return kept().concs + 1; }
unsigned Conc::getNumberOfObjectPoints() const { return 2 * kept().concs; }
unsigned Conc::getNumberOfFunctions() const { return kept().functions; }
unsigned Conc::getNumberOfArea() const { return kept().areas; }
unsigned Conc::getGreatness() const { return kept().greatness; }

unsigned Conc::getTimeNeed(unsigned limit) const {
  // Without an Area below, the cost is the kept sum (the variables that
  // measuring would set are set again before anything reads them). Where
  // that sum is above the limit, the walk finds the total that the early
  // stop below gives.
  const Counts& c = kept();
  if (c.areas == 0 && c.fixedTimeNeed <= limit) return c.fixedTimeNeed;
  // Once the left child alone is over the limit the total is too, so the
  // right child is not measured. The total saturates instead of wrapping, so
  // a huge cost never looks cheap.
  const unsigned t = left->getTimeNeed(limit);
  if (t > limit) return t;
  const uint64_t total = uint64_t{t} + right->getTimeNeed(limit) + 1;
  return total > UINT32_MAX ? UINT32_MAX : static_cast<unsigned>(total);
}

// Value and variable numbers ------------------------------------------------

int Conc::getValue(unsigned n) const {
  const unsigned l = left->getNumberOfValue();
  return n <= l ? left->getValue(n) : right->getValue(n - l);
}

double* Conc::getVariable(unsigned n) const {
  const unsigned l = left->getNumberOfVariable();
  return n <= l ? left->getVariable(n) : right->getVariable(n - l);
}

bool Conc::setValueToValue(unsigned n, int value) {
  const KeptCounts::Edit edit(keptCounts);
  const unsigned l = left->getNumberOfValue();
  return n <= l ? left->setValueToValue(n, value) : right->setValueToValue(n - l, value);
}

bool Conc::setValueToVariable(unsigned n, double* variable) {
  const KeptCounts::Edit edit(keptCounts);
  const unsigned l = left->getNumberOfValue();
  return n <= l ? left->setValueToVariable(n, variable)
                : right->setValueToVariable(n - l, variable);
}

bool Conc::setVariableToVariable(unsigned n, double* variable) {
  const KeptCounts::Edit edit(keptCounts);
  const unsigned l = left->getNumberOfVariable();
  return n <= l ? left->setVariableToVariable(n, variable)
                : right->setVariableToVariable(n - l, variable);
}

unsigned Conc::setVariableToVariable(double* oldVariable, double* newVariable) {
  const KeptCounts::Edit edit(keptCounts);
  return left->setVariableToVariable(oldVariable, newVariable) +
         right->setVariableToVariable(oldVariable, newVariable);
}

bool Conc::setVariableToValue(unsigned n, int value) {
  const KeptCounts::Edit edit(keptCounts);
  const unsigned l = left->getNumberOfVariable();
  return n <= l ? left->setVariableToValue(n, value) : right->setVariableToValue(n - l, value);
}

bool Conc::changeValueAbout(unsigned n, int difference) {
  const KeptCounts::Edit edit(keptCounts);
  const unsigned l = left->getNumberOfValue();
  return n <= l ? left->changeValueAbout(n, difference)
                : right->changeValueAbout(n - l, difference);
}

bool Conc::isUsedVariable(const double* variable) const {
  return left->isUsedVariable(variable) || right->isUsedVariable(variable);
}

VariableList Conc::getAllDefinedVariableOverValue(unsigned valueNumber) const {
  const unsigned l = left->getNumberOfValue();
  return valueNumber <= l ? left->getAllDefinedVariableOverValue(valueNumber)
                          : right->getAllDefinedVariableOverValue(valueNumber - l);
}

VariableList Conc::getAllDefinedVariableOverVariable(unsigned variableNumber) const {
  const unsigned l = left->getNumberOfVariable();
  return variableNumber <= l ? left->getAllDefinedVariableOverVariable(variableNumber)
                             : right->getAllDefinedVariableOverVariable(variableNumber - l);
}

// List vectors, move points, functions and areas -----------------------------

Vector* Conc::getListVectorFrom(unsigned n) const {
  const unsigned l = left->getNumberOfListVectors();
  return n <= l ? left->getListVectorFrom(n) : right->getListVectorFrom(n - l);
}

bool Conc::removeListVector(unsigned n) {
  const KeptCounts::Edit edit(keptCounts);
  const unsigned l = left->getNumberOfListVectors();
  return n <= l ? left->removeListVector(n) : right->removeListVector(n - l);
}

double* Conc::getDefinedVariableFrom(unsigned movePoint) const {
  const unsigned l = left->getNumberOfMovePoints();
  return movePoint <= l ? left->getDefinedVariableFrom(movePoint)
                        : right->getDefinedVariableFrom(movePoint - l);
}

VariableList Conc::getAllDefinedVariableOver(unsigned movePoint) const {
  const unsigned l = left->getNumberOfMovePoints();
  return movePoint <= l ? left->getAllDefinedVariableOver(movePoint)
                        : right->getAllDefinedVariableOver(movePoint - l);
}

bool Conc::insertFunctionVector(unsigned functionNumber, UnderFunction* vector) {
  const KeptCounts::Edit edit(keptCounts);
  const unsigned l = left->getNumberOfFunctions();
  return functionNumber <= l ? left->insertFunctionVector(functionNumber, vector)
                             : right->insertFunctionVector(functionNumber - l, vector);
}

bool Conc::insertAreaVector(unsigned areaNumber, UnderArea* vector) {
  const KeptCounts::Edit edit(keptCounts);
  const unsigned l = left->getNumberOfArea();
  return areaNumber <= l ? left->insertAreaVector(areaNumber, vector)
                         : right->insertAreaVector(areaNumber - l, vector);
}

unsigned Conc::movePointToObjectPoint(unsigned movePoint) const {
  const unsigned l = left->getNumberOfMovePoints();
  if (movePoint <= l) return left->movePointToObjectPoint(movePoint);
  return left->getNumberOfObjects() + 1 + right->movePointToObjectPoint(movePoint - l);
}

// Object numbers ------------------------------------------------------------
// The left child is number nL (its own object count), the right child
// nL + nR + 1; other numbers above nL reach the right child reduced by nL + 1.

PicturObject* Conc::getObjectFrom(unsigned k) const {
  const unsigned nL = countOf(left, &PicturObject::getNumberOfObjects);
  if (k == nL) return left;
  if (k < nL) return left->getObjectFrom(k);
  const unsigned nR = countOf(right, &PicturObject::getNumberOfObjects);
  if (k == nL + nR + 1) return right;
  return right ? right->getObjectFrom(k - nL - 1) : nullptr;
}

bool Conc::insertObjectInObject(unsigned k, PicturObject* element, bool elementFirst) {
  const KeptCounts::Edit edit(keptCounts);
  const unsigned nL = left->getNumberOfObjects();
  if (k == nL) {
    left = elementFirst ? new Conc(element, left) : new Conc(left, element);
    return true;
  }
  if (k < nL) return left->insertObjectInObject(k, element, elementFirst);
  const unsigned nR = right->getNumberOfObjects();
  if (k == nL + nR + 1) {
    right = elementFirst ? new Conc(element, right) : new Conc(right, element);
    return true;
  }
  return right->insertObjectInObject(k - nL - 1, element, elementFirst);
}

bool Conc::overwriteObjectWithObject(unsigned k, PicturObject* element) {
  const KeptCounts::Edit edit(keptCounts);
  const unsigned nL = left->getNumberOfObjects();
  if (k == nL) {
    left = element;
    return true;
  }
  if (k < nL) return left->overwriteObjectWithObject(k, element);
  const unsigned nR = right->getNumberOfObjects();
  if (k == nL + nR + 1) {
    right = element;
    return true;
  }
  return right->overwriteObjectWithObject(k - nL - 1, element);
}

PicturObject* Conc::copyElement(unsigned k) const {
  // This numbering differs from the other object numbers: the Conc itself is
  // nL + 1, and larger numbers go to the right child unchanged.
  const unsigned nL = left->getNumberOfObjects();
  if (k <= nL) return left->copyElement(k);
  if (k == nL + 1) return new Conc();
  return right->copyElement(k);
}

// Conc numbers (in-order) ---------------------------------------------------

bool Conc::flipObjects(unsigned c) {
  const KeptCounts::Edit edit(keptCounts);
  const unsigned cL = left->getNumberOfConc();
  if (c <= cL) return left->flipObjects(c);
  if (c == cL + 1) {
    std::swap(left, right);
    return true;
  }
  return right->flipObjects(c - cL - 1);
}

// Object points -------------------------------------------------------------
// With p = the left child's object points, p + 1 is the left child position
// and p + 2 the right one; how the other numbers go on differs per operation.

PicturObject* Conc::copy(unsigned n) const {
  const unsigned p = left->getNumberOfObjectPoints();
  if (n < p) return left->copy(n);
  if (n == p + 1) return left->copy();
  if (n == p + 2) return right->copy();
  return right->copy(n);
}

bool Conc::removeObject(unsigned n) {
  const KeptCounts::Edit edit(keptCounts);
  const unsigned p = left->getNumberOfObjectPoints();
  if (n == p + 1) {
    left->deleteObject();
    delete left;
    left = right;
    right = nullptr;
    return true;
  }
  if (n == p + 2) {
    right->deleteObject();
    delete right;
    right = nullptr;
    return true;
  }
  PicturObject** changed = nullptr;
  if (n < p && left->removeObject(n)) {
    changed = &left;
  } else if (right->removeObject(n - p - 2)) {
    changed = &right;
  } else {
    return false;
  }
  // A child that lost one of its own children is a Conc with its remaining
  // child at the left; that child takes its place and the empty node goes.
  PicturObject* child = *changed;
  if (child->hasUnderAllObjects()) return true;
  *changed = child->getObjectFrom(child->getNumberOfObjects() - 1);
  delete child;
  return true;
}

void Conc::makeMatrixOfObject(PicturMatrix* picture, unsigned n) const {
  const unsigned p = left->getNumberOfObjectPoints();
  if (n < p) {
    left->makeMatrixOfObject(picture, n);
  } else if (n == p + 1) {
    left->makeMatrix(picture);
  } else if (n == p + 2) {
    right->makeMatrix(picture);
    right->makeMatrixOfObject(picture, n);
  } else {
    right->makeMatrixOfObject(picture, n);
  }
}

unsigned Conc::partObjectToPointPartObject(unsigned n) const {
  const unsigned cL = left->getNumberOfConc();
  const unsigned p = 2 * cL;
  if (n <= p) return left->partObjectToPointPartObject(n);
  if (n == p + 1) return 0;
  return cL + 1 + right->partObjectToPointPartObject(n - p - 2);
}

// Point numbers -------------------------------------------------------------

unsigned Conc::pointPartObjectToPartObject(unsigned n) const {
  const unsigned cL = left->getNumberOfConc();
  if (n <= cL + 1) return left->partObjectToPointPartObject(n);
  return 2 * cL + 2 + right->partObjectToPointPartObject(n - cL - 1);
}

void Conc::makeMatrixOfPoint(PicturMatrix* picture, unsigned pointNumber) const {
  makeMatrixOfObject(picture, pointPartObjectToPartObject(pointNumber));
}

// Queries -------------------------------------------------------------------

PicturObject* Conc::getNext(bool first) const { return first ? left : right; }

bool Conc::hasUnderAllObjects() const { return left && right; }

bool Conc::isDeletableElement() const { return false; }

bool Conc::isUsedVariableInElement(const double*) const { return false; }

bool Conc::insertObject(PicturObject*) { return false; }

// Area/Function elements below --------------------------------------------

PicturObject* Conc::cutElement(unsigned movePoint, bool force) {
  const KeptCounts::Edit edit(keptCounts);
  if (movePoint == 0) return nullptr;
  const unsigned mL = left->getNumberOfMovePoints();
  const unsigned mR = right->getNumberOfMovePoints();
  PicturObject** place;
  unsigned inChild;
  if (movePoint == mL) {
    place = &left;
    inChild = movePoint;
  } else if (movePoint < mL) {
    return left->cutElement(movePoint, false);
  } else if (movePoint == mL + mR) {
    place = &right;
    inChild = movePoint - mL;
  } else {
    return right->cutElement(movePoint - mL, false);
  }
  // The number names the last move point inside the child: either a Conc
  // holds it further down, or the child is the Area/Function itself. Only a
  // direct child may be forced out.
  PicturObject* child = *place;
  if (child->isConc()) return child->cutElement(inChild, false);
  if (!force && !child->isDeletableElement()) return nullptr;
  *place = child->getNext(true);
  return child;
}

bool Conc::removeElement(unsigned movePoint) {
  const KeptCounts::Edit edit(keptCounts);
  PicturObject* cut = cutElement(movePoint, false);
  if (!cut) return false;
  // Its former sub-object already took its place in the tree.
  delete cut;
  return true;
}

// Ownership -----------------------------------------------------------------

void Conc::deleteObject() {
  const KeptCounts::Edit edit(keptCounts);
  if (left) {
    left->deleteObject();
    delete left;
  }
  if (right) {
    right->deleteObject();
    delete right;
  }
  left = nullptr;
  right = nullptr;
}

Conc* Conc::copy() const { return new Conc(*this); }

void Conc::operator=(const GraphicObject* other) {
  const KeptCounts::Edit edit(keptCounts);
  if (other->kind() != Kind::kConc) return;
  // Copy before releasing: other may be this Conc or lie below it.
  const PicturObject* source = static_cast<const PicturObject*>(other);
  PicturObject* first = source->getNext(true) ? source->getNext(true)->copy() : nullptr;
  PicturObject* second = source->getNext(false) ? source->getNext(false)->copy() : nullptr;
  deleteObject();
  left = first;
  right = second;
}

bool Conc::equalValue(const GraphicObject* other) const {
  if (other->kind() != Kind::kConc) return false;
  const PicturObject* o = static_cast<const PicturObject*>(other);
  return sameChild(left, o->getNext(true)) && sameChild(right, o->getNext(false));
}

// Drawing -----------------------------------------------------------------

void Conc::makeMatrix(PicturMatrix* picture) const {
  left->makeMatrix(picture);
  right->makeMatrix(picture);
}

void Conc::makeMatrixLast(PicturMatrix* picture, bool last) const {
  if (!last && kept().variables == 0) return;
  left->makeMatrixLast(picture, last);
  right->makeMatrixLast(picture, last);
}
