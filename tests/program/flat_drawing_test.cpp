// Drawing, time need and greatness of the flat program against the plain
// recursive walk (tests/support/reference_walk.h) and a fresh count: on random
// programs with loops and functions (tests/support/random_arrays.h) drawn
// into pictures of several shapes, every cell and the distance to a target;
// the time need at limits it stops at and limits it does not, and where it
// stops, the totals it stops at.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "picture/PicturMatrix.h"
#include "program/Program.h"
#include "tests/support/flat_fixtures.h"
#include "tests/support/random_arrays.h"
#include "tests/support/reference_walk.h"

namespace {

using evopic::Program;
using evopic::textOf;
using evopic::testsupport::makeCanvas;
using evopic::testsupport::RandomArrays;
using evopic::testsupport::referenceDrawing;
using evopic::testsupport::referenceTimeNeed;
constexpr uint64_t kUncounted = evopic::testsupport::reference::kUncounted;

constexpr unsigned kPrograms = 2000;

// Both pictures hold the same colour, or nothing, in every cell.
void expectSameCells(const PicturMatrix& a, const PicturMatrix& b) {
  ASSERT_EQ(a.getNumberOfCells(), b.getNumberOfCells());
  uint32_t at[4];
  for (at[0] = 0; at[0] < a.getLength(0); ++at[0])
    for (at[1] = 0; at[1] < a.getLength(1); ++at[1])
      for (at[2] = 0; at[2] < a.getLength(2); ++at[2])
        for (at[3] = 0; at[3] < a.getLength(3); ++at[3]) {
          ASSERT_EQ(a.isFilled(at), b.isFilled(at)) << at[0] << "," << at[1] << "," << at[2];
          unsigned na, nb;
          const int32_t* va = a.colorValuesAt(at, &na);
          const int32_t* vb = b.colorValuesAt(at, &nb);
          ASSERT_EQ(na, nb);
          for (unsigned k = 0; k < na; ++k) ASSERT_EQ(va[k], vb[k]) << at[0] << "," << at[1];
        }
}

// A target of random colours for the distances.
std::unique_ptr<PicturMatrix> randomTarget(const PicturMatrix& shape, std::mt19937& rng) {
  std::unique_ptr<PicturMatrix> target = std::make_unique<PicturMatrix>(shape, false);
  uint32_t at[4] = {0, 0, 0, 0};
  for (at[0] = 0; at[0] < shape.getLength(0); ++at[0])
    for (at[1] = 0; at[1] < shape.getLength(1); ++at[1]) {
      const int32_t values[3] = {static_cast<int32_t>(rng() % 256),
                                 static_cast<int32_t>(rng() % 256),
                                 static_cast<int32_t>(rng() % 256)};
      target->setValuesOnPosition(at, values, 3);
    }
  return target;
}

// The time need at limit as the whole count says it must be: the whole
// (saturated at the unsigned range) where it is no more than limit, else
// past limit. A whole too long to count is past every limit below the
// passes it would walk.
void expectTimeNeed(const Program& program, uint64_t whole, uint32_t limit) {
  if (whole == kUncounted) {
    if (limit < evopic::testsupport::reference::kCountedPasses) {
      EXPECT_GT(program.getTimeNeed(limit), limit) << limit;
    }
  } else if (std::min<uint64_t>(whole, UINT32_MAX) <= limit) {
    EXPECT_EQ(program.getTimeNeed(limit), std::min<uint64_t>(whole, UINT32_MAX)) << limit;
  } else {
    EXPECT_GT(program.getTimeNeed(limit), limit) << limit;
  }
}

}  // namespace

