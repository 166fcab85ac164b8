// The flat program on small fixtures: its layout, the worked example of the
// numberings, the text form on the texts that show its rules, equality where
// its rules are uneven, and copies.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "program/Program.h"
#include "program/numbering.h"
#include "program/structure_edits.h"
#include "program/text_form.h"
#include "tests/support/flat_fixtures.h"
#include "tests/support/random_arrays.h"

namespace {

using evopic::testsupport::expectCountsHold;
using evopic::testsupport::restored;

using evopic::Counted;
using evopic::NodeKind;
using evopic::Path;
using evopic::Program;
using evopic::Slot;

constexpr uint32_t kNone = Program::kNone;

// The example of program/numbering.h.
const char kExample[] =
    "conc(for(x1,{(0,3)},conc(p((x1,0),(1,2,3)),p((4,5),(6,7,8)))),"
    "fun(x2,{(1,2,1)},p((x2,1),(9,9,9))))";
enum : uint32_t { A, B, C1, F, D, G, C2 };

}  // namespace

TEST(FlatProgramTest, TheWorkedExampleLiesAndCountsAsItsCommentSays) {
  const Program p = restored(kExample);
  const NodeKind kinds[] = {NodeKind::kPoint, NodeKind::kPoint,    NodeKind::kConc, NodeKind::kArea,
                            NodeKind::kPoint, NodeKind::kFunction, NodeKind::kConc};
  const uint32_t lengths[] = {0, 0, 2, 3, 0, 1, 6};
  ASSERT_EQ(p.size(), 7u);
  for (uint32_t i = 0; i < 7; ++i) {
    EXPECT_EQ(p.kind(i), kinds[i]) << i;
    EXPECT_EQ(p.node(i).length, lengths[i]) << i;
  }
  EXPECT_EQ(p.leftOf(C2), F);
  EXPECT_EQ(p.rightOf(C2), G);
  EXPECT_EQ(p.leftOf(C1), A);
  // A's and D's variable slots read the innermost Area/Function around them.
  EXPECT_EQ(p.slot(p.firstSlot(A) + 1).kind, Slot::Kind::kVariable);
  EXPECT_EQ(p.slot(p.firstSlot(A) + 1).number, 0u);

  // 1. Values: 11 is F's own second (the 3), 12 D's first.
  EXPECT_EQ(evopic::locate(p, C2, Counted::kValues, 11).node, F);
  EXPECT_EQ(evopic::locate(p, C2, Counted::kValues, 11).local, 2u);
  EXPECT_EQ(evopic::getValue(p, 11), 3);
  EXPECT_EQ(evopic::locate(p, C2, Counted::kValues, 12).node, D);
  EXPECT_EQ(evopic::locate(p, C2, Counted::kValues, 19).node, kNone);
  EXPECT_EQ(p.node(C2).counts.values, 18u);
  // 2. Variables.
  EXPECT_EQ(evopic::getVariable(p, 1), F);
  EXPECT_EQ(evopic::getVariable(p, 2), G);
  // 3. List vectors.
  EXPECT_EQ(evopic::getListVectorFrom(p, 1).node, F);
  EXPECT_EQ(evopic::getListVectorFrom(p, 2).node, G);
  // 4. Move points, their object numbers and the scope lists.
  EXPECT_EQ(evopic::getDefinedVariableFrom(p, 1), F);
  EXPECT_EQ(evopic::getDefinedVariableFrom(p, 2), G);
  EXPECT_EQ(evopic::movePointToObjectPoint(p, 1), 4u);
  EXPECT_EQ(evopic::movePointToObjectPoint(p, 2), 7u);
  EXPECT_EQ(evopic::getAllDefinedVariableOverValue(p, 1), std::vector<uint32_t>{F});
  EXPECT_TRUE(evopic::getAllDefinedVariableOverValue(p, 9).empty());
  EXPECT_TRUE(evopic::getAllDefinedVariableOverValue(p, 10).empty());
  // 5. Functions and areas.
  EXPECT_EQ(evopic::locate(p, C2, Counted::kFunctions, 1).node, G);
  EXPECT_EQ(evopic::locate(p, C2, Counted::kAreas, 1).node, F);
  EXPECT_EQ(evopic::locate(p, C2, Counted::kAreas, 2).node, kNone);
  // 6. Concs, in order.
  EXPECT_EQ(evopic::locate(p, C2, Counted::kConcs, 1).node, C1);
  EXPECT_EQ(evopic::locate(p, C2, Counted::kConcs, 2).node, C2);
  EXPECT_EQ(evopic::locate(p, C2, Counted::kConcs, 3).node, kNone);
  // 7. Objects and object points.
  const uint32_t objects[] = {kNone, A, kNone, C1, F, kNone, D, G, kNone};
  for (uint32_t k = 0; k < 9; ++k) EXPECT_EQ(evopic::getObjectFrom(p, k), objects[k]) << k;
  EXPECT_EQ(evopic::textOf(p.copyPart(A, evopic::partAt(p, 1).around)),
            "for(x1,{(0,3)},p((x1,0),(1,2,3)))");
  EXPECT_EQ(evopic::partAt(p, 3).node, F);
  for (uint32_t n : {2u, 4u, 5u}) EXPECT_EQ(evopic::partAt(p, n).node, G) << n;
  EXPECT_EQ(evopic::partAt(p, 0).node, kNone);
}

