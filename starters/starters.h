// Starter programs made from a target picture: built as arrays (Program),
// and written in the text form so that a run reads them from its seeding
// file like any other programs. The front door and evopic-seed use them;
// nothing here keeps anything past a call.
//
// Every starter is built from boxes: a box fills a range of rows and columns
// (and the whole of any further dimension) with one colour, written as one
// loop per dimension around a point whose coordinates are the loop
// variables:
//   for(x1,{(r0,r1)},for(x2,{(c0,c1)},p((x1,x2),(b,g,r))))
// A range longer than the loop draws in full (1000 numbers) is split into
// several ranges of one loop. Colours have one entry per colour component of
// the target, in the target's order (blue, green, red for a 24-bit bmp).
//
// The kinds:
//   flat      one box over the whole picture in the target's mean or median
//             colour;
//   mosaic    a grid of k columns and about k * height / width rows of boxes,
//             each in its block's mean colour;
//   partition n boxes found by cutting, again and again, the box whose colours
//             spread most at the row or column that lowers the squared error
//             most; each in its mean colour. Detail gets the boxes.
//   layers    the partitions the cutting passes through on its way to n
//             boxes, drawn coarse to fine: the whole picture, about n^(1/3),
//             n^(2/3) and n boxes. Every box lies inside the boxes under
//             it, so taking a box out shows the colour of a coarser box
//             instead of the background: a program that shrinks gracefully.
//             Each layer covers the picture once, four in all, within what
//             a run accepts as the cost of drawing.
//   plane     n boxes found by cutting as for partition, but at the row or
//             column that leaves the least error of a colour plane fitted
//             to each part; each box's colour follows its plane (below).
//   ramp      n plane boxes whose colours change along rows only or along
//             columns only, whichever takes out more error, cut where such
//             planes fit best. The slope's function goes in the outer loop
//             and runs once a row (or column), so each cell is a plain
//             point, as in a box of one colour (a plane box computes a
//             function for every cell).
// Several boxes are joined with conc in a balanced tree, the first half of
// the boxes on the left.
//
// A plane box's colour is, per component, c + a * row + b * column, fitted by
// least squares to the target's cells in the box. The text form has no
// fractions, so the slopes come from functions of whole numbers, P * Q^-1
// with Q a power of two, computed once per box; a function per component
// inside the loops adds the slope times the loop variable, and the point's
// colour slots read those functions. With the rows outside:
//   fun(x1,{(Pa,Q,-1)},fun(x2,{(Pb,Q,-1)},
//     for(x3,{(r0,r1)},fun(x4,{(P0,Q,-1),(x1,x3,1)},
//       for(x5,{(c0,c1)},fun(x6,{(x4,1,1),(x2,x5,1)},p((x3,x5),(x6,...))))))))
// (one component shown). A drawn colour is a whole number: the plane rounded
// to the nearest level (for levels of 0 and above). A component whose slope
// in a direction changes it by less than one level over the box gets no
// function for it; the loops go in the order that costs less to draw; and
// the slopes that take out least error for the drawing they cost are dropped
// until the box costs at most kPlaneTimeNeedPerCell a cell to draw (as much
// as four layers of flat boxes), which leaves a run room to add to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/starter_options.h"
#include "program/Program.h"

class PicturMatrix;

namespace evopic {

// A box of the picture: rows [top, bottom], columns [left, right], both ends
// included, and its colour (one whole value per component).
struct StarterBox {
  uint32_t top = 0, bottom = 0, left = 0, right = 0;
  std::vector<int> colour;
  // A plane box (fitPlane): per component the exact mean colour over the box
  // (colour holds it rounded), which is the plane's value at the box's
  // centre, and the change per row down and per column right. All three are
  // empty for a box in one colour; a component whose two slopes are 0 is
  // drawn in its colour.
  std::vector<double> mean, perRow, perColumn;
  bool isPlane() const { return !perRow.empty(); }
};

// The time need a plane box may have per cell it covers.
constexpr unsigned kPlaneTimeNeedPerCell = 24;

enum class ColourStatistic { kMean, kMedian };

// The colour of the target over a box: per component the rounded mean or the
// median (the lower middle value) of the cells. Empty cells count as the
// target's background.
std::vector<int> boxColour(const PicturMatrix& target, const StarterBox& box,
                           ColourStatistic statistic);

// The boxes of each kind. An empty picture gives no boxes.
std::vector<StarterBox> flatBoxes(const PicturMatrix& target, ColourStatistic statistic);
std::vector<StarterBox> mosaicBoxes(const PicturMatrix& target, unsigned columns);
// The partition's boxes come in tree order (each cut's first part, the
// one above or to the left, before its second); each layer the same.
std::vector<StarterBox> partitionBoxes(const PicturMatrix& target, unsigned count);
std::vector<StarterBox> layeredBoxes(const PicturMatrix& target, unsigned count);
// count plane boxes in tree order, their slopes pruned as described above.
std::vector<StarterBox> planeBoxes(const PicturMatrix& target, unsigned count);
// count ramp boxes in tree order: plane boxes whose colours change along one
// direction only, cut where such planes fit best, pruned the same way.
std::vector<StarterBox> rampBoxes(const PicturMatrix& target, unsigned count);

// Makes box a plane box: its colour plane fitted by least squares to the
// target's cells in it (all slopes kept). Empty cells count as the target's
// background; a box of one row (column) has no slope per row (column).
void fitPlane(const PicturMatrix& target, StarterBox* box);

// The time need of the program text of a single box, as the run counts it.
unsigned long long boxTimeNeed(const PicturMatrix& target, const StarterBox& box);

// The program that draws boxes in order (later ones on top).
// REQUIRES: boxes is not empty.
Program boxesProgram(const PicturMatrix& target, const std::vector<StarterBox>& boxes);

// The text form of every program options asks for, in the order flat,
// mosaic, partition, layers, plane, ramp; a kind that gives no boxes (an empty
// picture) gives no program. *boxes, when given, gets the number of boxes in all.
std::vector<std::string> starterPrograms(const PicturMatrix& target, const StarterOptions& options,
                                         size_t* boxes = nullptr);

}  // namespace evopic
