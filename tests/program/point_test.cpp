/*
 * Checks how a Point, the leaf of a program, counts, edits, draws, compares, copies, reads and
 * writes its position and colour. A slot holds either a constant or the address of a double, and
 * the two kinds are numbered separately. An edit that changes a slot's kind therefore shifts later
 * numbers, and calls within a test depend on their order. Variables are locals of the tests, so a
 * point sees their current value through the address.
 */
#include "program/Point.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "tests/support/program_fixtures.h"

namespace {

using evopic::testsupport::makeCanvas;
using evopic::testsupport::makePoint;
using evopic::testsupport::textOf;

// Takes over a raw pointer. The rows of a braced table need this because unique_ptr's constructor
// from a raw pointer is explicit.
std::unique_ptr<Point> own(Point* p) { return std::unique_ptr<Point>(p); }

TEST(Point, DefaultPointCountsAndMeasures) {
  Point p;
  EXPECT_EQ(p.getNumberOfValue(), 5u);
  EXPECT_EQ(p.getNumberOfVariable(), 0u);
  EXPECT_EQ(p.getGreatness(), 6u);
  EXPECT_EQ(p.getTimeNeed(0), 6u);
  EXPECT_EQ(p.getTimeNeed(1), 6u);
  EXPECT_EQ(textOf(&p), "p((0,0),(0,0,0))");

  // Greatness and time need are one more than the number of slots: 2 + 3 gives 6 above, 3 + 5
  // gives 9 here.
  std::unique_ptr<Point> wide(makePoint({1, 2, 3}, {4, 5, 6, 7, 8}));
  EXPECT_EQ(wide->getGreatness(), 9u);
  EXPECT_EQ(wide->getTimeNeed(0), 9u);
}

// Value numbers run through the position, then the colour.
TEST(Point, ValueNumbersRunThroughPositionThenColour) {
  std::unique_ptr<Point> p(makePoint({1, 2}, {3, 4, 5}));
  // Runs one past both ends: 0 and 6 must read as 0 and refuse the change, 1 to 5 must gain 10.
  for (unsigned n = 0; n <= 6; ++n) {
    SCOPED_TRACE(n);
    const bool exists = n >= 1 && n <= 5;
    EXPECT_EQ(p->getValue(n), exists ? static_cast<int>(n) : 0);
    EXPECT_EQ(p->changeValueAbout(n, 10), exists);
    EXPECT_EQ(p->getValue(n), exists ? static_cast<int>(n) + 10 : 0);
  }
  EXPECT_TRUE(p->setValueToValue(4, 200));
  EXPECT_EQ(textOf(p.get()), "p((11,12),(13,200,15))");
  EXPECT_FALSE(p->setValueToValue(6, 1));
  EXPECT_FALSE(p->setValueToVariable(6, nullptr));
}

TEST(Point, VariableSlotsShiftTheNumbering) {
  // The text here writes a variable as x followed by its value, so x7 means &x and x8 means &y;
  // different values keep them apart.
  double x = 7.0, y = 8.0, z = 9.0;
  std::unique_ptr<Point> p(makePoint({1, 2}, {3, 4, 5}));
  ASSERT_TRUE(p->setValueToVariable(1, &x));
  // Value 1 is now the second coordinate, value 2 the first component.
  EXPECT_EQ(p->getValue(1), 2);
  EXPECT_EQ(p->getValue(2), 3);
  EXPECT_EQ(p->getVariable(1), &x);
  ASSERT_TRUE(p->setValueToVariable(4, &y));  // colour component 3
  EXPECT_EQ(textOf(p.get()), "p((x7,2),(3,4,x8))");
  EXPECT_EQ(p->getNumberOfValue(), 3u);
  EXPECT_EQ(p->getNumberOfVariable(), 2u);
  EXPECT_EQ(p->getVariable(2), &y);
  EXPECT_EQ(p->getVariable(3), nullptr);

  // By slot number the call returns whether that variable slot exists; by address it returns how
  // many slots were redirected. The slots now read x and z, so z to x changes one slot and x to y
  // then changes both.
  EXPECT_TRUE(p->setVariableToVariable(2u, &z));
  EXPECT_TRUE(p->isUsedVariable(&z));
  EXPECT_TRUE(p->isUsedVariableInElement(&z));
  EXPECT_FALSE(p->isUsedVariable(&y));
  EXPECT_EQ(p->setVariableToVariable(&z, &x), 1u);
  EXPECT_EQ(p->setVariableToVariable(&x, &y), 2u);
  // This leaves a single variable slot, so the same call finds no variable 2 the second time.
  EXPECT_TRUE(p->setVariableToValue(2, 6));
  EXPECT_FALSE(p->setVariableToValue(2, 6));
  EXPECT_EQ(textOf(p.get()), "p((x8,2),(3,4,6))");
}

TEST(Point, Drawing) {
  // Coordinates are cut to whole numbers when drawn: 3.9 lands on 3, and 2^32 + 1 on 1, its low 32
  // bits.
  double fraction = 3.9, wrapped = 4294967297.0;  // 2^32 + 1
  struct Case {
    const char* name;
    std::unique_ptr<Point> point;
    std::string cells;
  };
  // Missing coordinates count as 0 and a fifth is ignored, so the 9 does not push its point off
  // the canvas. In "outside" the 4 is one past the last index, 3, of an extent of 4.
  Case cases[] = {
      {"truncated", own(makePoint({3, 2}, {255, 0, 0})), "3,2,0,0=(255,0,0)"},
      {"negative", own(makePoint({-1, 0}, {1, 1, 1})), ""},
      {"outside", own(makePoint({0, 4}, {1, 1, 1})), ""},
      {"three coordinates", own(makePoint({1, 2, 1}, {5, 6, 7})), "1,2,1,0=(5,6,7)"},
      {"one coordinate", own(makePoint({2}, {5, 6, 7})), "2,0,0,0=(5,6,7)"},
      {"fifth coordinate unused", own(makePoint({1, 1, 1, 1, 9}, {5, 6, 7})), "1,1,1,1=(5,6,7)"},
      {"low 32 bits", own(makePoint({0, 0}, {8, 8, 8})), "1,0,0,0=(8,8,8)"},
  };
  // Indexes 0 and 6 mean "truncated" and "low 32 bits"; a row inserted before them would attach
  // the variables to other points.
  cases[0].point->setValueToVariable(1, &fraction);
  cases[6].point->setValueToVariable(1, &wrapped);
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto canvas = makeCanvas(4, 4, 2, 2);
    c.point->makeMatrix(canvas.get());
    EXPECT_EQ(evopic::testsupport::drawnCells(*canvas), c.cells);
    // Drawing again changes nothing.
    c.point->makeMatrix(canvas.get());
    EXPECT_EQ(evopic::testsupport::drawnCells(*canvas), c.cells);
  }
}

