// ListObject: the common base of Area and Function. It wraps one sub-object,
// carries a list of list vectors (UnderArea for an Area, UnderFunction for a
// Function) and defines one variable that the element sets before its
// sub-object is drawn and that variable slots inside the sub-object refer to.
//
// Numbering through the element: the sub-object's slots, list vectors and move
// points come first, then the element's own; the element itself is move point
// (sub-object's move points + 1) and object number (sub-object's objects + 1)
// in its parent's numbering.
//
// Scope: the sub-object (and the list vectors of elements inside it) may refer
// to the defined variable; the element's own list vectors never do.
//
// Ownership: the element owns its list vectors and its defined variable, which
// lives inside the element node so that its address is stable for the node's
// lifetime. The destructor does not delete the sub-object; deleteObject() does.
#pragma once

#include <vector>

#include "program/PicturObject.h"
#include "vector/Vector.h"

class ListObject : public PicturObject {
 public:
  using VectorList = std::vector<Vector*>;

  ListObject();
  // Takes sub-object and the listed vectors; the element owns them afterwards.
  ListObject(PicturObject* subObject, const VectorList& vectors);
  // Deep copy; slots of the copied sub-tree that referred to the source's
  // variable refer to the copy's own.
  ListObject(const ListObject& other);
  ~ListObject() override;

  // The list itself (not a copy).
  const VectorList* getVectorList() const { return &vectorList; }
  // Appends vector to the list and takes ownership of it.
  bool insertVector(Vector* vector);
  // The element's own defined variable.
  double* definedVariablePointer() const { return &definedVariable; }
  // A new element of the same kind with copies of the list vectors and no
  // sub-object (what copyElement gives for the element's own number, without
  // counting the sub-object).
  ListObject* copyAlone() const;
  // A copy of the element at objectNumber inside the sub-object, or of this
  // element alone for any number past the sub-object's.
  PicturObject* copyElement(unsigned objectNumber) const override;
  // copyAlone() around the part that copyPart() copies from inside the
  // sub-object, or null (and no copy) when copyPart() gives none. The part's
  // slots that referred to this element's variable refer to the copy's: they
  // are rebound while copyPart() copies them, so the part is walked once.
  template <typename CopyPart>
  PicturObject* copyAround(CopyPart copyPart) const {
    ListObject* around = copyAlone();
    PicturObject* part;
    {
      const VariableRemap remap(&definedVariable, &around->definedVariable);
      part = copyPart();
    }
    if (!part) {
      delete around;
      return nullptr;
    }
    around->insertObject(part);
    return around;
  }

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
  PicturObject* copy(unsigned objectPoint) const override;
  void makeMatrixOfPoint(PicturMatrix* picture, unsigned pointNumber) const override;
  bool hasUnderAllObjects() const override;
  Counts getCounts() const override;
  Counts countAfresh() const override;

  using PicturObject::copy;

 protected:
  // A new empty list vector of the element's kind, for restore.
  virtual Vector* newListVector() const = 0;
  // A new element of the same kind, empty.
  virtual ListObject* newEmpty() const = 0;
  // equalValue of both kinds: same class, both lists empty or neither, equal
  // sub-objects, and the list vectors equal as sets (order and repetition do
  // not matter).
  bool equalsListObject(const GraphicObject* other) const;
  // operator= of both kinds: the own list becomes copies of the other
  // element's list vectors when it is of the same class.
  void assignListVectors(const GraphicObject* other);

  // The kept counts, counted again from the sub-object and the own list
  // vectors when stale.
  const Counts& kept() const;
  // What the element's kind adds to the counts of its sub-object and list
  // vectors.
  virtual void addOwnCounts(Counts& counts) const = 0;

  PicturObject* object;
  VectorList vectorList;
  mutable double definedVariable = 0.0;
  KeptCounts keptCounts;

 private:
  // A copy of other's sub-object (null when it has none) whose slots refer to
  // this element's variable where they referred to other's; for the copy
  // constructor.
  PicturObject* copySubObject(const ListObject& other);
  // The counts of this element from its sub-object's, taken with count.
  Counts countFromParts(Counts (PicturObject::*count)() const) const;

  // Moving an Area/Function through the tree (moving.cpp). n is the move
  // point number of the element being moved; n and steps change in place.
  bool moveDeeper(unsigned& n, PicturObject* carried, int& steps);
  bool moveOutward(unsigned& n, PicturObject* carried, int& steps);
  bool lowerSubObject(unsigned& n, int& steps);
  bool carryDownThrough(unsigned& n, PicturObject* carried, int& steps);
  bool exchangeWithSubObject(unsigned& n, unsigned objectNumber, int& steps);
  bool hoistAboveSubObject(unsigned& n);
};