TEST(FlatDrawing, DrawsWhatThePlainDrawingDrawsCellForCell) {
  // Pictures of the usual shape, one cell, one row, and one of three
  // dimensions, which points of three coordinates reach.
  const uint32_t shapes[][3] = {{12, 12, 1}, {1, 1, 1}, {1, 14, 1}, {5, 9, 2}};
  std::mt19937 rng(7);
  for (unsigned seed = 1; seed <= kPrograms; ++seed) {
    RandomArrays maker(seed);
    const Program program = maker.make(1 + maker.below(40));
    SCOPED_TRACE(textOf(program));
    const uint32_t* shape = shapes[seed % 4];
    auto plain = makeCanvas(shape[0], shape[1], shape[2]);
    auto byArray = makeCanvas(shape[0], shape[1], shape[2]);
    // Each canvas has been drawn into and cleared before, as the run's is.
    for (PicturMatrix* canvas : {plain.get(), byArray.get()}) {
      program.makeMatrix(canvas);
      canvas->clear();
    }
    referenceDrawing(program, plain.get());
    program.makeMatrix(byArray.get());
    expectSameCells(*plain, *byArray);
    const auto target = randomTarget(*plain, rng);
    EXPECT_EQ(target->distanceTo(*byArray), target->distanceToByWalk(*plain));
    EXPECT_EQ(target->distanceToByWalk(*byArray), target->distanceTo(*byArray));
    if (HasFailure()) return;
  }
}

TEST(FlatDrawing, TimeNeedAndGreatnessAsCountedAfresh) {
  for (unsigned seed = 1; seed <= kPrograms; ++seed) {
    RandomArrays maker(seed);
    const Program program = maker.make(1 + maker.below(40));
    SCOPED_TRACE(textOf(program));
    const evopic::Counts fresh = program.countAfresh(program.root());
    EXPECT_EQ(program.getGreatness(), fresh.values + fresh.variables + program.size());
    // Limits the count stops at, and, where the whole count is small, limits
    // it does not: then the count is the whole.
    const uint64_t whole = referenceTimeNeed(program);
    for (uint32_t limit :
         {0u, 1u, 6u, maker.below(200), maker.below(5000), 20000u, UINT32_MAX - 1, UINT32_MAX}) {
      expectTimeNeed(program, whole, limit);
    }
    if (HasFailure()) return;
  }
}

// Chains of Concs whose costs wait on loops that read a variable: counting
// stops once past the limit, at the totals below, and the sums along a chain
// saturate at the top of the range.
TEST(FlatDrawing, TimeNeedOfChainsOverLoopsStopsAndSaturates) {
  const struct {
    const char* text;
    // At the limits 0, 3, 7, 20, 1000000, UINT32_MAX - 1 and UINT32_MAX.
    uint32_t timeNeeds[7];
  } cases[] = {
      {"for(x1,{(0,1)},conc(p((0,0),(1)),conc(p((1,0),(1)),"
       "conc(p((2,0),(1)),for(x2,{(x1,2147483647)},p((x2,0),(1)))))))",
       {5, 5, 25, 37, 1000017, UINT32_MAX, UINT32_MAX}},
      {"for(x1,{(0,3)},conc(conc(for(x2,{(x1,2000000000)},p((x2),(1))),p((1),(1))),"
       "conc(p((2),(1)),for(x3,{(-2147483647,x1)},p((x3),(1))))))",
       {5, 5, 11, 23, 1000004, UINT32_MAX, UINT32_MAX}},
      {"conc(p((0),(1)),conc(fun(x1,{(1,2,1)},for(x2,{(0,x1)},p((x2),(1)))),"
       "conc(p((1),(1)),fun(x3,{(3,1,1)},for(x4,{(0,x3)},p((x4),(2)))))))",
       {3, 12, 18, 40, 40, 40, 40}},
  };
  const uint32_t limits[7] = {0, 3, 7, 20, 1000000, UINT32_MAX - 1, UINT32_MAX};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    Program program;
    ASSERT_TRUE(program.restore(in));
    for (int k = 0; k < 7; ++k) {
      EXPECT_EQ(program.getTimeNeed(limits[k]), c.timeNeeds[k]) << limits[k];
    }
    if (referenceTimeNeed(program) != kUncounted) {
      EXPECT_EQ(program.getTimeNeed(UINT32_MAX), referenceTimeNeed(program));
    }
  }
}

