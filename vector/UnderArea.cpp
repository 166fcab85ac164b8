#include "vector/UnderArea.h"

#include "vector/numeric.h"

unsigned UnderArea::getTimeNeed() const {
  // Bounds are whole numbers of 32 bits; the span is computed in 32-bit
  // arithmetic, and a span that wrapped is reported as 1000000.
  const int32_t a = evopic::truncToInt32(slotValue(0));
  const int32_t b = evopic::truncToInt32(slotValue(1));
  const uint32_t ua = static_cast<uint32_t>(a);
  const uint32_t ub = static_cast<uint32_t>(b);
  const uint32_t span = b > a ? ub - ua + 1u : ua - ub + 1u;
  const int64_t spanAsInt = static_cast<int32_t>(span);
  if ((a < 0 && 0 < b && b >= spanAsInt) || (a > 0 && 0 > b && a >= spanAsInt)) return 1000000;
  return span;
}
