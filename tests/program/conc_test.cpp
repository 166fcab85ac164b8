/*
 * Checks a join of two subtrees, Conc, against small hand-built trees: its counts, its several
 * numbering schemes, editing, copying, drawing and reading from text. Most tests walk a table of
 * cases, build a fresh tree for each case because the calls change it, and compare the result as
 * text. T is Conc(Conc(P1, P2), P3) and V is Conc(P3, Conc(P1, P2)), so the same inner join is met
 * once on the left and once on the right. The numbering differs between groups of methods, so a
 * number valid for one call may name another element, or none, in the next.
 */
#include "program/Conc.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "program/Area.h"
#include "program/Function.h"
#include "program/Point.h"
#include "tests/support/program_fixtures.h"

namespace {

using namespace evopic::testsupport;

// The expected texts are composed from the points' texts, so kT and kV must stay below kC1, which
// they read while the globals are initialised.
const std::string kC1 = concText(kP1, kP2);
const std::string kT = concText(kC1, kP3);
const std::string kV = concText(kP3, kC1);

// Cells drawn by the sample points on an 8 x 8 canvas.
const std::string kCellP1 = "1,2,0,0=(10,20,30)";
// A cell is written as four coordinates and its colour; a point with two coordinates leaves the
// last two at 0.
const std::string kCellP2 = "3,4,0,0=(40,50,60)";
const std::string kCellP3 = "5,6,0,0=(70,80,90)";

// Both points are new and pass to the join; the caller owns the result and normally puts it in a
// Tree.
Conc* defaultJoin() { return new Conc(new Point(), new Point()); }

// Each call draws on its own new canvas, so two drawings compared in one test cannot leave cells
// to each other.
std::string drawn(const std::function<void(PicturMatrix*)>& draw) {
  auto canvas = makeCanvas(8, 8);
  draw(canvas.get());
  return drawnCells(*canvas);
}

// Descends through Conc nodes alone: an Area or Function would be recorded but not what lies below
// it. A null child is skipped, so joins that have lost a child can be walked too.
void collectNodes(const PicturObject* e, std::set<const PicturObject*>& nodes) {
  if (!e) return;
  nodes.insert(e);
  if (e->classnameOf() == "Conc") {
    collectNodes(e->getNext(true), nodes);
    collectNodes(e->getNext(false), nodes);
  }
}

// Pins how a join adds up its children. Greatness is both children's plus 1 for the join: 6 + 6 +
// 1 = 13 for two points, 13 + 6 + 1 = 20 for T, 20 + 20 + 1 = 41 for both samples. Object points
// count the elements below the root, so they are one less than the objects. A join has no values
// of its own: 3 points of 5 values give 15.
TEST(Conc, Counts) {
  struct Case {
    const char* name;
    PicturObject* tree;
    unsigned objects, concs, points, objectPoints, greatness, values;
  };
  // The trees are built here as raw pointers and are owned by nobody until the loop wraps each in
  // a Tree, so the loop must reach every case.
  Case cases[] = {
      {"Conc(P, P) of default points", defaultJoin(), 3, 1, 2, 2, 13, 10},
      {"T", buildT().root.release(), 5, 2, 3, 4, 20, 15},
      {"V", buildV().root.release(), 5, 2, 3, 4, 20, 15},
      {"Conc(T, V)", new Conc(buildT().root.release(), buildV().root.release()), 11, 5, 6, 10, 41,
       30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree(c.tree);
    EXPECT_EQ(tree->getNumberOfObjects(), c.objects);
    EXPECT_EQ(tree->getNumberOfConc(), c.concs);
    EXPECT_EQ(tree->getNumberOfPoints(), c.points);
    EXPECT_EQ(tree->getNumberOfObjectPoints(), c.objectPoints);
    EXPECT_EQ(tree->getGreatness(), c.greatness);
    EXPECT_EQ(tree->getNumberOfValue(), c.values);
    EXPECT_EQ(tree->getNumberOfVariable(), 0u);
    EXPECT_EQ(tree->getNumberOfMovePoints(), 0u);
    EXPECT_EQ(tree->getNumberOfListVectors(), 0u);
    EXPECT_EQ(tree->getNumberOfFunctions(), 0u);
    EXPECT_EQ(tree->getNumberOfArea(), 0u);
    EXPECT_TRUE(tree->hasUnderAllObjects());
  }
}

TEST(Conc, TimeNeedStopsOnceTheLeftChildIsOverTheLimit) {
  struct Case {
    bool sample;  // T of 6-slot points, else Conc(P, P) of default points
    unsigned limit, expected;
  };
  // The right child is added unless the left cost is strictly over the limit. With two points of
  // cost 6, limit 6 still gives 6 + 1 + 6 = 13, while limit 5 gives the left 6 alone. For T the
  // left join costs 13, so limit 13 gives 20 and limit 12 stops at 13. A result above the limit is
  // therefore not the full cost.
  const Case cases[] = {
      {false, 100, 13}, {false, 13, 13}, {false, 6, 13}, {false, 5, 6},
      {false, 0, 6},    {true, 100, 20}, {true, 13, 20}, {true, 12, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sample) + " limit " + std::to_string(c.limit));
    Tree tree(c.sample ? buildT().root.release() : defaultJoin());
    EXPECT_EQ(tree->getTimeNeed(c.limit), c.expected);
  }
}

// A point that reports a given cost, as a loop over a huge range would.
class CostlyPoint : public Point {
 public:
  explicit CostlyPoint(unsigned cost) : cost_(cost) {}
  unsigned getTimeNeed(unsigned) const override { return cost_; }