// The reader on the texts that show its rules: what it takes, what it makes
// of it (variables renumbered, a name no element around defines read as 0,
// entries past a vector's slots dropped, a missing entry as 0, spaces and
// stray letters passed over) and what it refuses. Every unfinished text of
// them is refused or reads as a program that writes itself again.
TEST(FlatProgramTest, ReadsTheTextsThatShowItsRules) {
  const struct {
    const char* text;
    const char* written;  // null: refused
  } cases[] = {
      {"for(x1,{(0,9)},for(x2,{(0,x1)},p((x1,x2),(9,9,9))))",
       "for(x1,{(0,9)},for(x2,{(0,x1)},p((x1,x2),(9,9,9))))"},
      {"conc(for(x1,_,p((x1,0),(1,1,1))),for(x2,{(-1,-2),(3,4)},fun(x3,{(1,-2,3),(x2,2,-1)},p((x3,"
       "x2),(-5,0,x3)))))",
       "conc(for(x1,_,p((x1,0),(1,1,1))),for(x2,{(-1,-2),(3,4)},fun(x3,{(1,-2,3),(x2,2,-1)},p((x3,"
       "x2),(-5,0,x3)))))"},
      {"for(x1,{(5)},p((1),(1,2,3)))", "for(x1,{(5)},p((1),(1,2,3)))"},
      {"fun(x1,{(2,3)},p((0,0),(0,0,0)))", "fun(x1,{(2,3)},p((0,0),(0,0,0)))"},
      {"for(x7,_,p((x7,0),(1,1,1)))", "for(x1,_,p((x1,0),(1,1,1)))"},
      {" for ( x 1 , { ( 0 , 9 ) } , p ( ( x1 , 1 2 ) , ( 3,4,5 ) ) ) ",
       "for(x1,{(0,9)},p((x1,12),(3,4,5)))"},
      {"for(x5,_,p((x4,0),(1,1,1)))", "for(x1,_,p((0,0),(1,1,1)))"},
      {"conc(for(x1,_,p((x1,1),(0,0,0))),p((x1,2),(0,0,0)))",
       "conc(for(x1,_,p((x1,1),(0,0,0))),p((0,2),(0,0,0)))"},
      {"for(x1,{(0,x1)},p((x1,0),(0,0,0)))", "for(x1,{(0,0)},p((x1,0),(0,0,0)))"},
      {"for(x1,_,for(x1,_,p((x1,0),(0,0,0))))", "for(x1,_,for(x2,_,p((x1,0),(0,0,0))))"},
      {"for(x0,_,p((x,x0),(0,0,0)))", "for(x1,_,p((x1,x1),(0,0,0)))"},
      {"p((7),(1,2,3,4))", "p((7),(1,2,3))"},
      {"p((,),(0,0,0))", "p((0,0),(0,0,0))"},
      {"p((),(-,0,0))", "p((0),(0,0,0))"},
      {"cxxx(p((1,2),(3,4,5)),p((6,7),(8,9,10)))", "conc(p((1,2),(3,4,5)),p((6,7),(8,9,10)))"},
      {"fo_[x1,_,pq(0,0),(0,0,0)))", "for(x1,_,p((0,0),(0,0,0)))"},
      {"for(x1,}x,p((0,0),(0,0,0)))", nullptr},
      {"for(x1,{(1,2)x(3,4)},p((x1,0),(0,0,0)))", "for(x1,{(1,2),(3,4)},p((x1,0),(0,0,0)))"},
      {"for(x1a,_,p((x1,0),(0,0,0)))", "for(x1,_,p((0,0),(0,0,0)))"},
      {"for(x4294967295,_,p((x4294967295,0),(1,1,1)))", "for(x1,_,p((x1,0),(1,1,1)))"},
      {"p((2147483647,-2147483648),(0,0,0))", "p((2147483647,-2147483648),(0,0,0))"},
      {"", nullptr},
      {"q((1,2),(3,4,5))", nullptr},
      {"conc(q((1,2),(3,4,5)),p((1,2),(3,4,5)))", nullptr},
      {"conc(p((1,2),(3,4,5)),q((1,2),(3,4,5)))", nullptr},
      {"fun(x1,_,q((1,2),(3,4,5)))", nullptr},
      {"fx(x1,_,p((0,0),(0,0,0)))", nullptr},
      {"for(x1,{[0,1]},p((0,0),(0,0,0)))", nullptr},
      {"for(x99999999999,_,p((0,0),(0,0,0)))", nullptr},
      {"for(x1,{(99999999999,0)},p((0,0),(0,0,0)))", nullptr},
      {"p((0,-99999999999),(0,0,0))", nullptr},
      {"for(x1,_,p((x99999999999,0),(0,0,0)))", nullptr},
      {"p((2147483648,0),(0,0,0))", nullptr},
      {"p((0,-2147483649),(0,0,0))", nullptr},
      {"for(x4294967296,_,p((0,0),(1,1,1)))", nullptr},
  };
  std::vector<std::string> unfinished;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    Program p;
    ASSERT_EQ(p.restore(in), c.written != nullptr);
    if (c.written == nullptr) {
      EXPECT_TRUE(p.empty());
      continue;
    }
    EXPECT_EQ(evopic::textOf(p), c.written);
    EXPECT_EQ(p.node(p.root()).counts, p.countAfresh(p.root()));
    for (size_t n = 0; n < std::strlen(c.text); ++n) unfinished.push_back(std::string(c.text, n));
  }
  for (const std::string& text : unfinished) {
    SCOPED_TRACE(text);
    std::istringstream in(text);
    Program p;
    if (!p.restore(in)) {
      EXPECT_TRUE(p.empty());
      continue;
    }
    const std::string written = evopic::textOf(p);
    EXPECT_EQ(evopic::textOf(restored(written)), written);
    EXPECT_EQ(p.node(p.root()).counts, p.countAfresh(p.root()));
  }
}

