// The numberings routed down the kept counts (program/numbering.h) against a
// naive walk over the whole program (tests/support/numbering_check.h), on
// random programs with loops and functions; the numberings after edits are
// checked in edit_sweep_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <vector>

#include "program/Program.h"
#include "tests/support/numbering_check.h"
#include "tests/support/random_arrays.h"

namespace {

using evopic::Program;
using evopic::testsupport::RandomArrays;

TEST(Numberings, AgreeWithANaiveWalkOnRandomPrograms) {
  for (uint32_t seed = 1; seed <= 1500; ++seed) {
    RandomArrays maker(seed);
    const Program p = maker.make(1 + maker.below(40));
    SCOPED_TRACE(evopic::textOf(p));
    evopic::testsupport::expectNumberingsAsTheNaiveWalk(p);
    if (HasFailure()) return;
  }
}

// The scope lists of the worked example of program/numbering.h, which the
// naive walk's rule must give too: an Area/Function does not see the last
// slot of its sub-object, nor its own.
TEST(Numberings, ScopeListsOfTheWorkedExample) {
  std::istringstream in(
      "conc(for(x1,{(0,3)},conc(p((x1,0),(1,2,3)),p((4,5),(6,7,8)))),"
      "fun(x2,{(1,2,1)},p((x2,1),(9,9,9))))");
  Program p;
  ASSERT_TRUE(p.restore(in));
  enum : uint32_t { A, B, C1, F, D, G, C2 };
  using Nodes = std::vector<uint32_t>;
  const struct {
    uint32_t value;
    Nodes scope;
  } cases[] = {{0, {F}},  {1, {F}}, {8, {F}}, {9, {}},  {10, {}},        {12, {G}},
               {14, {G}}, {15, {}}, {16, {}}, {19, {}}, {UINT32_MAX, {}}};
  const evopic::testsupport::ReferenceNumberings r(p);
  const Nodes valueNodes = evopic::testsupport::ReferenceNumberings::nodesOf(r.values);
  for (const auto& c : cases) {
    EXPECT_EQ(evopic::getAllDefinedVariableOverValue(p, c.value), c.scope) << c.value;
    EXPECT_EQ(r.scopeAt(valueNodes, c.value), c.scope) << c.value;
  }
  EXPECT_EQ(evopic::getAllDefinedVariableOverVariable(p, 1), Nodes{});
  EXPECT_EQ(evopic::getAllDefinedVariableOverVariable(p, 2), Nodes{});
  EXPECT_EQ(evopic::getAllDefinedVariableOver(p, 1), Nodes{});
  EXPECT_EQ(evopic::getAllDefinedVariableOver(p, 2), Nodes{});
}

}  // namespace
