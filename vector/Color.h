// Color: the colour of a point; slot k is colour component k of the picture.
#pragma once

#include "vector/Vector.h"

class Color : public Vector {
 public:
  Color() : Vector(3) {}
  explicit Color(unsigned n) : Vector(n) {}
  Color(const Color& other) = default;

  Color* copy() const override { return new Color(*this); }
  std::string_view classnameOf() const override { return "Color"; }
  Kind kind() const override { return Kind::kColor; }
  unsigned getTimeNeed() const override { return getNumberOfSlots(); }

  // A colour of value slots holding the current values truncated toward zero.
  Color* copyValue() const;
};
