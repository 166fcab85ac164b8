// TRandomMersenne: a 32-bit Mersenne Twister of degree 11213 (351 state words),
// seeded by a multiplicative recurrence that fills the whole state. The only
// source of randomness of the run; the same seed always gives the same
// sequence. Not safe for concurrent use.
#pragma once

#include <cstdint>

class TRandomMersenne {
 public:
  static constexpr int kStateSize = 351;

  // (Re)seeds the generator; must be called before the first draw.
  void RandomInit(int32_t seed);
  // The next 32 random bits.
  uint32_t BRandom();
  // A uniform double in [0, 1): BRandom() * 2^-32.
  double Random();
  // A uniform integer in [min, max]; INT32_MIN when max < min.
  int32_t IRandom(int32_t min, int32_t max);

  uint32_t stateWord(int i) const { return state[i]; }
  // The position of the next word in the state (kStateSize: the state is
  // regenerated before the next draw).
  int32_t stateIndex() const { return index; }
  // Continues the sequence of a generator whose state words and index were
  // read with stateWord and stateIndex; false, and nothing changed, for an
  // index outside 0 to kStateSize.
  bool setState(const uint32_t (&words)[kStateSize], int32_t nextIndex);

 private:
  void regenerate();

  uint32_t state[kStateSize] = {};
  int32_t index = kStateSize;
  int32_t byteOrder = 0;  // 0: little-endian doubles; kept for completeness
};
