#include "program/Function.h"

#include <cmath>
#include <cstdint>

Function* Function::copy() const { return new Function(*this); }

void Function::operator=(const GraphicObject* other) { assignListVectors(other); }

bool Function::equalValue(const GraphicObject* other) const { return equalsListObject(other); }

unsigned Function::getNumberOfFunctions() const { return kept().functions; }

unsigned Function::getNumberOfArea() const { return kept().areas; }

void Function::addOwnCounts(Counts& counts) const {
  counts.functions += 1;
  counts.digest = Counts::mix(counts.digest, 'F');
  counts.fixedTimeNeed = Counts::saturatedSum(counts.fixedTimeNeed, ownTimeNeed());
}

unsigned Function::ownTimeNeed() const {
  uint64_t own = 1;
  for (const Vector* v : vectorList) own += v->getTimeNeed();
  return own > UINT32_MAX ? UINT32_MAX : static_cast<unsigned>(own);
}

double Function::computeValue() const {
  double x = 0.0;
  for (const Vector* v : vectorList) {
    // Slots missing from a vector read back from a shorter text read as 0.
    const double c = v->slotValue(0);
    const double b = v->slotValue(1);
    const double e = v->slotValue(2);
    // The power goes through exp and log, not a power function, so a term
    // that is whole in exact arithmetic may land just below or above it
    // (1 * 5^1 is 4.999999999999999); drawn coordinates depend on that.
    if (b > 0) x += c * std::exp(std::log(b) * e);
  }
  return x;
}

unsigned Function::getTimeNeed(unsigned limit) const {
  // Without an Area below, the cost is the kept sum (see Conc::getTimeNeed).
  const Counts& c = kept();
  if (c.areas == 0 && c.fixedTimeNeed <= limit) return c.fixedTimeNeed;
  uint64_t own = 1;
  for (const Vector* v : vectorList) own += v->getTimeNeed();
  // The sub-object's cost may depend on the variable (an inner Area whose
  // bounds refer to it), so it is set first.
  definedVariable = computeValue();
  const uint64_t total = own + (object ? object->getTimeNeed(limit) : 0);
  // Saturates instead of wrapping, so a huge cost never looks cheap.
  return total > UINT32_MAX ? UINT32_MAX : static_cast<unsigned>(total);
}

bool Function::insertFunctionVector(unsigned functionNumber, UnderFunction* vector) {
  const KeptCounts::Edit edit(keptCounts);
  if (functionNumber == object->getNumberOfFunctions() + 1) return insertVector(vector);
  return object->insertFunctionVector(functionNumber, vector);
}

bool Function::insertAreaVector(unsigned areaNumber, UnderArea* vector) {
  const KeptCounts::Edit edit(keptCounts);
  return object->insertAreaVector(areaNumber, vector);
}

void Function::makeMatrix(PicturMatrix* picture) const {
  definedVariable = computeValue();
  if (object) object->makeMatrix(picture);
}

void Function::makeMatrixLast(PicturMatrix* picture, bool last) const {
  if (!last && kept().variables == 0) return;
  definedVariable = computeValue();
  if (object) object->makeMatrixLast(picture, last);
}

void Function::makeMatrixOfObject(PicturMatrix* picture, unsigned objectPoint) const {
  definedVariable = computeValue();
  if (object) object->makeMatrixOfObject(picture, objectPoint);
}
