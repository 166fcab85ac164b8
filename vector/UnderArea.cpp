#include "vector/UnderArea.h"

#include "vector/numeric.h"

unsigned UnderArea::getTimeNeed() const {
  // Bounds are whole numbers of 32 bits; the span is computed in 32-bit
  // arithmetic, and a span that wrapped is reported as 1000000.
  return evopic::spanOf(evopic::truncToInt32(slotValue(0)), evopic::truncToInt32(slotValue(1)));
}
