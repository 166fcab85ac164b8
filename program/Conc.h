// Conc: joins two elements. Drawing it draws the left child, then the right
// one into the same picture, so where both draw a cell the right child's colour
// stays. It has no vectors of its own; every numbered operation splits its
// number between the children by the count of the left child.
//
// Ownership: both children belong to the tree below the Conc. The destructor
// releases nothing; deleteObject() releases both sub-trees.
#pragma once

#include "program/PicturObject.h"

class Conc : public PicturObject {
 public:
  Conc();
  Conc(PicturObject* left, PicturObject* right);
  Conc(const Conc& other);  // deep copy of both children
  ~Conc() override;

  // GraphicObject
  unsigned getNumberOfValue() const override;
  unsigned getNumberOfVariable() const override;
  int getValue(unsigned n) const override;
  double* getVariable(unsigned n) const override;
  unsigned getGreatness() const override;
  bool setValueToValue(unsigned n, int value) override;
  bool setValueToVariable(unsigned n, double* variable) override;
  bool setVariableToVariable(unsigned n, double* variable) override;
  unsigned setVariableToVariable(double* oldVariable, double* newVariable) override;
  bool setVariableToValue(unsigned n, int value) override;
  bool changeValueAbout(unsigned n, int difference) override;
  bool isUsedVariable(const double* variable) const override;
  Conc* copy() const override;
  void operator=(const GraphicObject* other) override;
  bool equalValue(const GraphicObject* other) const override;
  std::string_view classnameOf() const override { return "Conc"; }
  Kind kind() const override { return Kind::kConc; }
  // Text form, defined in program/text_form.cpp.
  bool store(unsigned& counter, std::ostream& out) const override;
  bool restore(std::istream& in, VariableList& variables) override;

  // PicturObject
  unsigned getNumberOfListVectors() const override;
  unsigned getNumberOfMovePoints() const override;
  unsigned getNumberOfObjects() const override;
  unsigned getNumberOfConc() const override;
  unsigned getNumberOfPoints() const override;
  unsigned getNumberOfObjectPoints() const override;
  unsigned getNumberOfFunctions() const override;
  unsigned getNumberOfArea() const override;
  unsigned getTimeNeed(unsigned limit) const override;
  PicturObject* getObjectFrom(unsigned objectNumber) const override;
  Vector* getListVectorFrom(unsigned listVectorNumber) const override;
  PicturObject* getNext(bool first) const override;
  unsigned partObjectToPointPartObject(unsigned objectPoint) const override;
  unsigned pointPartObjectToPartObject(unsigned pointNumber) const override;
  unsigned movePointToObjectPoint(unsigned movePoint) const override;
  bool isDeletableElement() const override;
  bool isUsedVariableInElement(const double* variable) const override;
  double* getDefinedVariableFrom(unsigned movePoint) const override;
  VariableList getAllDefinedVariableOver(unsigned movePoint) const override;
  VariableList getAllDefinedVariableOverValue(unsigned valueNumber) const override;
  VariableList getAllDefinedVariableOverVariable(unsigned variableNumber) const override;
  bool insertObjectInObject(unsigned objectNumber, PicturObject* element,
                            bool elementFirst) override;
  bool overwriteObjectWithObject(unsigned objectNumber, PicturObject* element) override;
  bool removeObject(unsigned objectPoint) override;
  bool removeElement(unsigned movePoint) override;
  bool removeListVector(unsigned listVectorNumber) override;
  PicturObject* cutElement(unsigned movePoint, bool force) override;
  void deleteObject() override;
  bool flipObjects(unsigned concNumber) override;
  bool moveElement(unsigned movePoint, int steps) override;
  bool moveElementTo(unsigned& movePoint, PicturObject* carried, int& steps) override;
  bool insertObject(PicturObject* element) override;
  bool insertFunctionVector(unsigned functionNumber, UnderFunction* vector) override;
  bool insertAreaVector(unsigned areaNumber, UnderArea* vector) override;
  PicturObject* copy(unsigned objectPoint) const override;
  PicturObject* copyElement(unsigned objectNumber) const override;
  void makeMatrix(PicturMatrix* picture) const override;
  void makeMatrixLast(PicturMatrix* picture, bool last) const override;
  void makeMatrixOfObject(PicturMatrix* picture, unsigned objectPoint) const override;
  void makeMatrixOfPoint(PicturMatrix* picture, unsigned pointNumber) const override;
  bool hasUnderAllObjects() const override;
  Counts getCounts() const override;
  Counts countAfresh() const override;

 private:
  // The kept counts, counted again from the children when stale.
  const Counts& kept() const;
  // The counts of this Conc from its children's, each taken with count.
  Counts countFromChildren(Counts (PicturObject::*count)() const) const;

  // Moving an Area/Function through the tree (moving.cpp). movePoint is the
  // number of the element being moved; it and steps change in place.
  bool placeCarried(unsigned movePoint, PicturObject* carried);
  bool moveDeeper(unsigned& movePoint, PicturObject* carried, int& steps);
  bool moveOutward(unsigned& movePoint, PicturObject* carried, int& steps);
  bool lowerChildElement(PicturObject*& child, unsigned& movePoint, unsigned offset, int& steps);
  bool carryDownThrough(unsigned& movePoint, PicturObject* carried, int& steps);
  bool carryIntoChild(PicturObject*& child, unsigned& movePoint, PicturObject* carried,
                      const double* variable, int& steps);
  void carryHalfInto(PicturObject*& child, unsigned& movePoint, PicturObject* element,
                     const double* variable, int& steps);
  PicturObject* makeTwinForRight(PicturObject* carried, double* variable);
  bool moveOutOfLeft(unsigned& movePoint, PicturObject* carried, int& steps);
  bool moveOutOfRight(unsigned& movePoint, PicturObject* carried, int& steps);
  bool moveCutElementAroundRight(unsigned& movePoint);

  PicturObject* left;
  PicturObject* right;
  KeptCounts keptCounts;
};