 private:
  unsigned cost_;
};

// Near the top of the unsigned range the sum of the children saturates: a
// wrapped total would make a join that cannot be drawn look cheap.
TEST(Conc, TimeNeedSaturates) {
  // The left cost equals the limit and so is not over it; this makes the join go on to the right
  // child and form the sum that would wrap.
  const unsigned limit = UINT32_MAX - 1;
  Tree over(new Conc(new CostlyPoint(limit), new CostlyPoint(UINT32_MAX)));
  EXPECT_EQ(over->getTimeNeed(limit), UINT32_MAX);
  // Here the sum 1 + 1 + (UINT32_MAX - 2) lands exactly on the largest value without wrapping, the
  // last case before saturation has to act.
  Tree exact(new Conc(new CostlyPoint(1), new CostlyPoint(UINT32_MAX - 2)));
  EXPECT_EQ(exact->getTimeNeed(limit), UINT32_MAX);
}

// With nL elements in the left subtree, nL names the left child and the count of both subtrees
// plus 1 names the right one. In T, nL is 3: 3 is the inner join and 3 + 1 + 1 = 5 is P3. In V, nL
// is 1, and 3 reaches the right child as 3 - 2 = 1, which is P1. The numbers between give null,
// and P2 is returned for none of the numbers tried.
TEST(Conc, ObjectNumbers) {
  SampleTree t = buildT();
  SampleTree v = buildV();
  struct Case {
    const SampleTree* tree;
    unsigned k;
    const PicturObject* expected;
  };
  const Case cases[] = {
      {&t, 0, nullptr}, {&t, 1, t.p1},    {&t, 2, nullptr}, {&t, 3, t.c1},    {&t, 4, nullptr},
      {&t, 5, t.p3},    {&t, 6, nullptr}, {&v, 0, nullptr}, {&v, 1, v.p3},    {&v, 2, nullptr},
      {&v, 3, v.p1},    {&v, 4, nullptr}, {&v, 5, v.c1},    {&v, 6, nullptr}, {&v, 7, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.tree == &t ? "T " : "V ") + std::to_string(c.k));
    EXPECT_EQ(c.tree->root->getObjectFrom(c.k), c.expected);
  }
  EXPECT_EQ(t.root->getNext(true), t.c1);
  EXPECT_EQ(t.root->getNext(false), t.p3);
}

TEST(Conc, FlipObjectsByConcNumberInOrder) {
  struct Case {
    unsigned c;
    bool ok;
    std::string text;
  };
  // Joins are numbered left subtree first, then the join itself, then the right subtree. T's inner
  // join is therefore 1 and its root 2; 0 and 3 name no join and must leave the tree as it was.
  const Case cases[] = {
      {0, false, kT},
      {1, true, concText(concText(kP2, kP1), kP3)},
      {2, true, concText(kP3, kC1)},
      {3, false, kT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c);
    SampleTree t = buildT();
    EXPECT_EQ(t.root->flipObjects(c.c), c.ok);
    EXPECT_EQ(textOf(t.root.get()), c.text);
  }
  // In V the inner Conc comes after the root.
  SampleTree v = buildV();
  EXPECT_TRUE(v.root->flipObjects(2));
  EXPECT_EQ(textOf(v.root.get()), concText(kP3, concText(kP2, kP1)));
}

TEST(Conc, FlippingChangesWhichColourWins) {
  // Both points fill the same cell. The right child is drawn after the left, so its colour
  // remains, and swapping the children swaps the winner.
  Tree join(new Conc(makePoint({0, 0}, {255, 0, 0}), makePoint({0, 0}, {0, 0, 255})));
  EXPECT_EQ(drawn([&](PicturMatrix* m) { join->makeMatrix(m); }), "0,0,0,0=(0,0,255)");
  join->flipObjects(1);
  EXPECT_EQ(drawn([&](PicturMatrix* m) { join->makeMatrix(m); }), "0,0,0,0=(255,0,0)");
  SampleTree t = buildT();
  EXPECT_EQ(drawn([&](PicturMatrix* m) { t.root->makeMatrix(m); }),
            kCellP1 + " " + kCellP2 + " " + kCellP3);
}

