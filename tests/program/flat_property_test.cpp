// The flat array against the tree of elements, on thousands of random programs
// with loops and functions (tests/support/random_programs.h): the conversion
// both ways, the kept counts, the text form, every numbering, equality, and
// the edits the array has, each against the tree's own operation.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "program/Program.h"
#include "program/numbering.h"
#include "program/program_tree.h"
#include "tests/support/flat_fixtures.h"
#include "tests/support/program_fixtures.h"
#include "tests/support/random_programs.h"

namespace {

using evopic::testsupport::expectCountsHold;
using evopic::testsupport::identical;

using evopic::NodeKind;
using evopic::Path;
using evopic::Program;
using evopic::Slot;
using evopic::testsupport::RandomPrograms;
using evopic::testsupport::textOf;
using evopic::testsupport::Tree;

constexpr uint32_t kNone = Program::kNone;
constexpr unsigned kPrograms = 1500;

// A tree, its array, and which element and variable each node is.
struct Pair {
  Tree tree;
  Program program;
  std::vector<const PicturObject*> elements;
  std::map<const PicturObject*, uint32_t> nodeOf;
  std::map<const double*, uint32_t> binderOf;
  std::map<const Vector*, uint32_t> vectorOf;  // its element's node
};

void convert(Pair& pair) {
  ASSERT_TRUE(evopic::programFromTree(*pair.tree, &pair.program, &pair.elements))
      << textOf(pair.tree.get());
  for (uint32_t i = 0; i < pair.elements.size(); ++i) {
    const PicturObject* e = pair.elements[i];
    pair.nodeOf[e] = i;
    if (!e->isListObject()) continue;
    const ListObject* l = static_cast<const ListObject*>(e);
    pair.binderOf[l->definedVariablePointer()] = i;
    for (const Vector* v : *l->getVectorList()) pair.vectorOf[v] = i;
  }
}

// Runs check on kPrograms random programs and their arrays.
template <typename Check>
void forEachProgram(Check check, unsigned count = kPrograms) {
  for (unsigned seed = 1; seed <= count; ++seed) {
    RandomPrograms maker(seed);
    Pair pair;
    pair.tree.reset(maker.make(1 + maker.below(40)));
    SCOPED_TRACE(textOf(pair.tree.get()));
    convert(pair);
    if (::testing::Test::HasFatalFailure()) return;
    check(pair, maker);
    if (::testing::Test::HasFailure()) return;
  }
}

// The tree's counts of an element as the array keeps them.
void expectCountsOf(const PicturObject& e, const Program& p, uint32_t i) {
  const PicturObject::Counts t = e.countAfresh();
  const evopic::Node& n = p.node(i);
  EXPECT_EQ(n.counts.values, t.values) << i;
  EXPECT_EQ(n.counts.variables, t.variables) << i;
  EXPECT_EQ(n.counts.listVectors, t.listVectors) << i;
  EXPECT_EQ(n.movePoints(), t.movePoints) << i;
  EXPECT_EQ(n.objects(), t.objects) << i;
  EXPECT_EQ(n.counts.concs, t.concs) << i;
  EXPECT_EQ(n.counts.functions, t.functions) << i;
  EXPECT_EQ(n.counts.areas, t.areas) << i;
  EXPECT_EQ(n.greatness(), t.greatness) << i;
  EXPECT_EQ(n.counts.digest, t.digest) << i;
  // The kept time need: the tree's sum without Areas, and with them the
  // tree's time need wherever it is kept (where it is small enough to be
  // counted whole here).
  if (t.areas == 0) {
    EXPECT_TRUE(n.counts.timeNeedKept) << i;
    EXPECT_EQ(n.counts.timeNeed, t.fixedTimeNeed) << i;
  } else if (n.counts.timeNeedKept) {
    const unsigned whole = e.getTimeNeed(20000);
    if (whole <= 20000) {
      EXPECT_EQ(n.counts.timeNeed, whole) << i;
    } else {
      EXPECT_GT(n.counts.timeNeed, 20000u) << i;
    }
  }
}

// An element alone, as copyElement copies it: its kind and its own vectors,
// each slot a constant or "x" (the variables a copy alone reads are its
// source's, so only their kind is compared).
std::string aloneText(const Vector& v) {
  std::string text = "(";
  for (unsigned k = 0; k < v.getNumberOfSlots(); ++k) {
    const VectorSlot& s = v.slot(k);
    text += s.isValue ? std::to_string(static_cast<long long>(s.constant)) : std::string("x");
    text += ' ';
  }
  return text + ")";
}
std::string aloneText(const PicturObject& e) {
  std::string text(e.classnameOf());
  if (e.kind() == GraphicObject::Kind::kPoint) {
    const Point& p = static_cast<const Point&>(e);
    return text + aloneText(p.getPosition()) + aloneText(p.getColor());
  }
  if (e.isListObject()) {
    for (const Vector* v : *static_cast<const ListObject&>(e).getVectorList())
      text += aloneText(*v);
  }
  return text;
}
std::string aloneText(const Program& p, uint32_t i) {
  std::string text(evopic::classnameOf(p.kind(i)));
  for (uint32_t e = p.firstSlot(i); e < p.slotEnd(i); e += p.slot(e).number + 1) {
    text += "(";
    for (uint32_t k = 1; k <= p.slot(e).number; ++k) {
      const Slot& s = p.slot(e + k);
      text += s.isValue() ? std::to_string(static_cast<long long>(s.constant)) : std::string("x");
      text += ' ';
    }
    text += ")";
  }
  return text;
}

// Numbers to ask a numbering of count parts: all of them, a few past them,
// and some that wrap.
std::vector<uint32_t> numbersFor(uint32_t count) {
  std::vector<uint32_t> numbers;
  for (uint32_t n = 0; n <= count + 2; ++n) numbers.push_back(n);
  for (uint32_t n : {UINT32_MAX, UINT32_MAX - 1, 1u << 31}) numbers.push_back(n);
  return numbers;
}

}  // namespace

