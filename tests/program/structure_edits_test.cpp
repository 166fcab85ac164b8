// The structural edits and the moves on the flat array, as fixed texts: each
// edit at every kind of number (0, each part, past the end, wrapping) on
// small programs, the numbers that lead to parts, and the moves through
// joins, loops and functions. The text form numbers the Area/Function
// elements in pre-order and writes each variable slot with the number of the
// element it reads ("x" for none, or for a variable left behind), so a text
// shows both the shape and where every slot reads. Runs of random edits are
// checked in edit_sweep_test.cpp.
#include "program/structure_edits.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "program/Program.h"
#include "program/numbering.h"
#include "tests/support/flat_fixtures.h"

namespace {

using evopic::NodeKind;
using evopic::Program;
using evopic::Slot;
using evopic::testsupport::restored;

// The example of program/numbering.h: objects A 1, C1 3, F 4, D 6, G 7;
// Concs C1 1, C2 2; object points 1-4 (C1's children, then C2's).
const char kExample[] =
    "conc(for(x1,{(0,3)},conc(p((x1,0),(1,2,3)),p((4,5),(6,7,8)))),"
    "fun(x2,{(1,2,1)},p((x2,1),(9,9,9))))";
const char kJoins[] = "conc(conc(p((1,1),(1,1,1)),p((2,2),(2,2,2))),p((3,3),(3,3,3)))";
const char kPart[] = "p((7,7),(7,7,7))";

enum class Edit {
  kInsertAfter,  // insertObjectInObject, the part second
  kInsertBefore,
  kOverwrite,
  kRemoveObject,
  kRemoveElement,
  kFlip,
  kInsertObject,
};

struct EditCase {
  const char* program;
  Edit edit;
  uint32_t number;
  bool result;
  const char* after;  // null: unchanged
};

const EditCase kEdits[] = {
    // insertObjectInObject: an object number names an element below a Conc
    // or an Area/Function; the Conc's own number and the root name none.
    {kExample, Edit::kInsertAfter, 0, false, nullptr},
    {kExample, Edit::kInsertAfter, 1, true,
     "conc(for(x1,{(0,3)},conc(conc(p((x1,0),(1,2,3)),p((7,7),(7,7,7))),p((4,5),(6,7,8)))),"
     "fun(x2,{(1,2,1)},p((x2,1),(9,9,9))))"},
    {kExample, Edit::kInsertAfter, 2, false, nullptr},
    {kExample, Edit::kInsertAfter, 3, true,
     "conc(for(x1,{(0,3)},conc(conc(p((x1,0),(1,2,3)),p((4,5),(6,7,8))),p((7,7),(7,7,7)))),"
     "fun(x2,{(1,2,1)},p((x2,1),(9,9,9))))"},
    {kExample, Edit::kInsertAfter, 4, true,
     "conc(conc(for(x1,{(0,3)},conc(p((x1,0),(1,2,3)),p((4,5),(6,7,8)))),p((7,7),(7,7,7))),"
     "fun(x2,{(1,2,1)},p((x2,1),(9,9,9))))"},
    {kExample, Edit::kInsertAfter, 5, false, nullptr},
    {kExample, Edit::kInsertAfter, 6, true,
     "conc(for(x1,{(0,3)},conc(p((x1,0),(1,2,3)),p((4,5),(6,7,8)))),"
     "fun(x2,{(1,2,1)},conc(p((x2,1),(9,9,9)),p((7,7),(7,7,7)))))"},
    {kExample, Edit::kInsertAfter, 7, true,
     "conc(for(x1,{(0,3)},conc(p((x1,0),(1,2,3)),p((4,5),(6,7,8)))),"
     "conc(fun(x2,{(1,2,1)},p((x2,1),(9,9,9))),p((7,7),(7,7,7))))"},
    {kExample, Edit::kInsertAfter, 8, false, nullptr},
    {kExample, Edit::kInsertAfter, UINT32_MAX, false, nullptr},
    {kExample, Edit::kInsertBefore, 1, true,
     "conc(for(x1,{(0,3)},conc(conc(p((7,7),(7,7,7)),p((x1,0),(1,2,3))),p((4,5),(6,7,8)))),"
     "fun(x2,{(1,2,1)},p((x2,1),(9,9,9))))"},
    {kExample, Edit::kInsertBefore, 3, true,
     "conc(for(x1,{(0,3)},conc(p((7,7),(7,7,7)),conc(p((x1,0),(1,2,3)),p((4,5),(6,7,8))))),"
     "fun(x2,{(1,2,1)},p((x2,1),(9,9,9))))"},
    {kExample, Edit::kInsertBefore, 7, true,
     "conc(for(x1,{(0,3)},conc(p((x1,0),(1,2,3)),p((4,5),(6,7,8)))),"
     "conc(p((7,7),(7,7,7)),fun(x2,{(1,2,1)},p((x2,1),(9,9,9)))))"},
    {kJoins, Edit::kInsertAfter, 4, false, nullptr},
    {kJoins, Edit::kInsertBefore, 5, true,
     "conc(conc(p((1,1),(1,1,1)),p((2,2),(2,2,2))),conc(p((7,7),(7,7,7)),p((3,3),(3,3,3))))"},
    {kJoins, Edit::kInsertAfter, 6, false, nullptr},

    // overwriteObjectWithObject: the same numbers; what the element held
    // goes, and the variables left re-number.
    {kExample, Edit::kOverwrite, 0, false, nullptr},
    {kExample, Edit::kOverwrite, 1, true,
     "conc(for(x1,{(0,3)},conc(p((7,7),(7,7,7)),p((4,5),(6,7,8)))),"
     "fun(x2,{(1,2,1)},p((x2,1),(9,9,9))))"},
    {kExample, Edit::kOverwrite, 3, true,
     "conc(for(x1,{(0,3)},p((7,7),(7,7,7))),fun(x2,{(1,2,1)},p((x2,1),(9,9,9))))"},
    {kExample, Edit::kOverwrite, 4, true,
     "conc(p((7,7),(7,7,7)),fun(x1,{(1,2,1)},p((x1,1),(9,9,9))))"},
    {kExample, Edit::kOverwrite, 5, false, nullptr},
    {kExample, Edit::kOverwrite, 7, true,
     "conc(for(x1,{(0,3)},conc(p((x1,0),(1,2,3)),p((4,5),(6,7,8)))),p((7,7),(7,7,7)))"},
    {kExample, Edit::kOverwrite, 8, false, nullptr},
    {kJoins, Edit::kOverwrite, 3, true, "conc(p((7,7),(7,7,7)),p((3,3),(3,3,3)))"},

    // removeObject: an object point names a child of a Conc, which gives way
    // to the other child; at the root the other child becomes the root.
    {kExample, Edit::kRemoveObject, 0, false, nullptr},
    {kExample, Edit::kRemoveObject, 1, true,
     "conc(for(x1,{(0,3)},p((4,5),(6,7,8))),fun(x2,{(1,2,1)},p((x2,1),(9,9,9))))"},
    {kExample, Edit::kRemoveObject, 2, false, nullptr},
    {kExample, Edit::kRemoveObject, 3, true, "fun(x1,{(1,2,1)},p((x1,1),(9,9,9)))"},
    {kExample, Edit::kRemoveObject, 4, true,
     "for(x1,{(0,3)},conc(p((x1,0),(1,2,3)),p((4,5),(6,7,8))))"},
    {kExample, Edit::kRemoveObject, 5, false, nullptr},
    {kExample, Edit::kRemoveObject, UINT32_MAX, false, nullptr},
    {kJoins, Edit::kRemoveObject, 1, true, "conc(p((2,2),(2,2,2)),p((3,3),(3,3,3)))"},
    {kJoins, Edit::kRemoveObject, 2, false, nullptr},
    {kJoins, Edit::kRemoveObject, 3, true, "p((3,3),(3,3,3))"},
    {kJoins, Edit::kRemoveObject, 4, true, "conc(p((1,1),(1,1,1)),p((2,2),(2,2,2)))"},

    // removeElement: only an Area/Function whose sub-object does not read
    // its variable, and never the root.
    {kExample, Edit::kRemoveElement, 1, false, nullptr},
    {kExample, Edit::kRemoveElement, 2, false, nullptr},
    {"conc(for(x1,{(0,3)},p((4,0),(1,2,3))),fun(x2,_,p((x2,5),(6,7,8))))", Edit::kRemoveElement, 0,
     false, nullptr},
    {"conc(for(x1,{(0,3)},p((4,0),(1,2,3))),fun(x2,_,p((x2,5),(6,7,8))))", Edit::kRemoveElement, 1,
     true, "conc(p((4,0),(1,2,3)),fun(x1,_,p((x1,5),(6,7,8))))"},
    {"conc(for(x1,{(0,3)},p((4,0),(1,2,3))),fun(x2,_,p((x2,5),(6,7,8))))", Edit::kRemoveElement, 2,
     false, nullptr},
    {"for(x1,{(0,3)},fun(x2,_,p((x1,5),(6,7,8))))", Edit::kRemoveElement, 1, true,
     "for(x1,{(0,3)},p((x1,5),(6,7,8)))"},
    {"fun(x1,_,p((5,5),(6,7,8)))", Edit::kRemoveElement, 1, false, nullptr},

    // flipObjects: Concs in order.
    {kExample, Edit::kFlip, 0, false, nullptr},
    {kExample, Edit::kFlip, 1, true,
     "conc(for(x1,{(0,3)},conc(p((4,5),(6,7,8)),p((x1,0),(1,2,3)))),"
     "fun(x2,{(1,2,1)},p((x2,1),(9,9,9))))"},
    {kExample, Edit::kFlip, 2, true,
     "conc(fun(x1,{(1,2,1)},p((x1,1),(9,9,9))),"
     "for(x2,{(0,3)},conc(p((x2,0),(1,2,3)),p((4,5),(6,7,8)))))"},
    {kExample, Edit::kFlip, 3, false, nullptr},
    {kExample, Edit::kFlip, UINT32_MAX, false, nullptr},

    // insertObject: the part in place of the root's sub-object, where the
    // root is an Area/Function.
    {"for(x1,{(0,3)},fun(x2,_,p((x1,x2),(1,2,3))))", Edit::kInsertObject, 0, true,
     "for(x1,{(0,3)},p((7,7),(7,7,7)))"},
    {kJoins, Edit::kInsertObject, 0, false, nullptr},
};

bool apply(Program& p, Edit edit, uint32_t n, const Program& part) {
  switch (edit) {
    case Edit::kInsertAfter:
      return evopic::insertObjectInObject(p, n, part, false);
    case Edit::kInsertBefore:
      return evopic::insertObjectInObject(p, n, part, true);
    case Edit::kOverwrite:
      return evopic::overwriteObjectWithObject(p, n, part);
    case Edit::kRemoveObject:
      return evopic::removeObject(p, n);
    case Edit::kRemoveElement:
      return evopic::removeElement(p, n);
    case Edit::kFlip:
      return evopic::flipObjects(p, n);
    case Edit::kInsertObject:
      return evopic::insertObject(p, part);
  }
  return false;
}

TEST(StructureEdits, EachEditAtEveryKindOfNumber) {
  const Program part = restored(kPart);
  for (const EditCase& c : kEdits) {
    SCOPED_TRACE(std::string(c.program) + ", edit " + std::to_string(static_cast<int>(c.edit)) +
                 " at " + std::to_string(c.number));
    Program p = restored(c.program);
    const Program before = p;
    EXPECT_EQ(apply(p, c.edit, c.number, part), c.result);
    EXPECT_EQ(evopic::textOf(p), c.after ? c.after : c.program);
    if (!c.after) {
      EXPECT_TRUE(evopic::testsupport::identical(p, before));
    }
    evopic::testsupport::expectCountsHold(p);
    EXPECT_TRUE(evopic::isScopeSound(p));
  }
}

// Where insertObjectInObject refuses, the run joins the part with the whole
// program.
TEST(StructureEdits, JoinPutsTheFirstOnTheLeft) {
  const Program a = restored(kJoins), b = restored(kPart);
  const Program joined = evopic::join(a, b);
  EXPECT_EQ(evopic::textOf(joined), "conc(" + std::string(kJoins) + "," + kPart + ")");
  evopic::testsupport::expectCountsHold(joined);
  EXPECT_EQ(evopic::textOf(evopic::join(restored(kExample), b)),
            "conc(" + std::string(kExample) + "," + kPart + ")");
}

// cutElement hands the element back over a copy of its sub-object; force
// lets a child of the root go even where its sub-object reads its variable,
// which those slots then read no more ("x").
TEST(StructureEdits, CutElementForcesOnlyAChildOfTheRoot) {
  const struct {
    const char* program;
    uint32_t movePoint;
    bool force;
    const char* after;  // null: unchanged
    const char* cut;    // null: nothing cut
  } cases[] = {
      {"conc(for(x1,{(0,3)},p((4,0),(1,2,3))),fun(x2,_,p((x2,5),(6,7,8))))", 0, true, nullptr,
       nullptr},
      {"conc(for(x1,{(0,3)},p((4,0),(1,2,3))),fun(x2,_,p((x2,5),(6,7,8))))", 1, false,
       "conc(p((4,0),(1,2,3)),fun(x1,_,p((x1,5),(6,7,8))))", "for(x1,{(0,3)},p((4,0),(1,2,3)))"},
      {"conc(for(x1,{(0,3)},p((4,0),(1,2,3))),fun(x2,_,p((x2,5),(6,7,8))))", 2, false, nullptr,
       nullptr},
      {"conc(for(x1,{(0,3)},p((4,0),(1,2,3))),fun(x2,_,p((x2,5),(6,7,8))))", 2, true,
       "conc(for(x1,{(0,3)},p((4,0),(1,2,3))),p((x,5),(6,7,8)))", "fun(x1,_,p((x1,5),(6,7,8)))"},
      {"conc(for(x1,{(0,3)},p((4,0),(1,2,3))),fun(x2,_,p((x2,5),(6,7,8))))", 3, true, nullptr,
       nullptr},
      // The copy of the sub-object reads no variable from outside it.
      {"for(x1,{(0,3)},fun(x2,_,p((x1,5),(6,7,8))))", 1, false, "for(x1,{(0,3)},p((x1,5),(6,7,8)))",
       "fun(x1,_,p((x,5),(6,7,8)))"},
      {"for(x1,{(0,3)},fun(x2,_,p((x1,x2),(1,2,3))))", 1, false, nullptr, nullptr},
      {"for(x1,{(0,3)},fun(x2,_,p((x1,x2),(1,2,3))))", 1, true, "for(x1,{(0,3)},p((x1,x),(1,2,3)))",
       "fun(x1,_,p((x,x1),(1,2,3)))"},
      // Not deeper than the root's children, nor the root.
      {"conc(p((4,5),(6,7,8)),fun(x1,_,for(x2,{(0,x1)},p((x2,0),(1,2,3)))))", 1, true, nullptr,
       nullptr},
      {"conc(p((4,5),(6,7,8)),fun(x1,_,for(x2,{(0,x1)},p((x2,0),(1,2,3)))))", 2, true,
       "conc(p((4,5),(6,7,8)),for(x1,{(0,x)},p((x1,0),(1,2,3))))",
       "fun(x1,_,for(x2,{(0,x1)},p((x2,0),(1,2,3))))"},
      {"for(x1,{(0,3)},fun(x2,_,p((x1,x2),(1,2,3))))", 2, true, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " at " + std::to_string(c.movePoint) +
                 (c.force ? " forced" : ""));
    Program p = restored(c.program);
    const Program cut = evopic::cutElement(p, c.movePoint, c.force);
    EXPECT_EQ(evopic::textOf(p), c.after ? c.after : c.program);
    EXPECT_EQ(cut.empty() ? "" : evopic::textOf(cut), c.cut ? c.cut : "");
    evopic::testsupport::expectCountsHold(p);
    // A slot that read the forced element's variable reads it no more,
    // which the scope check refuses.
    bool leftBehind = false;
    for (uint32_t e = 0; e < p.slotCount(); ++e) {
      leftBehind |= p.slot(e).isVariable() && p.slot(e).number == Program::kLeftBehind;
    }
    EXPECT_EQ(evopic::isScopeSound(p), !leftBehind);
  }
}

// The parts the object numbers and object points lead to, on the example
// and on points and joins alone.
TEST(StructureEdits, PartsByNumber) {
  const struct {
    const char* program;
    uint32_t number;
    const char* copy;     // copy(number); null: none
    const char* element;  // copyElement(number): a Point, or none
    uint32_t pointPart;   // partObjectToPointPartObject(number)
    uint32_t part;        // pointPartObjectToPartObject(number)
  } cases[] = {
      {kExample, 0, nullptr, "p((x,0),(1,2,3))", 1, 1},
      {kExample, 1, "for(x1,{(0,3)},p((x1,0),(1,2,3)))", "p((x,0),(1,2,3))", 0, 0},
      {kExample, 2, "fun(x1,{(1,2,1)},p((x1,1),(9,9,9)))", nullptr, 2, 2},
      {kExample, 3, "for(x1,{(0,3)},conc(p((x1,0),(1,2,3)),p((4,5),(6,7,8))))", "p((4,5),(6,7,8))",
       0, 5},
      {kExample, 4, "fun(x1,{(1,2,1)},p((x1,1),(9,9,9)))", nullptr, 3, 5},
      {kExample, 5, "fun(x1,{(1,2,1)},p((x1,1),(9,9,9)))", nullptr, 3, 5},
      {kExample, UINT32_MAX, "fun(x1,{(1,2,1)},p((x1,1),(9,9,9)))", nullptr, 3, 5},
      {kJoins, 0, nullptr, "p((1,1),(1,1,1))", 1, 1},
      {kJoins, 1, "p((1,1),(1,1,1))", "p((1,1),(1,1,1))", 0, 0},
      {kJoins, 2, nullptr, nullptr, 2, 2},
      {kJoins, 3, "conc(p((1,1),(1,1,1)),p((2,2),(2,2,2)))", "p((2,2),(2,2,2))", 0, 5},
      {kJoins, 4, "p((3,3),(3,3,3))", nullptr, 3, 5},
      {kJoins, 5, nullptr, "p((3,3),(3,3,3))", 3, 5},
      {kJoins, UINT32_MAX, nullptr, "p((3,3),(3,3,3))", 3, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " at " + std::to_string(c.number));
    const Program p = restored(c.program);
    const Program part = evopic::copy(p, c.number);
    EXPECT_EQ(part.empty() ? "" : evopic::textOf(part), c.copy ? c.copy : "");
    const Program alone = evopic::copyElement(p, c.number);
    EXPECT_EQ(alone.empty() ? "" : evopic::textOf(alone), c.element ? c.element : "");
    EXPECT_EQ(evopic::partObjectToPointPartObject(p, c.number), c.pointPart);
    EXPECT_EQ(evopic::pointPartObjectToPartObject(p, c.number), c.part);
  }
  // Only an Area/Function whose sub-object never reads its variable can go.
  const Program p = restored("conc(for(x1,{(0,3)},p((4,0),(1,2,3))),fun(x2,_,p((x2,5),(6,7,8))))");
  for (uint32_t i = 0; i < p.size(); ++i) EXPECT_EQ(evopic::isDeletableElement(p, i), i == 1) << i;
}

// Moves on the program itself, or through a Function without list vectors
// put around it (as the move operator does, so that the root can be
// replaced).
enum class Through { kRoot, kWrapper };

struct MoveCase {
  const char* name;
  const char* before;
  Through through;
  unsigned movePoint;
  int steps;
  bool result;
  const char* after;
};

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
     "conc(p((x,1),(1,1,1)),fun(x1,_,p((2,2),(2,2,2))))"},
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

