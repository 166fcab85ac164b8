// libFuzzer driver for one entry of fuzz/targets.h, chosen at build time by
// EVOPIC_FUZZ_ENTRY. A failed check aborts, so libFuzzer keeps the input.
#include <cstdlib>

#include "fuzz/targets.h"

#ifndef EVOPIC_FUZZ_ENTRY
#error "EVOPIC_FUZZ_ENTRY names the entry to fuzz"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!evopic::fuzz::EVOPIC_FUZZ_ENTRY(data, size)) std::abort();
  return 0;
}