// The cases the rules single out, each against the plain walk.
TEST(FlatDrawing, LoopsAndFunctionsDrawAsThePlainDrawingDoes) {
  const char* const texts[] = {
      "for(x1,{(3,1)},p((x1,2),(1,2,3)))",
      "for(x1,{(1,3)},p((x1,x1),(x1,2,3)))",
      "fun(x1,{(1,-27,1),(1,2,1)},for(x2,{(x1,-3)},p((x2,1),(9,9,9))))",
      "for(x1,{(0,999)},p((0,x1),(1,1,1)))",
      "for(x1,{(0,1000)},p((0,x1),(1,1,1)))",
      "for(x1,{(1,2),(5,5)},p((x1,0),(4,4,4)))",
      "for(x1,_,p((1,1),(4,4,4)))",
      "fun(x1,_,p((x1,x1),(4,4,4)))",
      "fun(x1,{(1,5,1)},p((x1,1),(1,1,1)))",
      "fun(x1,{(1,7,1)},p((1,x1),(1,1,1)))",
      "fun(x1,{(2,3,2)},p((x1,1),(x1,1,1)))",
      "for(x1,{(-2147483647,2147483647)},p((x1,1),(1,2,3)))",
      "for(x1,{(2147483645,2147483647)},p((x1,1),(1,2,3)))",
      "for(x1,{(-1,4)},for(x2,{(x1,3)},p((x1,x2),(x1,x2,7))))",
      "for(x1,{(0,3)},conc(p((x1,0),(1,1,1)),p((0,0),(2,2,2))))",
      "for(x1,{(0,3)},conc(p((0,0),(2,2,2)),p((x1,0),(1,1,1))))",
      "for(x1,{(0,4)},for(x2,{(0,4)},p((x2,x2),(3,3,3))))",
      "for(x1,{(0,4)},for(x2,{(0,1)},p((3,x1),(3,3,3))))",
      "for(x1,{(0,2)},for(x2,{(5)},p((x1,x2),(3,3,3))))",
      "for(x1,{()},p((x1,0),(3)))",
      "fun(x1,{(4)},p((x1,0),(3)))",
      "conc(fun(x1,{(1,2,3)},p((x1,0),(1,1,1))),for(x2,{(0,4)},p((1,x2),(x2))))",
      // Parts that read no variable, passed over until the last pass, among
      // parts that do, all writing the same cells in turn.
      "for(x1,{(0,3)},conc(conc(p((0,0),(2,2,2)),p((1,0),(5,5,5))),"
      "conc(p((x1,0),(1,1,1)),fun(x2,{(1,2,1)},p((x2,x1),(x1,4,4))))))",
      "for(x1,{(0,2)},for(x2,{(0,2)},conc(p((x2,x1),(1,1,1)),"
      "conc(p((1,1),(2,2,2)),p((1,2),(x1,3,3))))))",
      "for(x1,{(0,2)},conc(p((x1,2),(1,1,1)),"
      "for(x2,{(0,3)},conc(p((0,2),(1,1,1)),p((1,0),(2,2,2))))))",
      "for(x1,{(3,0)},conc(for(x2,{(x1,1)},conc(p((x2,x2),(x1,x2,1)),p((1,1),(9,9,9)))),"
      "p((x1,1),(6,6,6))))",
      // A colour wider than the short buffer, following the loop.
      "for(x1,{(0,2)},p((x1,x1),(x1,1,2,3,4,5,6,7,8,9)))",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    std::istringstream in(text);
    Program program;
    ASSERT_TRUE(program.restore(in));
    auto plain = makeCanvas(9, 9), byArray = makeCanvas(9, 9);
    referenceDrawing(program, plain.get());
    program.makeMatrix(byArray.get());
    EXPECT_EQ(evopic::testsupport::drawnCells(*byArray), evopic::testsupport::drawnCells(*plain));
    const uint64_t whole = referenceTimeNeed(program);
    for (uint32_t limit : {0u, 5u, 40u, 1000u, 100000u}) expectTimeNeed(program, whole, limit);
  }
}