TEST(Conc, InsertObjectInObject) {
  struct Case {
    bool sampleT;  // else V
    unsigned k;
    bool elementFirst;
    bool ok;
    std::string text;
  };
  // Numbers are those of getObjectFrom. The named element is replaced by a new join of itself and
  // the given element, and elementFirst puts the new one on the left: 1 in T turns P1 into
  // conc(P4, P1) inside the inner join. A number for which getObjectFrom gives null is refused.
  const Case cases[] = {
      {true, 3, true, true, concText(concText(kP4, kC1), kP3)},
      {true, 3, false, true, concText(concText(kC1, kP4), kP3)},
      {true, 5, false, true, concText(kC1, concText(kP3, kP4))},
      {true, 5, true, true, concText(kC1, concText(kP4, kP3))},
      {true, 1, true, true, concText(concText(concText(kP4, kP1), kP2), kP3)},
      {true, 0, true, false, kT},
      {true, 2, true, false, kT},
      {true, 4, false, false, kT},
      {true, 6, false, false, kT},
      {false, 5, true, true, concText(kP3, concText(kP4, kC1))},
      {false, 3, false, true, concText(kP3, concText(concText(kP1, kP4), kP2))},
      {false, 1, false, true, concText(concText(kP3, kP4), kC1)},
      {false, 4, true, false, kV},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.sampleT ? "T " : "V ") + std::to_string(c.k) + " " +
                 std::to_string(c.elementFirst));
    SampleTree tree = buildSample(c.sampleT);
    Point* p4 = samplePoint(4);
    const bool ok = tree.root->insertObjectInObject(c.k, p4, c.elementFirst);
    EXPECT_EQ(ok, c.ok);
    // A refused insert does not take the element over, so it still belongs to the test.
    if (!ok) delete p4;
    EXPECT_EQ(textOf(tree.root.get()), c.text);
  }
}

TEST(Conc, OverwriteObjectWithObjectLeavesTheOldElementToTheCaller) {
  struct Case {
    unsigned k;
    bool ok;
    std::string text;
  };
  const Case cases[] = {
      {3, true, concText(kP4, kP3)},
      {5, true, concText(kC1, kP4)},
      {1, true, concText(concText(kP4, kP2), kP3)},
      {0, false, kT},
      {2, false, kT},
      {4, false, kT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    SampleTree t = buildT();
    // The old element has to be fetched before the call, since afterwards the same number finds
    // P4. For a refused number this is null and is not used.
    PicturObject* old = t.root->getObjectFrom(c.k);
    Point* p4 = samplePoint(4);
    const bool ok = t.root->overwriteObjectWithObject(c.k, p4);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(textOf(t.root.get()), c.text);
    if (ok) {
      // The replaced element is cut loose with its whole subtree; for number 3 that is the inner
      // join and both its points.
      deleteProgram(old);
    } else {
      delete p4;
    }
  }
}

TEST(Conc, RemoveObjectRepairsTheConcThatLostAChild) {
  struct Case {
    bool sampleT;  // else V
    unsigned n;
    bool ok;
    std::string shape;
  };
  // These are object point numbers, not those of getObjectFrom. With p object points below the
  // left child, p + 1 and p + 2 are the root's children: 3 and 4 in T, 1 and 2 in V. The root
  // cannot be replaced by its remaining child, so it keeps that child on the left and an empty
  // right side. A join further down that loses a child is replaced by the other one: 1 in T leaves
  // P2 where the inner join was.
  const Case cases[] = {
      {true, 0, false, kT},
      {true, 1, true, concText(kP2, kP3)},
      {true, 2, false, kT},
      {true, 3, true, "conc(" + kP3 + ",-)"},
      {true, 4, true, "conc(" + kC1 + ",-)"},
      {true, 5, false, kT},
      {false, 0, false, kV},
      {false, 1, true, "conc(" + kC1 + ",-)"},
      {false, 2, true, "conc(" + kP3 + ",-)"},
      {false, 3, true, concText(kP3, kP2)},
      {false, 4, true, concText(kP3, kP1)},
      {false, 5, false, kV},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.sampleT ? "T " : "V ") + std::to_string(c.n));
    SampleTree tree = buildSample(c.sampleT);
    EXPECT_EQ(tree.root->removeObject(c.n), c.ok);
    EXPECT_EQ(describe(tree.root.get()), c.shape);
  }
}

