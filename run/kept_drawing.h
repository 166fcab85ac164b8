// KeptDrawing: what an individual keeps of its drawing, so that a child that
// differs from it in one part is scored from the cells that part can reach
// (run/scorer.h). It is made when the individual is scored and never
// changes afterwards: the scoring of children on any thread reads it.
//
// rows: each row's cell terms of the distance to the target (by column),
// whose sum over all rows is `distance`; a row is shared between the
// drawings whose cells in it agree (a child shares every row its change does
// not reach, a drawing every row it leaves empty with the empty canvas).
// timeNeed: the program's, within the time limit. boxes: each node's cell box
// (program/cell_boxes.h). An individual over the time limit keeps none.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "program/cell_boxes.h"

struct KeptDrawing {
  uint64_t distance = 0;
  uint32_t timeNeed = 0;  // within the limit, counted whole
  std::vector<std::shared_ptr<const std::vector<uint32_t>>> rows;
  std::vector<evopic::CellBox> boxes;
};
