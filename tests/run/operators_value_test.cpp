// The value and variable operators on small programs with scripted draws.

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/operator_bench.h"

using evopic::testsupport::OperatorBench;
using evopic::testsupport::point;
using evopic::testsupport::whole;

namespace {

std::vector<int> valuesOf(const PicturObject& program) {
  std::vector<int> values;
  for (unsigned n = 1; n <= program.getNumberOfValue(); ++n) values.push_back(program.getValue(n));
  return values;
}

// Function( Area( point ) ) around the point (0, 1 / 10, 20, 30). The first
// linkedSlots position slots refer to the Function's variable.
struct NestedProgram {
  Point* leaf = point({0, 1}, {10, 20, 30});
  Function* function = new Function(new Area(leaf, {}), {});
  explicit NestedProgram(unsigned linkedSlots) {
    for (unsigned i = 0; i < linkedSlots; ++i) {
      leaf->setValueToVariable(1, function->definedVariablePointer());
    }
  }
};

// The defined variable of the first Area and Function met going down from root.
const double* variableOfKind(const PicturObject* root, std::string_view kind) {
  for (const PicturObject* e = root; e != nullptr; e = e->getNext(true)) {
    if (e->classnameOf() == kind)
      return static_cast<const ListObject*>(e)->definedVariablePointer();
  }
  return nullptr;
}

const Point* innermostPoint(const PicturObject* root) {
  while (root->classnameOf() != "Point") root = root->getNext(true);
  return static_cast<const Point*>(root);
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
    OperatorBench bench(point({4, 7}, {10, 20, 30}));
    const long double dFraction = c.dDraw == 40 ? 1.0L : whole(c.dDraw, 40);
    EXPECT_EQ(bench.apply(5, {0.5L, whole(c.v, 5), dFraction}), 1u);
    ASSERT_NE(bench.offspring(), nullptr);
    EXPECT_EQ(valuesOf(*bench.offspring()), c.expected);
    EXPECT_EQ(valuesOf(*bench.parent()), (std::vector<int>{4, 7, 10, 20, 30}));
  }
}

TEST(Operation5, NumberZeroHandsOverAnUnchangedCopy) {
  OperatorBench bench(point({4, 7}, {10, 20, 30}));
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
    std::string_view slot1Kind;  // whose variable slot 1 refers to afterwards
  };
  const Case cases[] = {
      {1, 0.66L, true, 1, "Function"},  // v = 0.99 -> 0
      {1, 0.67L, false, 0, ""},         // v = 1.005 -> 1, nothing in scope
      {2, 0.6L, true, 1, "Area"},       // v = 1.5 -> 1, the innermost variable
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.linkedSlots << " slots, fraction " << static_cast<double>(c.vFraction));
    NestedProgram program(c.linkedSlots);
    OperatorBench bench(program.function);
    std::deque<long double> draws{0.5L, c.vFraction};
    if (c.drawsK) draws.push_back(whole(0, 2));
    EXPECT_EQ(bench.apply(6, draws), c.handed);
    if (c.handed == 0) continue;
    ASSERT_NE(bench.offspring(), nullptr);
    const PicturObject* child = bench.offspring();
    EXPECT_EQ(innermostPoint(child)->getVariable(1), variableOfKind(child, c.slot1Kind));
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
    OperatorBench bench(point({4, 7}, {10, 20, 30}));
    const long double v = c.slots == 0 ? 0.5L : whole(2, c.slots);
    EXPECT_EQ(bench.apply(c.op, {0.5L, v}), 0u);
    EXPECT_EQ(bench.run().getCreationCounter(), 1u);
  }
}

// Function( Area( point ) ) with five value slots: at value 3 the Area's
// variable comes first, the Function's second.
TEST(Operation7, PicksInnermostVariableFirst) {
  struct Case {
    unsigned k;
    std::string_view expectedKind;
  };
  const Case cases[] = {
      {0, "Area"}, {1, "Function"}, {2, "Area"}};  // 2: the maximum wraps to the first
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "k = " << c.k);
    NestedProgram program(0);
    OperatorBench bench(program.function);
    const long double k = c.k == 2 ? 1.0L : whole(c.k, 2);
    EXPECT_EQ(bench.apply(7, {0.5L, whole(3, 5), k}), 1u);
    ASSERT_NE(bench.offspring(), nullptr);
    const Point* leaf = innermostPoint(bench.offspring());
    // Value 3 is the first colour slot; it is now the point's only variable slot.
    EXPECT_EQ(leaf->getNumberOfValue(), 4u);
    EXPECT_EQ(leaf->getVariable(1), variableOfKind(bench.offspring(), c.expectedKind));
    EXPECT_EQ(leaf->getColor().getNumberOfVariable(), 1u);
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
    NestedProgram program(1);
    OperatorBench bench(program.function);
    EXPECT_EQ(bench.apply(8, {0.5L, 1.0L, c.cFraction}), 1u);
    ASSERT_NE(bench.offspring(), nullptr);
    const PicturObject* child = bench.offspring();
    EXPECT_EQ(child->getNumberOfVariable(), 0u);
    EXPECT_EQ(child->getValue(1), c.expected);
    EXPECT_EQ(bench.parent()->getNumberOfVariable(), 1u);
  }
}

TEST(Operation8, NumberZeroOnAProgramWithoutVariables) {
  OperatorBench bench(point({4, 7}, {10, 20, 30}));
  EXPECT_EQ(bench.apply(8, {0.5L, 0.5L, whole(3, 50)}), 1u);
  EXPECT_EQ(bench.offspring(), nullptr);  // unchanged, refused as a duplicate
}

}  // namespace
