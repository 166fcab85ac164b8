// Moving Area/Function elements deeper into and out of a program. Programs are
// written and compared in the text form: store numbers the elements in
// pre-order and writes each variable slot with the number of the element whose
// variable it refers to, so the text shows both the new shape and where every
// reference points.
#include <gtest/gtest.h>

#include <string>

#include "program/Function.h"
#include "tests/support/program_fixtures.h"

namespace {

using evopic::testsupport::readTree;
using evopic::testsupport::textOf;
using evopic::testsupport::Tree;

// Moves on the program itself, or through a Function without list vectors put
// around it (as the move operator does, so that the root can be replaced).
enum class Through { kRoot, kWrapper };

// One row is one call of moveElement. The return value and the text are checked separately because
// true does not mean that the program changed: "no steps on a join" expects true and the same
// text. Rows that expect false repeat `before` as `after`, so a refusal must leave the program as
// it was.
struct MoveCase {
  const char* name;
  const char* before;
  // The choice can change the outcome. For conc(fun(x1,_,p((1,1),(1,1,1))),p((2,2),(2,2,2))) with
  // number 1 and -1 steps, kRoot puts the function around the right child, while kWrapper lets it
  // rise above the join.
  Through through;
  // Numbers the Area and Function elements from the inside out, the left side of a join before its
  // right side; joins and points take no number. In conc(fun(x1,...),fun(x2,_,for(x3,...))) the
  // left function is 1, the area x3 is 2 and the function x2 is 3. Counting starts at 1, so 0 is
  // refused.
  unsigned movePoint;
  // Positive goes deeper, negative outward. Steps that cannot be used are harmless: with two areas
  // above a point, 5 steps end where 2 do. After a split the left half goes first: with 2 steps it
  // passes its area, and the right half stays above its own.
  int steps;
  bool result;
  // A variable's name may change while the reference does not. In "one step passes one area"
  // p((x2,x3),...) becomes p((x1,x3),...): the area that was second is now first, and the point
  // still reads the same two areas.
  const char* after;
};

// Applies the move and returns the program, which may have a new root.
Tree applyMove(Tree root, Through through, unsigned movePoint, int steps, bool& result) {
  if (through == Through::kRoot) {
    result = root->moveElement(movePoint, steps);
    return root;
  }
  // The Tree gives up the program before the move, since the old top may be an inner element
  // afterwards. The new Tree takes what then lies below the wrapper, which relies on the end of
  // the wrapper leaving its sub-object alone.
  Function wrapper(root.release(), ListObject::VectorList{});
  result = wrapper.moveElement(movePoint, steps);
  return Tree(wrapper.getNext(true));
}

// Two rules recur in the rows. An element going deeper stops above a slot that reads its variable
// or, where both sides of a join read it, is split into one element per side. An element whose own
// list reads an outer variable does not rise past the element that defines it. The forced cut of a
// left child is different: p((x1,1),...) still reads the variable although its function now
// surrounds the other side.
const MoveCase kMoves[] = {
    // Deeper.
    {"lifted over a join to the point that uses the variable",
     "conc(fun(x1,_,conc(p((2,2),(2,2,2)),p((x1,3),(3,3,3)))),p((1,1),(1,1,1)))", Through::kRoot, 1,
     1, true, "conc(conc(p((2,2),(2,2,2)),fun(x1,_,p((x1,3),(3,3,3)))),p((1,1),(1,1,1)))"},
    {"split when both sides of the join use the variable",
     "conc(fun(x1,{(4,5,6)},conc(p((x1,2),(2,2,2)),p((x1,3),(3,3,3)))),p((1,1),(1,1,1)))",
     Through::kRoot, 1, 1, true,
     "conc(conc(fun(x1,{(4,5,6)},p((x1,2),(2,2,2))),fun(x2,{(4,5,6)},p((x2,3),(3,3,3)))),"
     "p((1,1),(1,1,1)))"},
    {"one step passes one area", "fun(x1,_,for(x2,{(0,1)},for(x3,{(0,1)},p((x2,x3),(1,1,1)))))",
     Through::kWrapper, 3, 1, true, "for(x1,{(0,1)},fun(x2,_,for(x3,{(0,1)},p((x1,x3),(1,1,1)))))"},
    {"two steps pass two areas", "fun(x1,_,for(x2,{(0,1)},for(x3,{(0,1)},p((x2,x3),(1,1,1)))))",
     Through::kWrapper, 3, 2, true, "for(x1,{(0,1)},for(x2,{(0,1)},fun(x3,_,p((x1,x2),(1,1,1)))))"},
    {"spare steps end above the point",
     "fun(x1,_,for(x2,{(0,1)},for(x3,{(0,1)},p((x2,x3),(1,1,1)))))", Through::kWrapper, 3, 5, true,
     "for(x1,{(0,1)},for(x2,{(0,1)},fun(x3,_,p((x1,x2),(1,1,1)))))"},
    {"stays above a sub-object whose list uses the variable",
     "fun(x1,{(1,2,3)},for(x2,{(0,x1)},p((x2,0),(1,1,1))))", Through::kWrapper, 2, 3, true,
     "fun(x1,{(1,2,3)},for(x2,{(0,x1)},p((x2,0),(1,1,1))))"},
    {"stays above a point that uses the variable",
     "conc(fun(x1,_,p((x1,0),(1,1,1))),p((2,2),(2,2,2)))", Through::kRoot, 1, 4, true,
     "conc(fun(x1,_,p((x1,0),(1,1,1))),p((2,2),(2,2,2)))"},
    {"carried element stops above an area whose list uses its variable",
     "fun(x1,_,for(x2,{(0,1)},for(x3,{(0,x1)},p((x2,x3),(1,1,1)))))", Through::kWrapper, 3, 5, true,
     "for(x1,{(0,1)},fun(x2,_,for(x3,{(0,x2)},p((x1,x3),(1,1,1)))))"},
    {"carried down the side of a join that uses the variable",
     "fun(x1,_,for(x2,{(0,1)},conc(p((1,0),(1,1,1)),for(x3,{(0,1)},p((x1,x3),(2,2,2))))))",
     Through::kWrapper, 3, 9, true,
     "for(x1,{(0,1)},conc(p((1,0),(1,1,1)),for(x2,{(0,1)},fun(x3,_,p((x3,x2),(2,2,2))))))"},
    {"carried element split at a join whose sides both use the variable",
     "fun(x1,_,for(x2,{(0,1)},conc(p((x1,0),(1,1,1)),p((x1,x2),(2,2,2)))))", Through::kWrapper, 2,
     3, true, "for(x1,{(0,1)},conc(fun(x2,_,p((x2,0),(1,1,1))),fun(x3,_,p((x3,x1),(2,2,2)))))"},
    {"a split shares the steps left between its halves",
     "fun(x1,_,conc(for(x2,{(0,1)},p((x1,x2),(1,1,1))),for(x3,{(0,1)},p((x1,x3),(2,2,2)))))",
     Through::kWrapper, 3, 2, true,
     "conc(for(x1,{(0,1)},fun(x2,_,p((x2,x1),(1,1,1)))),fun(x3,_,for(x4,{(0,1)},p((x3,x4),(2,2,2)))"
     "))"},
    {"a right child lowered onto a point is placed around the left child",
     "conc(p((1,1),(1,1,1)),fun(x1,_,p((2,2),(2,2,2))))", Through::kRoot, 1, 1, true,
     "conc(fun(x1,_,p((1,1),(1,1,1))),p((2,2),(2,2,2)))"},
    {"a right child goes one area deeper",
     "conc(fun(x1,_,p((1,1),(1,1,1))),fun(x2,_,for(x3,{(0,1)},p((x2,x3),(2,2,2)))))",
     Through::kRoot, 3, 1, true,
     "conc(fun(x1,_,p((1,1),(1,1,1))),for(x2,{(0,1)},fun(x3,_,p((x3,x2),(2,2,2)))))"},

    // Outward.
    {"changes places with the enclosing function",
     "for(x1,{(0,3)},fun(x2,{(5,6,7)},p((x1,1),(1,1,1))))", Through::kWrapper, 1, -1, true,
     "fun(x1,{(5,6,7)},for(x2,{(0,3)},p((x2,1),(1,1,1))))"},
    {"stays below an element whose variable its list uses",
     "for(x1,{(0,3)},fun(x2,{(x1,1,1)},p((1,1),(1,1,1))))", Through::kWrapper, 1, -3, true,
     "for(x1,{(0,3)},fun(x2,{(x1,1,1)},p((1,1),(1,1,1))))"},
    {"exchange refused while the sub-object uses the moved variable",
     "for(x1,{(0,3)},fun(x2,_,p((x2,x1),(1,1,1))))", Through::kWrapper, 1, -1, false,
     "for(x1,{(0,3)},fun(x2,_,p((x2,x1),(1,1,1))))"},
    {"lifted above the join inside its area without using a step",
     "for(x1,{(0,3)},conc(p((x1,0),(1,1,1)),fun(x2,{(4,5,6)},p((2,2),(2,2,2)))))", Through::kRoot,
     1, -1, true, "for(x1,{(0,3)},fun(x2,{(4,5,6)},conc(p((x1,0),(1,1,1)),p((2,2),(2,2,2)))))"},
    {"lifted above the join, then out of the area",
     "for(x1,{(0,3)},conc(p((x1,0),(1,1,1)),fun(x2,{(4,5,6)},p((2,2),(2,2,2)))))",
     Through::kWrapper, 1, -2, true,
     "fun(x1,{(4,5,6)},for(x2,{(0,3)},conc(p((x2,0),(1,1,1)),p((2,2),(2,2,2)))))"},
    {"a left child goes around the right child of its join",
     "conc(fun(x1,_,p((1,1),(1,1,1))),p((2,2),(2,2,2)))", Through::kRoot, 1, -1, true,
     "conc(p((1,1),(1,1,1)),fun(x1,_,p((2,2),(2,2,2))))"},
    {"the cut of a left child is forced, its variable stays behind",
     "conc(fun(x1,_,p((x1,1),(1,1,1))),p((2,2),(2,2,2)))", Through::kRoot, 1, -1, true,
     "conc(p((x1,1),(1,1,1)),fun(x1,_,p((2,2),(2,2,2))))"},
    {"a left child of the root join is lifted above the join",
     "conc(fun(x1,_,p((1,1),(1,1,1))),p((2,2),(2,2,2)))", Through::kWrapper, 1, -1, true,
     "fun(x1,_,conc(p((1,1),(1,1,1)),p((2,2),(2,2,2))))"},
    {"leaves the area that is the left child, last step",
     "conc(for(x1,{(0,2)},fun(x2,{(7,8,9)},p((x1,2),(2,2,2)))),p((1,1),(1,1,1)))", Through::kRoot,
     1, -1, true, "conc(fun(x1,{(7,8,9)},for(x2,{(0,2)},p((x2,2),(2,2,2)))),p((1,1),(1,1,1)))"},
    {"leaves the area that is the left child, more steps to go",
     "conc(for(x1,{(0,2)},fun(x2,{(7,8,9)},p((x1,2),(2,2,2)))),p((1,1),(1,1,1)))", Through::kRoot,
     1, -2, true, "conc(for(x1,{(0,2)},p((x1,2),(2,2,2))),fun(x2,{(7,8,9)},p((1,1),(1,1,1))))"},
    {"leaves the area that is the right child",
     "conc(p((1,1),(1,1,1)),for(x1,{(0,2)},fun(x2,{(7,8,9)},p((x1,2),(2,2,2)))))", Through::kRoot,
     1, -1, true, "conc(p((1,1),(1,1,1)),fun(x1,{(7,8,9)},for(x2,{(0,2)},p((x2,2),(2,2,2)))))"},
    {"changes places with the right child area even where its variable is in use",
     "conc(p((1,1),(1,1,1)),for(x1,{(0,2)},fun(x2,{(7,8,9)},p((x2,x1),(2,2,2)))))", Through::kRoot,
     1, -1, true, "conc(p((1,1),(1,1,1)),fun(x1,{(7,8,9)},for(x2,{(0,2)},p((x1,x2),(2,2,2)))))"},
    {"goes around the right child, then above the join",
     "conc(conc(fun(x1,_,p((1,1),(1,1,1))),p((2,2),(2,2,2))),for(x2,_,p((x2,3),(3,3,3))))",
     Through::kWrapper, 1, -1, true,
     "fun(x1,_,conc(conc(p((1,1),(1,1,1)),p((2,2),(2,2,2))),for(x2,_,p((x2,3),(3,3,3)))))"},
    {"an inner join moves it, the outer join keeps it",
     "conc(p((0,0),(0,0,0)),conc(conc(fun(x1,_,p((1,1),(1,1,1))),p((2,2),(2,2,2))),"
     "for(x2,_,p((x2,3),(3,3,3)))))",
     Through::kRoot, 1, -1, true,
     "conc(p((0,0),(0,0,0)),conc(conc(p((1,1),(1,1,1)),p((2,2),(2,2,2))),"
     "fun(x1,_,for(x2,_,p((x2,3),(3,3,3))))))"},

    // Refused or without effect.
    {"the last move point of a join is left to the element above",
     "conc(p((1,1),(1,1,1)),fun(x1,_,p((2,2),(2,2,2))))", Through::kRoot, 1, -1, true,
     "conc(p((1,1),(1,1,1)),fun(x1,_,p((2,2),(2,2,2))))"},
    {"number 0 on a join", "conc(fun(x1,_,p((1,1),(1,1,1))),p((2,2),(2,2,2)))", Through::kRoot, 0,
     1, false, "conc(fun(x1,_,p((1,1),(1,1,1))),p((2,2),(2,2,2)))"},
    {"number 0 on a join without steps", "conc(fun(x1,_,p((1,1),(1,1,1))),p((2,2),(2,2,2)))",
     Through::kRoot, 0, 0, false, "conc(fun(x1,_,p((1,1),(1,1,1))),p((2,2),(2,2,2)))"},
    {"number 0 on an area", "for(x1,{(0,1)},fun(x2,_,p((1,1),(1,1,1))))", Through::kRoot, 0, -1,
     false, "for(x1,{(0,1)},fun(x2,_,p((1,1),(1,1,1))))"},
    {"number 0 on a function without steps", "fun(x1,_,fun(x2,_,p((1,1),(1,1,1))))", Through::kRoot,
     0, 0, false, "fun(x1,_,fun(x2,_,p((1,1),(1,1,1))))"},
    {"no steps on a join", "conc(fun(x1,_,p((1,1),(1,1,1))),p((2,2),(2,2,2)))", Through::kRoot, 1,
     0, true, "conc(fun(x1,_,p((1,1),(1,1,1))),p((2,2),(2,2,2)))"},
    {"no steps on an area", "for(x1,{(0,1)},fun(x2,_,p((1,1),(1,1,1))))", Through::kRoot, 1, 0,
     true, "for(x1,{(0,1)},fun(x2,_,p((1,1),(1,1,1))))"},
    {"a point refuses", "p((1,1),(1,1,1))", Through::kRoot, 1, 1, false, "p((1,1),(1,1,1))"},
    {"a point refuses outward", "p((1,1),(1,1,1))", Through::kRoot, 1, -1, false,
     "p((1,1),(1,1,1))"},
};

// Programs are read afresh for each row, so no row sees the effect of an earlier one; a mismatch
// is reported under the row's name and the loop goes on.
TEST(MoveElementTest, MovesAsExpected) {
  for (const MoveCase& c : kMoves) {
    SCOPED_TRACE(c.name);
    Tree root = readTree(c.before);
    ASSERT_TRUE(root);
    bool result = false;
    root = applyMove(std::move(root), c.through, c.movePoint, c.steps, result);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(textOf(root.get()), c.after);
  }
}

// The split gives each side a variable of its own: the copy's variable is
// another object than the original's, and each point refers to the one
// around it.
TEST(MoveElementTest, SplitDefinesTheVariableOncePerSide) {
  // Move point 1 is the function x1. Both points of the inner join read its variable, so one step
  // down past that join has to leave a function around each of them.
  Tree root =
      readTree("conc(fun(x1,_,conc(p((x1,2),(2,2,2)),p((x1,3),(3,3,3)))),p((1,1),(1,1,1)))");
  ASSERT_TRUE(root);
  ASSERT_TRUE(root->moveElement(1, 1));
  // getNext(true) is the left side of a join and the sub-object of a Function, getNext(false) the
  // right side of a join. inner is thus the join that took the function's old place.
  const PicturObject* inner = root->getNext(true);
  const PicturObject* original = inner->getNext(true);
  const PicturObject* twin = inner->getNext(false);
  ASSERT_EQ(original->classnameOf(), "Function");
  ASSERT_EQ(twin->classnameOf(), "Function");
  // The highest move point number names the element itself, because its sub-object is numbered
  // first. Both halves are one function over a point, so the number is 1.
  double* originalVariable = original->getDefinedVariableFrom(original->getNumberOfMovePoints());
  double* twinVariable = twin->getDefinedVariableFrom(twin->getNumberOfMovePoints());
  EXPECT_NE(originalVariable, twinVariable);
  // The question goes to the point below the function and is about addresses. A twin's point that
  // still read the original's variable would depend on a function that does not enclose it.
  EXPECT_TRUE(original->getNext(true)->isUsedVariable(originalVariable));
  EXPECT_FALSE(twin->getNext(true)->isUsedVariable(originalVariable));
  EXPECT_TRUE(twin->getNext(true)->isUsedVariable(twinVariable));
}

// moveElementTo reports in place where the element went and how many steps
// are left; an exchange at the last step leaves steps at 1 to end the walk.
TEST(MoveElementTest, MoveElementToUpdatesNumberAndSteps) {
  // In "exchange, last step" the function starts as 1 inside the area; after the exchange the area
  // is 1 and the function 2, and steps goes from -1 to 1 rather than to 0. With -4 the same
  // exchange leaves -3.
  struct Case {
    const char* name;
    const char* program;  // moved through a wrapper function
    unsigned movePoint;
    int steps;
    bool result;
    // Lifting above a join changes neither number nor steps. The longest row rises above the inner
    // join with -2 kept, changes places with the area, which gives 2 and -1, then rises above the
    // root join with both kept.
    unsigned movePointAfter;
    // An element held back by its own list also ends at 1, though it asked for -2 and did not
    // move. Where the call returns false, both numbers stay as given.
    int stepsAfter;
  } const cases[] = {
      {"exchange, last step", "for(x1,{(0,3)},fun(x2,{(5,6,7)},p((x1,1),(1,1,1))))", 1, -1, true, 2,
       1},
      {"exchange, steps left", "for(x1,{(0,3)},fun(x2,{(5,6,7)},p((x1,1),(1,1,1))))", 1, -4, true,
       2, -3},
      {"stopped by its own list", "for(x1,{(0,3)},fun(x2,{(x1,1,1)},p((1,1),(1,1,1))))", 1, -2,
       true, 1, 1},
      {"number past every move point", "for(x1,{(0,3)},p((1,1),(1,1,1)))", 2, -1, false, 2, -1},
      {"hoist keeps the steps", "conc(p((1,1),(1,1,1)),fun(x1,_,p((2,2),(2,2,2))))", 1, -2, true, 1,
       -2},
      {"hoist, exchange, then hoist above the root join",
       "conc(p((1,1),(1,1,1)),for(x1,{(0,3)},conc(p((x1,0),(1,1,1)),fun(x2,_,p((2,2),(2,2,2))))))",
       1, -2, true, 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree root = readTree(c.program);
    ASSERT_TRUE(root);
    Function wrapper(root.release(), ListObject::VectorList{});
    // Copies, because moveElementTo writes to both arguments and the rows are const.
    unsigned movePoint = c.movePoint;
    int steps = c.steps;
    EXPECT_EQ(wrapper.moveElementTo(movePoint, nullptr, steps), c.result);
    EXPECT_EQ(movePoint, c.movePointAfter);
    EXPECT_EQ(steps, c.stepsAfter);
    // release() left root empty, so the program is taken back here while the wrapper still exists;
    // otherwise no Tree would own it.
    root.reset(wrapper.getNext(true));
  }
}

}  // namespace