bool move(Program& program, Through through, uint32_t movePoint, int steps) {
  if (through == Through::kRoot) return evopic::moveElement(program, movePoint, steps);
  program.append(NodeKind::kFunction, nullptr, 0, 0);
  const bool result = evopic::moveElement(program, movePoint, steps);
  Program moved;
  moved.appendSubtree(program, program.root() - 1);
  program = std::move(moved);
  return result;
}

TEST(StructureEdits, MovesAsExpected) {
  for (const MoveCase& c : kMoves) {
    SCOPED_TRACE(c.name);
    Program p = restored(c.before);
    EXPECT_EQ(move(p, c.through, c.movePoint, c.steps), c.result);
    EXPECT_EQ(evopic::textOf(p), c.after);
    evopic::testsupport::expectCountsHold(p);
  }
}

// A split gives each side a variable of its own: each point reads the
// Function around it.
TEST(StructureEdits, SplitDefinesTheVariableOncePerSide) {
  Program p =
      restored("conc(fun(x1,_,conc(p((x1,2),(2,2,2)),p((x1,3),(3,3,3)))),p((1,1),(1,1,1)))");
  ASSERT_TRUE(evopic::moveElement(p, 1, 1));
  ASSERT_EQ(evopic::textOf(p),
            "conc(conc(fun(x1,_,p((x1,2),(2,2,2))),fun(x2,_,p((x2,3),(3,3,3)))),p((1,1),(1,1,1)))");
  for (uint32_t point : {0u, 2u}) {
    EXPECT_EQ(p.kind(point + 1), NodeKind::kFunction);
    EXPECT_EQ(p.slot(p.firstSlot(point) + 1).number, 0u) << point;
  }
  EXPECT_TRUE(evopic::isScopeSound(p));
}

