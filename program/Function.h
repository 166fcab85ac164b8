// Function: sets its defined variable to the sum of c * b^e over its
// UnderFunction list vectors (c, b, e); a term with b <= 0 adds nothing, and the
// power is computed as exp(log(b) * e). Then draws its sub-object once.
// Written "fun(" in the text form.
#pragma once

#include "program/ListObject.h"
#include "vector/UnderFunction.h"

class Function : public ListObject {
 public:
  Function() = default;
  Function(PicturObject* subObject, const VectorList& vectors) : ListObject(subObject, vectors) {}
  Function(const Function& other) = default;

  Function* copy() const override;
  void operator=(const GraphicObject* other) override;
  bool equalValue(const GraphicObject* other) const override;
  std::string_view classnameOf() const override { return "Function"; }
  Kind kind() const override { return Kind::kFunction; }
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

  // The value the variable takes: the sum of the terms of the list vectors.
  double computeValue() const;
  // What the Function adds to the time need of its sub-object: 1 and the
  // time need of each list vector (saturating).
  unsigned ownTimeNeed() const;

  using ListObject::copy;

 protected:
  Function* newEmpty() const override { return new Function(); }
  void addOwnCounts(Counts& counts) const override;
  Vector* newListVector() const override { return new UnderFunction(); }
};
