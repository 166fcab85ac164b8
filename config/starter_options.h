// The starter programs a preset asks for, one program per entry, made from
// the target when a run starts from a picture. In the preset's TOML:
//   starters = { flat = ["mean"], partition = [63] }
// A plain record; starters/starters.h makes the programs.
#pragma once

#include <string>
#include <vector>

struct StarterOptions {
  std::vector<std::string> flat;    // "mean" or "median": one box over the picture
  std::vector<unsigned> mosaic;     // columns of a grid of boxes, 1 to 4096
  std::vector<unsigned> partition;  // boxes that follow the detail, 1 to 2^20
  std::vector<unsigned> layers;     // the same drawn over the boxes they come from
  std::vector<unsigned> plane;      // boxes whose colours follow fitted planes, 1 to 2^20
  std::vector<unsigned> ramp;       // the same with slopes along one direction, 1 to 2^20

  bool empty() const {
    return flat.empty() && mosaic.empty() && partition.empty() && layers.empty() && plane.empty() &&
           ramp.empty();
  }
};
