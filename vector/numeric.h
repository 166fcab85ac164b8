// Conversions of real numbers to whole numbers.
//
// Every conversion of a double to an integer in the program goes through these
// helpers: they truncate toward zero like a plain cast, but a value beyond the
// target type's range gives that type's limit and NaN gives 0, so no input,
// however large, makes a conversion undefined.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace evopic {

template <typename Int>
inline Int saturatingTrunc(double value) {
  constexpr Int lo = std::numeric_limits<Int>::min();
  constexpr Int hi = std::numeric_limits<Int>::max();
  // lo and hi + 1 are 0 or powers of two, exact in double, so all tests are
  // exact (for 64 bits, double(hi) already rounds up to 2^63). The common
  // case first: inside the range (NaN is not).
  if (value > static_cast<double>(lo) && value < static_cast<double>(hi) + 1.0) {
    return static_cast<Int>(value);
  }
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(lo)) return lo;
  if (value >= static_cast<double>(hi) + 1.0) return hi;
  return static_cast<Int>(value);
}

inline int32_t truncToInt32(double value) { return saturatingTrunc<int32_t>(value); }
inline int64_t truncToInt64(double value) { return saturatingTrunc<int64_t>(value); }
inline uint32_t truncToUint32(double value) { return saturatingTrunc<uint32_t>(value); }

// The time need of a range as its vector has it: the number of whole numbers
// in it, or 1000000 when that number overflows 32 bits.
inline uint32_t spanOf(int32_t a, int32_t b) {
  const uint32_t ua = static_cast<uint32_t>(a);
  const uint32_t ub = static_cast<uint32_t>(b);
  const uint32_t span = b > a ? ub - ua + 1u : ua - ub + 1u;
  const int64_t spanAsInt = static_cast<int32_t>(span);
  if ((a < 0 && 0 < b && b >= spanAsInt) || (a > 0 && 0 > b && a >= spanAsInt)) return 1000000;
  return span;
}

}  // namespace evopic
