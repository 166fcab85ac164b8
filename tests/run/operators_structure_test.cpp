// The structural operators on small programs with scripted draws.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "program/scope.h"
#include "tests/support/operator_bench.h"

using evopic::testsupport::OperatorBench;
using evopic::testsupport::point;
using evopic::testsupport::shapeOf;
using evopic::testsupport::whole;

namespace {

// Points told apart by their first coordinate.
Point* numbered(int n) { return point({n, 0}, {n, n, n}); }

// element around sub, with the first coordinate of every point directly below
// it (or below Concs under it) referring to element's variable.
ListObject* around(ListObject* element, PicturObject* sub) {
  std::function<void(PicturObject*)> link = [&](PicturObject* e) {
    if (e->classnameOf() == "Point") e->setValueToVariable(1, element->definedVariablePointer());
    if (e->classnameOf() == "Conc") {
      link(e->getNext(true));
      link(e->getNext(false));
    }
  };
  link(sub);
  element->insertObject(sub);
  return element;
}

// The first coordinates of the points, left to right, or -1 for a point whose
// first coordinate is a variable.
std::string pointsOf(const PicturObject* e) {
  if (e->classnameOf() == "Point")
    return std::to_string(e->getNumberOfValue() == 5 ? e->getValue(1) : -1);
  if (e->classnameOf() == "Conc")
    return pointsOf(e->getNext(true)) + " " + pointsOf(e->getNext(false));
  return pointsOf(e->getNext(true));
}

TEST(Operation4, RemovesTheElementAtTheDrawnObjectPoint) {
  struct Case {
    const char* name;
    std::function<PicturObject*()> parent;
    long double rFraction;
    std::string points;  // of the offered program; empty: the unchanged copy is refused
  };
  const Case cases[] = {
      {"Conc(A, B), r = 1", [] { return new Conc(numbered(1), numbered(2)); }, whole(1, 2), "2"},
      {"Conc(A, B), r = 2", [] { return new Conc(numbered(1), numbered(2)); }, 1.0L, "1"},
      {"Conc(A, B), r = 0", [] { return new Conc(numbered(1), numbered(2)); }, whole(0, 2), ""},
      {"Conc(Conc(A, B), C), r = 1",
       [] { return new Conc(new Conc(numbered(1), numbered(2)), numbered(3)); }, whole(1, 4),
       "2 3"},
      {"Conc(Conc(A, B), C), r = 3",
       [] { return new Conc(new Conc(numbered(1), numbered(2)), numbered(3)); }, whole(3, 4), "3"},
      {"a single point", [] { return numbered(1); }, 0.9L, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OperatorBench bench(c.parent());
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
    OperatorBench bench(new Conc(numbered(1), new Conc(numbered(2), numbered(3))));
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
    auto* area = new Area();
    auto* function = new Function(numbered(1), {});
    area->insertObject(function);
    function->getNext(true)->setValueToVariable(1, area->definedVariablePointer());
    OperatorBench bench(area);
    std::deque<long double> draws{0.5L, c.firstDraw};
    draws.insert(draws.end(), 9, 1.0L);
    EXPECT_EQ(bench.apply(11, draws), 1u);
    ASSERT_NE(bench.offspring(), nullptr);  // its slot refers to its own Area: never a duplicate
    EXPECT_EQ(shapeOf(bench.offspring()), c.shape);
    EXPECT_TRUE(evopic::isScopeSound(bench.offspring()));
  }
}

TEST(Operation11, DrawsTenTimesOnAProgramWithoutElements) {
  OperatorBench bench(new Conc(numbered(1), numbered(2)));
  EXPECT_EQ(bench.apply(11, std::deque<long double>(11, 0.5L)), 1u);
  EXPECT_EQ(bench.offspring(), nullptr);  // unchanged, refused as a duplicate
}

// Moves through the wrapper. A move that would leave a point outside the
// element whose variable it uses is void: the parent is offered again.
TEST(Operation15, MovesOrOffersTheParentAgain) {
  struct Case {
    const char* name;
    std::function<PicturObject*()> parent;
    int steps;
    long double mFraction;
    std::string shape;   // of the offered program
    std::string points;  // -1: a point whose first coordinate is a variable
  };
  const auto functionOverConc = [] {
    auto* f = new Function(new Conc(numbered(2), numbered(3)), {});
    f->getNext(true)->getNext(false)->setValueToVariable(1, f->definedVariablePointer());
    return new Conc(f, numbered(1));
  };
  const auto splitPair = [] {
    return new Conc(numbered(1),
                    new Conc(around(new Area(), numbered(2)), around(new Function(), numbered(3))));
  };
  const auto areaOverThree = [] {
    return around(new Area(), new Conc(numbered(1), new Conc(numbered(2), numbered(3))));
  };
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
    OperatorBench bench(c.parent());
    EXPECT_EQ(bench.apply(15, {0.5L, whole(static_cast<unsigned>(c.steps + 10), 30), c.mFraction}),
              1u);
    ASSERT_NE(bench.offspring(), nullptr);
    EXPECT_EQ(shapeOf(bench.offspring()), c.shape);
    EXPECT_EQ(pointsOf(bench.offspring()), c.points);
    EXPECT_TRUE(evopic::isScopeSound(bench.offspring()));
  }
}

}  // namespace
