// Position: where a point is drawn; slot k is the coordinate of dimension k - 1.
#pragma once

#include "vector/Vector.h"

class Position : public Vector {
 public:
  Position() : Vector(2) {}
  explicit Position(unsigned n) : Vector(n) {}
  Position(const Position& other) = default;

  Position* copy() const override { return new Position(*this); }
  std::string_view classnameOf() const override { return "Position"; }
  Kind kind() const override { return Kind::kPosition; }
  unsigned getTimeNeed() const override { return getNumberOfSlots(); }
};