TEST(Point, DrawingStoresTheColourAsItIsNow) {
  double shade = 17.5;
  std::unique_ptr<Point> p(makePoint({0, 0}, {1, 2, 3}));
  p->setValueToVariable(4, &shade);
  auto canvas = makeCanvas(1, 1);
  p->makeMatrix(canvas.get());
  // The cell already holds 17, cut from 17.5 when it was drawn. The new value must show up in
  // later drawings, but not on this canvas.
  shade = 99;
  EXPECT_EQ(evopic::testsupport::drawnCells(*canvas), "0,0,0,0=(1,17,3)");
  // The other drawing entries draw the point whatever the number.
  auto other = makeCanvas(1, 1);
  p->makeMatrixOfObject(other.get(), 7);
  EXPECT_EQ(evopic::testsupport::drawnCells(*other), "0,0,0,0=(1,99,3)");
  auto third = makeCanvas(1, 1);
  p->makeMatrixOfPoint(third.get(), 0);
  EXPECT_EQ(evopic::testsupport::drawnCells(*third), "0,0,0,0=(1,99,3)");
}

TEST(Point, EqualValue) {
  double x = 4.0;
  std::unique_ptr<Point> a(makePoint({1, 2}, {3, 4, 5}));
  std::unique_ptr<Point> b(makePoint({1, 2}, {3, 4, 5}));
  std::unique_ptr<Point> c(makePoint({1, 2}, {3, 4, 6}));
  std::unique_ptr<Point> shortColour(makePoint({1, 2}, {3, 4}));
  EXPECT_TRUE(a->equalValue(b.get()));
  EXPECT_FALSE(a->equalValue(c.get()));
  // The other point's vectors decide how many slots are compared.
  EXPECT_TRUE(a->equalValue(shortColour.get()));
  // Here five slots are to be compared and shortColour has four, so the last has no partner.
  EXPECT_FALSE(shortColour->equalValue(a.get()));
  // A variable is not equal to a constant holding its value.
  b->setValueToVariable(4, &x);
  // The constant in a and the variable in b now stand for the same number, so the kind of slot
  // alone makes them differ.
  a->setValueToValue(4, 4);
  EXPECT_FALSE(a->equalValue(b.get()));
  EXPECT_FALSE(b->equalValue(a.get()));

  Conc join(new Point(), new Point());
  Point plain;
  EXPECT_FALSE(plain.equalValue(&join));
  join.deleteObject();
}

