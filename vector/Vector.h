// Vector: a short array of numbered slots (slot 1 first). A value slot holds
// its own constant, a variable slot refers to a defined variable that it does
// not own (null when it refers to none).
//
// Representation: the constants live inside the slot records, and up to
// kInlineSlots slots live inside the vector itself, so the usual 2-, 3- and
// 4-slot vectors allocate nothing. Constants are always written with whole
// numbers, and every read truncates toward zero.
//
// Copying duplicates constants and shares variables: a copy refers to the same
// defined variables as its source (but see VariableRemap). Destroying a vector
// never touches a variable.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vector/GraphicObject.h"

struct VectorSlot {
  bool isValue = true;
  double constant = 0.0;       // value slot only
  double* variable = nullptr;  // variable slot only; not owned

  // The slot's current value: its constant, or the value of its variable
  // (0 when it refers to no variable).
  double current() const { return isValue ? constant : (variable ? *variable : 0.0); }
};

// While a copy of an element that defines a variable copies that element's
// sub-object, every vector copied on the way must refer to the copy's variable
// where its source referred to the source's. A VariableRemap records that pair
// for as long as it lives (innermost last), and the vector copy applies every
// recorded pair, so a deep copy rebinds each slot once instead of walking the
// copied sub-tree again for every enclosing element. One list per thread.
class VariableRemap {
 public:
  VariableRemap(const double* from, double* to) { active().push_back({from, to}); }
  ~VariableRemap() { active().pop_back(); }
  VariableRemap(const VariableRemap&) = delete;
  VariableRemap& operator=(const VariableRemap&) = delete;

  static bool any() { return !active().empty(); }
  // The variable a copied slot refers to in place of `variable`.
  static double* map(double* variable);

 private:
  struct Pair {
    const double* from;
    double* to;
  };
  static std::vector<Pair>& active();
};

class Vector : public GraphicObject {
 public:
  static constexpr unsigned kInlineSlots = 4;

  Vector();                     // no slots
  explicit Vector(unsigned n);  // n value slots holding 0
  Vector(const Vector& other);
  ~Vector() override;

  unsigned getNumberOfValue() const override { return numberOfSlots_ - variables_; }
  unsigned getNumberOfVariable() const override { return variables_; }
  int getValue(unsigned n) const override;
  double* getVariable(unsigned n) const override;
  unsigned getGreatness() const override { return numberOfSlots_; }
  bool setValueToValue(unsigned n, int value) override;
  bool setValueToVariable(unsigned n, double* variable) override;
  bool setVariableToVariable(unsigned n, double* variable) override;
  unsigned setVariableToVariable(double* oldVariable, double* newVariable) override;
  bool setVariableToValue(unsigned n, int value) override;
  bool changeValueAbout(unsigned n, int difference) override;
  bool isUsedVariable(const double* variable) const override;
  Vector* copy() const override = 0;
  using GraphicObject::operator=;
  void operator=(const GraphicObject* other) override;
  bool equalValue(const GraphicObject* other) const override;
  bool store(unsigned& counter, std::ostream& out) const override;
  bool restore(std::istream& in, VariableList& variables) override;

  virtual unsigned getTimeNeed() const = 0;

  // Direct slot access for renderers and the text form; i counts from 0.
  unsigned getNumberOfSlots() const { return numberOfSlots_; }
  const VectorSlot& slot(unsigned i) const { return slots_[i]; }
  // The current value of slot i (from 0), 0 when the slot does not exist.
  double slotValue(unsigned i) const { return i < numberOfSlots_ ? slots_[i].current() : 0.0; }

 protected:
  // Index (from 0) of value slot n or variable slot n, or -1.
  int findValueSlot(unsigned n) const;
  int findVariableSlot(unsigned n) const;
  void assignSlots(const Vector& other);
  void resizeSlots(unsigned n);

 private:
  void countVariables();
  bool restoreSlots(std::istream& in, VariableList& variables);

  unsigned numberOfSlots_ = 0;
  unsigned variables_ = 0;  // variable slots among them
  VectorSlot* slots_ = inline_;
  VectorSlot inline_[kInlineSlots];
  std::unique_ptr<VectorSlot[]> heap_;
};
