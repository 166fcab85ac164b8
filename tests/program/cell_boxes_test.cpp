// Cell boxes and drawing inside a box. The boxes of random programs with
// loops and functions hold every cell a fresh walk (a plain recursive
// interpretation of the passes) finds each subtree drawing; hand-made cases
// pin the boxes' bounds; and drawing inside a box leaves, in the box, what a
// full drawing leaves, and nothing outside it.
#include "program/cell_boxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "picture/PicturMatrix.h"
#include "program/Program.h"
#include "program/slot_values.h"
#include "tests/support/flat_fixtures.h"
#include "tests/support/random_arrays.h"

namespace {

using evopic::CellBox;
using evopic::NodeKind;
using evopic::Program;
using evopic::Slot;

// A random program with loops and functions of about `size` elements, with
// points mostly inside a side x side picture.
Program randomProgram(unsigned seed, int side) {
  evopic::testsupport::RandomArrays maker(seed, side);
  return maker.make(1 + maker.below(40));
}

// The fresh walk: every position each node's subtree writes, over every
// pass, by a recursive reading of the slots (passes capped as drawing caps
// them), grown into the hull of each node and every node above it.
class FreshWalk {
 public:
  explicit FreshWalk(const Program& p) : p_(p), hulls_(p.size()) {
    if (!p.empty()) visit(p.root());
  }
  const std::vector<CellBox>& hulls() const { return hulls_; }

 private:
  void visit(uint32_t i) {
    path_.push_back(i);
    const evopic::Node& n = p_.node(i);
    const Slot* own = p_.slotData() + n.firstSlot;
    const double* top = values_.data() + values_.size();
    if (n.kind == NodeKind::kPoint) {
      uint32_t c[2] = {0, 0};
      for (uint32_t k = 0; k < std::min(own->number, 2u); ++k) {
        c[k] = static_cast<uint32_t>(
            evopic::truncToInt64(evopic::valueOf(own[1 + k], top, values_.size())));
      }
      for (uint32_t j : path_) hulls_[j].add(CellBox::of(c[0], c[0], c[1], c[1]));
    } else if (n.kind == NodeKind::kConc) {
      visit(p_.leftOf(i));
      visit(p_.rightOf(i));
    } else if (n.kind == NodeKind::kFunction) {
      values_.push_back(evopic::functionValue(own, n.vectors, top, values_.size()));
      visit(i - 1);
      values_.pop_back();
    } else {
      evopic::Passes passes;
      if (passes.begin(own, n.vectors, true, top, values_.size())) {
        values_.push_back(0);
        do {
          values_.back() = static_cast<double>(passes.at);
          visit(i - 1);
        } while (passes.next(values_.data() + values_.size() - 1, values_.size() - 1));
        values_.pop_back();
      }
    }
    path_.pop_back();
  }

  const Program& p_;
  std::vector<CellBox> hulls_;
  std::vector<uint32_t> path_;
  std::vector<double> values_;
};

bool holds(const CellBox& box, const CellBox& hull) {
  return hull.empty() || (!box.empty() && box.row0 <= hull.row0 && hull.row1 <= box.row1 &&
                          box.col0 <= hull.col0 && hull.col1 <= box.col1);
}

std::string boxText(const CellBox& b) {
  return b.empty() ? "empty"
                   : std::to_string(b.row0) + ".." + std::to_string(b.row1) + " x " +
                         std::to_string(b.col0) + ".." + std::to_string(b.col1);
}

}  // namespace

TEST(CellBoxes, HoldEveryCellAFreshWalkDraws) {
  unsigned exact = 0, nodes = 0;
  for (unsigned seed = 1; seed <= 1500; ++seed) {
    const Program program = randomProgram(seed, 12);
    SCOPED_TRACE(evopic::textOf(program));
    std::vector<CellBox> boxes;
    evopic::cellBoxesOf(program, &boxes);
    const FreshWalk walk(program);
    for (uint32_t i = 0; i < program.size(); ++i) {
      ASSERT_TRUE(holds(boxes[i], walk.hulls()[i])) << "node " << i << ": box " << boxText(boxes[i])
                                                    << ", drawn " << boxText(walk.hulls()[i]);
      ++nodes;
      exact += boxes[i] == walk.hulls()[i] ? 1 : 0;
    }
  }
  // Boxes are of use only where they are close: most are the drawn hull
  // (the others lie under functions whose terms read a variable, or in
  // loops that draw nothing).
  EXPECT_GT(exact * 2, nodes) << exact << " of " << nodes;
}

