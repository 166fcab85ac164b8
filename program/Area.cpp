#include "program/Area.h"

#include <algorithm>
#include <cstdint>

#include "program/box_walk.h"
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
  for (const Vector* v : vectorList) counts.areaBoundVariables += v->getNumberOfVariable();
  if (!counts.hasFixedTimeNeed()) return;
  // The sub-object costs the same in every pass: each number of each range
  // adds its kept sum once.
  const uint64_t pass = counts.fixedTimeNeed;
  uint64_t total = 1;
  for (const Vector* v : vectorList) {
    const int64_t a = boundOf(v, 1);
    const int64_t b = boundOf(v, 0);
    const uint64_t passes = static_cast<uint64_t>(a < b ? b - a : a - b) + 1;
    // passes < 2^33 and pass < 2^32: the product fits.
    total += passes * pass;
    if (total > UINT32_MAX) total = UINT32_MAX;
  }
  counts.fixedTimeNeed = static_cast<unsigned>(total);
}

unsigned Area::getTimeNeed(unsigned limit) const {
  // With constant ranges here and below, the cost is the kept sum (see
  // Conc::getTimeNeed).
  const Counts& c = kept();
  if (c.hasFixedTimeNeed() && c.fixedTimeNeed <= limit) return c.fixedTimeNeed;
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

void Area::drawWithin(PicturMatrix* picture, const CellBox& region, bool last) const {
  if (!object || (!last && kept().variables == 0)) return;
  if (drawsNothingIn(*this, region)) return;
  forEachDrawingPass(
      [&](bool lastPass) { object->drawWithin(picture, region, last && lastPass); });
}

void Area::makeMatrixOfObject(PicturMatrix* picture, unsigned objectPoint) const {
  if (!object) return;
  forEachDrawingPass([&](bool) { object->makeMatrixOfObject(picture, objectPoint); });
}