TEST(Point, CopiesAreEqualAndIndependent) {
  double x = 2.0;
  std::unique_ptr<Point> source(makePoint({1, 2}, {3, 4, 5}));
  source->setValueToVariable(3, &x);
  // The number given to copyElement makes no difference on a leaf: 0 and 99 both copy the point.
  std::unique_ptr<Point> copies[] = {
      std::unique_ptr<Point>(source->copy()),
      std::unique_ptr<Point>(static_cast<Point*>(source->copyElement(0))),
      std::unique_ptr<Point>(static_cast<Point*>(source->copyElement(99))),
      std::make_unique<Point>(source->getPosition(), source->getColor())};
  for (auto& copy : copies) {
    EXPECT_TRUE(copy->equalValue(source.get()));
    EXPECT_EQ(copy->getVariable(1), &x);  // variables are shared
    copy->changeValueAbout(1, 5);
    EXPECT_EQ(source->getValue(1), 1);
  }

  Point target;
  target = source.get();
  EXPECT_TRUE(target.equalValue(source.get()));
  target.changeValueAbout(2, 1);
  EXPECT_EQ(source->getValue(2), 2);
  target = &target;  // assigning a point to itself keeps it
  EXPECT_EQ(textOf(&target), "p((1,3),(x2,4,5))");

  // Anything but a point leaves it alone.
  Conc join(new Point(), new Point());
  target = &join;
  EXPECT_EQ(textOf(&target), "p((1,3),(x2,4,5))");
  join.deleteObject();
}