TEST(Conc, RemoveObjectDeepInsideRepairsOnlyTheNearestConc) {
  // Conc(Conc(Conc(P1, P2), P3), P4): object point 1 is P1.
  SampleTree t = buildT();
  Tree root(new Conc(t.root.release(), samplePoint(4)));
  // Two nodes go, P1 and the join that held it, so 7 objects become 5. The joins above still have
  // two children and stay.
  EXPECT_TRUE(root->removeObject(1));
  EXPECT_EQ(textOf(root.get()), concText(concText(kP2, kP3), kP4));
  EXPECT_EQ(root->getNumberOfObjects(), 5u);
}

TEST(Conc, CopyOfObjectPoint) {
  struct Case {
    unsigned n;
    const char* text;  // null: no copy
  };
  // The cases hold bare pointers into these strings, so the strings must live as long as the
  // table.
  const std::string c1 = kC1, p1 = kP1, p3 = kP3;
  const Case cases[] = {
      {0, nullptr}, {1, p1.c_str()}, {2, nullptr}, {3, c1.c_str()}, {4, p3.c_str()}, {5, nullptr},
  };
  SampleTree t = buildT();
  std::set<const PicturObject*> nodes;
  collectNodes(t.root.get(), nodes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    // With a number, copy gives one part, numbered as in removeObject: 3 is the inner join and 4
    // is P3. 0 is not the whole tree but nothing; the whole is copied by the call without a
    // number.
    Tree part(t.root->copy(c.n));
    if (!c.text) {
      EXPECT_EQ(part, nullptr);
      continue;
    }
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(textOf(part.get()), c.text);
    std::set<const PicturObject*> copied;
    collectNodes(part.get(), copied);
    // The part must be made of new nodes, since it is released on its own at the end of each round
    // while the source is still in use.
    for (const PicturObject* e : copied) EXPECT_EQ(nodes.count(e), 0u);
  }
  EXPECT_EQ(textOf(t.root.get()), kT);
}

// Here the Conc itself is nL + 1, and larger numbers reach the right child
// unchanged.
TEST(Conc, CopyElementCopiesOneElementWithoutChildren) {
  struct Case {
    bool sampleT;  // else V
    unsigned k;
    std::string text;  // "empty": a Conc without children
  };
  // T has 3 elements on the left, so 4 is its root, and 2 is the inner join, whose left side has
  // 1. In V the root is 2; 3 goes to the inner join still as 3, past that join's own number 2, and
  // so ends at P2.
  const Case cases[] = {
      {true, 0, kP1},      {true, 1, kP1},  {true, 2, "empty"}, {true, 3, kP2},
      {true, 4, "empty"},  {true, 5, kP3},  {true, 6, kP3},     {false, 1, kP3},
      {false, 2, "empty"}, {false, 3, kP2}, {false, 5, kP2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.sampleT ? "T " : "V ") + std::to_string(c.k));
    SampleTree tree = buildSample(c.sampleT);
    Tree e(tree.root->copyElement(c.k));
    ASSERT_NE(e, nullptr);
    if (c.text == "empty") {
      EXPECT_EQ(describe(e.get()), "conc(-,-)");
      EXPECT_EQ(e->getNumberOfObjects(), 1u);
      // A copied join counts as one object but reports its missing children, so it is not yet a
      // complete tree.
      EXPECT_FALSE(e->hasUnderAllObjects());
    } else {
      EXPECT_EQ(textOf(e.get()), c.text);
    }
  }
}

// Object points below a Conc's left child p are passed on, p + 1 and p + 2
// are its children; the other numbers go on differently per operation.
TEST(Conc, ObjectPointAndPointNumbers) {
  struct Case {
    unsigned n;
    unsigned pointPart;       // partObjectToPointPartObject(n)
    unsigned partOfPoint;     // pointPartObjectToPartObject(n)
    std::string objectCells;  // makeMatrixOfObject(n)
    std::string pointCells;   // makeMatrixOfPoint(n)
  };
  const std::string both = kCellP1 + " " + kCellP2;
  // Points are counted from 0 here. For 0 to 2 the two conversions undo each other: object number
  // 0 gives point 1, which gives 0 again, and both draw P2. Object number 3 is the whole inner
  // join, so it draws two cells and converts to its first point, 0. Point numbers past the last
  // are not refused: 3 to 5 still draw P3.
  const Case cases[] = {
      {0, 1, 1, kCellP2, kCellP1}, {1, 0, 0, kCellP1, kCellP2}, {2, 2, 2, kCellP3, kCellP3},
      {3, 0, 5, both, kCellP3},    {4, 3, 5, kCellP3, kCellP3}, {5, 3, 5, kCellP3, kCellP3},
  };
  SampleTree t = buildT();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(t.root->partObjectToPointPartObject(c.n), c.pointPart);
    EXPECT_EQ(t.root->pointPartObjectToPartObject(c.n), c.partOfPoint);
    EXPECT_EQ(drawn([&](PicturMatrix* m) { t.root->makeMatrixOfObject(m, c.n); }), c.objectCells);
    EXPECT_EQ(drawn([&](PicturMatrix* m) { t.root->makeMatrixOfPoint(m, c.n); }), c.pointCells);
  }
}

