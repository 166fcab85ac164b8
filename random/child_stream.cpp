#include "random/child_stream.h"

namespace evopic {

namespace {

// A 64-bit finaliser (the one of the splitmix generator): every bit of x
// reaches every bit of the result, so neighbouring numbers give unrelated
// words.
uint64_t mixed(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

void seedChildStream(TRandomMersenne* stream, uint32_t runSeed, uint64_t child) {
  TRandomMersenne base;
  base.RandomInit(static_cast<int32_t>(runSeed));
  uint32_t words[TRandomMersenne::kStateSize];
  const uint64_t key = mixed(child);
  for (int i = 0; i < TRandomMersenne::kStateSize; ++i) {
    words[i] = base.stateWord(i) ^ static_cast<uint32_t>(mixed(key + static_cast<uint64_t>(i)));
  }
  // The state is twisted before the first draw, which spreads the mixed
  // words through it.
  stream->setState(words, TRandomMersenne::kStateSize);
}

}  // namespace evopic
