// The function and area operators on small programs with scripted draws.

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "picture/PicturMatrix.h"
#include "tests/support/operator_bench.h"

using evopic::testsupport::OperatorBench;
using evopic::testsupport::whole;

namespace {

const std::string kPoint = "p((4,7),(10,20,30))";

// The cells a program draws on a 12 x 12 picture.
std::set<std::pair<uint32_t, uint32_t>> drawnCells(const evopic::Program& program) {
  const uint32_t size[4] = {12, 12, 1, 1};
  const unsigned limits[3] = {256, 256, 256};
  PicturMatrix canvas(size, 3, limits);
  program.makeMatrix(&canvas);
  std::set<std::pair<uint32_t, uint32_t>> cells;
  for (uint32_t row = 0; row < 12; ++row) {
    for (uint32_t column = 0; column < 12; ++column) {
      const uint32_t at[4] = {row, column, 0, 0};
      if (canvas.isFilled(at)) cells.insert({row, column});
    }
  }
  return cells;
}

// Operation9 and Operation10 on the point (4, 7 / 10, 20, 30) with v = 2 (x = 7).
TEST(WrappingOperators, NewElementReplacesTheDrawnConstant) {
  struct Case {
    const char* name;
    unsigned op;                        // its row in the operator table
    std::deque<long double> formDraws;  // t and what follows it
    // The new element around the point, whose second coordinate reads it.
    const char* offspring;
    std::set<std::pair<uint32_t, uint32_t>> cells;
  };
  const Case cases[] = {
      {"function (x, 1, r)",
       9,
       {0.25L, whole(6, 10)},
       "fun(x1,{(7,1,6)},p((4,x1),(10,20,30)))",
       {{4, 7}}},
      {"function (1, x, 1)", 9, {0.75L}, "fun(x1,{(1,7,1)},p((4,x1),(10,20,30)))", {{4, 6}}},
      {"area (x, x)", 10, {0.25L}, "for(x1,{(7,7)},p((4,x1),(10,20,30)))", {{4, 7}}},
      {"area (x - r1, x + r2)",
       10,
       {0.75L, whole(3, 10), whole(0, 10)},
       "for(x1,{(4,7)},p((4,x1),(10,20,30)))",
       {{4, 4}, {4, 5}, {4, 6}, {4, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OperatorBench bench(kPoint);
    std::deque<long double> draws{0.5L, whole(2, 5)};
    draws.insert(draws.end(), c.formDraws.begin(), c.formDraws.end());
    EXPECT_EQ(bench.apply(c.op, draws), 1u);
    ASSERT_NE(bench.offspring(), nullptr);
    EXPECT_EQ(bench.offspringText(), c.offspring);
    EXPECT_EQ(drawnCells(*bench.offspring()), c.cells);
  }
}

// The (x, 1, r) form gives exactly x, so the new program draws as its parent.
TEST(Operation9, ExactFormRendersLikeTheParent) {
  OperatorBench bench(kPoint);
  bench.apply(9, {0.5L, whole(2, 5), 0.25L, whole(6, 10)});
  ASSERT_NE(bench.offspring(), nullptr);
  EXPECT_EQ(drawnCells(*bench.offspring()), drawnCells(bench.parent()));
}

// Number 0 names no constant: x is 0 and nothing refers to the new variable.
TEST(WrappingOperators, NumberZeroWrapsAnUnchangedCopy) {
  struct Case {
    unsigned op;  // its row in the operator table
    std::deque<long double> draws;
    const char* offspring;
  };
  const Case cases[] = {
      {9, {0.5L, whole(0, 5), 0.25L, whole(3, 10)}, "fun(x1,{(0,1,3)},p((4,7),(10,20,30)))"},
      {10, {0.5L, whole(0, 5), 0.25L}, "for(x1,{(0,0)},p((4,7),(10,20,30)))"},
  };
  for (const Case& c : cases) {
    OperatorBench bench(kPoint);
    EXPECT_EQ(bench.apply(c.op, c.draws), 1u);
    EXPECT_EQ(bench.offspringText(), c.offspring);
  }
}

// A range around a constant at the end of the int range stays at that end.
TEST(Operation10, RangeAroundAnExtremeConstantSaturates) {
  struct Case {
    int x;
    int first, second;  // the range
  };
  const Case cases[] = {{INT_MIN, INT_MIN, INT_MIN + 2}, {INT_MAX, INT_MAX - 3, INT_MAX}};
  for (const Case& c : cases) {
    OperatorBench bench("p((4," + std::to_string(c.x) + "),(10,20,30))");
    bench.apply(10, {0.5L, whole(2, 5), 0.75L, whole(3, 10), whole(2, 10)});
    EXPECT_EQ(bench.offspringText(), "for(x1,{(" + std::to_string(c.first) + "," +
                                         std::to_string(c.second) + ")},p((4,x1),(10,20,30)))");
  }
}

// Operation12 and Operation13 append a drawn list vector to the element with
// the drawn number, or give up when no element has it.
TEST(ListVectorOperators, AppendToTheDrawnElement) {
  struct Case {
    const char* name;
    unsigned op;  // its row in the operator table
    bool area;    // the parent is Area( point ), else Function( point )
    std::deque<long double> draws;
    unsigned handed;
    const char* listVector;
  };
  const Case cases[] = {
      {"function term (9, 4, 2)",
       12,
       false,
       {whole(9, 10), whole(4, 5), whole(2, 3), 1.0L},
       1,
       "(9,4,2)"},
      {"function number 0",
       12,
       false,
       {whole(9, 10), whole(4, 5), whole(2, 3), whole(0, 1)},
       0,
       ""},
      {"no function", 12, true, {whole(1, 10), whole(1, 5), whole(1, 3), 0.5L}, 0, ""},
      {"area range from -5",
       13,
       true,
       {whole(0, 100), whole(5, 10), whole(2, 10), 1.0L},
       1,
       "(-5,2)"},
      {"area range around 60",
       13,
       true,
       {whole(60, 100), whole(9, 10), whole(9, 10), 1.0L},
       1,
       "(51,69)"},
      {"no area", 13, false, {whole(0, 100), whole(5, 10), whole(2, 10), 0.5L}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string kind = c.area ? "for" : "fun";
    OperatorBench bench(kind + "(x1,_," + kPoint + ")");
    std::deque<long double> draws{0.5L};
    draws.insert(draws.end(), c.draws.begin(), c.draws.end());
    EXPECT_EQ(bench.apply(c.op, draws), c.handed);
    if (c.handed == 0) {
      EXPECT_EQ(bench.run().getCreationCounter(), 1u);
      continue;
    }
    EXPECT_EQ(bench.offspringText(), kind + "(x1,{" + c.listVector + "}," + kPoint + ")");
    EXPECT_EQ(evopic::textOf(bench.parent()), kind + "(x1,_," + kPoint + ")");
  }
}

TEST(Operation12, NewTermAddsToTheFunctionsValue) {
  // The point reads the function's value, 9 * 4^2 (a power taken through
  // exp and log, cut to a whole row), as its first coordinate.
  OperatorBench bench("fun(x1,_,p((x1,7),(10,20,30)))");
  bench.apply(12, {0.5L, whole(9, 10), whole(4, 5), whole(2, 3), 1.0L});
  ASSERT_NE(bench.offspring(), nullptr);
  EXPECT_EQ(bench.offspringText(), "fun(x1,{(9,4,2)},p((x1,7),(10,20,30)))");
  const uint32_t size[4] = {200, 12, 1, 1};
  const unsigned limits[3] = {256, 256, 256};
  PicturMatrix canvas(size, 3, limits);
  bench.offspring()->makeMatrix(&canvas);
  std::vector<uint32_t> rows;
  for (uint32_t row = 0; row < 200; ++row) {
    const uint32_t at[4] = {row, 7, 0, 0};
    if (canvas.isFilled(at)) rows.push_back(row);
  }
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NEAR(rows[0], 144.0, 1.0);
}

TEST(Operation14, RemovesTheDrawnListVector) {
  struct Case {
    const char* name;
    unsigned vectors;  // list vectors of the parent Function
    long double kFraction;
    unsigned handed;
    size_t left;  // list vectors of the offered program
  };
  const Case cases[] = {
      {"no list vectors", 0, 0.5L, 1, 0},  // draws 0; the unchanged copy is refused
      {"second of two", 2, 1.0L, 1, 1},
      {"number 0", 2, whole(0, 2), 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string terms;
    for (unsigned i = 0; i < c.vectors; ++i) {
      terms += (i ? ",(" : "(") + std::to_string(i + 1) + ",0,0)";
    }
    OperatorBench bench("fun(x1," + (terms.empty() ? "_" : "{" + terms + "}") + "," + kPoint + ")");
    EXPECT_EQ(bench.apply(14, {0.5L, c.kFraction}), c.handed);
    if (c.vectors == c.left) {
      EXPECT_EQ(bench.offspring(), nullptr);  // unchanged: refused as a duplicate
      continue;
    }
    ASSERT_NE(bench.offspring(), nullptr);
    EXPECT_EQ(bench.offspringText(), c.left == 1 ? "fun(x1,{(1,0,0)}," + kPoint + ")"
                                                 : "fun(x1,{(1,0,0),(2,0,0)}," + kPoint + ")");
  }
}

}  // namespace
