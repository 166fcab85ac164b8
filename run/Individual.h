// Individual: a picture program of the population with its goodness (computed
// once, when it was created) and its identifier (the creation counter when it
// was admitted). The individual owns its program, one flat array; freeing
// the individual frees it.
#pragma once

#include <cstdint>

#include "program/Program.h"

struct Individual {
  evopic::Program program;
  double goodness = 0.0;
  unsigned ident = 0;
  // The program's Counts::digest, taken on admission (the program never
  // changes afterwards).
  uint64_t digest = 0;
};

// Releases an individual and its program.
inline void destroyIndividual(Individual* individual) { delete individual; }
