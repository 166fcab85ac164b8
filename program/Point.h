// Point: the only leaf of a picture program and the only element that puts
// colour into a picture. Drawing sets the cell at its position to its colour.
// Value and variable numbers run through the position first, then the colour.
//
// Ownership: the point holds its two vectors by value; it has no children.
#pragma once

#include "program/PicturObject.h"
#include "vector/Color.h"
#include "vector/Position.h"

class Point : public PicturObject {
 public:
  Point();
  Point(const Position& position, const Color& color);
  Point(const Point& other);
  ~Point() override;

  const Position& getPosition() const { return position; }
  // The cell the point draws into: each coordinate is its slot's value
  // truncated to 64 bits and cut to its low 32 bits (so -1 lands far outside
  // any picture); coordinates past the position's slots are 0.
  void cellCoordinates(uint32_t coordinates[4]) const;
  const Color& getColor() const { return color; }
  // Whoever takes a vector to change it changes the point: its kept counts
  // are counted again at the next query.
  Position& getPosition() {
    changed();
    return position;
  }
  Color& getColor() {
    changed();
    return color;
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
  Point* copy() const override;
  void operator=(const GraphicObject* other) override;
  bool equalValue(const GraphicObject* other) const override;
  std::string_view classnameOf() const override { return "Point"; }
  Kind kind() const override { return Kind::kPoint; }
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
  // Draws the point once for every value in [from, last] of the loop
  // variable at loopVariable, as that many passes of a loop whose body is
  // the point would, and leaves *loopVariable at last; the caller has
  // checked colorFollows(loopVariable) is false. REQUIRES: from <= last.
  void drawAlong(PicturMatrix* picture, double* loopVariable, int64_t from, int64_t last) const;
  // Whether a colour slot reads the variable at loopVariable.
  bool colorFollows(const double* loopVariable) const;
  void makeMatrixOfObject(PicturMatrix* picture, unsigned objectPoint) const override;
  void makeMatrixOfPoint(PicturMatrix* picture, unsigned pointNumber) const override;
  bool hasUnderAllObjects() const override;
  // The counts are kept, like those of the elements with children, and
  // counted again after any change of a slot.
  Counts getCounts() const override;
  Counts countAfresh() const override { return countSlots(); }

 private:
  // The drawing of makeMatrix, which makeMatrixLast uses directly (a class
  // that draws otherwise overrides both).
  void draw(PicturMatrix* picture) const;

  Counts countSlots() const;
  // A slot changed (or may change): the kept counts are taken again.
  void changed() { keptCountsFresh = false; }

  Position position;
  Color color;
  mutable Counts keptCounts;
  mutable bool keptCountsFresh = false;
};
