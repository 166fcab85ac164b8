/*
 * Implements the behaviour shared by elements that wrap one sub-object, own a list of vectors and
 * define a variable. Numbered requests compare the number with the sub-object's count: numbers
 * within it go down the tree, and the remainder is resolved against the own list or this element.
 * Edits open a KeptCounts::Edit first, so the next count query rebuilds the totals from the
 * sub-object's counts and the own vectors. Copying rebinds references to the defined variable,
 * while cutting and removing relink the sub-object pointer before a node is deleted. Most numbered
 * operations dereference the sub-object without a test, so it must be set before they are called.
 */
#include "program/ListObject.h"

#include <algorithm>
#include <cstdint>

#include "program/Conc.h"

namespace {

// The own list vector that holds the slot with number n counted over the list
// (value slots or variable slots, by count), and the slot's number inside it.
// Null when the list holds fewer slots.
template <typename Count>
Vector* findInList(const ListObject::VectorList& list, unsigned n, Count count, unsigned& local) {
  // n counts from 1 and is reduced by each vector passed over. With two vectors of 3 slots each, n
  // = 5 leaves 2 after the first, so the second is returned with local = 2. When null is returned,
  // local is left unset, so callers must test the pointer before using it.
  for (Vector* v : list) {
    const unsigned k = (v->*count)();
    if (k >= n) {
      local = n;
      return v;
    }
    n -= k;
  }
  return nullptr;
}

}  // namespace

ListObject::ListObject() : object(nullptr) {}

ListObject::ListObject(PicturObject* subObject, const VectorList& vectors)
    : object(subObject), vectorList(vectors) {}

// The sub-object is copied in the initializer list, when only the address of the new
// definedVariable is needed, not its value. definedVariable is not listed there, so the copy
// starts at 0.0 whatever value the source holds.
ListObject::ListObject(const ListObject& other)
    : PicturObject(other), object(copySubObject(other)), keptCounts(other.keptCounts) {
  // The own list vectors never refer to the own variable; they are copied
  // outside its remapping (an enclosing element's still applies).
  vectorList.reserve(other.vectorList.size());
  for (const Vector* v : other.vectorList) vectorList.push_back(v->copy());
}

PicturObject* ListObject::copySubObject(const ListObject& other) {
  if (!other.object) return nullptr;
  // The copied sub-tree must refer to this copy's variable, not the
  // source's, so that the copy shares nothing with its source.
  const VariableRemap remap(&other.definedVariable, &definedVariable);
  // The remap must still be alive while the sub-tree is copied, so the copy is made inside its
  // scope.
  return other.object->copy();
}

ListObject::~ListObject() {
  for (Vector* v : vectorList) delete v;
}

// newEmpty() gives the concrete class, and insertVector() hands each copied vector to the new
// element. No remap is needed for this element's variable, because its own list never refers to
// it.
ListObject* ListObject::copyAlone() const {
  ListObject* alone = newEmpty();
  for (const Vector* v : vectorList) alone->insertVector(v->copy());
  return alone;
}

PicturObject* ListObject::copyElement(unsigned objectNumber) const {
  // With 3 objects in the sub-object, numbers up to 3 go down and 4 or more copy this element
  // alone. A missing sub-object also leads to the lone copy.
  if (object && objectNumber <= object->getNumberOfObjects()) {
    return object->copyElement(objectNumber);
  }
  return copyAlone();
}

bool ListObject::insertVector(Vector* vector) {
  // The guard marks the counts stale again when it goes out of scope, because a count query made
  // during an edit would otherwise leave totals taken before the change marked as fresh.
  const KeptCounts::Edit edit(keptCounts);
  vectorList.push_back(vector);
  return true;
}

// ---------------------------------------------------------------------------
// Slots: the sub-object's first, then the own list vectors' in list order.

unsigned ListObject::getNumberOfValue() const { return kept().values; }

unsigned ListObject::getNumberOfVariable() const { return kept().variables; }

int ListObject::getValue(unsigned n) const {
  // If the sub-object has 4 value slots, number 6 becomes slot 2 of the own list. A number past
  // the last slot gives 0, which a caller can't tell from a stored 0.
  const unsigned inner = object->getNumberOfValue();
  if (n <= inner) return object->getValue(n);
  unsigned local;
  Vector* v = findInList(vectorList, n - inner, &Vector::getNumberOfValue, local);
  return v ? v->getValue(local) : 0;
}

