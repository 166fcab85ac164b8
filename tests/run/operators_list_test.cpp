// The function and area operators on small programs with scripted draws.

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>
#include <vector>

#include "picture/PicturMatrix.h"
#include "tests/support/operator_bench.h"

using evopic::testsupport::OperatorBench;
using evopic::testsupport::point;
using evopic::testsupport::whole;

namespace {

std::vector<int> slotsOf(const Vector& vector) {
  std::vector<int> values;
  for (unsigned n = 1; n <= vector.getNumberOfValue(); ++n) values.push_back(vector.getValue(n));
  return values;
}

// The cells a program draws on a 12 x 12 picture.
std::set<std::pair<uint32_t, uint32_t>> drawnCells(const PicturObject& program) {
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

const ListObject& asList(const PicturObject* element) {
  return *static_cast<const ListObject*>(element);
}

// Operation9 and Operation10 on the point (4, 7 / 10, 20, 30) with v = 2 (x = 7).
TEST(WrappingOperators, NewElementReplacesTheDrawnConstant) {
  struct Case {
    const char* name;
    unsigned op;                        // its row in the operator table
    std::deque<long double> formDraws;  // t and what follows it
    std::string_view kind;
    std::vector<int> listVector;
    std::set<std::pair<uint32_t, uint32_t>> cells;
  };
  const Case cases[] = {
      {"function (x, 1, r)", 9, {0.25L, whole(6, 10)}, "Function", {7, 1, 6}, {{4, 7}}},
      {"function (1, x, 1)", 9, {0.75L}, "Function", {1, 7, 1}, {{4, 6}}},
      {"area (x, x)", 10, {0.25L}, "Area", {7, 7}, {{4, 7}}},
      {"area (x - r1, x + r2)",
       10,
       {0.75L, whole(3, 10), whole(0, 10)},
       "Area",
       {4, 7},
       {{4, 4}, {4, 5}, {4, 6}, {4, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OperatorBench bench(point({4, 7}, {10, 20, 30}));
    std::deque<long double> draws{0.5L, whole(2, 5)};
    draws.insert(draws.end(), c.formDraws.begin(), c.formDraws.end());
    EXPECT_EQ(bench.apply(c.op, draws), 1u);
    ASSERT_NE(bench.offspring(), nullptr);
    const PicturObject* child = bench.offspring();
    ASSERT_EQ(child->classnameOf(), c.kind);
    const ListObject& element = asList(child);
    ASSERT_EQ(element.getVectorList()->size(), 1u);
    EXPECT_EQ(slotsOf(*element.getVectorList()->front()), c.listVector);
    const PicturObject* leaf = child->getNext(true);
    EXPECT_EQ(leaf->getVariable(1), element.definedVariablePointer());
    EXPECT_EQ(leaf->getNumberOfValue(), 4u);
    EXPECT_EQ(drawnCells(*child), c.cells);
  }
}

// The (x, 1, r) form gives exactly x, so the new program draws as its parent.
TEST(Operation9, ExactFormRendersLikeTheParent) {
  OperatorBench bench(point({4, 7}, {10, 20, 30}));
  bench.apply(9, {0.5L, whole(2, 5), 0.25L, whole(6, 10)});
  ASSERT_NE(bench.offspring(), nullptr);
  EXPECT_EQ(drawnCells(*bench.offspring()), drawnCells(*bench.parent()));
}

// Number 0 names no constant: x is 0 and nothing refers to the new variable.
TEST(WrappingOperators, NumberZeroWrapsAnUnchangedCopy) {
  struct Case {
    unsigned op;  // its row in the operator table
    std::deque<long double> draws;
    std::vector<int> listVector;
  };
  const Case cases[] = {
      {9, {0.5L, whole(0, 5), 0.25L, whole(3, 10)}, {0, 1, 3}},
      {10, {0.5L, whole(0, 5), 0.25L}, {0, 0}},
  };
  for (const Case& c : cases) {
    OperatorBench bench(point({4, 7}, {10, 20, 30}));
    EXPECT_EQ(bench.apply(c.op, c.draws), 1u);
    ASSERT_NE(bench.offspring(), nullptr);
    const ListObject& element = asList(bench.offspring());
    EXPECT_EQ(slotsOf(*element.getVectorList()->front()), c.listVector);
    EXPECT_EQ(element.getNumberOfVariable(), 0u);
    EXPECT_TRUE(element.getNext(true)->equalValue(bench.parent()));
  }
}

// A range around a constant at the end of the int range stays at that end.
TEST(Operation10, RangeAroundAnExtremeConstantSaturates) {
  struct Case {
    int x;
    std::vector<int> expected;
  };
  const Case cases[] = {{INT_MIN, {INT_MIN, INT_MIN + 2}}, {INT_MAX, {INT_MAX - 3, INT_MAX}}};
  for (const Case& c : cases) {
    OperatorBench bench(point({4, c.x}, {10, 20, 30}));
    bench.apply(10, {0.5L, whole(2, 5), 0.75L, whole(3, 10), whole(2, 10)});
    ASSERT_NE(bench.offspring(), nullptr);
    EXPECT_EQ(slotsOf(*asList(bench.offspring()).getVectorList()->front()), c.expected);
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
    std::vector<int> listVector;
  };
  const Case cases[] = {
      {"function term (9, 4, 2)",
       12,
       false,
       {whole(9, 10), whole(4, 5), whole(2, 3), 1.0L},
       1,
       {9, 4, 2}},
      {"function number 0",
       12,
       false,
       {whole(9, 10), whole(4, 5), whole(2, 3), whole(0, 1)},
       0,
       {}},
      {"no function", 12, true, {whole(1, 10), whole(1, 5), whole(1, 3), 0.5L}, 0, {}},
      {"area range from -5",
       13,
       true,
       {whole(0, 100), whole(5, 10), whole(2, 10), 1.0L},
       1,
       {-5, 2}},
      {"area range around 60",
       13,
       true,
       {whole(60, 100), whole(9, 10), whole(9, 10), 1.0L},
       1,
       {51, 69}},
      {"no area", 13, false, {whole(0, 100), whole(5, 10), whole(2, 10), 0.5L}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PicturObject* leaf = point({4, 7}, {10, 20, 30});
    PicturObject* parent =
        c.area ? static_cast<PicturObject*>(new Area(leaf, {})) : new Function(leaf, {});
    OperatorBench bench(parent);
    std::deque<long double> draws{0.5L};
    draws.insert(draws.end(), c.draws.begin(), c.draws.end());
    EXPECT_EQ(bench.apply(c.op, draws), c.handed);
    if (c.handed == 0) {
      EXPECT_EQ(bench.run().getCreationCounter(), 1u);
      continue;
    }
    ASSERT_NE(bench.offspring(), nullptr);
    const ListObject& element = asList(bench.offspring());
    ASSERT_EQ(element.getVectorList()->size(), 1u);
    EXPECT_EQ(slotsOf(*element.getVectorList()->front()), c.listVector);
    EXPECT_TRUE(asList(bench.parent()).getVectorList()->empty());
  }
}

TEST(Operation12, NewTermAddsToTheFunctionsValue) {
  OperatorBench bench(new Function(point({4, 7}, {10, 20, 30}), {}));
  bench.apply(12, {0.5L, whole(9, 10), whole(4, 5), whole(2, 3), 1.0L});
  ASSERT_NE(bench.offspring(), nullptr);
  EXPECT_NEAR(static_cast<const Function*>(bench.offspring())->computeValue(), 144.0, 1e-9);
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
    Function* parent = new Function(point({4, 7}, {10, 20, 30}), {});
    for (unsigned i = 0; i < c.vectors; ++i) {
      auto* term = new UnderFunction();
      term->setValueToValue(1, static_cast<int>(i) + 1);
      parent->insertVector(term);
    }
    OperatorBench bench(parent);
    EXPECT_EQ(bench.apply(14, {0.5L, c.kFraction}), c.handed);
    if (c.vectors == c.left) {
      EXPECT_EQ(bench.offspring(), nullptr);  // unchanged: refused as a duplicate
      continue;
    }
    ASSERT_NE(bench.offspring(), nullptr);
    const auto& list = *asList(bench.offspring()).getVectorList();
    ASSERT_EQ(list.size(), c.left);
    EXPECT_EQ(slotsOf(*list.front()), (std::vector<int>{1, 0, 0}));
  }
}

}  // namespace
