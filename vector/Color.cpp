/*
 * Makes a caller-owned colour of constants, detached from the variables its source refers to.
 */
#include "vector/Color.h"

#include "vector/numeric.h"

Color* Color::copyValue() const {
  Color* result = new Color(getNumberOfSlots());
  for (unsigned i = 0; i < getNumberOfSlots(); ++i) {
    // A new Color has value slots only, so value number i + 1 is slot i.
    result->setValueToValue(i + 1, evopic::truncToInt32(slot(i).current()));
  }
  return result;
}
