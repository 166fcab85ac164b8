/*
 * Draws walk through a block of state words, and each word is tempered by shifts and masks before
 * it is returned. When the block is used up, it is regenerated in place. Both the floating-point
 * and the ranged draw take one word each, so changing how many draws a caller makes shifts
 * everything after it.
 */
#include "random/mersenne.h"

namespace {
constexpr int kN = TRandomMersenne::kStateSize;
constexpr int kM = 175;
constexpr uint32_t kUpperMask = 0xFFF80000u;
constexpr uint32_t kLowerMask = 0x0007FFFFu;
constexpr uint32_t kMatrixA = 0xE4BD75F5u;
constexpr uint32_t kTemperB = 0x655E5280u;
constexpr uint32_t kTemperC = 0xFFD58000u;
constexpr uint32_t kSeedMultiplier = 29943829u;

uint32_t twist(uint32_t y) { return (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u); }
}  // namespace

void TRandomMersenne::RandomInit(int32_t seed) {
  uint32_t s = static_cast<uint32_t>(seed);
  for (int i = 0; i < kN; ++i) {
    // Wraps modulo 2^32; the subtraction keeps seed 0 from filling the state with zeros, which
    // regeneration could never leave.
    s = s * kSeedMultiplier - 1u;
    state[i] = s;
  }
  index = kN;
  byteOrder = 0;
}

bool TRandomMersenne::setState(const uint32_t (&words)[kStateSize], int32_t nextIndex) {
  if (nextIndex < 0 || nextIndex > kN) return false;
  for (int i = 0; i < kN; ++i) state[i] = words[i];
  index = nextIndex;
  byteOrder = 0;
  return true;
}

void TRandomMersenne::regenerate() {
  for (int k = 0; k < kN - 1; ++k) {
    const uint32_t y = (state[k] & kUpperMask) | (state[k + 1] & kLowerMask);
    // Ascending order matters: from k = 176 the index wraps to words already renewed in this pass.
    state[k] = state[(k + kM) % kN] ^ twist(y);
  }
  const uint32_t y = (state[kN - 1] & kUpperMask) | (state[0] & kLowerMask);
  state[kN - 1] = state[kM - 1] ^ twist(y);
  index = 0;
}

uint32_t TRandomMersenne::BRandom() {
  if (index >= kN) regenerate();
  uint32_t y = state[index++];
  y ^= y >> 11;
  y ^= (y << 7) & kTemperB;
  y ^= (y << 15) & kTemperC;
  y ^= y >> 17;
  return y;
}

double TRandomMersenne::Random() { return BRandom() * (1.0 / 4294967296.0); }

int32_t TRandomMersenne::IRandom(int32_t min, int32_t max) {
  if (max < min) return INT32_MIN;
  const uint32_t span = static_cast<uint32_t>(max) - static_cast<uint32_t>(min) + 1u;
  // The count is taken in signed 32-bit arithmetic, as the generator always
  // has: ranges wider than 2^31 wrap (the whole range gives 0, always min).
  const double n = static_cast<int32_t>(span);
  // For min 1, max 6 and a draw of 0.5, this gives 1 + 3 = 4.
  const int64_t r = static_cast<int64_t>(min) + static_cast<int64_t>(n * Random());
  return r > max ? max : static_cast<int32_t>(static_cast<uint32_t>(r));
}
