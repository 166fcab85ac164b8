#include "program/Area.h"

#include <algorithm>
#include <cstdint>

#include "vector/numeric.h"

namespace {

// A bound of a range: the slot's current value truncated to 32 bits. A slot
// missing from a vector read back from a shorter text reads as 0.
int32_t bound(const Vector* v, unsigned slot) { return evopic::truncToInt32(v->slotValue(slot)); }

// Sets the variable to every number of every range in turn, calling draw after
// each. A range of more than 1000 numbers is drawn once, at the bound of slot 2.
// Counting runs in 64 bits so that a range ending at the largest 32-bit
// integer ends.
template <typename Draw>
void drawPasses(const ListObject::VectorList& vectors, double& variable, Draw draw) {
  for (const Vector* v : vectors) {
    const int32_t a = bound(v, 1);
    if (v->getTimeNeed() > 1000) {
      variable = a;
      draw();
      continue;
    }
    const int32_t b = bound(v, 0);
    for (int64_t i = std::min(a, b), last = std::max(a, b); i <= last; ++i) {
      variable = static_cast<double>(i);
      draw();
    }
  }
}

}  // namespace

Area* Area::copy() const { return new Area(*this); }

void Area::operator=(const GraphicObject* other) { assignListVectors(other); }

bool Area::equalValue(const GraphicObject* other) const { return equalsListObject(other); }

bool Area::store(unsigned& counter, std::ostream& out) const {
  out << "for(";
  return ListObject::store(counter, out);
}

unsigned Area::getNumberOfFunctions() const { return kept().functions; }

unsigned Area::getNumberOfArea() const { return kept().areas; }

void Area::addOwnCounts(Counts& counts) const { counts.areas += 1; }

unsigned Area::getTimeNeed(unsigned limit) const {
  // Every number of every range costs the sub-object once (no cap here), but
  // counting stops as soon as the total is above the limit. The total
  // saturates instead of wrapping, so a huge cost never looks cheap.
  uint64_t total = 1;
  for (const Vector* v : vectorList) {
    const int32_t a = bound(v, 1);
    const int32_t b = bound(v, 0);
    for (int64_t i = std::min(a, b), last = std::max(a, b); i <= last; ++i) {
      definedVariable = static_cast<double>(i);
      total += object ? object->getTimeNeed(limit) : 0;
      if (total > UINT32_MAX) total = UINT32_MAX;
      if (total > limit) return static_cast<unsigned>(total);
    }
  }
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
  drawPasses(vectorList, definedVariable, [&] { object->makeMatrix(picture); });
}

void Area::makeMatrixOfObject(PicturMatrix* picture, unsigned objectPoint) const {
  if (!object) return;
  drawPasses(vectorList, definedVariable,
             [&] { object->makeMatrixOfObject(picture, objectPoint); });
}
