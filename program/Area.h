// Area: draws its sub-object once for every whole number of each of its ranges
// (UnderArea list vectors, bounds in either order), with its defined variable
// set to that number. A range of more than 1000 numbers is drawn once, at the
// bound of slot 2. Written "for(" in the text form.
#pragma once

#include "program/ListObject.h"
#include "vector/UnderArea.h"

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
  bool store(unsigned& counter, std::ostream& out) const override;
  unsigned getNumberOfFunctions() const override;
  unsigned getNumberOfArea() const override;
  unsigned getTimeNeed(unsigned limit) const override;
  bool insertFunctionVector(unsigned functionNumber, UnderFunction* vector) override;
  bool insertAreaVector(unsigned areaNumber, UnderArea* vector) override;
  void makeMatrix(PicturMatrix* picture) const override;
  void makeMatrixOfObject(PicturMatrix* picture, unsigned objectPoint) const override;

  using ListObject::copy;

 protected:
  Area* newEmpty() const override { return new Area(); }
  void addOwnCounts(Counts& counts) const override;
  Vector* newListVector() const override { return new UnderArea(); }
};
