// The slot and list vector edits of the flat program: on small programs, what
// each edit makes of them, and on random programs the refusal of a variable
// that does not enclose the slot. Runs of random edits, checked against the
// naive numbering entry by entry, are in edit_sweep_test.cpp.
#include "program/slot_edits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/flat_fixtures.h"
#include "tests/support/random_arrays.h"
#include "tests/support/reference_walk.h"

namespace {

using evopic::testsupport::expectCountsHold;
using evopic::testsupport::identical;
using evopic::testsupport::restored;

using evopic::Counted;
using evopic::NodeKind;
using evopic::Path;
using evopic::Program;
using evopic::Slot;
using evopic::testsupport::RandomArrays;
using evopic::testsupport::ReferenceNumberings;

constexpr uint32_t kNone = Program::kNone;

// The example of program/numbering.h: values 1-4 are A's, 5-9 B's, 10-11
// F's range, 12-15 D's, 16-18 G's term; variable 1 is A's x1, 2 D's x2.
const char kExample[] =
    "conc(for(x1,{(0,3)},conc(p((x1,0),(1,2,3)),p((4,5),(6,7,8)))),"
    "fun(x2,{(1,2,1)},p((x2,1),(9,9,9))))";
enum : uint32_t { A, B, C1, F, D, G, C2 };

struct Case {
  const char* what;
  std::function<bool(Program&)> edit;
  bool result;
  const char* text;  // the program after it; null: unchanged
};

}  // namespace