// Drawing the right child position draws the right child whole and then its
// part at the same number again, so that part's colours come out on top.
TEST(Conc, DrawingTheRightChildPositionRedrawsItsPartAtThatNumber) {
  // Conc(P1, Conc(Conc(Conc(P2, P3), R), B)), R and B on the same cell.
  Point* r = makePoint({0, 0}, {1, 1, 1});
  Point* b = makePoint({0, 0}, {2, 2, 2});
  Tree tree(
      new Conc(samplePoint(1), new Conc(new Conc(new Conc(samplePoint(2), samplePoint(3)), r), b)));
  EXPECT_EQ(drawn([&](PicturMatrix* m) { tree->makeMatrix(m); }),
            "0,0,0,0=(2,2,2) " + kCellP1 + " " + kCellP2 + " " + kCellP3);
  // 2 is the root's right child, so P1 is not drawn. The right child is drawn whole, with B last
  // on the shared cell; then 2 is followed again inside it. Its left child has 4 object points, so
  // 2 passes down there, where it lies past the 2 object points of Conc(P2, P3) and reaches R,
  // which now covers B.
  EXPECT_EQ(drawn([&](PicturMatrix* m) { tree->makeMatrixOfObject(m, 2); }),
            "0,0,0,0=(1,1,1) " + kCellP2 + " " + kCellP3);
}

TEST(Conc, ValueNumbersSplitByTheLeftCount) {
  // A point's coordinates come before its colour, and the left child's values before the right's.
  // T has 10 values on the left, so 11 becomes value 1 of P3, which is 5. Outside 1 to 15 getValue
  // returns 0, which cannot be told from a stored 0.
  const int expected[] = {1, 2, 10, 20, 30, 3, 4, 40, 50, 60, 5, 6, 70, 80, 90};
  SampleTree t = buildT();
  EXPECT_EQ(t.root->getValue(0), 0);
  for (unsigned n = 1; n <= 15; ++n) EXPECT_EQ(t.root->getValue(n), expected[n - 1]) << n;
  EXPECT_EQ(t.root->getValue(16), 0);

  // Conc(P1, P2) of default points: 1..5 address P1, 6..10 address P2.
  for (unsigned n = 0; n <= 11; ++n) {
    SCOPED_TRACE(n);
    // A new join for each number, so the text shows the effect of that one write: 8 becomes value
    // 3 of the second point, its first colour component. 0 and 11 must change nothing.
    Tree join(defaultJoin());
    int values[10] = {};
    const bool exists = n >= 1 && n <= 10;
    if (exists) values[n - 1] = 7;
    EXPECT_EQ(join->setValueToValue(n, 7), exists);
    std::string text = "conc(";
    for (int i = 0; i < 2; ++i) {
      const int* v = values + 5 * i;
      text += "p((" + std::to_string(v[0]) + "," + std::to_string(v[1]) + "),(" +
              std::to_string(v[2]) + "," + std::to_string(v[3]) + "," + std::to_string(v[4]) +
              "))" + (i == 0 ? "," : ")");
    }
    EXPECT_EQ(textOf(join.get()), text);
  }
}