TEST(FlatProgram, ConvertsBothWaysExactly) {
  forEachProgram([](Pair& pair, RandomPrograms&) {
    const Program& p = pair.program;
    ASSERT_EQ(p.size(), pair.tree->getNumberOfObjects());
    for (uint32_t i = 0; i < p.size(); ++i) {
      EXPECT_EQ(evopic::classnameOf(p.kind(i)), pair.elements[i]->classnameOf());
      expectCountsOf(*pair.elements[i], p, i);
    }
    expectCountsHold(p);
    EXPECT_EQ(p.getGreatness(), pair.tree->getGreatness());

    Tree back(evopic::treeFromProgram(p));
    ASSERT_TRUE(back);
    EXPECT_EQ(textOf(back.get()), textOf(pair.tree.get()));
    EXPECT_EQ(back->getCounts(), pair.tree->countAfresh());
    EXPECT_EQ(back->equalValue(pair.tree.get()), pair.tree->equalValue(back.get()));
    Program again;
    ASSERT_TRUE(evopic::programFromTree(*back, &again));
    EXPECT_TRUE(identical(again, p));
  });
}

TEST(FlatProgram, WritesAndReadsTheTreesText) {
  forEachProgram([](Pair& pair, RandomPrograms& maker) {
    const std::string text = textOf(pair.tree.get());
    EXPECT_EQ(evopic::textOf(pair.program), text);
    std::ostringstream streamed;
    pair.program.store(streamed);
    EXPECT_EQ(streamed.str(), text);

    // The text, and damaged copies of it: both readers take the same texts
    // and make the same programs of them.
    std::vector<std::string> texts{text};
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
      texts.push_back(damaged);
    }
    for (const std::string& t : texts) {
      SCOPED_TRACE(t);
      Tree read = evopic::testsupport::readTree(t);
      std::istringstream in(t);
      Program restored;
      const bool ok = restored.restore(in);
      ASSERT_EQ(ok, read != nullptr);
      if (!ok) {
        EXPECT_TRUE(restored.empty());
        continue;
      }
      EXPECT_EQ(evopic::textOf(restored), textOf(read.get()));
      Program fromRead;
      ASSERT_TRUE(evopic::programFromTree(*read, &fromRead));
      EXPECT_TRUE(identical(restored, fromRead));
    }
  });
}

