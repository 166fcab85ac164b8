// The changed part of two programs, found from their arrays: the smallest
// subtree whose replacement makes one the other, and the joins put in, taken
// out or turned around over a part alike.
#include "program/changed_part.h"

#include <gtest/gtest.h>

#include <string>

#include "program/Program.h"
#include "tests/support/flat_fixtures.h"

namespace {

using evopic::Program;

constexpr uint32_t kNone = Program::kNone;

}  // namespace

TEST(ChangedPart, IsTheSmallestSubtreeAndSeesJoins) {
  const char* const two = "conc(p((1,1),(1)),p((2,2),(2)))";
  const struct {
    const char* before;
    const char* after;
    evopic::ChangedPart part;
  } cases[] = {
      // A value of the second point.
      {two, "conc(p((1,1),(1)),p((2,3),(2)))", {1, 1, 1}},
      // A point joined after the first point, and before it.
      {two, "conc(conc(p((1,1),(1)),p((5,5),(5))),p((2,2),(2)))", {0, 0, 2, 1, kNone, 0}},
      {two, "conc(conc(p((5,5),(5)),p((1,1),(1))),p((2,2),(2)))", {0, 0, 2, 0, kNone, 1}},
      // The join taken out again.
      {"conc(conc(p((1,1),(1)),p((5,5),(5))),p((2,2),(2)))", two, {0, 2, 0, kNone, 1, 0}},
      // The children of the root in the other order.
      {two, "conc(p((2,2),(2)),p((1,1),(1)))", {0, 2, 2, kNone, kNone, kNone, true}},
      // Inside a loop: the point alone.
      {"for(x1,{(0,3)},conc(p((x1,1),(1)),p((2,2),(2))))",
       "for(x1,{(0,3)},conc(p((x1,1),(1)),p((2,4),(2))))",
       {1, 1, 1}},
      // A range of the loop: the loop and all below it.
      {"for(x1,{(0,3)},conc(p((x1,1),(1)),p((2,2),(2))))",
       "for(x1,{(0,4)},conc(p((x1,1),(1)),p((2,2),(2))))",
       {0, 3, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
    const Program before = evopic::testsupport::restored(c.before);
    const Program after = evopic::testsupport::restored(c.after);
    const evopic::ChangedPart part = evopic::changedPart(before, after);
    EXPECT_EQ(part.first, c.part.first);
    EXPECT_EQ(part.before, c.part.before);
    EXPECT_EQ(part.after, c.part.after);
    EXPECT_EQ(part.added, c.part.added);
    EXPECT_EQ(part.removed, c.part.removed);
    EXPECT_EQ(part.kept, c.part.kept);
    EXPECT_EQ(part.swapped, c.part.swapped);
  }
}
