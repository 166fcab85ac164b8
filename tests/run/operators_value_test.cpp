// The value and variable operators on small programs with scripted draws.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/numbering.h"
#include "tests/support/operator_bench.h"

using evopic::testsupport::OperatorBench;
using evopic::testsupport::whole;

namespace {

std::vector<int> valuesOf(const evopic::Program& program) {
  std::vector<int> values;
  for (uint32_t n = 1; n <= program.node(program.root()).counts.values; ++n) {
    values.push_back(evopic::getValue(program, n));
  }
  return values;
}

const std::string kPoint = "p((4,7),(10,20,30))";

// Function( Area( point ) ) around the point (0, 1 / 10, 20, 30). The first
// linkedSlots position slots read the Function's variable.
std::string nestedProgram(unsigned linkedSlots) {
  const std::string position = linkedSlots == 0 ? "(0,1)" : linkedSlots == 1 ? "(x1,1)" : "(x1,x1)";
  return "fun(x1,_,for(x2,_,p(" + position + ",(10,20,30))))";
}

TEST(Operation5, ShiftsTheDrawnConstant) {
  struct Case {
    unsigned v;
    unsigned dDraw;  // d = dDraw - 20
    std::vector<int> expected;
  };
  const Case cases[] = {
      {4, 5, {4, 7, 10, 5, 30}},     // position first: value 4 is the second colour slot
      {2, 5, {4, -8, 10, 20, 30}},   // the same shift on the second coordinate
      {5, 39, {4, 7, 10, 20, 49}},   // the largest ordinary shift, +19
      {1, 40, {24, 7, 10, 20, 30}},  // +20 only at the generator's maximum
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "v = " << c.v << ", d = " << int(c.dDraw) - 20);
    OperatorBench bench(kPoint);
    const long double dFraction = c.dDraw == 40 ? 1.0L : whole(c.dDraw, 40);
    EXPECT_EQ(bench.apply(5, {0.5L, whole(c.v, 5), dFraction}), 1u);
    ASSERT_NE(bench.offspring(), nullptr);
    EXPECT_EQ(valuesOf(*bench.offspring()), c.expected);
    EXPECT_EQ(valuesOf(bench.parent()), (std::vector<int>{4, 7, 10, 20, 30}));
  }
}

TEST(Operation5, NumberZeroHandsOverAnUnchangedCopy) {
  OperatorBench bench(kPoint);
  // The unchanged copy is offered and refused as a duplicate.
  EXPECT_EQ(bench.apply(5, {0.5L, whole(0, 5), whole(0, 40)}), 1u);
  EXPECT_EQ(bench.offspring(), nullptr);
}

// The slot number comes from getRandom(n + 0.5): with one variable slot, 0
// takes two thirds of the range. The last slot never sees a variable in scope
// (the scope lists compare strictly), so drawing it offers nothing; number 0
// has variables in scope but names no slot, so an unchanged copy is offered.
TEST(Operation6, RedirectsADrawnVariableSlot) {
  struct Case {
    unsigned linkedSlots;
    long double vFraction;
    bool drawsK;
    unsigned handed;
    const char* offspring;  // slot 1 reads the Function's x1 or the Area's x2
  };
  const Case cases[] = {
      {1, 0.66L, true, 1, "fun(x1,_,for(x2,_,p((x1,1),(10,20,30))))"},  // v = 0.99 -> 0
      {1, 0.67L, false, 0, ""},  // v = 1.005 -> 1, nothing in scope
      {2, 0.6L, true, 1, "fun(x1,_,for(x2,_,p((x2,x1),(10,20,30))))"},  // v = 1.5 -> 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.linkedSlots << " slots, fraction " << static_cast<double>(c.vFraction));
    OperatorBench bench(nestedProgram(c.linkedSlots));
    std::deque<long double> draws{0.5L, c.vFraction};
    if (c.drawsK) draws.push_back(whole(0, 2));
    EXPECT_EQ(bench.apply(6, draws), c.handed);
    if (c.handed == 0) continue;
    EXPECT_EQ(bench.offspringText(), c.offspring);
  }
}

// Without any Area or Function no variable is in scope: nothing is offered.
TEST(ValueOperators, GiveUpWithoutVariablesInScope) {
  struct Case {
    const char* name;
    unsigned op;     // its row in the operator table
    unsigned slots;  // the count the number is drawn from
  };
  const Case cases[] = {{"Operation6", 6, 0}, {"Operation7", 7, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OperatorBench bench(kPoint);
    const long double v = c.slots == 0 ? 0.5L : whole(2, c.slots);
    EXPECT_EQ(bench.apply(c.op, {0.5L, v}), 0u);
    EXPECT_EQ(bench.run().getCreationCounter(), 1u);
  }
}

// Function( Area( point ) ) with five value slots: at value 3 the Area's
// variable comes first, the Function's second. Value 3 is the first colour
// slot; it becomes the point's only variable slot.
TEST(Operation7, PicksInnermostVariableFirst) {
  struct Case {
    unsigned k;
    const char* offspring;
  };
  const Case cases[] = {
      {0, "fun(x1,_,for(x2,_,p((0,1),(x2,20,30))))"},
      {1, "fun(x1,_,for(x2,_,p((0,1),(x1,20,30))))"},
      {2, "fun(x1,_,for(x2,_,p((0,1),(x2,20,30))))"},  // 2: the maximum wraps to the first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "k = " << c.k);
    OperatorBench bench(nestedProgram(0));
    const long double k = c.k == 2 ? 1.0L : whole(c.k, 2);
    EXPECT_EQ(bench.apply(7, {0.5L, whole(3, 5), k}), 1u);
    EXPECT_EQ(bench.offspringText(), c.offspring);
  }
}

TEST(Operation8, TurnsVariableSlotIntoConstant) {
  struct Case {
    long double cFraction;
    int expected;
  };
  const Case cases[] = {{whole(0, 50), 0}, {whole(49, 50), 49}, {1.0L, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "c = " << c.expected);
    OperatorBench bench(nestedProgram(1));
    EXPECT_EQ(bench.apply(8, {0.5L, 1.0L, c.cFraction}), 1u);
    EXPECT_EQ(bench.offspringText(),
              "fun(x1,_,for(x2,_,p((" + std::to_string(c.expected) + ",1),(10,20,30))))");
    EXPECT_EQ(evopic::textOf(bench.parent()), nestedProgram(1));
  }
}

TEST(Operation8, NumberZeroOnAProgramWithoutVariables) {
  OperatorBench bench(kPoint);
  EXPECT_EQ(bench.apply(8, {0.5L, 0.5L, whole(3, 50)}), 1u);
  EXPECT_EQ(bench.offspring(), nullptr);  // unchanged, refused as a duplicate
}

}  // namespace
