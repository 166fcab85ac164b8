// UnderArea: one range of an Area; slots 1 and 2 are its bounds, both included,
// in either order.
#pragma once

#include "vector/Vector.h"

class UnderArea : public Vector {
 public:
  UnderArea() : Vector(2) {}
  UnderArea(const UnderArea& other) = default;

  UnderArea* copy() const override { return new UnderArea(*this); }
  std::string_view classnameOf() const override { return "UnderArea"; }
  Kind kind() const override { return Kind::kUnderArea; }
  // The number of whole numbers in the range, or 1000000 when that count
  // overflows 32 bits.
  unsigned getTimeNeed() const override;
};
