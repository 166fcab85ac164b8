// GraphicObject: the common interface of the vectors of a picture program
// (Color, Position, UnderFunction, UnderArea), which evolution changes slot by
// slot.
//
// Every slot operation addresses a slot by its value number or variable number,
// counted from 1 over the whole object; 0 names nothing. Value slots own a
// constant; variable slots refer to a defined variable owned by an enclosing
// Area or Function. Failures are reported by the result (false, 0, null) and
// leave the object unchanged.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <string_view>
#include <vector>

#include "vector/element_pool.h"

// Defined variables in scope, or found while a text is read; innermost first
// where the order matters. The pointers are not owned.
using VariableList = std::vector<double*>;

class GraphicObject {
 public:
  GraphicObject() = default;
  GraphicObject(const GraphicObject&) = default;
  GraphicObject& operator=(const GraphicObject&) = delete;

  virtual unsigned getNumberOfValue() const = 0;
  virtual unsigned getNumberOfVariable() const = 0;
  // The constant of value slot n truncated toward zero; 0 when there is none.
  virtual int getValue(unsigned n) const = 0;
  // The variable of variable slot n; null when there is none.
  virtual double* getVariable(unsigned n) const = 0;
  virtual unsigned getGreatness() const = 0;
  virtual bool setValueToValue(unsigned n, int value) = 0;
  virtual bool setValueToVariable(unsigned n, double* variable) = 0;
  virtual bool setVariableToVariable(unsigned n, double* variable) = 0;
  // Redirects every slot that refers to oldVariable; returns how many changed.
  virtual unsigned setVariableToVariable(double* oldVariable, double* newVariable) = 0;
  virtual bool setVariableToValue(unsigned n, int value) = 0;
  virtual bool changeValueAbout(unsigned n, int difference) = 0;
  virtual bool isUsedVariable(const double* variable) const = 0;
  // A deep copy owned by the caller.
  virtual GraphicObject* copy() const = 0;
  // Takes over the other object's content when it is of the same kind.
  virtual void operator=(const GraphicObject* other) = 0;
  virtual bool equalValue(const GraphicObject* other) const = 0;
  virtual std::string_view classnameOf() const = 0;
  // What the object is, for the algorithms that treat the kinds apart; the
  // text form and the traces keep the names of classnameOf(). The element
  // kinds are listed here, with the vector kinds, because the comparisons
  // and assignments take any GraphicObject (a vector's equalValue is false
  // for an element), so this floor must tell every kind from every other.
  enum class Kind {
    kPoint,
    kConc,
    kArea,
    kFunction,
    kPosition,
    kColor,
    kUnderArea,
    kUnderFunction
  };
  virtual Kind kind() const = 0;
  // Text form: store appends the text (the counter numbers Area/Function
  // elements in pre-order); restore reads it back after the element's prefix.
  virtual bool store(unsigned& counter, std::ostream& out) const = 0;
  virtual bool restore(std::istream& in, VariableList& variables) = 0;
  virtual ~GraphicObject() = default;

  // Elements and vectors live in the element pool (vector/element_pool.h):
  // a run copies and releases thousands of them for every child. The
  // destructor is virtual, so a delete through any base releases the size
  // of the object's own class.
  static void* operator new(std::size_t size) { return evopic::poolAllocate(size); }
  static void operator delete(void* block, std::size_t size) noexcept {
    evopic::poolRelease(block, size);
  }

  // "0".."9" give 0..9, every other character -1.
  static int charToInt(char c) { return (c >= '0' && c <= '9') ? c - '0' : -1; }
};