double* ListObject::getVariable(unsigned n) const {
  const unsigned inner = object->getNumberOfVariable();
  if (n <= inner) return object->getVariable(n);
  unsigned local;
  Vector* v = findInList(vectorList, n - inner, &Vector::getNumberOfVariable, local);
  // Unlike getValue(), a number past the last slot can be recognised here, by the null result.
  return v ? v->getVariable(local) : nullptr;
}

unsigned ListObject::getGreatness() const { return kept().greatness; }

bool ListObject::setValueToValue(unsigned n, int value) {
  const KeptCounts::Edit edit(keptCounts);
  const unsigned inner = object->getNumberOfValue();
  if (n <= inner) return object->setValueToValue(n, value);
  unsigned local;
  Vector* v = findInList(vectorList, n - inner, &Vector::getNumberOfValue, local);
  // The result is false when the number lies past the own list or when the vector itself refuses
  // the change.
  return v && v->setValueToValue(local, value);
}

bool ListObject::setValueToVariable(unsigned n, double* variable) {
  const KeptCounts::Edit edit(keptCounts);
  // The slot is looked up by its value number, although it is to hold a variable;
  // setVariableToVariable() and setVariableToValue() look it up by variable number instead.
  const unsigned inner = object->getNumberOfValue();
  if (n <= inner) return object->setValueToVariable(n, variable);
  unsigned local;
  Vector* v = findInList(vectorList, n - inner, &Vector::getNumberOfValue, local);
  return v && v->setValueToVariable(local, variable);
}

bool ListObject::setVariableToVariable(unsigned n, double* variable) {
  const KeptCounts::Edit edit(keptCounts);
  const unsigned inner = object->getNumberOfVariable();
  if (n <= inner) return object->setVariableToVariable(n, variable);
  unsigned local;
  Vector* v = findInList(vectorList, n - inner, &Vector::getNumberOfVariable, local);
  return v && v->setVariableToVariable(local, variable);
}

unsigned ListObject::setVariableToVariable(double* oldVariable, double* newVariable) {
  const KeptCounts::Edit edit(keptCounts);
  // This overload replaces by address over the whole sub-tree and adds up the reported changes.
  // The own vectors are included because they may refer to the variable of an enclosing element.
  unsigned changed = object ? object->setVariableToVariable(oldVariable, newVariable) : 0;
  for (Vector* v : vectorList) changed += v->setVariableToVariable(oldVariable, newVariable);
  return changed;
}

bool ListObject::setVariableToValue(unsigned n, int value) {
  const KeptCounts::Edit edit(keptCounts);
  const unsigned inner = object->getNumberOfVariable();
  if (n <= inner) return object->setVariableToValue(n, value);
  unsigned local;
  Vector* v = findInList(vectorList, n - inner, &Vector::getNumberOfVariable, local);
  return v && v->setVariableToValue(local, value);
}

bool ListObject::changeValueAbout(unsigned n, int difference) {
  const KeptCounts::Edit edit(keptCounts);
  const unsigned inner = object->getNumberOfValue();
  if (n <= inner) return object->changeValueAbout(n, difference);
  unsigned local;
  Vector* v = findInList(vectorList, n - inner, &Vector::getNumberOfValue, local);
  return v && v->changeValueAbout(local, difference);
}

bool ListObject::isUsedVariable(const double* variable) const {
  return (object && object->isUsedVariable(variable)) || isUsedVariableInElement(variable);
}

// ---------------------------------------------------------------------------
// Counts, kept in the element (KeptCounts).

