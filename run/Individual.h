// Individual: a picture program of the population with its goodness (computed
// once, when it was created) and its identifier (the creation counter when it
// was admitted). The individual owns its program.
#pragma once

#include "program/PicturObject.h"

struct Individual {
  PicturObject* program = nullptr;
  double goodness = 0.0;
  unsigned ident = 0;
  // The program's Counts::digest, taken on admission (the program never
  // changes afterwards).
  uint64_t digest = 0;
  // The distance of the program's drawing to the target, when it was drawn
  // and measured in this run: its copies are measured by difference from it.
  uint64_t distance = 0;
  bool distanceKnown = false;
};

// Releases an individual and its whole program.
inline void destroyIndividual(Individual* individual) {
  deleteProgram(individual->program);
  delete individual;
}