TEST(Conc, SlotOperationsReachTheRightPoint) {
  // Slots keep the addresses of these variables, so they are declared before the tree and outlive
  // it.
  double x = 1.0, y = 2.0, z = 3.0;
  SampleTree t = buildT();
  Conc& root = static_cast<Conc&>(*t.root);
  EXPECT_TRUE(root.changeValueAbout(6, 5));     // P2 first coordinate
  EXPECT_TRUE(root.setValueToVariable(2, &x));  // P1 second coordinate
  // P1 now has 4 value slots: value 12 is P3's first component.
  EXPECT_TRUE(root.setValueToVariable(12, &y));
  EXPECT_EQ(textOf(&root), concText(concText("p((1,x1),(10,20,30))", "p((8,4),(40,50,60))"),
                                    "p((5,6),(x2,80,90))"));
  EXPECT_EQ(root.getNumberOfVariable(), 2u);
  EXPECT_EQ(root.getVariable(1), &x);
  EXPECT_EQ(root.getVariable(2), &y);
  EXPECT_EQ(root.getVariable(3), nullptr);
  // The second variable slot, in P3, changes from y to x, so two slots now read x. The next call
  // replaces by address instead of by number and returns how many slots it changed.
  EXPECT_TRUE(root.setVariableToVariable(2u, &x));
  EXPECT_EQ(root.setVariableToVariable(&x, &z), 2u);
  EXPECT_TRUE(root.isUsedVariable(&z));
  EXPECT_FALSE(root.isUsedVariable(&x));
  // The question about the element alone leaves out the children, and a join has no slots of its
  // own.
  EXPECT_FALSE(root.isUsedVariableInElement(&z));
  EXPECT_TRUE(root.setVariableToValue(2, -4));
  // Turning the second variable into a value left one variable, so number 2 no longer exists and
  // the same call fails.
  EXPECT_FALSE(root.setVariableToValue(2, -4));
  EXPECT_EQ(textOf(&root), concText(concText("p((1,x3),(10,20,30))", "p((8,4),(40,50,60))"),
                                    "p((5,6),(-4,80,90))"));
  // No Area or Function encloses these points, so there is no defined variable to list for any of
  // the three kinds of number.
  EXPECT_TRUE(root.getAllDefinedVariableOverValue(3).empty());
  EXPECT_TRUE(root.getAllDefinedVariableOverVariable(1).empty());
  EXPECT_TRUE(root.getAllDefinedVariableOver(1).empty());
  EXPECT_FALSE(root.isDeletableElement());
  Point* p4 = samplePoint(4);
  EXPECT_FALSE(root.insertObject(p4));
  delete p4;
}

TEST(Conc, EqualValue) {
  SampleTree t = buildT();
  Tree copy(t.root->copy());
  EXPECT_TRUE(t.root->equalValue(copy.get()));
  EXPECT_TRUE(copy->equalValue(t.root.get()));
  copy->flipObjects(2);
  EXPECT_FALSE(t.root->equalValue(copy.get()));
  copy->flipObjects(2);
  copy->changeValueAbout(15, 1);
  EXPECT_FALSE(t.root->equalValue(copy.get()));

  // Flipping equal children changes nothing.
  Tree twins(new Conc(samplePoint(1), samplePoint(1)));
  Tree flipped(twins->copy());
  flipped->flipObjects(1);
  EXPECT_TRUE(twins->equalValue(flipped.get()));

  EXPECT_FALSE(t.root->equalValue(t.p1));
  EXPECT_FALSE(t.p1->equalValue(t.root.get()));
  // A join without children is compared from both sides, so a null child must be handled in the
  // object asked and in the argument.
  Conc empty;
  EXPECT_FALSE(empty.equalValue(t.root.get()));
  EXPECT_FALSE(t.root->equalValue(&empty));
}

TEST(Conc, CopySharesNothing) {
  SampleTree t = buildT();
  // The copy constructor and copy() are two ways to the same deep copy, so both results go through
  // the same checks.
  std::unique_ptr<Conc> made(new Conc(*static_cast<Conc*>(t.root.get())));
  Tree copies[] = {Tree(t.root->copy()), Tree(made.release())};
  std::set<const PicturObject*> nodes;
  collectNodes(t.root.get(), nodes);
  for (Tree& copy : copies) {
    EXPECT_TRUE(copy->equalValue(t.root.get()));
    std::set<const PicturObject*> copied;
    collectNodes(copy.get(), copied);
    EXPECT_EQ(copied.size(), 5u);
    for (const PicturObject* e : copied) EXPECT_EQ(nodes.count(e), 0u);
    // Changing the copies is the second proof of separation: a shared node or slot would show up
    // in T's text after the loop.
    copy->setValueToValue(1, 99);
    copy->flipObjects(1);
  }
  EXPECT_EQ(textOf(t.root.get()), kT);

  Conc empty;
  Tree emptyCopy(empty.copy());
  EXPECT_EQ(describe(emptyCopy.get()), "conc(-,-)");
}

TEST(Conc, Assignment) {
  SampleTree t = buildT();
  SampleTree v = buildV();
  Conc& root = static_cast<Conc&>(*t.root);
  // Assignment takes a pointer to an element and copies its children; the new left child must be
  // another node than V's P3, or two trees would own it.
  root = v.root.get();
  EXPECT_EQ(textOf(&root), kV);
  EXPECT_NE(root.getNext(true), v.p3);

  // Itself, and one of its own parts.
  root = &root;
  EXPECT_EQ(textOf(&root), kV);
  // The source is a child of the target, so it has to be copied before the old children are
  // released, or the copy would read freed memory.
  root = root.getNext(false);
  EXPECT_EQ(textOf(&root), kC1);

  // Anything but a Conc leaves it alone.
  Point p;
  root = &p;
  EXPECT_EQ(textOf(&root), kC1);
}