PicturObject::Counts ListObject::countFromParts(Counts (PicturObject::*count)() const) const {
  // The member pointer decides the cost: getCounts lets the sub-object answer from its kept
  // counts, while countAfresh recomputes the whole sub-tree. Without a sub-object the sums start
  // at zero.
  Counts c = object ? (object->*count)() : Counts();
  // A default digest is 0, which mix() passes on as "none", so a missing sub-object needs a
  // nonzero mark of its own.
  if (!object) c.digest = 'n';
  for (const Vector* v : vectorList) {
    c.values += v->getNumberOfValue();
    c.variables += v->getNumberOfVariable();
    c.greatness += v->getGreatness();
  }
  c.listVectors += static_cast<unsigned>(vectorList.size());
  // An element without a sub-object reports no move points, not even itself; over a sub-object
  // with 2 it reports 3.
  c.movePoints = object ? c.movePoints + 1 : 0;
  c.objects += 1;
  c.greatness += 1;
  // Only whether the list is empty enters the digest, not its length. equalsListObject() compares
  // lists as sets, so {a, b} and {a, b, b} can be equal and must not give different digests.
  c.digest = Counts::mix(c.digest, vectorList.empty() ? 'e' : 'l');
  // The kind's own share comes last: a Function, for example, mixes its mark into the digest built
  // so far and adds its time need to the sub-object's.
  addOwnCounts(c);
  return c;
}

const PicturObject::Counts& ListObject::kept() const {
  // The second callback runs only while checking is on and the counts are fresh. The returned
  // reference points into keptCounts, so a recount after an edit overwrites what it shows;
  // getCounts() returns a copy instead.
  return keptCounts.get([this] { return countFromParts(&PicturObject::getCounts); },
                        [this] { return countAfresh(); });
}

PicturObject::Counts ListObject::getCounts() const { return kept(); }

PicturObject::Counts ListObject::countAfresh() const {
  return countFromParts(&PicturObject::countAfresh);
}

unsigned ListObject::getNumberOfListVectors() const { return kept().listVectors; }
unsigned ListObject::getNumberOfMovePoints() const { return kept().movePoints; }
unsigned ListObject::getNumberOfObjects() const { return kept().objects; }
unsigned ListObject::getNumberOfConc() const { return kept().concs; }
// Only a Conc branches, so a complete tree has one more leaf than it has Conc nodes: 3 of them
// join 4 points and offer 6 object points.
unsigned ListObject::getNumberOfPoints() const { return kept().concs + 1; }
unsigned ListObject::getNumberOfObjectPoints() const { return kept().concs * 2; }

// ---------------------------------------------------------------------------
// Numberings through the element.

PicturObject* ListObject::getObjectFrom(unsigned objectNumber) const {
  // An element is numbered after everything below it, so the sub-object's count is also the
  // sub-object's own number. With a count of 4, number 4 returns the sub-object and smaller ones
  // are looked up inside it. The tree keeps ownership of the result.
  if (objectNumber == object->getNumberOfObjects()) return object;
  return object->getObjectFrom(objectNumber);
}

Vector* ListObject::getListVectorFrom(unsigned listVectorNumber) const {
  const unsigned inner = object->getNumberOfListVectors();
  if (listVectorNumber <= inner) return object->getListVectorFrom(listVectorNumber);
  // With 2 list vectors below and 3 here, number 3 gives index 0 and number 5 gives index 2;
  // number 6 gives index 3 and so null.
  const unsigned index = listVectorNumber - inner - 1;
  return index < vectorList.size() ? vectorList[index] : nullptr;
}

PicturObject* ListObject::getNext(bool /*first*/) const { return object; }

unsigned ListObject::partObjectToPointPartObject(unsigned objectPoint) const {
  return object->partObjectToPointPartObject(objectPoint);
}

unsigned ListObject::pointPartObjectToPartObject(unsigned pointNumber) const {
  return object->pointPartObjectToPartObject(pointNumber);
}

unsigned ListObject::movePointToObjectPoint(unsigned movePoint) const {
  // The move point after the sub-object's last one is this element, and so is the object number
  // after its last one. Over 1 move point and 4 objects, move point 2 gives 5.
  if (movePoint == object->getNumberOfMovePoints() + 1) return object->getNumberOfObjects() + 1;
  return object->movePointToObjectPoint(movePoint);
}

// ---------------------------------------------------------------------------
// Scope of defined variables.

bool ListObject::isDeletableElement() const {
  // Only the sub-object is asked, since the own list never refers to this variable. Deleting the
  // node while a slot below still held the variable's address would leave that slot dangling.
  return !object || !object->isUsedVariable(&definedVariable);
}

bool ListObject::isUsedVariableInElement(const double* variable) const {
  for (const Vector* v : vectorList) {
    if (v->isUsedVariable(variable)) return true;
  }
  return false;
}

