/*
 * Holds a position and a colour as one drawable leaf, answers slot queries over both, and sets the
 * matching cell of a picture. Slot numbers run from 1 through the position and go on into the
 * colour, so the numbered accessors pick a vector by comparing with the position's count. Each
 * slot setter drops the kept counts, and getCounts takes them again when next asked. Drawing goes
 * from the slots through cellCoordinates to the picture, while drawAlong does a whole loop of
 * passes at once. The structural queries and edits give the fixed answers of an element without
 * children.
 */
#include "program/Point.h"

#include <algorithm>
#include <cstdint>

#include "picture/PicturMatrix.h"
#include "vector/numeric.h"

Point::Point() = default;

Point::Point(const Position& position, const Color& color) : position(position), color(color) {}

// The kept counts come along with their flag: the copy has the same slots, so counts that were
// fresh in other are fresh here too. A field added to the class must be added here as well, or
// copies start with its default.
Point::Point(const Point& other)
    : PicturObject(other),
      position(other.position),
      color(other.color),
      keptCounts(other.keptCounts),
      keptCountsFresh(other.keptCountsFresh) {}

Point::~Point() = default;

// Slots ------------------------------------------------------------------

unsigned Point::getNumberOfValue() const {
  return position.getNumberOfValue() + color.getNumberOfValue();
}

unsigned Point::getNumberOfVariable() const {
  return position.getNumberOfVariable() + color.getNumberOfVariable();
}

int Point::getValue(unsigned n) const {
  const unsigned p = position.getNumberOfValue();
  // With two constants in the position, n = 2 is the position's second and n = 3 becomes the
  // colour's first (3 - 2 = 1). An n of 0 also goes to the position.
  return n <= p ? position.getValue(n) : color.getValue(n - p);
}

double* Point::getVariable(unsigned n) const {
  const unsigned p = position.getNumberOfVariable();
  return n <= p ? position.getVariable(n) : color.getVariable(n - p);
}

unsigned Point::getGreatness() const { return position.getGreatness() + color.getGreatness() + 1; }

bool Point::setValueToValue(unsigned n, int value) {
  // The counts are dropped before the outcome is known. If the vector then refuses the edit, the
  // only cost is one needless recount.
  changed();
  const unsigned p = position.getNumberOfValue();
  return n <= p ? position.setValueToValue(n, value) : color.setValueToValue(n - p, value);
}

bool Point::setValueToVariable(unsigned n, double* variable) {
  changed();
  const unsigned p = position.getNumberOfValue();
  return n <= p ? position.setValueToVariable(n, variable)
                : color.setValueToVariable(n - p, variable);
}

bool Point::setVariableToVariable(unsigned n, double* variable) {
  changed();
  const unsigned p = position.getNumberOfVariable();
  return n <= p ? position.setVariableToVariable(n, variable)
                : color.setVariableToVariable(n - p, variable);
}

// Both vectors are always asked, and the result is the sum of what they return. The two variables
// may be read by position and colour alike, so stopping after the first would leave the colour on
// the old one.
unsigned Point::setVariableToVariable(double* oldVariable, double* newVariable) {
  changed();
  return position.setVariableToVariable(oldVariable, newVariable) +
         color.setVariableToVariable(oldVariable, newVariable);
}

bool Point::setVariableToValue(unsigned n, int value) {
  changed();
  // The boundary here is the number of variable slots, not of constants. In a point whose position
  // is two constants, variable 1 is the colour's first; measured against the constants it would be
  // looked for in the position.
  const unsigned p = position.getNumberOfVariable();
  return n <= p ? position.setVariableToValue(n, value) : color.setVariableToValue(n - p, value);
}

bool Point::changeValueAbout(unsigned n, int difference) {
  changed();
  const unsigned p = position.getNumberOfValue();
  return n <= p ? position.changeValueAbout(n, difference)
                : color.changeValueAbout(n - p, difference);
}

bool Point::isUsedVariable(const double* variable) const {
  return position.isUsedVariable(variable) || color.isUsedVariable(variable);
}

Point* Point::copy() const { return new Point(*this); }

void Point::operator=(const GraphicObject* other) {
  changed();
  // The kind check must come before the cast. An object of another kind leaves both vectors as
  // they were; other itself must not be null.
  if (other->kind() != Kind::kPoint) return;
  const Point* source = static_cast<const Point*>(other);
  // The base operator is named outright because an operator= of the derived class, even an
  // implicit one, hides the base's overload that takes a pointer.
  position.Vector::operator=(&source->position);
  color.Vector::operator=(&source->color);
}

bool Point::equalValue(const GraphicObject* other) const {
  if (other->kind() != Kind::kPoint) return false;
  // The comparison runs over the other point's slots: a vector compares only
  // as many slots as it has itself.
  const Point* o = static_cast<const Point*>(other);
  return o->position.equalValue(&position) && o->color.equalValue(&color);
}

