// The random stream of one child of a batch: the run's generator, seeded as
// the run is, with every state word mixed with the child's number, so that
// each child draws from a stream of its own that depends on the run's seed
// and its number alone (not on which thread breeds it, nor when).
#pragma once

#include <cstdint>

#include "random/mersenne.h"

namespace evopic {

// Seeds *stream for child number child of the run seeded with runSeed.
void seedChildStream(TRandomMersenne* stream, uint32_t runSeed, uint64_t child);

}  // namespace evopic
