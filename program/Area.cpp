#include "program/Area.h"

#include <algorithm>
#include <cstdint>

#include "picture/PicturMatrix.h"
#include "program/Point.h"
#include "vector/numeric.h"

int32_t Area::boundOf(const Vector* range, unsigned slot) {
  return evopic::truncToInt32(range->slotValue(slot));
}

Area* Area::copy() const { return new Area(*this); }

void Area::operator=(const GraphicObject* other) { assignListVectors(other); }

bool Area::equalValue(const GraphicObject* other) const { return equalsListObject(other); }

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
  if (!object || (object->getNumberOfArea() == 0 && object->getNumberOfFunctions() == 0)) {
    return passTimeNeed(object ? object->getTimeNeed(limit) : 0, limit);
  }
  uint64_t total = 1;
  forEachCountingPass([&] {
    total += object ? object->getTimeNeed(limit) : 0;
    if (total > UINT32_MAX) total = UINT32_MAX;
    return total <= limit;
  });
  return static_cast<unsigned>(total);
}

unsigned Area::passTimeNeed(uint64_t pass, unsigned limit) const {
  // What the pass-by-pass count above gives when every pass costs the same
  // and counting it changes nothing: the passes are counted up to the first
  // one that takes the total past limit, a range at once, and the variable
  // is left at the last pass counted.
  uint64_t total = 1;
  for (const Vector* v : vectorList) {
    const int32_t a = boundOf(v, 1);
    const int32_t b = boundOf(v, 0);
    const int64_t first = a < b ? a : b;
    const int64_t last = a < b ? b : a;
    const uint64_t passes = static_cast<uint64_t>(last - first) + 1;
    // With limit at the top of the range the total saturates there and the
    // count never stops early.
    if (pass != 0 && limit < UINT32_MAX) {
      const uint64_t toStop = total > limit ? 1 : (limit - total) / pass + 1;
      if (toStop <= passes) {
        definedVariable = static_cast<double>(first + static_cast<int64_t>(toStop) - 1);
        return static_cast<unsigned>(std::min<uint64_t>(total + toStop * pass, UINT32_MAX));
      }
    }
    total = pass != 0 && passes > (UINT32_MAX - total) / pass ? UINT32_MAX : total + passes * pass;
    definedVariable = static_cast<double>(last);
  }
  return static_cast<unsigned>(total);
}

bool Area::insertFunctionVector(unsigned functionNumber, UnderFunction* vector) {
  const KeptCounts::Edit edit(keptCounts);
  return object->insertFunctionVector(functionNumber, vector);
}

bool Area::insertAreaVector(unsigned areaNumber, UnderArea* vector) {
  const KeptCounts::Edit edit(keptCounts);
  if (areaNumber == object->getNumberOfArea() + 1) return insertVector(vector);
  return object->insertAreaVector(areaNumber, vector);
}

void Area::makeMatrix(PicturMatrix* picture) const {
  if (!object) return;
  forEachDrawingPass([&](bool) { object->makeMatrix(picture); });
}

void Area::makeMatrixLast(PicturMatrix* picture, bool last) const {
  if (!object || (!last && kept().variables == 0)) return;
  if (object->kind() == Kind::kPoint) {
    const Point& point = static_cast<const Point&>(*object);
    // A point that reads no variable is drawn at the last pass only, and one
    // whose colour follows the loop is cut anew at every pass: both as below.
    if (point.getNumberOfVariable() != 0 && !point.colorFollows(&definedVariable)) {
      drawPointPasses(picture, point);
      return;
    }
  }
  forEachDrawingPass([&](bool lastPass) { object->makeMatrixLast(picture, last && lastPass); });
}

void Area::drawPointPasses(PicturMatrix* picture, const Point& point) const {
  // The passes of forEachDrawingPass, a range at a time.
  for (const Vector* v : vectorList) {
    const int32_t a = boundOf(v, 1);
    if (v->getTimeNeed() > 1000) {
      point.drawAlong(picture, &definedVariable, a, a);
      continue;
    }
    const int32_t b = boundOf(v, 0);
    point.drawAlong(picture, &definedVariable, a < b ? a : b, a < b ? b : a);
  }
}

void Area::makeMatrixOfObject(PicturMatrix* picture, unsigned objectPoint) const {
  if (!object) return;
  forEachDrawingPass([&](bool) { object->makeMatrixOfObject(picture, objectPoint); });
}