// Structure: a point is a leaf --------------------------------------------

unsigned Point::getNumberOfListVectors() const { return 0; }
unsigned Point::getNumberOfMovePoints() const { return 0; }
// The point counts itself, in agreement with the 1 that countSlots puts into objects.
unsigned Point::getNumberOfObjects() const { return 1; }
unsigned Point::getNumberOfConc() const { return 0; }
unsigned Point::getNumberOfPoints() const { return 1; }
unsigned Point::getNumberOfObjectPoints() const { return 0; }
unsigned Point::getNumberOfFunctions() const { return 0; }
unsigned Point::getNumberOfArea() const { return 0; }

unsigned Point::getTimeNeed(unsigned /*limit*/) const {
  return position.getTimeNeed() + color.getTimeNeed() + 1;
}

namespace {

// The first slot of a vector for the digest: its constant, or that it is a
// variable slot. A vector without slots compares equal to any: no digest.
uint64_t firstSlotDigest(const Vector& v) {
  if (v.getNumberOfSlots() == 0) return 0;
  const VectorSlot& s = v.slot(0);
  // The low bits keep the cases apart: a constant 3 gives 3 * 4 + 1 = 13, a variable slot gives 2,
  // and neither can be the 0 that means no digest. Constants are truncated first, so 3.2 and 3.9
  // share 13: equal digests do not prove equal slots.
  return s.isValue ? static_cast<uint64_t>(evopic::truncToInt64(s.constant)) << 2 | 1 : 2;
}

}  // namespace

PicturObject::Counts Point::getCounts() const {
  // Counting is put off until someone asks, which is why both fields are mutable in a const
  // method.
  if (!keptCountsFresh) {
    keptCounts = countSlots();
    keptCountsFresh = true;
  }
  return keptCounts;
}

PicturObject::Counts Point::countSlots() const {
  Counts c;
  // The nesting, 'P' with the position and then with the colour, is the same as in pointCounts of
  // program/Program.cpp. Changing it on one side only would give the two forms of a program
  // different digests.
  c.digest = Counts::mix(Counts::mix('P', firstSlotDigest(position)), firstSlotDigest(color));
  c.values = position.getNumberOfValue() + color.getNumberOfValue();
  c.variables = position.getNumberOfVariable() + color.getNumberOfVariable();
  c.objects = 1;
  c.greatness = getGreatness();
  c.fixedTimeNeed = getTimeNeed(0);  // a point's cost does not depend on the limit
  return c;
}

PicturObject* Point::getObjectFrom(unsigned) const { return nullptr; }
Vector* Point::getListVectorFrom(unsigned) const { return nullptr; }
PicturObject* Point::getNext(bool) const { return nullptr; }
unsigned Point::partObjectToPointPartObject(unsigned) const { return 1; }
unsigned Point::pointPartObjectToPartObject(unsigned pointNumber) const { return pointNumber - 2; }
unsigned Point::movePointToObjectPoint(unsigned) const { return 0; }
bool Point::isDeletableElement() const { return false; }

bool Point::isUsedVariableInElement(const double* variable) const {
  return isUsedVariable(variable);
}

double* Point::getDefinedVariableFrom(unsigned) const { return nullptr; }
VariableList Point::getAllDefinedVariableOver(unsigned) const { return {}; }
VariableList Point::getAllDefinedVariableOverValue(unsigned) const { return {}; }
VariableList Point::getAllDefinedVariableOverVariable(unsigned) const { return {}; }
// The edits that take an element or vector refuse it without keeping or deleting it, so it still
// belongs to the caller.
bool Point::insertObjectInObject(unsigned, PicturObject*, bool) { return false; }
bool Point::overwriteObjectWithObject(unsigned, PicturObject*) { return false; }
bool Point::removeObject(unsigned) { return false; }
bool Point::removeElement(unsigned) { return false; }
bool Point::removeListVector(unsigned) { return false; }
PicturObject* Point::cutElement(unsigned, bool) { return nullptr; }
void Point::deleteObject() {}
bool Point::flipObjects(unsigned) { return false; }

bool Point::moveElement(unsigned movePoint, int steps) {
  // moveElementTo takes its number and steps by reference, so it is given local copies and nothing
  // is reported back.
  unsigned m = movePoint;
  int s = steps;
  return moveElementTo(m, nullptr, s);
}

bool Point::moveElementTo(unsigned&, PicturObject*, int&) { return false; }
bool Point::insertObject(PicturObject*) { return false; }
bool Point::insertFunctionVector(unsigned, UnderFunction*) { return false; }
bool Point::insertAreaVector(unsigned, UnderArea*) { return false; }
PicturObject* Point::copy(unsigned) const { return nullptr; }
// The number is ignored and the whole point is copied, whereas copy(unsigned) above gives null for
// every number. The caller owns the new point.
PicturObject* Point::copyElement(unsigned) const { return new Point(*this); }