TEST(FlatDrawing, AProgramFarDeeperThanAStackIsDrawnAndMeasured) {
  // A chain of Concs as the whole-picture seed makes, with a loop at its
  // far end, so that drawing and measuring walk the whole chain.
  constexpr uint32_t kDepth = 200000;
  std::istringstream loop("for(x1,{(0,2)},p((x1,0),(7,7,7)))");
  Program program;
  ASSERT_TRUE(program.restore(loop));
  const evopic::Slot point[] = {
      evopic::Slot::head(2),  evopic::Slot::value(1), evopic::Slot::value(1), evopic::Slot::head(3),
      evopic::Slot::value(5), evopic::Slot::value(5), evopic::Slot::value(5)};
  for (uint32_t k = 0; k < kDepth; ++k) {
    program.append(evopic::NodeKind::kPoint, point, 7, 2);
    program.append(evopic::NodeKind::kConc, nullptr, 0, 0);
  }
  auto canvas = makeCanvas(3, 3);
  program.makeMatrix(canvas.get());
  EXPECT_EQ(evopic::testsupport::drawnCells(*canvas),
            "0,0,0,0=(7,7,7) 1,0,0,0=(7,7,7) 1,1,0,0=(5,5,5) 2,0,0,0=(7,7,7)");
  // 1 + 3 * 6 for the loop, 7 for each point and its Conc.
  EXPECT_EQ(program.getTimeNeed(UINT32_MAX), 19u + 7 * kDepth);
  EXPECT_EQ(program.getTimeNeed(100), 19u + 7 * 12);
}