TEST(CellBoxes, FollowTheRangesOfTheVariables) {
  const uint32_t kAll = UINT32_MAX;
  const struct {
    const char* text;
    CellBox root;
  } cases[] = {
      {"p((3,5),(1))", CellBox::of(3, 3, 5, 5)},
      {"p((7),(1))", CellBox::of(7, 7, 0, 0)},
      {"conc(p((3,5),(1)),p((1,9),(1)))", CellBox::of(1, 3, 5, 9)},
      // Ranges in either order, several ranges, a capped range at its second
      // bound (inside the others).
      {"for(x1,{(6,2)},p((x1,4),(1)))", CellBox::of(2, 6, 4, 4)},
      {"for(x1,{(1,2),(9,8)},for(x2,{(0,3000)},p((x1,x2),(1))))", CellBox::of(1, 9, 0, 3000)},
      // A bound that reads the loop around.
      {"for(x1,{(0,3)},for(x2,{(x1,10)},p((x2,x1),(1))))", CellBox::of(0, 10, 0, 3)},
      // A function of constant terms: 2 * 3^1 = 6; one that reads a
      // variable can be anything.
      {"fun(x1,{(2,3,1)},p((x1,1),(1)))", CellBox::of(6, 6, 1, 1)},
      {"for(x1,{(0,2)},fun(x2,{(1,x1,2)},p((1,x2),(1))))", CellBox::of(1, 1, 0, kAll)},
      // A range reaching below 0 wraps past the picture: any row.
      {"for(x1,{(-1,2)},p((x1,0),(1)))", CellBox::of(0, kAll, 0, 0)},
      {"p((-1,0),(1))", CellBox::of(kAll, kAll, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Program program = evopic::testsupport::restored(c.text);
    std::vector<CellBox> boxes;
    evopic::cellBoxesOf(program, &boxes);
    EXPECT_EQ(boxText(boxes[program.root()]), boxText(c.root));
  }
}

TEST(CellBoxes, DrawingInABoxLeavesThereWhatAFullDrawingLeaves) {
  std::mt19937 rng(3);
  for (unsigned seed = 1; seed <= 1500; ++seed) {
    const Program program = randomProgram(seed, 12);
    SCOPED_TRACE(evopic::textOf(program));
    const uint32_t rows = 1 + rng() % 14, cols = 1 + rng() % 14;
    auto full = evopic::testsupport::makeCanvas(rows, cols);
    auto boxed = evopic::testsupport::makeCanvas(rows, cols);
    program.makeMatrix(full.get());
    // Boxes at the edges, of one cell, and of the whole picture.
    const uint32_t r0 = rng() % rows, c0 = rng() % cols;
    const CellBox clip =
        seed % 7 == 0 ? CellBox::of(0, rows - 1, 0, cols - 1)
                      : CellBox::of(r0, r0 + rng() % (rows - r0), c0, c0 + rng() % (cols - c0));
    std::vector<CellBox> boxes;
    evopic::cellBoxesOf(program, &boxes);
    boxed->setValuesOnPosition(std::array<uint32_t, 4>{0, 0, 0, 0}.data(),
                               std::array<int32_t, 3>{1, 2, 3}.data(), 3);
    boxed->clear();
    evopic::drawInBox(program, boxes.data(), clip, boxed.get());
    uint32_t at[4] = {0, 0, 0, 0};
    for (at[0] = 0; at[0] < rows; ++at[0]) {
      for (at[1] = 0; at[1] < cols; ++at[1]) {
        const bool inside = clip.contains(at[0], at[1]);
        ASSERT_EQ(boxed->isFilled(at), inside && full->isFilled(at)) << at[0] << "," << at[1];
        if (!inside || !full->isFilled(at)) continue;
        unsigned nf, nb;
        const int32_t* vf = full->colorValuesAt(at, &nf);
        const int32_t* vb = boxed->colorValuesAt(at, &nb);
        // Values past a colour's slots read 0, however wide the cells are.
        std::vector<int32_t> f(vf, vf + nf), b(vb, vb + nb);
        f.resize(std::max(nf, nb));
        b.resize(std::max(nf, nb));
        ASSERT_EQ(f, b) << at[0] << "," << at[1];
      }
    }
  }
}
