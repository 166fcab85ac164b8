// Random moves on random programs with areas and functions: whatever a move
// does, the tree stays well formed and keeps every element it had.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "program/Area.h"
#include "program/Conc.h"
#include "program/Function.h"
#include "program/Point.h"
#include "tests/support/list_fixtures.h"

namespace {

using evopic::testsupport::ScopedProgramBuilder;

struct Census {
  std::set<const PicturObject*> elements;
  unsigned points = 0;
  unsigned concs = 0;
  unsigned listObjects = 0;
};

// Walks the tree, failing the test on a missing child or an element reached
// twice.
void takeCensus(const PicturObject* element, Census& census) {
  ASSERT_NE(element, nullptr);
  ASSERT_TRUE(census.elements.insert(element).second) << "element reached twice";
  const std::string_view kind = element->classnameOf();
  if (kind == "Point") {
    ++census.points;
  } else if (kind == "Conc") {
    ++census.concs;
    takeCensus(element->getNext(true), census);
    takeCensus(element->getNext(false), census);
  } else {
    ++census.listObjects;
    takeCensus(element->getNext(true), census);
  }
}

void expectWellFormed(const PicturObject* root, const Census& before) {
  Census after;
  takeCensus(root, after);
  if (::testing::Test::HasFatalFailure()) return;
  EXPECT_EQ(after.points, before.points);
  EXPECT_EQ(after.concs, before.concs);
  EXPECT_GE(after.listObjects, before.listObjects);
  EXPECT_EQ(root->getNumberOfObjects(), after.elements.size());
  EXPECT_EQ(root->getNumberOfMovePoints(), after.listObjects);
  EXPECT_EQ(root->getNumberOfConc(), after.concs);
  // Nothing is dropped: every element is still in the tree, and only copies
  // of a moved Area/Function are new.
  for (const PicturObject* element : before.elements) {
    EXPECT_EQ(after.elements.count(element), 1u) << "element lost";
  }
  for (const PicturObject* element : after.elements) {
    if (before.elements.count(element) == 0) {
      EXPECT_NE(element->classnameOf(), "Point");
      EXPECT_NE(element->classnameOf(), "Conc");
    }
  }
}

TEST(MoveElementPropertyTest, RandomMovesKeepTheTreeWhole) {
  std::mt19937 rng(20240611);
  ScopedProgramBuilder builder(rng);
  for (int program = 0; program < 3000; ++program) {
    PicturObject* root = builder.build(1 + rng() % 40);
    for (int move = 0; move < 5; ++move) {
      Census before;
      takeCensus(root, before);
      const unsigned movePoint = rng() % (root->getNumberOfMovePoints() + 1);
      const int steps = static_cast<int>(rng() % 30) - 10;
      // Mostly through a wrapper around the root, as the move operator does,
      // so that the root itself can be replaced.
      if (rng() % 4 == 0) {
        root->moveElement(movePoint, steps);
      } else {
        Function wrapper(root, ListObject::VectorList{});
        wrapper.moveElement(movePoint, steps);
        root = wrapper.getNext(true);
      }
      SCOPED_TRACE("program " + std::to_string(program) + ", move " + std::to_string(move));
      expectWellFormed(root, before);
      if (::testing::Test::HasFailure()) break;
    }
    deleteProgram(root);
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