// The drawing rules as fixed cells, on a picture of 4 x 4 x 2 x 2 cells:
// the cells past the edges left alone, a missing coordinate 0, the later
// point winning a cell, loops over each whole
// number of their ranges in turn (either order; more than 1000 numbers once,
// at the second bound; a missing bound 0), functions of the sum of c * b^e
// (b <= 0 adding nothing; exp(log(b) * e), which puts 5 just below).
TEST(FlatDrawing, DrawsTheCellsItsRulesSay) {
  const struct {
    const char* text;
    const char* cells;
  } cases[] = {
      {"p((3,2),(255,0,0))", "3,2,0,0=(255,0,0)"},
      {"p((-1,0),(1,1,1))", ""},
      {"p((0,4),(1,1,1))", ""},
      {"p((2),(5,6,7))", "2,0,0,0=(5,6,7)"},
      {"conc(p((0,0),(255,0,0)),p((0,0),(0,0,255)))", "0,0,0,0=(0,0,255)"},
      {"conc(p((0,0),(0,0,255)),p((0,0),(255,0,0)))", "0,0,0,0=(255,0,0)"},
      {"for(x1,{(1,3)},p((x1,0),(x1,1,1)))", "1,0,0,0=(1,1,1) 2,0,0,0=(2,1,1) 3,0,0,0=(3,1,1)"},
      {"for(x1,{(3,1)},p((x1,x1),(x1,1,1)))", "1,1,0,0=(1,1,1) 2,2,0,0=(2,1,1) 3,3,0,0=(3,1,1)"},
      {"for(x1,{(0,1000)},p((x1,0),(1,1,1)))", ""},
      {"for(x1,{(1000,0)},p((x1,0),(1,1,1)))", "0,0,0,0=(1,1,1)"},
      {"for(x1,{(1,2),(0,0),(2,1)},p((x1,3),(x1,9,9)))",
       "0,3,0,0=(0,9,9) 1,3,0,0=(1,9,9) 2,3,0,0=(2,9,9)"},
      {"for(x1,{(2)},p((x1,1),(x1,9,9)))", "0,1,0,0=(0,9,9) 1,1,0,0=(1,9,9) 2,1,0,0=(2,9,9)"},
      {"for(x1,_,p((1,1),(4,4,4)))", ""},
      {"fun(x1,{(3,4,1)},p((0,0),(x1,0,0)))", "0,0,0,0=(12,0,0)"},
      {"fun(x1,{(3,4,1),(2,1,7)},p((0,0),(x1,0,0)))", "0,0,0,0=(14,0,0)"},
      {"fun(x1,{(5,0,2),(5,-2,2)},p((x1,0),(7,7,7)))", "0,0,0,0=(7,7,7)"},
      {"fun(x1,{(1,5,1)},p((0,0),(x1,0,0)))", "0,0,0,0=(4,0,0)"},
      {"fun(x1,{(1,6,1)},p((0,0),(x1,0,0)))", "0,0,0,0=(6,0,0)"},
      {"fun(x1,{(2,3)},p((x1,0),(7,7,7)))", "2,0,0,0=(7,7,7)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Program program = evopic::testsupport::restored(c.text);
    auto canvas = makeCanvas(4, 4, 2, 2), plain = makeCanvas(4, 4, 2, 2);
    program.makeMatrix(canvas.get());
    referenceDrawing(program, plain.get());
    EXPECT_EQ(evopic::testsupport::drawnCells(*canvas), c.cells);
    EXPECT_EQ(evopic::testsupport::drawnCells(*plain), c.cells);
  }
}

// The time need as fixed totals: a Point 1 and one a slot, a Conc 1 and its
// children's (not asking the right child once the left one is past the
// limit), a Function 1, 3 a term and its sub-object's, its variable set
// first; an Area 1 and its sub-object's at each number of its ranges, with no
// cap of 1000, until the total is past the limit.
TEST(FlatDrawing, TimeNeedAtLimits) {
  const struct {
    const char* text;
    uint32_t limit, timeNeed;
  } cases[] = {
      {"conc(p((0,0),(0,0,0)),p((0,0),(0,0,0)))", 100, 13},
      {"conc(p((0,0),(0,0,0)),p((0,0),(0,0,0)))", 6, 13},
      {"conc(p((0,0),(0,0,0)),p((0,0),(0,0,0)))", 5, 6},
      {"conc(conc(p((1,2),(10,20,30)),p((3,4),(40,50,60))),p((5,6),(70,80,90)))", 13, 20},
      {"conc(conc(p((1,2),(10,20,30)),p((3,4),(40,50,60))),p((5,6),(70,80,90)))", 12, 13},
      {"for(x1,{(1,3)},p((0,0),(0,0,0)))", 100, 19},
      {"for(x1,{(3,1)},p((0,0),(0,0,0)))", 100, 19},
      {"for(x1,{(1,3)},p((0,0),(0,0,0)))", 10, 13},
      {"for(x1,{(1,3)},p((0,0),(0,0,0)))", 0, 7},
      {"for(x1,_,p((0,0),(0,0,0)))", 0, 1},
      {"for(x1,{(0,1000000)},p((0,0),(0,0,0)))", 100, 103},
      {"for(x1,{(2147483646,2147483647)},p((0,0),(0,0,0)))", 1000, 13},
      {"for(x1,{(1,3)},for(x2,{(1,x1)},p((0,0),(0,0,0))))", 1000, 40},
      {"fun(x1,{(1,1,1),(2,2,2)},p((0,0),(0,0,0)))", 0, 13},
      {"fun(x1,{(6,1,1)},for(x2,{(1,x1)},p((0,0),(0,0,0))))", 1000, 41},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Program program = evopic::testsupport::restored(c.text);
    EXPECT_EQ(program.getTimeNeed(c.limit), c.timeNeed) << c.limit;
  }
}
