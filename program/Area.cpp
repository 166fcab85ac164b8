#include "program/Area.h"

#include <algorithm>
#include <cstdint>

#include "vector/numeric.h"

int32_t Area::boundOf(const Vector* range, unsigned slot) {
  return evopic::truncToInt32(range->slotValue(slot));
}

Area* Area::copy() const { return new Area(*this); }

void Area::operator=(const GraphicObject* other) { assignListVectors(other); }

bool Area::equalValue(const GraphicObject* other) const { return equalsListObject(other); }

bool Area::store(unsigned& counter, std::ostream& out) const {
  out << "for(";
  return ListObject::store(counter, out);
}

unsigned Area::getNumberOfFunctions() const { return kept().functions; }

unsigned Area::getNumberOfArea() const { return kept().areas; }

void Area::addOwnCounts(Counts& counts) const {
  counts.areas += 1;
  counts.digest = Counts::mix(counts.digest, 'A');
}

unsigned Area::getTimeNeed(unsigned limit) const {
  // Every number of every range costs the sub-object once (no cap here), but
  // counting stops as soon as the total is above the limit. The total
  // saturates instead of wrapping, so a huge cost never looks cheap.
  uint64_t total = 1;
  forEachCountingPass([&] {
    total += object ? object->getTimeNeed(limit) : 0;
    if (total > UINT32_MAX) total = UINT32_MAX;
    return total <= limit;
  });
  return static_cast<unsigned>(total);
}

bool Area::insertFunctionVector(unsigned functionNumber, UnderFunction* vector) {
  const KeptCounts::Edit edit(kept_);
  return object->insertFunctionVector(functionNumber, vector);
}

bool Area::insertAreaVector(unsigned areaNumber, UnderArea* vector) {
  const KeptCounts::Edit edit(kept_);
  if (areaNumber == object->getNumberOfArea() + 1) return insertVector(vector);
  return object->insertAreaVector(areaNumber, vector);
}

void Area::makeMatrix(PicturMatrix* picture) const {
  if (!object) return;
  forEachDrawingPass([&](bool) { object->makeMatrix(picture); });
}

void Area::makeMatrixLast(PicturMatrix* picture, bool last) const {
  if (!object || (!last && kept().variables == 0)) return;
  forEachDrawingPass([&](bool lastPass) { object->makeMatrixLast(picture, last && lastPass); });
}

void Area::makeMatrixOfObject(PicturMatrix* picture, unsigned objectPoint) const {
  if (!object) return;
  forEachDrawingPass([&](bool) { object->makeMatrixOfObject(picture, objectPoint); });
}