// The join itself survives with both children null. Clearing them is what lets a second call, and
// later the Tree's own release, run without freeing the points twice.
TEST(Conc, DeleteObjectReleasesBothSubTrees) {
  SampleTree t = buildT();
  t.root->deleteObject();
  EXPECT_EQ(describe(t.root.get()), "conc(-,-)");
  EXPECT_EQ(t.root->getNumberOfObjects(), 1u);
  EXPECT_FALSE(t.root->hasUnderAllObjects());
  t.root->deleteObject();  // nothing left to release
}

// Areas below a Conc: the Conc only passes numbers on to the child that holds
// them, and cuts an Area/Function that is its direct child.
struct AreaJoin {
  Area* inner;  // both use their variables when usesVariable
  Area* outer;
  Tree root;  // Conc(Conc(inner(P3), P1), outer(P2))
  // The inner Area has one range and the outer two, so a list vector number shows which Area it
  // reached. With usesVariable, the first coordinate of each Area's point reads that Area's
  // variable, which also takes one value away from the point. The Area pointers only observe; root
  // owns the nodes.
  explicit AreaJoin(bool usesVariable) {
    Point* p3 = samplePoint(3);
    Point* p2 = samplePoint(2);
    inner = new Area(p3, {new UnderArea()});
    outer = new Area(p2, {new UnderArea(), new UnderArea()});
    if (usesVariable) {
      p3->setValueToVariable(1, inner->definedVariablePointer());
      p2->setValueToVariable(1, outer->definedVariablePointer());
    }
    root.reset(new Conc(new Conc(inner, samplePoint(1)), outer));
  }
};

TEST(Conc, PassesMovePointsAndListVectorsOn) {
  AreaJoin a(true);
  EXPECT_EQ(a.root->getNumberOfMovePoints(), 2u);
  EXPECT_EQ(a.root->getNumberOfListVectors(), 3u);
  EXPECT_EQ(a.root->getNumberOfArea(), 2u);
  EXPECT_EQ(a.root->getDefinedVariableFrom(1), a.inner->definedVariablePointer());
  EXPECT_EQ(a.root->getDefinedVariableFrom(2), a.outer->definedVariablePointer());
  // A move point number has to be converted before getObjectFrom can use it, as the two count
  // different things.
  EXPECT_EQ(a.root->getObjectFrom(a.root->movePointToObjectPoint(1)), a.inner);
  EXPECT_EQ(a.root->getObjectFrom(a.root->movePointToObjectPoint(2)), a.outer);
  EXPECT_EQ(a.root->getListVectorFrom(1), a.inner->getVectorList()->at(0));
  EXPECT_EQ(a.root->getListVectorFrom(3), a.outer->getVectorList()->at(1));
  EXPECT_EQ(a.root->getListVectorFrom(4), nullptr);
  // List vectors run on from left to right: 1 is the inner Area's range, 2 and 3 are the outer's.
  // Removing 2 leaves the outer Area with one.
  EXPECT_TRUE(a.root->removeListVector(2));
  EXPECT_EQ(a.outer->getVectorList()->size(), 1u);

  UnderArea* range = new UnderArea();
  // The range object itself is stored at the end of the outer Area's list, not a copy, so a
  // successful call takes it over.
  ASSERT_TRUE(a.root->insertAreaVector(2, range));
  EXPECT_EQ(a.outer->getVectorList()->back(), range);
  Tree withFunction(new Conc(samplePoint(1), new Function(samplePoint(2), {})));
  UnderFunction* term = new UnderFunction();
  ASSERT_TRUE(withFunction->insertFunctionVector(1, term));
  EXPECT_EQ(withFunction->getListVectorFrom(1), term);

  // Value 1 lies in the inner point, inside the inner Area; value 11 is P1's
  // last one, outside both.
  double* variable = a.inner->definedVariablePointer();
  EXPECT_EQ(a.root->getAllDefinedVariableOverValue(1), VariableList{variable});
  // The inner point keeps 4 values, the inner Area's range adds 2 and P1 has 5: 4 + 2 + 5 = 11.
  EXPECT_EQ(a.root->getAllDefinedVariableOverValue(11), VariableList{});
  EXPECT_TRUE(a.root->isUsedVariable(variable));
  EXPECT_FALSE(a.root->isUsedVariableInElement(variable));
}