TEST(FlatProgramTest, NestingIsBounded) {
  const auto nested = [](unsigned n) {
    std::string text;
    for (unsigned i = 1; i <= n; ++i) text += i % 2 ? "for(x1,{(0,0)}," : "conc(p((1,1),(0,0,0)),";
    return text + "p((0,0),(0,0,0))" + std::string(n, ')');
  };
  for (unsigned limit : {1u, 2u, 7u}) {
    const TextDepthLimit depth(limit);
    for (unsigned n = 0; n <= limit + 1; ++n) {
      std::istringstream in(nested(n));
      Program p;
      EXPECT_EQ(p.restore(in), n <= limit) << limit << " " << n;
    }
  }
  const std::string text = nested(kMaxTextDepth);
  std::istringstream in(text);
  Program deepest;
  ASSERT_TRUE(deepest.restore(in));
  // Written with the loops numbered in order.
  std::string written;
  for (unsigned i = 1; i <= kMaxTextDepth; ++i) {
    written +=
        i % 2 ? "for(x" + std::to_string((i + 1) / 2) + ",{(0,0)}," : "conc(p((1,1),(0,0,0)),";
  }
  written += "p((0,0),(0,0,0))" + std::string(kMaxTextDepth, ')');
  EXPECT_TRUE(evopic::textOf(deepest) == written);
  std::istringstream deeper(nested(kMaxTextDepth + 1));
  EXPECT_FALSE(deepest.restore(deeper));
  EXPECT_TRUE(deepest.empty());
}