TEST(FlatProgram, NumberingsAgreeWithTheTree) {
  forEachProgram([](Pair& pair, RandomPrograms&) {
    const Program& p = pair.program;
    const PicturObject& t = *pair.tree;
    const auto nodeOf = [&pair](const PicturObject* e) { return e ? pair.nodeOf.at(e) : kNone; };
    const auto binderOf = [&pair](const double* v) { return v ? pair.binderOf.at(v) : kNone; };
    const auto scopeOf = [&binderOf](const VariableList& scope) {
      std::vector<uint32_t> nodes;
      for (const double* v : scope) nodes.push_back(binderOf(v));
      return nodes;
    };
    for (uint32_t n : numbersFor(t.getNumberOfValue())) {
      EXPECT_EQ(evopic::getValue(p, n), t.getValue(n)) << n;
      EXPECT_EQ(evopic::getAllDefinedVariableOverValue(p, n),
                scopeOf(t.getAllDefinedVariableOverValue(n)))
          << n;
    }
    for (uint32_t n : numbersFor(t.getNumberOfVariable())) {
      EXPECT_EQ(evopic::getVariable(p, n), binderOf(t.getVariable(n))) << n;
      EXPECT_EQ(evopic::getAllDefinedVariableOverVariable(p, n),
                scopeOf(t.getAllDefinedVariableOverVariable(n)))
          << n;
    }
    for (uint32_t n : numbersFor(t.getNumberOfListVectors())) {
      const evopic::VectorAt found = evopic::getListVectorFrom(p, n);
      const Vector* v = t.getListVectorFrom(n);
      ASSERT_EQ(found.node, v ? pair.vectorOf.at(v) : kNone) << n;
      if (!v) continue;
      // The same vector of that element: the one at the same place in its list.
      const auto& list =
          *static_cast<const ListObject*>(pair.elements[found.node])->getVectorList();
      uint32_t head = p.firstSlot(found.node);
      for (size_t k = 0; list[k] != v; ++k) head += p.slot(head).number + 1;
      EXPECT_EQ(found.head, head) << n;
    }
    for (uint32_t m : numbersFor(t.getNumberOfMovePoints())) {
      EXPECT_EQ(evopic::getDefinedVariableFrom(p, m), binderOf(t.getDefinedVariableFrom(m))) << m;
      EXPECT_EQ(evopic::getAllDefinedVariableOver(p, m), scopeOf(t.getAllDefinedVariableOver(m)))
          << m;
      EXPECT_EQ(evopic::movePointToObjectPoint(p, m), t.movePointToObjectPoint(m)) << m;
    }
    for (uint32_t k : numbersFor(t.getNumberOfObjects())) {
      Path path;
      const uint32_t found = evopic::getObjectFrom(p, k, &path);
      EXPECT_EQ(found, nodeOf(t.getObjectFrom(k))) << k;
      if (found != kNone) {
        EXPECT_EQ(path.back(), found);
      }
      Tree alone(t.copyElement(k));
      EXPECT_EQ(aloneText(p, evopic::elementToCopy(p, k)), aloneText(*alone)) << k;
    }
    for (uint32_t n : numbersFor(t.getNumberOfObjectPoints())) {
      Tree part(t.copy(n));
      const evopic::PartAt at = evopic::partAt(p, n);
      ASSERT_EQ(at.node == kNone, part == nullptr) << n;
      if (part) {
        EXPECT_EQ(evopic::textOf(p.copyPart(at.node, at.around)), textOf(part.get())) << n;
      }
      EXPECT_EQ(evopic::partObjectToPointPartObject(p, n), t.partObjectToPointPartObject(n)) << n;
    }
    for (uint32_t n : numbersFor(t.getNumberOfPoints())) {
      EXPECT_EQ(evopic::pointPartObjectToPartObject(p, n), t.pointPartObjectToPartObject(n)) << n;
    }
  });
}

