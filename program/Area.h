// Area: draws its sub-object once for every whole number of each of its ranges
// (UnderArea list vectors, bounds in either order), with its defined variable
// set to that number. A range of more than 1000 numbers is drawn once, at the
// bound of slot 2. Written "for(" in the text form.
#pragma once

#include "program/ListObject.h"
#include "vector/UnderArea.h"

class Point;

class Area : public ListObject {
 public:
  Area() = default;
  Area(PicturObject* subObject, const VectorList& vectors) : ListObject(subObject, vectors) {}
  Area(const Area& other) = default;

  Area* copy() const override;
  void operator=(const GraphicObject* other) override;
  bool equalValue(const GraphicObject* other) const override;
  std::string_view classnameOf() const override { return "Area"; }
  Kind kind() const override { return Kind::kArea; }
  // Text form, defined in program/text_form.cpp.
  bool store(unsigned& counter, std::ostream& out) const override;
  unsigned getNumberOfFunctions() const override;
  unsigned getNumberOfArea() const override;
  unsigned getTimeNeed(unsigned limit) const override;
  bool insertFunctionVector(unsigned functionNumber, UnderFunction* vector) override;
  bool insertAreaVector(unsigned areaNumber, UnderArea* vector) override;
  void makeMatrix(PicturMatrix* picture) const override;
  void makeMatrixLast(PicturMatrix* picture, bool last) const override;
  void makeMatrixOfObject(PicturMatrix* picture, unsigned objectPoint) const override;

  using ListObject::copy;

  // The passes of drawing: the variable takes every number of every range in
  // turn, and draw(lastPass) follows each. A range of more than 1000 numbers
  // is drawn once, at the bound of slot 2.
  template <typename Draw>
  void forEachDrawingPass(Draw draw) const;
  // The passes of the time need: every number of every range, no cap; stops
  // as soon as count() answers false.
  template <typename Count>
  void forEachCountingPass(Count count) const;
  // Bound `slot` (from 0) of a range: the slot's current value truncated to
  // 32 bits; a slot missing from a vector read back from a shorter text reads
  // as 0.
  static int32_t boundOf(const Vector* range, unsigned slot);

 protected:
  // getTimeNeed when every pass costs `pass` (a sub-object without loops or
  // functions, whose cost depends on nothing but its shape).
  unsigned passTimeNeed(uint64_t pass, unsigned limit) const;
  // makeMatrixLast for a sub-object that is a point reading a variable,
  // with a colour that does not follow this loop: the passes of each range
  // drawn by the point in one go.
  void drawPointPasses(PicturMatrix* picture, const Point& point) const;
  Area* newEmpty() const override { return new Area(); }
  void addOwnCounts(Counts& counts) const override;
  Vector* newListVector() const override { return new UnderArea(); }
};

// Both walks count in 64 bits, so that a range ending at the largest 32-bit
// integer ends.
template <typename Draw>
void Area::forEachDrawingPass(Draw draw) const {
  for (size_t k = 0; k < vectorList.size(); ++k) {
    const Vector* v = vectorList[k];
    const bool lastRange = k + 1 == vectorList.size();
    const int32_t a = boundOf(v, 1);
    if (v->getTimeNeed() > 1000) {
      definedVariable = a;
      draw(lastRange);
      continue;
    }
    const int32_t b = boundOf(v, 0);
    const int64_t last = a < b ? b : a;
    for (int64_t i = a < b ? a : b; i <= last; ++i) {
      definedVariable = static_cast<double>(i);
      draw(lastRange && i == last);
    }
  }
}

template <typename Count>
void Area::forEachCountingPass(Count count) const {
  for (const Vector* v : vectorList) {
    const int32_t a = boundOf(v, 1);
    const int32_t b = boundOf(v, 0);
    const int64_t last = a < b ? b : a;
    for (int64_t i = a < b ? a : b; i <= last; ++i) {
      definedVariable = static_cast<double>(i);
      if (!count()) return;
    }
  }
}