// A paint program's joins form a chain thousands deep, and loops can nest
// deep too: the edits walk and splice without recursion.
// Runs body on a thread with a small stack (256 KiB), on which a walk that
// recursed on the depth of a deep program would overflow.
void onSmallStack(void (*body)()) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attributes,
                [](void* b) -> void* {
                  reinterpret_cast<void (*)()>(b)();
                  return nullptr;
                },
                reinterpret_cast<void*>(body)),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

void editDeepPrograms() {
  constexpr uint32_t kDepth = 20000;
  const Slot point[] = {Slot::head(2),   Slot::value(1),  Slot::value(2), Slot::head(3),
                        Slot::value(10), Slot::value(20), Slot::value(30)};
  const Slot range[] = {Slot::head(2), Slot::value(0), Slot::value(1)};
  Program chain;
  chain.append(NodeKind::kPoint, point, 7, 2);
  for (uint32_t k = 0; k < kDepth; ++k) {
    chain.append(NodeKind::kPoint, point, 7, 2);
    chain.append(NodeKind::kConc, nullptr, 0, 0);
  }
  // Loops around a point that reads the outermost loop.
  const Slot reading[] = {Slot::head(2),   Slot::variable(kDepth - 1),
                          Slot::value(2),  Slot::head(3),
                          Slot::value(10), Slot::value(20),
                          Slot::value(30)};
  Program loops;
  loops.append(NodeKind::kPoint, reading, 7, 2);
  for (uint32_t k = 0; k < kDepth; ++k) loops.append(NodeKind::kArea, range, 3, 1);
  Program part;
  part.append(NodeKind::kPoint, point, 7, 2);

  // The deepest object of the chain is its first point, object 1.
  ASSERT_TRUE(evopic::insertObjectInObject(chain, 1, part, true));
  EXPECT_EQ(chain.size(), 2 * kDepth + 3);
  ASSERT_TRUE(evopic::removeObject(chain, 1));
  EXPECT_EQ(chain.size(), 2 * kDepth + 1);
  EXPECT_TRUE(evopic::flipObjects(chain, 1));
  EXPECT_EQ(chain.node(chain.root()).counts, chain.countAfresh(chain.root()));

  EXPECT_TRUE(evopic::isScopeSound(loops));
  // The innermost loop goes; the point still reads the outermost one, now
  // one element closer.
  EXPECT_TRUE(evopic::removeElement(loops, 1));
  EXPECT_EQ(loops.size(), kDepth);
  EXPECT_EQ(loops.slot(1).number, kDepth - 2);
  EXPECT_EQ(loops.node(loops.root()).counts, loops.countAfresh(loops.root()));
  EXPECT_TRUE(evopic::isScopeSound(loops));
  // So does the root's child; the root, which the point reads, stays.
  EXPECT_TRUE(evopic::removeElement(loops, kDepth - 2));
  EXPECT_EQ(loops.slot(1).number, kDepth - 3);
  EXPECT_FALSE(evopic::removeElement(loops, kDepth - 2));
  EXPECT_EQ(loops.size(), kDepth - 1);
  EXPECT_TRUE(evopic::isScopeSound(loops));

  // Moves at the bottom of the chain and through the nest of loops.
  Program bottom;
  bottom.append(NodeKind::kPoint, point, 7, 2);
  bottom.append(NodeKind::kFunction, nullptr, 0, 0);
  ASSERT_TRUE(evopic::overwriteObjectWithObject(chain, 1, bottom));
  for (const int steps : {-3, 4}) {
    EXPECT_TRUE(evopic::moveElement(chain, 1, steps));
    EXPECT_EQ(chain.size(), 2 * kDepth + 2);
    EXPECT_EQ(chain.node(chain.root()).counts, chain.countAfresh(chain.root()));
  }
  for (const auto& [movePoint, steps] : {std::pair{1u, -6}, std::pair{kDepth - 3, 6}}) {
    EXPECT_TRUE(evopic::moveElement(loops, movePoint, steps));
    EXPECT_EQ(loops.size(), kDepth - 1);
    EXPECT_EQ(loops.node(loops.root()).counts, loops.countAfresh(loops.root()));
    EXPECT_TRUE(evopic::isScopeSound(loops));
  }
}

TEST(StructureEdits, DeepProgramsAreEditedWithoutRecursion) { onSmallStack(editDeepPrograms); }

}  // namespace
