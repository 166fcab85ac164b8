// Individual: a picture program of the population with its goodness (computed
// once, when it was created) and its identifier (the creation counter when it
// was admitted). The individual owns its program, one flat array, and shares
// what it keeps of its drawing; freeing the individual frees them.
#pragma once

#include <cstdint>
#include <memory>

#include "program/Program.h"
#include "run/kept_drawing.h"

struct Individual {
  evopic::Program program;
  double goodness = 0.0;
  unsigned ident = 0;
  // The program's Counts::digest, taken on admission (the program never
  // changes afterwards).
  uint64_t digest = 0;
  // Its drawing, for scoring its children by difference; none where it was
  // not drawn or not scored in this run.
  std::shared_ptr<const KeptDrawing> drawing = nullptr;
};

// Releases an individual and its program.
inline void destroyIndividual(Individual* individual) { delete individual; }
