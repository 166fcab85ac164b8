// Reading the slots of a flat program (program/Program.h) as drawing and the
// time need read them: the values of variable slots come from a stack of the
// values of the Area/Function elements around (outermost first, `count` of
// them below `top`), and an Area's passes are walked range by range. Shared
// by the drawing, the time need and the weighing of a program's parts, which
// must read every slot alike.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "program/Program.h"
#include "vector/numeric.h"

namespace evopic {

// The value of a slot, with `count` variable values below `top` in scope; a
// slot that reads no variable reads 0.
inline double valueOf(const Slot& s, const double* top, size_t count) {
  if (s.isValue()) return s.constant;
  return s.number < count ? top[-1 - static_cast<ptrdiff_t>(s.number)] : 0.0;
}

// Slot k (from 0) of the vector whose head is at `head`; a slot missing from
// a vector read back from a shorter text reads 0.
inline double slotOf(const Slot* head, uint32_t k, const double* top, size_t count) {
  return k < head->number ? valueOf(head[1 + k], top, count) : 0.0;
}

// Bound k (from 0) of a range: its value cut to 32 bits.
inline int32_t boundOf(const Slot* head, uint32_t k, const double* top, size_t count) {
  return truncToInt32(slotOf(head, k, top, count));
}

// The value a Function gives its variable: the sum of c * b^e over its
// terms, the power taken as exp(log(b) * e), a term with b <= 0 adding
// nothing.
inline double functionValue(const Slot* own, uint32_t vectors, const double* top, size_t count) {
  double x = 0.0;
  for (uint32_t k = 0; k < vectors; ++k, own += own->number + 1) {
    const double c = slotOf(own, 0, top, count);
    const double b = slotOf(own, 1, top, count);
    const double e = slotOf(own, 2, top, count);
    if (b > 0) x += c * std::exp(std::log(b) * e);
  }
  return x;
}

// The passes of an Area: every whole number of each range in turn. Drawing
// caps a range: one of more than 1000 numbers is drawn once, at its second
// bound; the time need counts every number. Counted in 64 bits, so that a
// range that ends at the largest 32-bit number ends.
struct Passes {
  const Slot* range;  // the head of the range being walked
  uint32_t rangesLeft;
  bool capped;
  int64_t at, last;

  // Starts at the first range; false when there is none. top and count are
  // the values of the variables around the Area (not its own).
  bool begin(const Slot* first, uint32_t ranges, bool cap, const double* top, size_t count) {
    range = first;
    rangesLeft = ranges;
    capped = cap;
    return startRange(top, count);
  }
  bool next(const double* top, size_t count) {
    if (at < last) {
      ++at;
      return true;
    }
    range += range->number + 1;
    --rangesLeft;
    return startRange(top, count);
  }
  bool lastPass() const { return rangesLeft == 1 && at == last; }

 private:
  // Bounds are read when their range's turn comes: they may follow the
  // variables of the elements around.
  bool startRange(const double* top, size_t count) {
    if (rangesLeft == 0) return false;
    const int32_t second = boundOf(range, 1, top, count);
    const int32_t first = boundOf(range, 0, top, count);
    if (capped && spanOf(first, second) > 1000) {
      at = last = second;
    } else {
      at = std::min(first, second);
      last = std::max(first, second);
    }
    return true;
  }
};

}  // namespace evopic