TEST(Point, StructureOperationsOfALeaf) {
  std::unique_ptr<Point> p(makePoint({1, 2}, {3, 4, 5}));
  // Handed to calls that must refuse it, so it still belongs to the test, which deletes it at the
  // end.
  Point* other = new Point();
  double x = 0;
  EXPECT_EQ(p->getNumberOfListVectors(), 0u);
  EXPECT_EQ(p->getNumberOfMovePoints(), 0u);
  EXPECT_EQ(p->getNumberOfConc(), 0u);
  EXPECT_EQ(p->getNumberOfObjectPoints(), 0u);
  EXPECT_EQ(p->getNumberOfFunctions(), 0u);
  EXPECT_EQ(p->getNumberOfArea(), 0u);
  EXPECT_EQ(p->getNumberOfObjects(), 1u);
  EXPECT_EQ(p->getNumberOfPoints(), 1u);
  for (unsigned n : {0u, 1u, 2u}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(p->getObjectFrom(n), nullptr);
    EXPECT_EQ(p->getListVectorFrom(n), nullptr);
    EXPECT_EQ(p->getDefinedVariableFrom(n), nullptr);
    EXPECT_EQ(p->cutElement(n, true), nullptr);
    EXPECT_EQ(p->copy(n), nullptr);
    EXPECT_TRUE(p->getAllDefinedVariableOver(n).empty());
    EXPECT_TRUE(p->getAllDefinedVariableOverValue(n).empty());
    EXPECT_TRUE(p->getAllDefinedVariableOverVariable(n).empty());
    EXPECT_FALSE(p->insertObjectInObject(n, other, true));
    EXPECT_FALSE(p->overwriteObjectWithObject(n, other));
    EXPECT_FALSE(p->removeObject(n));
    EXPECT_FALSE(p->removeElement(n));
    EXPECT_FALSE(p->removeListVector(n));
    EXPECT_FALSE(p->flipObjects(n));
    EXPECT_FALSE(p->insertFunctionVector(n, nullptr));
    EXPECT_FALSE(p->insertAreaVector(n, nullptr));
    EXPECT_FALSE(p->moveElement(n, 1));
    EXPECT_EQ(p->partObjectToPointPartObject(n), 1u);
    EXPECT_EQ(p->movePointToObjectPoint(n), 0u);
  }
  unsigned m = 1;
  int steps = -1;
  EXPECT_FALSE(p->moveElementTo(m, other, steps));
  EXPECT_EQ(p->pointPartObjectToPartObject(5), 3u);
  // The result is the number less 2 in unsigned arithmetic, so 5 gives 3 and 0 wraps to 2^32 - 2.
  EXPECT_EQ(p->pointPartObjectToPartObject(0), 4294967294u);
  EXPECT_EQ(p->getNext(true), nullptr);
  EXPECT_EQ(p->getNext(false), nullptr);
  EXPECT_FALSE(p->insertObject(other));
  EXPECT_FALSE(p->isDeletableElement());
  EXPECT_FALSE(p->isUsedVariableInElement(&x));
  EXPECT_TRUE(p->hasUnderAllObjects());
  // On a leaf this leaves the point itself usable, and the unique_ptr still has to delete it.
  p->deleteObject();
  EXPECT_EQ(textOf(p.get()), "p((1,2),(3,4,5))");
  delete other;
}

TEST(Point, Text) {
  struct Case {
    const char* text;
    bool ok;
    const char* stored;  // after reading, when it was read
  };
  // Reading keeps at most two coordinates and three colour components and drops the rest; shorter
  // lists stay short, as (4) and (7) show.
  const Case cases[] = {
      {"p((0,0),(0,0,0))", true, "p((0,0),(0,0,0))"},
      {"p( ( 1 , 2 ) , ( 3,4,5 ) )", true, "p((1,2),(3,4,5))"},
      {"p((-1,2,3),(4))", true, "p((-1,2),(4))"},
      {"p((7),(1,2,3,4))", true, "p((7),(1,2,3))"},
      {"p(7,(1,2,3))", false, nullptr},
      {"p((1,2),9)", false, nullptr},
      {"p((1,2),(3,4,5)", false, nullptr},
      {"p((1,2)", false, nullptr},
      {"p(", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    // Reading has two stages: this call makes the element from the tag, and restore reads the
    // rest. The broken texts therefore still give a Point and fail in the second stage.
    std::unique_ptr<PicturObject> e(PicturObject::restoreElementTyp(in));
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->classnameOf(), "Point");
    VariableList variables;
    EXPECT_EQ(e->restore(in, variables), c.ok);
    if (c.ok) {
      EXPECT_EQ(textOf(e.get()), c.stored);
    }
  }
}

TEST(Point, TextFindsVariablesInTheList) {
  double one = 1.0, two = 2.0;
  VariableList variables{&one, &two};
  // The text starts after the tag "p(", which restore does not read itself. x2 picks the second
  // entry of the list; x5 has no entry and becomes the constant 0.
  std::istringstream in("(x2,3),(x1,x5,0))");
  Point p;
  ASSERT_TRUE(p.restore(in, variables));
  EXPECT_EQ(p.getVariable(1), &two);
  EXPECT_EQ(p.getVariable(2), &one);
  EXPECT_EQ(textOf(&p), "p((x2,3),(x1,0,0))");
}

}  // namespace