// Equality is uneven: a point's vectors are compared over the other point's
// slots, an Area's or Function's sub-object from the other side, list
// vectors as sets; a slot that reads a variable equals none of another
// program.
TEST(FlatProgramTest, EqualityFollowsItsUnevenRules) {
  const struct {
    const char* a;
    const char* b;
    bool aEqualsB, bEqualsA;
  } cases[] = {
      {"p((1),(3,4,5))", "p((1,2),(3,4,5))", false, true},
      {"fun(x1,_,p((1),(3,4,5)))", "fun(x1,_,p((1,2),(3,4,5)))", true, false},
      {"fun(x1,_,for(x2,_,p((1),(3,4,5))))", "fun(x1,_,for(x2,_,p((1,2),(3,4,5))))", false, true},
      {"conc(fun(x1,_,p((1),(3))),p((1),(3)))", "conc(fun(x1,_,p((1,2),(3))),p((1,2),(3)))", false,
       false},
      {"for(x1,{(1,2),(1,2)},p((0,0),(0,0,0)))", "for(x1,{(1,2)},p((0,0),(0,0,0)))", true, true},
      {"for(x1,{(1,2),(3,4)},p((0,0),(0,0,0)))", "for(x1,{(3,4),(1,2)},p((0,0),(0,0,0)))", true,
       true},
      {"for(x1,{(1,2),(3,4)},p((0,0),(0,0,0)))", "for(x1,{(3,4),(1,5)},p((0,0),(0,0,0)))", false,
       false},
      {"for(x1,{(1)},p((0,0),(0,0,0)))", "for(x1,{(1,2)},p((0,0),(0,0,0)))", false, false},
      {"fun(x1,_,for(x2,{(1)},p((0,0),(0,0,0))))", "fun(x1,_,for(x2,{(1,2)},p((0,0),(0,0,0))))",
       false, false},
      {"for(x1,_,p((0,0),(0,0,0)))", "for(x1,{(1,2)},p((0,0),(0,0,0)))", false, false},
      {"for(x1,_,p((0,0),(0,0,0)))", "fun(x1,_,p((0,0),(0,0,0)))", false, false},
      {"for(x1,_,p((x1,0),(0,0,0)))", "for(x1,_,p((x1,0),(0,0,0)))", false, false},
      {"conc(p((1,2),(3,4,5)),p((6,7),(8,9,10)))", "conc(p((1,2),(3,4,5)),p((6,7),(8,9,10)))", true,
       true},
      {"conc(p((1,2),(3,4,5)),p((6,7),(8,9,10)))", "conc(p((6,7),(8,9,10)),p((1,2),(3,4,5)))",
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    const Program x = restored(c.a), y = restored(c.b);
    EXPECT_EQ(x.equalValue(y), c.aEqualsB);
    EXPECT_EQ(y.equalValue(x), c.bEqualsA);
  }
}

// A slot that reads no variable, and constants past 32 bits, which only a
// change of a value makes: written as they are, and equal to themselves.
TEST(FlatProgramTest, WritesWhatItsTextCannotReadBack) {
  Program p = restored("for(x1,{(0,2)},p((1,2),(3,4,5)))");
  p.slotAt(p.firstSlot(0) + 2) = Slot::variable(evopic::kNoVariable);
  p.slotAt(p.firstSlot(0) + 5).constant += 2.0 * INT_MAX;
  p.slotAt(p.firstSlot(0) + 6).constant += double{INT_MIN} - 7;
  p.refreshAll();
  EXPECT_EQ(evopic::textOf(p), "for(x1,{(0,2)},p((1,x),(3,4294967298,-2147483650)))");
  EXPECT_EQ(p.node(p.root()).counts, p.countAfresh(p.root()));
  EXPECT_TRUE(p.equalValue(Program(p))) << "a slot that reads none equals one that reads none";
}

TEST(FlatProgramTest, CopiesShareNothingAndMovesLeaveNothing) {
  Program p = restored(kExample);
  const std::string text = evopic::textOf(p);
  Program copy(p);
  Program assigned = restored("p((0,0),(0,0,0))");
  assigned = p;  // the block is too small and is replaced
  Program reused = restored(std::string("conc(") + kExample + "," + kExample + ")");
  reused = p;  // the block is big enough and is kept
  Path path;
  ASSERT_NE(evopic::locate(p, p.root(), Counted::kConcs, 2, &path).node, kNone);
  p.swapChildren(path);
  for (const Program* other : {&copy, &assigned, &reused}) {
    EXPECT_EQ(evopic::textOf(*other), text);
    EXPECT_EQ(other->node(other->root()).counts, other->countAfresh(other->root()));
  }
  EXPECT_NE(evopic::textOf(p), text);
  Program moved(std::move(copy));
  EXPECT_EQ(evopic::textOf(moved), text);
  EXPECT_TRUE(copy.empty());  // a move leaves an empty program
  assigned = std::move(moved);
  EXPECT_EQ(evopic::textOf(assigned), text);
  const Program& alias = assigned;
  assigned = alias;
  EXPECT_EQ(evopic::textOf(assigned), text);
}

TEST(FlatProgramTest, AProgramFarDeeperThanAStackIsWritten) {
  // A chain of Concs, as the whole-picture seed makes, far deeper than any
  // text the readers take.
  constexpr uint32_t kDepth = 200000;
  Program p;
  const Slot point[] = {Slot::head(2),  Slot::value(1), Slot::value(2), Slot::head(3),
                        Slot::value(3), Slot::value(4), Slot::value(5)};
  p.append(NodeKind::kPoint, point, 7, 2);
  for (uint32_t k = 0; k < kDepth; ++k) {
    p.append(NodeKind::kPoint, point, 7, 2);
    p.append(NodeKind::kConc, nullptr, 0, 0);
  }
  EXPECT_EQ(p.node(p.root()).counts.concs, kDepth);
  EXPECT_EQ(p.countAfresh(p.root()), p.node(p.root()).counts);
  const std::string text = evopic::textOf(p);
  EXPECT_EQ(text.size(), 16 * (size_t{kDepth} + 1) + 7 * size_t{kDepth});
  EXPECT_EQ(text.substr(0, 25), "conc(conc(conc(conc(conc(");
}

// A text damaged anywhere (a character inserted, dropped, changed, cut off or
// repeated) reads as a whole program whose counts hold and whose text reads
// back the same, or not at all, leaving the program empty.
TEST(FlatProgramTest, DamagedTextsReadWholeOrNotAtAll) {
  unsigned read = 0;
  for (uint32_t seed = 1; seed <= 1000; ++seed) {
    evopic::testsupport::RandomArrays maker(seed);
    const std::string text = evopic::textOf(maker.make(1 + maker.below(30)));
    for (int k = 0; k < 6; ++k) {
      std::string damaged = text;
      const size_t at = maker.below(static_cast<unsigned>(damaged.size()));
      switch (maker.below(5)) {
        case 0:
          damaged.insert(at, maker.below(2) ? " " : "\n\t");
          break;
        case 1:
          damaged.erase(at, 1);
          break;
        case 2:
          damaged.resize(at);
          break;
        case 3:
          damaged[at] = "0123456789x-,()_{}cpfou"[maker.below(23)];
          break;
        default:
          damaged.insert(at, damaged.substr(at, maker.below(12)));
      }
      SCOPED_TRACE(damaged);
      std::istringstream in(damaged);
      Program p;
      if (!p.restore(in)) {
        EXPECT_TRUE(p.empty());
        continue;
      }
      ++read;
      expectCountsHold(p);
      EXPECT_TRUE(evopic::isScopeSound(p));
      EXPECT_EQ(evopic::textOf(restored(evopic::textOf(p))), evopic::textOf(p));
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(read, 0u);
}