// Drawing -----------------------------------------------------------------

void Point::cellCoordinates(uint32_t coordinates[4]) const {
  std::fill(coordinates, coordinates + 4, 0u);
  // Slots past the fourth have no coordinate and are ignored.
  const unsigned used = std::min(position.getNumberOfSlots(), 4u);
  for (unsigned k = 0; k < used; ++k) {
    // Going through a signed 64-bit integer keeps negative values defined; converting a negative
    // double straight to an unsigned type is undefined in C++.
    coordinates[k] = static_cast<uint32_t>(evopic::truncToInt64(position.slot(k).current()));
  }
}

inline void Point::draw(PicturMatrix* picture) const {
  uint32_t coordinates[4];
  cellCoordinates(coordinates);
  picture->setColorOnPosition(coordinates, color);
}

void Point::makeMatrix(PicturMatrix* picture) const { draw(picture); }

bool Point::colorFollows(const double* loopVariable) const {
  for (unsigned i = 0; i < color.getNumberOfSlots(); ++i) {
    const VectorSlot& s = color.slot(i);
    // Variables are matched by address, not by their present value.
    if (!s.isValue && s.variable == loopVariable) return true;
  }
  return false;
}

void Point::drawAlong(PicturMatrix* picture, double* loopVariable, int64_t from,
                      int64_t last) const {
  // The colour and every coordinate that does not follow the loop are the
  // same at every pass: they are cut to whole numbers once. A coordinate
  // that follows it is the pass's whole value itself.
  uint32_t coordinates[4] = {0, 0, 0, 0};
  bool follows[4] = {false, false, false, false};
  const unsigned used = std::min(position.getNumberOfSlots(), 4u);
  for (unsigned k = 0; k < used; ++k) {
    const VectorSlot& s = position.slot(k);
    if (!s.isValue && s.variable == loopVariable) {
      // The coordinate stays 0 here and is supplied pass by pass or by the run below.
      follows[k] = true;
    } else {
      coordinates[k] = static_cast<uint32_t>(evopic::truncToInt64(s.current()));
    }
  }
  constexpr unsigned kShortColor = 8;
  const unsigned n = color.getNumberOfSlots();
  // The buffer below holds eight colour values. A longer colour takes the plain way: the variable
  // is stepped and the point drawn afresh each time, which already leaves the variable at last.
  if (n > kShortColor) {
    for (int64_t i = from; i <= last; ++i) {
      *loopVariable = static_cast<double>(i);
      draw(picture);
    }
    return;
  }
  int32_t values[kShortColor];
  // The colour is read once, before any pass. That holds only because no colour slot reads the
  // loop variable, as the caller must have checked.
  for (unsigned i = 0; i < n; ++i) values[i] = evopic::truncToInt32(color.slot(i).current());
  const unsigned following = static_cast<unsigned>(std::count(follows, follows + 4, true));
  // With one following coordinate the passes form a straight run. If only the second follows, d is
  // 1 and the cells from..last along that axis are filled in one call.
  if (following == 1) {
    const unsigned d = static_cast<unsigned>(std::find(follows, follows + 4, true) - follows);
    picture->fillRun(coordinates, d, from, last, values, n);
  } else {
    // With two following coordinates the passes run diagonally: 0 to 2 sets (0,0), (1,1), (2,2).
    // With none, the same cell is set at every pass. The variable itself is not touched until the
    // loop is done.
    for (int64_t i = from; i <= last; ++i) {
      for (unsigned k = 0; k < 4; ++k) {
        if (follows[k]) coordinates[k] = static_cast<uint32_t>(i);
      }
      picture->setValuesOnPosition(coordinates, values, n);
    }
  }
  *loopVariable = static_cast<double>(last);
}

void Point::makeMatrixLast(PicturMatrix* picture, bool last) const {
  // A point of constants alone would set the same cell to the same colour at every call, so it
  // waits for the one with last set. A single variable slot in position or colour is enough to
  // draw each time.
  if (last || position.getNumberOfVariable() + color.getNumberOfVariable() != 0) draw(picture);
}

void Point::makeMatrixOfObject(PicturMatrix* picture, unsigned) const { makeMatrix(picture); }

void Point::makeMatrixOfPoint(PicturMatrix* picture, unsigned pointNumber) const {
  // The converted number has no effect on the drawing, since makeMatrixOfObject ignores it and
  // draws the whole point.
  makeMatrixOfObject(picture, pointPartObjectToPartObject(pointNumber));
}

bool Point::hasUnderAllObjects() const { return true; }
