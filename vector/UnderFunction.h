// UnderFunction: one term c * b^e of a Function; slots 1..3 are c, b and e.
#pragma once

#include "vector/Vector.h"

class UnderFunction : public Vector {
 public:
  UnderFunction() : Vector(3) {}
  UnderFunction(const UnderFunction& other) = default;

  UnderFunction* copy() const override { return new UnderFunction(*this); }
  std::string_view classnameOf() const override { return "UnderFunction"; }
  Kind kind() const override { return Kind::kUnderFunction; }
  unsigned getTimeNeed() const override { return getNumberOfSlots(); }
};
