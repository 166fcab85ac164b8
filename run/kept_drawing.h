// KeptDrawing: what an individual keeps of its drawing, so that a child that
// differs from it in one part is scored from the cells that part can reach
// (run/scorer.h). It is made when the individual is scored and never
// changes afterwards: the scoring of children on any thread reads it.
//
// terms: each cell's term of the distance to the target (by the cell's flat
// index), whose sum is `distance`; shared between drawings whose cells all
// agree (a child whose change reaches no cell). timeNeed: the program's,
// within the time limit. boxes: each node's cell box
// (program/cell_boxes.h). An individual over the time limit keeps none.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "program/cell_boxes.h"

struct KeptDrawing {
  uint64_t distance = 0;
  uint32_t timeNeed = 0;  // within the limit, counted whole
  std::shared_ptr<const std::vector<uint32_t>> terms;
  std::vector<evopic::CellBox> boxes;
};
