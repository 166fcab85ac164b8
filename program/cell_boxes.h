// Cell boxes: for every node of a flat program (program/Program.h), the box
// of cells its subtree can draw into over all passes of the loops around it,
// and drawing limited to one box.
//
// A box is a range of rows (coordinate 0) and a range of columns
// (coordinate 1), both of the whole numbers a point's coordinate is cut to
// (32 bits, unsigned): a cell a subtree draws lies inside its box, the box
// may hold more. The further coordinates are not boxed, so a box speaks of
// pictures of one layer (lengths 2 and 3 of 1), as the run's are.
//
// What a coordinate can be is followed through the variables: a loop
// variable takes the whole numbers between its ranges' least and greatest
// bound, bounds that read variables taking theirs; a Function of constant
// terms has its one value; a Function whose terms read a variable can take
// any value, and a coordinate that reads it any row or column. A value cut
// from a range that reaches below 0 or past 32 bits can wrap anywhere, so it
// gives the whole range too.
//
// Boxes are the caller's array, one entry per node (by index); nothing here
// keeps state between calls, so threads may use these at once on their own
// arrays.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "program/Program.h"

class PicturMatrix;

namespace evopic {

struct CellBox {
  // Rows row0..row1 and columns col0..col1, each range inclusive; a box with
  // row0 > row1 is empty (the default, which meets nothing by its bounds).
  uint32_t row0 = UINT32_MAX, row1 = 0, col0 = UINT32_MAX, col1 = 0;

  static CellBox of(uint32_t row0, uint32_t row1, uint32_t col0, uint32_t col1) {
    return {row0, row1, col0, col1};
  }
  bool empty() const { return row0 > row1 || col0 > col1; }
  bool meets(const CellBox& o) const {
    return !empty() && !o.empty() && row0 <= o.row1 && o.row0 <= row1 && col0 <= o.col1 &&
           o.col0 <= col1;
  }
  bool contains(uint32_t row, uint32_t col) const {
    return row0 <= row && row <= row1 && col0 <= col && col <= col1;
  }
  // Grows to hold o as well.
  void add(const CellBox& o) {
    if (o.empty()) return;
    if (empty()) {
      *this = o;
      return;
    }
    row0 = std::min(row0, o.row0);
    row1 = std::max(row1, o.row1);
    col0 = std::min(col0, o.col0);
    col1 = std::max(col1, o.col1);
  }
  // The cells in both boxes.
  CellBox meet(const CellBox& o) const {
    if (!meets(o)) return {};
    return of(std::max(row0, o.row0), std::min(row1, o.row1), std::max(col0, o.col0),
              std::min(col1, o.col1));
  }
  // The part inside a picture of the given rows and columns.
  CellBox within(uint32_t rows, uint32_t cols) const {
    if (empty() || rows == 0 || cols == 0 || row0 >= rows || col0 >= cols) return {};
    return of(row0, std::min(row1, rows - 1), col0, std::min(col1, cols - 1));
  }
  uint64_t cells() const {
    return empty() ? 0 : (uint64_t{row1} - row0 + 1) * (uint64_t{col1} - col0 + 1);
  }
  bool operator==(const CellBox& o) const {
    return (empty() && o.empty()) ||
           (row0 == o.row0 && row1 == o.row1 && col0 == o.col0 && col1 == o.col1);
  }
};

// The whole numbers a variable can hold, lo..hi; `any` where it can hold any
// value (a Function whose terms read a variable).
struct ValueRange {
  int64_t lo = 0, hi = 0;
  bool any = false;
};

// The ranges of the variables of the Area/Function elements above node at
// (outermost first), as drawing reads them, into *around; the nodes from
// the root down to at into *path (the root first, at last).
void rangesAbove(const Program& program, uint32_t at, std::vector<ValueRange>* around,
                 std::vector<uint32_t>* path);

// The boxes of the subtree of node at, with the variables above it in the
// given ranges: boxes[j] for every node j of it (boxes holds the program's
// nodes; the others are left alone).
void subtreeBoxes(const Program& program, uint32_t at, const std::vector<ValueRange>& around,
                  CellBox* boxes);

// The boxes of every node.
void cellBoxesOf(const Program& program, std::vector<CellBox>* boxes);

// The box of node i again from its children's boxes (a Point's own box is
// not changed).
inline void reunite(const Program& program, uint32_t i, CellBox* boxes) {
  const NodeKind kind = program.kind(i);
  if (kind == NodeKind::kPoint) return;
  if (kind == NodeKind::kConc) {
    CellBox b = boxes[program.leftOf(i)];
    b.add(boxes[program.rightOf(i)]);
    boxes[i] = b;
  } else {
    boxes[i] = boxes[i - 1];
  }
}

// Draws what program draws inside clip, as makeMatrix would leave those
// cells, and no cell outside it: every element in its order, loops and
// functions iterated as drawing does them, but a subtree whose box
// (boxes[i], of this program) does not meet clip passed over. REQUIRES:
// clip lies inside the picture, whose lengths 2 and 3 are 1, and is not
// empty.
void drawInBox(const Program& program, const CellBox* boxes, const CellBox& clip,
               PicturMatrix* picture);

// Draws inside clip what the part at node `at` draws as a program of its
// own: its subtree inside every Area/Function around it, drawn as the whole
// program draws it there (the loops' passes and the functions' values are
// the same), and nothing else. outer is the outermost Area/Function above
// at, or at itself where none is. REQUIRES: as drawInBox.
void drawPartInBox(const Program& program, const CellBox* boxes, uint32_t outer, uint32_t at,
                   const CellBox& clip, PicturMatrix* picture);

}  // namespace evopic