double* ListObject::getDefinedVariableFrom(unsigned movePoint) const {
  // The element's own move point is its highest. The variable is mutable, so this const method can
  // hand out a writable pointer, which is valid only as long as the node lives.
  if (movePoint == getNumberOfMovePoints()) return &definedVariable;
  return object ? object->getDefinedVariableFrom(movePoint) : nullptr;
}

// The scope lists: a place strictly inside the sub-object's count sees the
// sub-object's variables and then this element's; the element's own list
// vectors, and the number equal to the count, see none.

VariableList ListObject::getAllDefinedVariableOver(unsigned movePoint) const {
  if (movePoint >= object->getNumberOfMovePoints()) return {};
  VariableList scope = object->getAllDefinedVariableOver(movePoint);
  // Appending after the recursive call puts inner variables before outer ones, which gives the
  // innermost-first order.
  scope.push_back(&definedVariable);
  return scope;
}

VariableList ListObject::getAllDefinedVariableOverValue(unsigned valueNumber) const {
  if (valueNumber >= object->getNumberOfValue()) return {};
  VariableList scope = object->getAllDefinedVariableOverValue(valueNumber);
  scope.push_back(&definedVariable);
  return scope;
}

VariableList ListObject::getAllDefinedVariableOverVariable(unsigned variableNumber) const {
  if (variableNumber >= object->getNumberOfVariable()) return {};
  VariableList scope = object->getAllDefinedVariableOverVariable(variableNumber);
  scope.push_back(&definedVariable);
  return scope;
}

// ---------------------------------------------------------------------------
// Structural edits.

bool ListObject::insertObjectInObject(unsigned objectNumber, PicturObject* element,
                                      bool elementFirst) {
  const KeptCounts::Edit edit(keptCounts);
  if (objectNumber != object->getNumberOfObjects()) {
    return object->insertObjectInObject(objectNumber, element, elementFirst);
  }
  // The old sub-object becomes a child of the new Conc, so nothing is released. With elementFirst
  // the new element is the left child, otherwise the right.
  object = elementFirst ? new Conc(element, object) : new Conc(object, element);
  return true;
}

bool ListObject::overwriteObjectWithObject(unsigned objectNumber, PicturObject* element) {
  const KeptCounts::Edit edit(keptCounts);
  if (objectNumber != object->getNumberOfObjects()) {
    return object->overwriteObjectWithObject(objectNumber, element);
  }
  // The replaced sub-object is only unlinked, not released; a caller that still needs it must hold
  // its pointer before the call.
  object = element;
  return true;
}

bool ListObject::removeObject(unsigned objectPoint) {
  const KeptCounts::Edit edit(keptCounts);
  if (!object->removeObject(objectPoint)) return false;
  // A sub-object that still has its children means the removal was completed further down, and
  // nothing has to be relinked here.
  if (object->hasUnderAllObjects()) return true;
  // The sub-object is a Conc that has just lost a child; its remaining child
  // (now at its left) takes its place and the emptied node goes.
  PicturObject* emptied = object;
  // The emptied node counts itself last, so the number one below its count names the remaining
  // child. The child must be fetched before the node is deleted.
  object = emptied->getObjectFrom(emptied->getNumberOfObjects() - 1);
  delete emptied;
  return true;
}

bool ListObject::removeElement(unsigned movePoint) {
  const KeptCounts::Edit edit(keptCounts);
  // Without force, an element whose variable is still used below is refused, and the result is
  // false.
  PicturObject* cut = cutElement(movePoint, false);
  if (!cut) return false;
  delete cut;  // the node alone: its former sub-object already took its place
  return true;
}

bool ListObject::removeListVector(unsigned listVectorNumber) {
  const KeptCounts::Edit edit(keptCounts);
  const unsigned inner = object->getNumberOfListVectors();
  if (listVectorNumber <= inner) return object->removeListVector(listVectorNumber);
  const unsigned index = listVectorNumber - inner - 1;
  if (index >= vectorList.size()) return false;
  // Erasing drops only the pointer, so the vector is deleted first. The list vectors after it move
  // down by one number.
  delete vectorList[index];
  vectorList.erase(vectorList.begin() + index);
  return true;
}