// Conc, function and area numbers, through the edits they address: the
// array's edit at the place found and the tree's edit by number leave the
// same program, with counts that hold on the whole path.
TEST(FlatProgram, EditsByNumberAgreeWithTheTree) {
  forEachProgram([](Pair& pair, RandomPrograms& maker) {
    const PicturObject& t = *pair.tree;
    for (uint32_t c : numbersFor(t.getNumberOfConc())) {
      Tree flipped(t.copy());
      Program p = pair.program;
      Path path;
      const evopic::Place place = evopic::locate(p, p.root(), evopic::Counted::kConcs, c, &path);
      ASSERT_EQ(flipped->flipObjects(c), place.node != kNone) << c;
      if (place.node == kNone) continue;
      EXPECT_EQ(p.kind(place.node), NodeKind::kConc);
      p.swapChildren(path);
      EXPECT_EQ(evopic::textOf(p), textOf(flipped.get())) << c;
      expectCountsHold(p);
      expectCountsOf(*flipped, p, p.root());
    }
    for (const bool area : {true, false}) {
      const evopic::Counted what = area ? evopic::Counted::kAreas : evopic::Counted::kFunctions;
      const uint32_t count = area ? t.getNumberOfArea() : t.getNumberOfFunctions();
      for (uint32_t n : numbersFor(count)) {
        Tree grown(t.copy());
        Program p = pair.program;
        Vector* v = area ? static_cast<Vector*>(new UnderArea()) : new UnderFunction();
        std::vector<Slot> slots;
        for (unsigned k = 1; k <= v->getNumberOfSlots(); ++k) {
          const int value = maker.between(-5, 9);
          v->setValueToValue(k, value);
          slots.push_back(Slot::value(value));
        }
        const bool inserted = area ? grown->insertAreaVector(n, static_cast<UnderArea*>(v))
                                   : grown->insertFunctionVector(n, static_cast<UnderFunction*>(v));
        if (!inserted) delete v;
        Path path;
        const evopic::Place place = evopic::locate(p, p.root(), what, n, &path);
        ASSERT_EQ(inserted, place.node != kNone) << n;
        if (!inserted) continue;
        p.appendListVector(path, slots.data(), static_cast<uint32_t>(slots.size()));
        EXPECT_EQ(evopic::textOf(p), textOf(grown.get())) << n;
        expectCountsHold(p);
        expectCountsOf(*grown, p, p.root());
      }
    }
  });
}

// Equality against the tree's equalValue, both ways, between a program and
// copies of it with one change, and between two random programs.
TEST(FlatProgram, EqualityAgreesWithTheTree) {
  forEachProgram([](Pair& pair, RandomPrograms& maker) {
    const auto expectSame = [](const PicturObject& a, const PicturObject& b) {
      Program x, y;
      ASSERT_TRUE(evopic::programFromTree(a, &x));
      ASSERT_TRUE(evopic::programFromTree(b, &y));
      EXPECT_EQ(x.equalValue(y), a.equalValue(&b)) << textOf(&a) << " / " << textOf(&b);
      EXPECT_EQ(y.equalValue(x), b.equalValue(&a)) << textOf(&b) << " / " << textOf(&a);
      EXPECT_TRUE(x.equalValue(x));
    };
    const PicturObject& t = *pair.tree;
    // A copy: equal as the tree's copy is, exactly when no slot reads a
    // variable.
    Program copy(pair.program);
    Tree same(t.copy());
    EXPECT_EQ(copy.equalValue(pair.program), same->equalValue(&t));
    expectSame(t, *same);
    // One change each: a constant, a constant become a variable that reads
    // none, a swap of children, a list vector added twice.
    for (int k = 0; k < 4; ++k) {
      Tree changed(t.copy());
      const uint32_t values = changed->getNumberOfValue();
      switch (k) {
        case 0:
          if (values) changed->changeValueAbout(1 + maker.below(values), maker.between(-1, 1));
          break;
        case 1:
          if (values) changed->setValueToVariable(1 + maker.below(values), nullptr);
          break;
        case 2:
          changed->flipObjects(1 + maker.below(changed->getNumberOfConc() + 1));
          break;
        default:
          if (changed->getNumberOfArea()) {
            UnderArea* range = new UnderArea();
            changed->insertAreaVector(1 + maker.below(changed->getNumberOfArea()), range);
            changed->insertAreaVector(1 + maker.below(changed->getNumberOfArea()), range->copy());
          }
      }
      expectSame(t, *changed);
    }
    RandomPrograms other(maker.below(1000));
    Tree stranger(other.make(1 + other.below(6)));
    expectSame(t, *stranger);
  });
}
