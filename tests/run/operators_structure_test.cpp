// The structural operators on small programs with scripted draws.

#include <gtest/gtest.h>

#include <string>

#include "program/Program.h"
#include "program/structure_edits.h"
#include "tests/support/operator_bench.h"

using evopic::testsupport::OperatorBench;
using evopic::testsupport::shapeOf;
using evopic::testsupport::whole;

namespace {

// Points told apart by their first coordinate; the first coordinate reads
// variable `reads` instead where it is given ("x1").
std::string numbered(int n, const std::string& reads = "") {
  const std::string k = std::to_string(n);
  return "p((" + (reads.empty() ? k : reads) + ",0),(" + k + "," + k + "," + k + "))";
}
std::string conc(const std::string& left, const std::string& right) {
  return "conc(" + left + "," + right + ")";
}

// The first coordinates of the points, left to right (the array's order of
// points), or -1 for a point whose first coordinate is a variable.
std::string pointsOf(const evopic::Program* program) {
  std::string points;
  for (uint32_t i = 0; i < program->size(); ++i) {
    if (program->kind(i) != evopic::NodeKind::kPoint) continue;
    const evopic::Slot& first = program->slot(program->firstSlot(i) + 1);
    points += (points.empty() ? "" : " ") +
              std::to_string(first.isValue() ? static_cast<int>(first.constant) : -1);
  }
  return points;
}

TEST(Operation4, RemovesTheElementAtTheDrawnObjectPoint) {
  struct Case {
    const char* name;
    std::string parent;
    long double rFraction;
    std::string points;  // of the offered program; empty: the unchanged copy is refused
  };
  const Case cases[] = {
      {"Conc(A, B), r = 1", conc(numbered(1), numbered(2)), whole(1, 2), "2"},
      {"Conc(A, B), r = 2", conc(numbered(1), numbered(2)), 1.0L, "1"},
      {"Conc(A, B), r = 0", conc(numbered(1), numbered(2)), whole(0, 2), ""},
      {"Conc(Conc(A, B), C), r = 1", conc(conc(numbered(1), numbered(2)), numbered(3)), whole(1, 4),
       "2 3"},
      {"Conc(Conc(A, B), C), r = 3", conc(conc(numbered(1), numbered(2)), numbered(3)), whole(3, 4),
       "3"},
      {"a single point", numbered(1), 0.9L, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OperatorBench bench(c.parent);
    EXPECT_EQ(bench.apply(4, {0.5L, c.rFraction}), 1u);
    if (c.points.empty()) {
      EXPECT_EQ(bench.offspring(), nullptr);
      continue;
    }
    ASSERT_NE(bench.offspring(), nullptr);
    EXPECT_EQ(pointsOf(bench.offspring()), c.points);
  }
}

TEST(Operation16, SwapsTheChildrenOfTheDrawnConc) {
  struct Case {
    long double kFraction;
    std::string points;  // empty: unchanged, refused as a duplicate
  };
  const Case cases[] = {{whole(1, 2), "2 3 1"}, {1.0L, "1 3 2"}, {whole(0, 2), ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    OperatorBench bench(conc(numbered(1), conc(numbered(2), numbered(3))));
    EXPECT_EQ(bench.apply(16, {0.5L, c.kFraction}), 1u);
    if (c.points.empty()) {
      EXPECT_EQ(bench.offspring(), nullptr);
      continue;
    }
    ASSERT_NE(bench.offspring(), nullptr);
    EXPECT_EQ(pointsOf(bench.offspring()), c.points);
  }
}

// Area( Function( point ) ): the point uses the Area's variable, nothing uses
// the Function's. Move points: the Function 1, the Area 2.
TEST(Operation11, RemovesUnusedElementsButNeverTheRoot) {
  struct Case {
    const char* name;
    long double firstDraw;  // the other nine take the generator's maximum
    std::string shape;
  };
  const Case cases[] = {
      {"the root only", 1.0L, "Area(Function(Point))"},
      {"the function, then the root", whole(1, 2), "Area(Point)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OperatorBench bench("for(x1,_,fun(x2,_," + numbered(1, "x1") + "))");
    std::deque<long double> draws{0.5L, c.firstDraw};
    draws.insert(draws.end(), 9, 1.0L);
    EXPECT_EQ(bench.apply(11, draws), 1u);
    ASSERT_NE(bench.offspring(), nullptr);  // its slot refers to its own Area: never a duplicate
    EXPECT_EQ(shapeOf(*bench.offspring()), c.shape);
    EXPECT_TRUE(evopic::isScopeSound(*bench.offspring()));
  }
}

TEST(Operation11, DrawsTenTimesOnAProgramWithoutElements) {
  OperatorBench bench(conc(numbered(1), numbered(2)));
  EXPECT_EQ(bench.apply(11, std::deque<long double>(11, 0.5L)), 1u);
  EXPECT_EQ(bench.offspring(), nullptr);  // unchanged, refused as a duplicate
}

// Moves through the wrapper. A move that would leave a point outside the
// element whose variable it uses is void: the parent is offered again.
TEST(Operation15, MovesOrOffersTheParentAgain) {
  struct Case {
    const char* name;
    std::string parent;
    int steps;
    long double mFraction;
    std::string shape;   // of the offered program
    std::string points;  // -1: a point whose first coordinate is a variable
  };
  // Each Area/Function's variable read by the first coordinate of the points
  // marked below it.
  const std::string functionOverConc =
      conc("fun(x1,_," + conc(numbered(2), numbered(3, "x1")) + ")", numbered(1));
  const std::string splitPair = conc(numbered(1), conc("for(x1,_," + numbered(2, "x1") + ")",
                                                       "fun(x2,_," + numbered(3, "x2") + ")"));
  const std::string areaOverThree =
      "for(x1,_," + conc(numbered(1, "x1"), conc(numbered(2, "x1"), numbered(3, "x1"))) + ")";
  const Case cases[] = {
      {"one step deeper", functionOverConc, 1, 1.0L, "Conc(Conc(Point,Function(Point)),Point)",
       "2 -1 1"},
      {"no steps", functionOverConc, 0, 1.0L, "Conc(Function(Conc(Point,Point)),Point)", "2 -1 1"},
      {"move point 0", functionOverConc, 3, whole(0, 1), "Conc(Function(Conc(Point,Point)),Point)",
       "2 -1 1"},
      {"deeper, both sides split", areaOverThree, 1, 1.0L,
       "Conc(Area(Point),Area(Conc(Point,Point)))", "-1 -1 -1"},
      {"outward, would leave its point behind", splitPair, -1, whole(1, 2),
       "Conc(Point,Conc(Area(Point),Function(Point)))", "1 -1 -1"},
      {"deeper, the split copy would lose its points", areaOverThree, 2, 1.0L,
       "Area(Conc(Point,Conc(Point,Point)))", "-1 -1 -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OperatorBench bench(c.parent);
    EXPECT_EQ(bench.apply(15, {0.5L, whole(static_cast<unsigned>(c.steps + 10), 30), c.mFraction}),
              1u);
    ASSERT_NE(bench.offspring(), nullptr);
    EXPECT_EQ(shapeOf(*bench.offspring()), c.shape);
    EXPECT_EQ(pointsOf(bench.offspring()), c.points);
    EXPECT_TRUE(evopic::isScopeSound(*bench.offspring()));
  }
}

}  // namespace