PicturObject* ListObject::cutElement(unsigned movePoint, bool force) {
  const KeptCounts::Edit edit(keptCounts);
  // 0 names nothing; without this test a sub-object with no move points would
  // be taken for the element to cut.
  if (movePoint == 0) return nullptr;
  const unsigned inner = object->getNumberOfMovePoints();
  // The next number, inner + 1, is this element itself, which only its parent can cut because the
  // parent holds the pointer to relink.
  if (movePoint > inner) return nullptr;
  // force acts only on the direct sub-object; deeper down an element is cut
  // only when nothing below it uses its variable.
  if (movePoint < inner || object->isConc()) {
    return object->cutElement(movePoint, false);
  }
  PicturObject* cut = object;
  if (!force && !cut->isDeletableElement()) return nullptr;
  // The cut node still points to its former sub-object, which now belongs to this element. Calling
  // deleteObject() on the cut node would therefore release a sub-tree that is still in use.
  object = cut->getNext(true);
  return cut;
}

void ListObject::deleteObject() {
  const KeptCounts::Edit edit(keptCounts);
  if (!object) return;
  // Destructors leave children alone, so everything below must be released before the sub-object
  // itself. Resetting the pointer makes a second call harmless.
  object->deleteObject();
  delete object;
  object = nullptr;
}

bool ListObject::flipObjects(unsigned concNumber) {
  const KeptCounts::Edit edit(keptCounts);
  return object->flipObjects(concNumber);
}

bool ListObject::insertObject(PicturObject* element) {
  const KeptCounts::Edit edit(keptCounts);
  // Any previous sub-object is dropped without being released. copyAround() calls this on an
  // element fresh from copyAlone(), which has none.
  object = element;
  return true;
}

PicturObject* ListObject::copy(unsigned objectPoint) const {
  // With 4 object points below, 3 is looked up in the sub-object and 4 copies the whole element.
  if (objectPoint >= object->getNumberOfObjectPoints()) return copy();
  // The part keeps this element around it so that its variable stays defined.
  return copyAround([&] { return object->copy(objectPoint); });
}

void ListObject::makeMatrixOfPoint(PicturMatrix* picture, unsigned pointNumber) const {
  // The point number is first turned into an object point; the virtual call then lets the concrete
  // kind set its variable before drawing.
  makeMatrixOfObject(picture, pointPartObjectToPartObject(pointNumber));
}

bool ListObject::hasUnderAllObjects() const { return object != nullptr; }

// ---------------------------------------------------------------------------
// Shared by Area and Function.

namespace {

// Every vector of from has an equal one (asked from from's side) in to.
bool allFound(const ListObject::VectorList& from, const ListObject::VectorList& to) {
  // An empty from passes without any comparison, so one direction alone does not prove two lists
  // equal.
  return std::all_of(from.begin(), from.end(), [&to](const Vector* f) {
    return std::any_of(to.begin(), to.end(), [f](const Vector* t) { return f->equalValue(t); });
  });
}

}  // namespace

bool ListObject::equalsListObject(const GraphicObject* other) const {
  // The kinds must match before the cast, which is not checked at run time.
  if (other->kind() != kind()) return false;
  const ListObject* o = static_cast<const ListObject*>(other);
  if (vectorList.empty() != o->vectorList.empty()) return false;
  // If either sub-object is missing, the elements can be equal only when both are.
  if (!object || !o->object) {
    if (object != o->object) return false;
  } else if (!o->object->equalValue(object)) {
    return false;
  }
  // Both directions are needed: every vector of {a} is found in {a, b}, but b is not found in {a}.
  return allFound(o->vectorList, vectorList) && allFound(vectorList, o->vectorList);
}

void ListObject::assignListVectors(const GraphicObject* other) {
  const KeptCounts::Edit edit(keptCounts);
  // The self test must come before the deletions, or the copies would be made from vectors already
  // freed. An element of another kind is ignored without notice, and the sub-object and variable
  // are left as they are.
  if (other == this || other->kind() != kind()) return;
  for (Vector* v : vectorList) delete v;
  vectorList.clear();
  for (const Vector* v : static_cast<const ListObject*>(other)->vectorList) {
    vectorList.push_back(v->copy());
  }
}