TEST(Conc, CutElementForcesOnlyADirectChild) {
  struct Case {
    bool usesVariable;
    unsigned movePoint;
    bool force;
    const char* cut;  // "inner", "outer" or null
  };
  // An Area whose variable is unused is cut at any depth without force. One in use needs force and
  // must be a direct child of the join asked: the outer Area gives way, but the inner one, a level
  // further down, stays even when forced. Numbers 0 and 3 name no Area.
  const Case cases[] = {
      {true, 0, true, nullptr},   {true, 1, false, nullptr},  {true, 1, true, nullptr},
      {false, 1, false, "inner"}, {false, 2, false, "outer"}, {true, 2, false, nullptr},
      {true, 2, true, "outer"},   {false, 3, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.usesVariable) + " " + std::to_string(c.movePoint) + " " +
                 std::to_string(c.force));
    AreaJoin a(c.usesVariable);
    const std::string before = describe(a.root.get());
    PicturObject* cut = a.root->cutElement(c.movePoint, c.force);
    if (!c.cut) {
      EXPECT_EQ(cut, nullptr);
      EXPECT_EQ(describe(a.root.get()), before);
      continue;
    }
    Area* expected = std::string(c.cut) == "inner" ? a.inner : a.outer;
    ASSERT_EQ(cut, expected);
    // The cut element still points at its sub-object, which took its place.
    PicturObject* sub = cut->getNext(true);
    EXPECT_EQ(a.root->getNumberOfMovePoints(), 1u);
    EXPECT_EQ(a.root->getNumberOfObjects(), 6u);
    EXPECT_EQ(expected == a.inner ? a.root->getNext(true)->getNext(true) : a.root->getNext(false),
              sub);
    // Plain delete releases the Area alone; its sub-object now belongs to the tree and must
    // survive.
    delete cut;
  }
}

TEST(Conc, RemoveElementDeletesOnlyTheAreaNode) {
  AreaJoin a(false);
  EXPECT_TRUE(a.root->removeElement(2));
  EXPECT_EQ(textOf(a.root.get()), concText(concText("for(x1,{(0,0)}," + kP3 + ")", kP1), kP2));
  // The inner Area is the one move point left, so 2 no longer names anything.
  EXPECT_FALSE(a.root->removeElement(2));
  AreaJoin b(true);
  // removeElement has no force argument, so a variable in use protects even the outer Area, which
  // cutElement would give up when forced.
  EXPECT_FALSE(b.root->removeElement(1));
  EXPECT_FALSE(b.root->removeElement(2));
  EXPECT_EQ(b.root->getNumberOfMovePoints(), 2u);
}

TEST(Conc, Text) {
  struct Case {
    std::string text;
    bool ok;
    std::string stored;  // when read
  };
  const std::string twoPoints = "conc(p((1,2),(3,4,5)),p((6,7),(8,9,10)))";
  // White space is dropped even inside a number, so "1 0" reads as 10. In the text with X, the c
  // selects a join, four characters stand in for "onc(", and one each for the comma and the
  // closing bracket. A child that cannot be read, on either side, makes the whole text fail.
  const Case cases[] = {
      {twoPoints, true, twoPoints},
      {" conc ( p((1, 2),(3,4,5)) ,\np((6,7),(8,9,1 0)) ) ", true, twoPoints},
      {kT, true, kT},
      {kV, true, kV},
      // The rest of a prefix and the separators are consumed unseen.
      {"cXXXXp((1,2),(3,4,5))Xp((6,7),(8,9,10))X", true, twoPoints},
      {"conc(q((1,2),(3,4,5)),p((6,7),(8,9,10)))", false, ""},
      {"conc(p((1,2),(3,4,5)),q((6,7),(8,9,10)))", false, ""},
      {"conc(p(7,(3,4,5)),p((6,7),(8,9,10)))", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Tree tree = readTree(c.text);
    EXPECT_EQ(tree != nullptr, c.ok);
    if (tree) {
      EXPECT_EQ(textOf(tree.get()), c.stored);
    }
  }
}

TEST(Conc, EveryCutShortTextIsRefused) {
  // Joins nested on both sides put the cut inside a left child, a right child, a number and
  // between brackets. Length 0 tries the empty text, and the full length is left out because it is
  // valid.
  const std::string text = concText(kT, concText(kP4, kV));
  for (size_t length = 0; length < text.size(); ++length) {
    SCOPED_TRACE(text.substr(0, length));
    EXPECT_EQ(readTree(text.substr(0, length)), nullptr);
  }
}

TEST(Conc, DeeplyNestedTextIsRefused) {
  std::string text;
  // No point ever follows, so null is the answer at any depth; the depth checks that the reader
  // comes back from 20000 open joins without exhausting the stack.
  for (int i = 0; i < 20000; ++i) text += "conc(";
  EXPECT_EQ(readTree(text), nullptr);
}

}  // namespace