TEST(SlotEditsTest, EachEditOfTheWorkedExample) {
  const Slot range[] = {Slot::value(5), Slot::value(6)};
  const Slot term[] = {Slot::value(1), Slot::value(1), Slot::value(1)};
  const Case cases[] = {
      {"value 5 to 44", [](Program& p) { return evopic::setValueToValue(p, 5, 44); }, true,
       "conc(for(x1,{(0,3)},conc(p((x1,0),(1,2,3)),p((44,5),(6,7,8)))),"
       "fun(x2,{(1,2,1)},p((x2,1),(9,9,9))))"},
      {"F's second bound", [](Program& p) { return evopic::setValueToValue(p, 11, -7); }, true,
       "conc(for(x1,{(0,-7)},conc(p((x1,0),(1,2,3)),p((4,5),(6,7,8)))),"
       "fun(x2,{(1,2,1)},p((x2,1),(9,9,9))))"},
      {"value 0", [](Program& p) { return evopic::setValueToValue(p, 0, 1); }, false, nullptr},
      {"value 19", [](Program& p) { return evopic::setValueToValue(p, 19, 1); }, false, nullptr},
      {"D's 1 less 3", [](Program& p) { return evopic::changeValueAbout(p, 12, -3); }, true,
       "conc(for(x1,{(0,3)},conc(p((x1,0),(1,2,3)),p((4,5),(6,7,8)))),"
       "fun(x2,{(1,2,1)},p((x2,-2),(9,9,9))))"},
      {"past the last", [](Program& p) { return evopic::changeValueAbout(p, UINT32_MAX, 1); },
       false, nullptr},
      {"B reads F", [](Program& p) { return evopic::setValueToVariable(p, 5, F); }, true,
       "conc(for(x1,{(0,3)},conc(p((x1,0),(1,2,3)),p((x1,5),(6,7,8)))),"
       "fun(x2,{(1,2,1)},p((x2,1),(9,9,9))))"},
      {"D's last reads none", [](Program& p) { return evopic::setValueToVariable(p, 15, kNone); },
       true,
       "conc(for(x1,{(0,3)},conc(p((x1,0),(1,2,3)),p((4,5),(6,7,8)))),"
       "fun(x2,{(1,2,1)},p((x2,1),(9,9,x))))"},
      // A slot reads only an element around it, and no list vector its own
      // element's variable.
      {"B reads G", [](Program& p) { return evopic::setValueToVariable(p, 5, G); }, false, nullptr},
      {"F's range reads F", [](Program& p) { return evopic::setValueToVariable(p, 10, F); }, false,
       nullptr},
      {"A's x1 reads none", [](Program& p) { return evopic::setVariableToVariable(p, 1, kNone); },
       true,
       "conc(for(x1,{(0,3)},conc(p((x,0),(1,2,3)),p((4,5),(6,7,8)))),"
       "fun(x2,{(1,2,1)},p((x2,1),(9,9,9))))"},
      {"D's x2 reads F", [](Program& p) { return evopic::setVariableToVariable(p, 2, F); }, false,
       nullptr},
      {"D's x2 to 50", [](Program& p) { return evopic::setVariableToValue(p, 2, 50); }, true,
       "conc(for(x1,{(0,3)},conc(p((x1,0),(1,2,3)),p((4,5),(6,7,8)))),"
       "fun(x2,{(1,2,1)},p((50,1),(9,9,9))))"},
      {"variable 3", [](Program& p) { return evopic::setVariableToValue(p, 3, 0); }, false,
       nullptr},
      {"F's range out", [](Program& p) { return evopic::removeListVector(p, 1); }, true,
       "conc(for(x1,_,conc(p((x1,0),(1,2,3)),p((4,5),(6,7,8)))),"
       "fun(x2,{(1,2,1)},p((x2,1),(9,9,9))))"},
      {"G's term out", [](Program& p) { return evopic::removeListVector(p, 2); }, true,
       "conc(for(x1,{(0,3)},conc(p((x1,0),(1,2,3)),p((4,5),(6,7,8)))),"
       "fun(x2,_,p((x2,1),(9,9,9))))"},
      {"list vector 0", [](Program& p) { return evopic::removeListVector(p, 0); }, false, nullptr},
      {"list vector 3", [](Program& p) { return evopic::removeListVector(p, 3); }, false, nullptr},
      {"a range for F", [&range](Program& p) { return evopic::insertAreaVector(p, 1, range, 2); },
       true,
       "conc(for(x1,{(0,3),(5,6)},conc(p((x1,0),(1,2,3)),p((4,5),(6,7,8)))),"
       "fun(x2,{(1,2,1)},p((x2,1),(9,9,9))))"},
      {"area 2", [&range](Program& p) { return evopic::insertAreaVector(p, 2, range, 2); }, false,
       nullptr},
      {"a term for G", [&term](Program& p) { return evopic::insertFunctionVector(p, 1, term, 3); },
       true,
       "conc(for(x1,{(0,3)},conc(p((x1,0),(1,2,3)),p((4,5),(6,7,8)))),"
       "fun(x2,{(1,2,1),(1,1,1)},p((x2,1),(9,9,9))))"},
      {"function 0", [&term](Program& p) { return evopic::insertFunctionVector(p, 0, term, 3); },
       false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program p = restored(kExample);
    EXPECT_EQ(c.edit(p), c.result);
    EXPECT_EQ(evopic::textOf(p), c.text ? c.text : kExample);
    expectCountsHold(p);
  }
}

TEST(SlotEditsTest, SlotsByTheVariableTheyRead) {
  // x1 is read by the function's term, which lies outside the function, and
  // by three slots inside it.
  const std::string text =
      "for(x1,{(0,2)},fun(x2,{(x1,1,1)},conc(p((x1,x2),(1,2,3)),p((x2,x1),(x1,5,6)))))";
  enum : uint32_t { P1, P2, C, Fun, For };
  const Program example = restored(text);
  const Path whole = evopic::pathTo(example, For);
  const Path fun = evopic::pathTo(example, Fun);
  EXPECT_EQ(fun, (Path{For, Fun}));
  EXPECT_EQ(evopic::pathTo(example, P2), (Path{For, Fun, C, P2}));

  EXPECT_TRUE(evopic::isUsedVariable(example, whole, For));
  EXPECT_TRUE(evopic::isUsedVariable(example, fun, For));
  EXPECT_TRUE(evopic::isUsedVariableInElement(example, fun, For));
  EXPECT_FALSE(evopic::isUsedVariableInElement(example, fun, Fun));
  EXPECT_FALSE(evopic::isUsedVariableInElement(example, whole, For));
  EXPECT_TRUE(evopic::isUsedVariable(example, evopic::pathTo(example, P1), Fun));
  EXPECT_FALSE(evopic::isUsedVariable(example, evopic::pathTo(example, P1), kNone));

  Program p = example;
  EXPECT_EQ(evopic::setVariableToVariable(p, whole, For, kNone), 4u);
  EXPECT_EQ(evopic::textOf(p),
            "for(x1,{(0,2)},fun(x2,{(x,1,1)},conc(p((x,x2),(1,2,3)),p((x2,x),(x,5,6)))))");
  EXPECT_TRUE(evopic::isUsedVariable(p, whole, kNone));
  EXPECT_EQ(evopic::setVariableToVariable(p, whole, kNone, For), 4u);
  EXPECT_EQ(evopic::textOf(p), text);

  // The function's term cannot read the function's own variable: it stays.
  EXPECT_EQ(evopic::setVariableToVariable(p, fun, For, Fun), 3u);
  EXPECT_EQ(evopic::textOf(p),
            "for(x1,{(0,2)},fun(x2,{(x1,1,1)},conc(p((x2,x2),(1,2,3)),p((x2,x2),(x2,5,6)))))");
  expectCountsHold(p);

  // A slot that names an element past those around it (as one can whose
  // element an edit took away from around it) reads no variable of the
  // program, and it is not one that reads none either.
  Program gone = example;
  const uint32_t term = gone.firstSlot(Fun) + 1;
  ASSERT_TRUE(gone.slot(term).isVariable());
  gone.slotAt(term).number = 1;
  EXPECT_FALSE(evopic::isUsedVariableInElement(gone, fun, For));
  EXPECT_FALSE(evopic::isUsedVariableInElement(gone, fun, kNone));
  EXPECT_EQ(evopic::setVariableToVariable(gone, whole, kNone, For), 0u);
  EXPECT_EQ(evopic::setVariableToVariable(gone, whole, For, kNone), 3u);
  EXPECT_EQ(gone.slot(term).number, 1u);
}

TEST(SlotEditsTest, WrapsAProgramAsTheFunctionAndAreaOperatorsDo) {
  // The point (4, 7), (10, 20, 30): value 2 is the 7, which the new
  // element's variable takes over.
  const Slot term[] = {Slot::value(7), Slot::value(1), Slot::value(6)};
  Program p = restored("p((4,7),(10,20,30))");
  evopic::wrapInListObject(p, NodeKind::kFunction, term, 3);
  EXPECT_EQ(evopic::textOf(p), "fun(x1,{(7,1,6)},p((4,7),(10,20,30)))");
  EXPECT_EQ(evopic::getDefinedVariableFrom(p, p.node(p.root()).movePoints()), p.root());
  EXPECT_TRUE(evopic::setValueToVariable(p, 2, p.root()));
  EXPECT_EQ(evopic::textOf(p), "fun(x1,{(7,1,6)},p((4,x1),(10,20,30)))");
  expectCountsHold(p);

  // Around a program that reads variables already: its slots still read the
  // elements they read.
  const Slot range[] = {Slot::value(4), Slot::value(7)};
  Program q = restored(kExample);
  evopic::wrapInListObject(q, NodeKind::kArea, range, 2);
  EXPECT_EQ(evopic::textOf(q),
            "for(x1,{(4,7)},conc(for(x2,{(0,3)},conc(p((x2,0),(1,2,3)),p((4,5),(6,7,8)))),"
            "fun(x3,{(1,2,1)},p((x3,1),(9,9,9)))))");
  EXPECT_TRUE(evopic::setValueToVariable(q, 5, q.root()));
  EXPECT_TRUE(evopic::setValueToVariable(q, 5, F));
  EXPECT_EQ(evopic::textOf(q),
            "for(x1,{(4,7)},conc(for(x2,{(0,3)},conc(p((x2,0),(1,2,3)),p((x1,x2),(6,7,8)))),"
            "fun(x3,{(1,2,1)},p((x3,1),(9,9,9)))))");
  expectCountsHold(q);
}

// The one rule the array adds: a slot made to read a variable that does not
// enclose it is refused, and the program stays as it was.
TEST(SlotEditsTest, RefusesAVariableThatDoesNotEncloseTheSlot) {
  unsigned refused = 0;
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    RandomArrays maker(seed);
    const Program program = maker.make(1 + maker.below(40));
    SCOPED_TRACE(evopic::textOf(program));
    const ReferenceNumberings naive(program);
    for (const Counted what : {Counted::kValues, Counted::kVariables}) {
      const auto& slots = what == Counted::kValues ? naive.values : naive.variables;
      if (slots.empty()) continue;
      const uint32_t n = 1 + maker.below(static_cast<unsigned>(slots.size()));
      const uint32_t node = slots[n - 1].node;
      for (uint32_t v = 0; v < program.size(); ++v) {
        // The Area/Function elements that do not enclose the slot's node.
        if (!evopic::isListObject(program.kind(v)) || (program.firstOf(v) <= node && v > node)) {
          continue;
        }
        Program p = program;
        EXPECT_FALSE(what == Counted::kValues ? evopic::setValueToVariable(p, n, v)
                                              : evopic::setVariableToVariable(p, n, v));
        EXPECT_TRUE(identical(p, program));
        ++refused;
      }
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(refused, 0u);
}
