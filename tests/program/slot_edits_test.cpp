// The slot and list vector edits of the flat program: on small programs, what
// each edit makes of them; on random programs with loops and functions, long
// runs of edits with random numbers applied to a tree and to its array alike,
// each with the tree's result, the tree's program after it (the array of the
// edited tree, bit for bit) and kept counts that a fresh count confirms.
#include "program/slot_edits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "program/ListObject.h"
#include "program/program_tree.h"
#include "program/scope.h"
#include "tests/support/flat_fixtures.h"
#include "tests/support/program_fixtures.h"
#include "tests/support/random_programs.h"

namespace {

using evopic::testsupport::expectCountsHold;
using evopic::testsupport::identical;
using evopic::testsupport::restored;

using evopic::Counted;
using evopic::NodeKind;
using evopic::Path;
using evopic::Program;
using evopic::Slot;
using evopic::testsupport::RandomPrograms;
using evopic::testsupport::textOf;
using evopic::testsupport::Tree;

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

namespace {

// A tree and its array, edited alike.
struct Pair {
  Tree tree;
  Program program;
  std::vector<const PicturObject*> elements;  // the tree's element of every node

  double* variableOf(uint32_t node) const {
    if (node == kNone) return nullptr;
    return static_cast<const ListObject*>(elements[node])->definedVariablePointer();
  }
  PicturObject* element(uint32_t node) const { return const_cast<PicturObject*>(elements[node]); }
};

// A number to address count parts with: mostly one of them, often 0, the
// count itself, just past it, or far past it (where a subtraction on the way
// down would wrap).
uint32_t numberFor(RandomPrograms& r, uint32_t count) {
  switch (r.below(10)) {
    case 0:
      return 0;
    case 1:
      return count;
    case 2:
      return count + 1 + r.below(3);
    case 3:
      return UINT32_MAX - r.below(2);
    default:
      return count == 0 ? r.below(2) : 1 + r.below(count);
  }
}

// The Area/Function elements of the program, and those around the own slots
// of path.back() (above it on path), outermost first.
std::vector<uint32_t> listObjects(const Program& p) {
  std::vector<uint32_t> all;
  for (uint32_t i = 0; i < p.size(); ++i) {
    if (evopic::isListObject(p.kind(i))) all.push_back(i);
  }
  return all;
}
std::vector<uint32_t> around(const Program& p, const Path& path) {
  std::vector<uint32_t> nodes;
  for (size_t k = 0; k + 1 < path.size(); ++k) {
    if (evopic::isListObject(p.kind(path[k]))) nodes.push_back(path[k]);
  }
  return nodes;
}

uint32_t pickFrom(RandomPrograms& r, const std::vector<uint32_t>& nodes) {
  if (nodes.empty() || r.below(6) == 0) return kNone;
  return nodes[r.below(static_cast<unsigned>(nodes.size()))];
}

// A variable that slot n of a numbering may read: one around it or none (any
// element or none where n names no slot), or now and then one of the
// operators' scope list there.
uint32_t variableFor(RandomPrograms& r, const Pair& pair, Counted what, uint32_t n) {
  const Program& p = pair.program;
  const PicturObject& t = *pair.tree;
  if (r.below(3) == 0) {
    const VariableList scope = what == Counted::kValues ? t.getAllDefinedVariableOverValue(n)
                                                        : t.getAllDefinedVariableOverVariable(n);
    if (!scope.empty()) {
      const double* chosen = scope[r.below(static_cast<unsigned>(scope.size()))];
      for (uint32_t i : listObjects(p)) {
        if (pair.variableOf(i) == chosen) return i;
      }
      ADD_FAILURE() << "a scope list names a variable of no element";
    }
  }
  Path path;
  if (evopic::locate(p, p.root(), what, n, &path).node == kNone) return pickFrom(r, listObjects(p));
  return pickFrom(r, around(p, path));
}

// A vector of count value slots, in both forms.
std::vector<Slot> valueSlots(RandomPrograms& r, Vector& v) {
  std::vector<Slot> slots;
  for (unsigned k = 1; k <= v.getNumberOfSlots(); ++k) {
    const int value = r.between(-5, 99);
    v.setValueToValue(k, value);
    slots.push_back(Slot::value(value));
  }
  return slots;
}

// One edit with random arguments, made to both, with the same result.
void editBoth(RandomPrograms& r, Pair& pair) {
  Program& p = pair.program;
  PicturObject& t = *pair.tree;
  const uint32_t values = t.getNumberOfValue();
  const uint32_t variables = t.getNumberOfVariable();
  switch (r.below(11)) {
    case 0: {
      const uint32_t n = numberFor(r, values);
      const int value = r.below(20) == 0 ? INT_MIN : r.between(-30, 300);
      SCOPED_TRACE("setValueToValue " + std::to_string(n));
      EXPECT_EQ(evopic::setValueToValue(p, n, value), t.setValueToValue(n, value));
      break;
    }
    case 1: {
      const uint32_t n = numberFor(r, values);
      const int d = r.below(20) == 0 ? INT_MAX : r.between(-20, 20);
      SCOPED_TRACE("changeValueAbout " + std::to_string(n));
      EXPECT_EQ(evopic::changeValueAbout(p, n, d), t.changeValueAbout(n, d));
      break;
    }
    case 2: {
      const uint32_t n = numberFor(r, values);
      const uint32_t v = variableFor(r, pair, Counted::kValues, n);
      SCOPED_TRACE("setValueToVariable " + std::to_string(n) + " " + std::to_string(v));
      EXPECT_EQ(evopic::setValueToVariable(p, n, v), t.setValueToVariable(n, pair.variableOf(v)));
      break;
    }
    case 3: {
      const uint32_t n = numberFor(r, variables);
      const uint32_t v = variableFor(r, pair, Counted::kVariables, n);
      SCOPED_TRACE("setVariableToVariable " + std::to_string(n) + " " + std::to_string(v));
      EXPECT_EQ(evopic::setVariableToVariable(p, n, v),
                t.setVariableToVariable(n, pair.variableOf(v)));
      break;
    }
    case 4: {
      const uint32_t n = numberFor(r, variables);
      const int value = r.between(0, 50);
      SCOPED_TRACE("setVariableToValue " + std::to_string(n));
      EXPECT_EQ(evopic::setVariableToValue(p, n, value), t.setVariableToValue(n, value));
      break;
    }
    case 5: {
      // Any subtree; the old variable any element's or none, the new one an
      // element around the whole subtree or none.
      const uint32_t at = r.below(p.size());
      const Path path = evopic::pathTo(p, at);
      const uint32_t oldVariable = pickFrom(r, listObjects(p));
      const uint32_t newVariable = pickFrom(r, around(p, path));
      SCOPED_TRACE("setVariableToVariable at " + std::to_string(at) + " " +
                   std::to_string(oldVariable) + " to " + std::to_string(newVariable));
      EXPECT_EQ(evopic::setVariableToVariable(p, path, oldVariable, newVariable),
                pair.element(at)->setVariableToVariable(pair.variableOf(oldVariable),
                                                        pair.variableOf(newVariable)));
      break;
    }
    case 6: {
      const uint32_t n = numberFor(r, t.getNumberOfListVectors());
      SCOPED_TRACE("removeListVector " + std::to_string(n));
      EXPECT_EQ(evopic::removeListVector(p, n), t.removeListVector(n));
      break;
    }
    case 7:
    case 8: {
      const bool area = r.below(2) == 0;
      const uint32_t n = numberFor(r, area ? t.getNumberOfArea() : t.getNumberOfFunctions());
      Vector* v = area ? static_cast<Vector*>(new UnderArea()) : new UnderFunction();
      const std::vector<Slot> slots = valueSlots(r, *v);
      const auto count = static_cast<uint32_t>(slots.size());
      SCOPED_TRACE((area ? "insertAreaVector " : "insertFunctionVector ") + std::to_string(n));
      const bool inserted = area ? t.insertAreaVector(n, static_cast<UnderArea*>(v))
                                 : t.insertFunctionVector(n, static_cast<UnderFunction*>(v));
      if (!inserted) delete v;
      EXPECT_EQ(area ? evopic::insertAreaVector(p, n, slots.data(), count)
                     : evopic::insertFunctionVector(p, n, slots.data(), count),
                inserted);
      break;
    }
    case 9: {
      // What a new Function or Area around the program does: one of the
      // program's values (or none, for 0) becomes a reference to its
      // variable. Now and then only: the programs stay small.
      if (r.below(3) != 0) break;
      const bool area = r.below(2) == 0;
      const uint32_t n = r.below(values + 1);
      Vector* v = area ? static_cast<Vector*>(new UnderArea()) : new UnderFunction();
      const std::vector<Slot> slots = valueSlots(r, *v);
      ListObject* wrapper = area ? static_cast<ListObject*>(new Area(pair.tree.release(), {v}))
                                 : new Function(pair.tree.release(), {v});
      pair.tree.reset(wrapper);
      evopic::wrapInListObject(p, area ? NodeKind::kArea : NodeKind::kFunction, slots.data(),
                               static_cast<uint32_t>(slots.size()));
      SCOPED_TRACE("wrapped, then setValueToVariable " + std::to_string(n));
      EXPECT_EQ(evopic::setValueToVariable(p, n, p.root()),
                wrapper->setValueToVariable(
                    n, wrapper->getDefinedVariableFrom(wrapper->getNumberOfMovePoints())));
      break;
    }
    default: {
      const uint32_t at = r.below(p.size());
      const Path path = evopic::pathTo(p, at);
      const uint32_t v = pickFrom(r, listObjects(p));
      const double* variable = pair.variableOf(v);
      EXPECT_EQ(evopic::isUsedVariable(p, path, v), pair.elements[at]->isUsedVariable(variable))
          << at << " " << v;
      EXPECT_EQ(evopic::isUsedVariableInElement(p, path, v),
                pair.elements[at]->isUsedVariableInElement(variable))
          << at << " " << v;
    }
  }
}

// The lookups the operators make before an edit, at random numbers.
void expectReadsAgree(RandomPrograms& r, const Pair& pair) {
  const Program& p = pair.program;
  const PicturObject& t = *pair.tree;
  const auto nodeOf = [&pair](const double* variable) {
    for (uint32_t i : listObjects(pair.program)) {
      if (pair.variableOf(i) == variable) return i;
    }
    return kNone;
  };
  const auto nodesOf = [&nodeOf](const VariableList& scope) {
    std::vector<uint32_t> nodes;
    for (const double* v : scope) nodes.push_back(nodeOf(v));
    return nodes;
  };
  const uint32_t n = numberFor(r, t.getNumberOfValue());
  EXPECT_EQ(evopic::getValue(p, n), t.getValue(n)) << n;
  EXPECT_EQ(evopic::getAllDefinedVariableOverValue(p, n),
            nodesOf(t.getAllDefinedVariableOverValue(n)))
      << n;
  const uint32_t m = numberFor(r, t.getNumberOfVariable());
  EXPECT_EQ(evopic::getVariable(p, m), nodeOf(t.getVariable(m))) << m;
  EXPECT_EQ(evopic::getAllDefinedVariableOverVariable(p, m),
            nodesOf(t.getAllDefinedVariableOverVariable(m)))
      << m;
  const uint32_t k = numberFor(r, t.getNumberOfListVectors());
  const Vector* v = t.getListVectorFrom(k);
  const evopic::VectorAt at = evopic::getListVectorFrom(p, k);
  ASSERT_EQ(at.node == kNone, v == nullptr) << k;
  if (v == nullptr) return;
  ASSERT_EQ(p.slot(at.head).number, v->getNumberOfSlots()) << k;
  for (unsigned e = 0; e < v->getNumberOfSlots(); ++e) {
    const Slot& mine = p.slot(at.head + 1 + e);
    EXPECT_EQ(mine.isValue(), v->slot(e).isValue) << k;
    if (mine.isValue()) {
      EXPECT_EQ(mine.constant, v->slot(e).constant) << k;
    }
  }
}

template <typename Check>
void forEachProgram(unsigned count, Check check) {
  for (unsigned seed = 1; seed <= count; ++seed) {
    RandomPrograms maker(seed);
    Pair pair;
    pair.tree.reset(maker.make(1 + maker.below(40)));
    SCOPED_TRACE(textOf(pair.tree.get()));
    ASSERT_TRUE(evopic::programFromTree(*pair.tree, &pair.program, &pair.elements));
    check(pair, maker);
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace

TEST(SlotEditsTest, RunsOfEditsAgreeWithTheTree) {
  forEachProgram(800, [](Pair& pair, RandomPrograms& maker) {
    for (int step = 0; step < 30; ++step) {
      const Tree before(pair.tree->copy());
      const Program previous = pair.program;
      editBoth(maker, pair);
      // The tree's program after the edit, as an array: the same, bit for
      // bit, kept counts included.
      Program fresh;
      ASSERT_TRUE(evopic::programFromTree(*pair.tree, &fresh, &pair.elements))
          << "the tree's edit left a slot reading a variable not around it";
      ASSERT_EQ(evopic::textOf(pair.program), textOf(pair.tree.get()));
      ASSERT_TRUE(identical(pair.program, fresh));
      expectCountsHold(pair.program);
      expectReadsAgree(maker, pair);
      // The duplicate test between parent and child answers as the tree's.
      EXPECT_EQ(pair.program.equalValue(previous), pair.tree->equalValue(before.get()));
      EXPECT_EQ(previous.equalValue(pair.program), before->equalValue(pair.tree.get()));
      if (::testing::Test::HasFailure()) return;
    }
  });
}

// The one place where the array cannot do what the tree does: a slot made to
// read a variable that does not enclose it. The tree takes it and breaks its
// own scope rule; the array refuses.
TEST(SlotEditsTest, RefusesAVariableThatDoesNotEncloseTheSlot) {
  unsigned refused = 0;
  forEachProgram(400, [&refused](Pair& pair, RandomPrograms& maker) {
    for (const Counted what : {Counted::kValues, Counted::kVariables}) {
      const uint32_t count = evopic::countOf(pair.program.node(pair.program.root()), what);
      if (count == 0) continue;
      const uint32_t n = 1 + maker.below(count);
      Path path;
      evopic::locate(pair.program, pair.program.root(), what, n, &path);
      const std::vector<uint32_t> inScope = around(pair.program, path);
      for (uint32_t v : listObjects(pair.program)) {
        if (std::find(inScope.begin(), inScope.end(), v) != inScope.end()) continue;
        Program p = pair.program;
        const bool flat = what == Counted::kValues ? evopic::setValueToVariable(p, n, v)
                                                   : evopic::setVariableToVariable(p, n, v);
        EXPECT_FALSE(flat);
        EXPECT_TRUE(identical(p, pair.program));
        Tree t(pair.tree->copy());
        Pair copied{std::move(t), Program(), {}};
        ASSERT_TRUE(evopic::programFromTree(*copied.tree, &copied.program, &copied.elements));
        PicturObject& edited = *copied.tree;
        double* variable = copied.variableOf(v);
        EXPECT_TRUE(what == Counted::kValues ? edited.setValueToVariable(n, variable)
                                             : edited.setVariableToVariable(n, variable));
        EXPECT_FALSE(evopic::isScopeSound(&edited));
        ++refused;
      }
    }
  });
  EXPECT_GT(refused, 0u);
}
