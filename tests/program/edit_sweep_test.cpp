// Runs of random edits and moves (program/slot_edits.h,
// program/structure_edits.h) on random programs with loops and functions
// (tests/support/random_arrays.h), each result checked against the
// straightforward computations: its kept counts against a fresh count, its
// numberings against the naive walk, its drawing and time need against the
// plain recursive walk (tests/support/reference_walk.h), and its text read
// back. The slot edits are checked entry by entry against what the naive
// numbering names; the rules of the structural edits and of the moves are
// shown by fixed texts in structure_edits_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "picture/PicturMatrix.h"
#include "program/Program.h"
#include "program/numbering.h"
#include "program/slot_edits.h"
#include "program/structure_edits.h"
#include "tests/support/flat_fixtures.h"
#include "tests/support/numbering_check.h"
#include "tests/support/random_arrays.h"
#include "tests/support/reference_walk.h"

namespace {

using evopic::NodeKind;
using evopic::Path;
using evopic::Program;
using evopic::Slot;
using evopic::testsupport::RandomArrays;
using evopic::testsupport::ReferenceNumberings;

constexpr uint32_t kNone = Program::kNone;

bool sameSlot(const Slot& a, const Slot& b) {
  return a.kind == b.kind && a.number == b.number &&
         std::memcmp(&a.constant, &b.constant, sizeof a.constant) == 0;
}

// The entries of both, one for one.
bool sameSlots(const std::vector<Slot>& a, const Program& b) {
  if (a.size() != b.slotCount()) return false;
  for (uint32_t e = 0; e < b.slotCount(); ++e) {
    if (!sameSlot(a[e], b.slot(e))) return false;
  }
  return true;
}
std::vector<Slot> slotsOf(const Program& p) {
  return std::vector<Slot>(p.slotData(), p.slotData() + p.slotCount());
}

// The subtrees at a's node i and b's node j hold the same nodes and entries.
// A Conc defines no variable, so a subtree moved to the other side of one
// reads what it read.
bool sameSubtree(const Program& a, uint32_t i, const Program& b, uint32_t j) {
  if (a.node(i).length != b.node(j).length) return false;
  for (uint32_t t = 0; t <= a.node(i).length; ++t) {
    const uint32_t x = a.firstOf(i) + t, y = b.firstOf(j) + t;
    if (a.kind(x) != b.kind(y) || a.node(x).length != b.node(y).length ||
        a.node(x).vectors != b.node(y).vectors ||
        a.slotEnd(x) - a.firstSlot(x) != b.slotEnd(y) - b.firstSlot(y)) {
      return false;
    }
    for (uint32_t e = 0; e < a.slotEnd(x) - a.firstSlot(x); ++e) {
      if (!sameSlot(a.slot(a.firstSlot(x) + e), b.slot(b.firstSlot(y) + e))) return false;
    }
  }
  return true;
}

// Slots left outside the scope of their variable read none afterwards, so
// that the program reads its text back and can be edited further.
void dropLeftBehind(Program& p) {
  for (uint32_t e = 0; e < p.slotCount(); ++e) {
    if (p.slot(e).isVariable() && p.slot(e).number == Program::kLeftBehind) {
      p.setVariableSlot(e, evopic::kNoVariable);
    }
  }
}

// The Area/Function elements around node i (not i itself), and all of them.
std::vector<uint32_t> around(const Program& p, uint32_t i) {
  std::vector<uint32_t> nodes;
  for (uint32_t j = i + 1; j < p.size(); ++j) {
    if (p.firstOf(j) <= i && evopic::isListObject(p.kind(j))) nodes.push_back(j);
  }
  return nodes;
}
std::vector<uint32_t> listObjects(const Program& p) {
  std::vector<uint32_t> nodes;
  for (uint32_t i = 0; i < p.size(); ++i) {
    if (evopic::isListObject(p.kind(i))) nodes.push_back(i);
  }
  return nodes;
}
bool contains(const std::vector<uint32_t>& nodes, uint32_t i) {
  return std::find(nodes.begin(), nodes.end(), i) != nodes.end();
}

// Everything the straightforward computations can tell of a program.
void expectWhole(const Program& p) {
  ASSERT_FALSE(p.empty());
  ASSERT_EQ(evopic::testsupport::staleCounts(p), "");
  evopic::testsupport::expectNumberingsAsTheNaiveWalk(p);
  // A copy is equal exactly when no slot reads a variable: such a slot
  // equals none of another program.
  EXPECT_TRUE(p.equalValue(p));
  bool readsAVariable = false, readsNone = false;
  for (uint32_t e = 0; e < p.slotCount(); ++e) {
    if (!p.slot(e).isVariable()) continue;
    (p.slot(e).number == evopic::kNoVariable ? readsNone : readsAVariable) = true;
  }
  EXPECT_EQ(Program(p).equalValue(p), !readsAVariable);
  const std::string text = evopic::textOf(p);
  std::ostringstream streamed;
  p.store(streamed);
  EXPECT_EQ(streamed.str(), text);
  if (!evopic::isScopeSound(p)) return;
  // A text that reads back (constants past the text's range do not) reads as
  // the same program, but for the slots of vectors longer than a text holds
  // and slots that read no variable (written "x", read back as 0).
  std::istringstream in(text);
  Program read;
  if (read.restore(in) && !readsNone) {
    if (read.slotCount() == p.slotCount()) {
      EXPECT_EQ(evopic::textOf(read), text);
    } else {
      EXPECT_LT(read.slotCount(), p.slotCount());
      EXPECT_EQ(evopic::textOf(evopic::testsupport::restored(evopic::textOf(read))),
                evopic::textOf(read));
    }
  }
  auto plain = evopic::testsupport::makeCanvas(12, 12);
  auto byArray = evopic::testsupport::makeCanvas(12, 12);
  evopic::testsupport::referenceDrawing(p, plain.get());
  p.makeMatrix(byArray.get());
  EXPECT_EQ(evopic::testsupport::drawnCells(*byArray), evopic::testsupport::drawnCells(*plain));
  const uint64_t whole = evopic::testsupport::referenceTimeNeed(p);
  if (whole <= 20000) {
    EXPECT_EQ(p.getTimeNeed(20000), whole);
  } else {
    EXPECT_GT(p.getTimeNeed(20000), 20000u);
  }
}

// A number for count parts: mostly one of them, often 0, the count, just
// past it, or far past it (where a subtraction on the way down would wrap).
uint32_t numberFor(RandomArrays& r, size_t count) {
  const auto n = static_cast<uint32_t>(count);
  switch (r.below(10)) {
    case 0:
      return 0;
    case 1:
      return n;
    case 2:
      return n + 1 + r.below(3);
    case 3:
      return UINT32_MAX - r.below(2);
    default:
      return n == 0 ? r.below(2) : 1 + r.below(n);
  }
}
uint32_t pickFrom(RandomArrays& r, const std::vector<uint32_t>& nodes) {
  if (nodes.empty() || r.below(6) == 0) return kNone;
  return nodes[r.below(static_cast<unsigned>(nodes.size()))];
}

// The variable a slot of node `at` reads, as the naive walk finds it.
uint32_t readBy(const Program& p, uint32_t at, uint32_t entry) {
  return ReferenceNumberings(p).definingNode(at, p.slot(entry).number);
}

// A slot edit by number, against what the naive numbering names: the named
// slot changes as the edit says and no other entry changes; a number that
// names no slot, or a variable not around the slot, changes nothing.
void slotEdit(RandomArrays& r, Program& p) {
  const Program before = p;
  const ReferenceNumberings naive(before);
  std::vector<Slot> expected = slotsOf(before);
  bool done = false, refused = false;
  const unsigned op = r.below(6);
  const bool onValues = op <= 2;
  const auto& slots = onValues ? naive.values : naive.variables;
  const uint32_t n = numberFor(r, slots.size());
  const bool names = n >= 1 && n <= slots.size();
  const ReferenceNumberings::SlotAt at = names ? slots[n - 1] : ReferenceNumberings::SlotAt{};
  // A variable from the scope list at n, one around the slot, any, or none.
  uint32_t variable = kNone;
  if (op == 2 || op == 3) {
    const std::vector<uint32_t> scope = naive.scopeAt(ReferenceNumberings::nodesOf(slots), n);
    variable = r.below(3) == 0 && !scope.empty()
                   ? scope[r.below(static_cast<unsigned>(scope.size()))]
               : names && r.below(4) != 0 ? pickFrom(r, around(before, at.node))
                                          : pickFrom(r, listObjects(before));
    refused = names && variable != kNone && !contains(around(before, at.node), variable);
  }
  SCOPED_TRACE("slot edit " + std::to_string(op) + " at " + std::to_string(n) + ", variable " +
               std::to_string(variable));
  switch (op) {
    case 0: {
      const int value = r.below(20) == 0 ? INT_MIN : r.between(-30, 300);
      done = evopic::setValueToValue(p, n, value);
      if (names) expected[at.entry] = Slot::value(value);
      break;
    }
    case 1: {
      const int d = r.below(20) == 0 ? INT_MAX : r.between(-20, 20);
      done = evopic::changeValueAbout(p, n, d);
      if (names) expected[at.entry].constant += d;
      break;
    }
    case 2:
    case 3:
      done = onValues ? evopic::setValueToVariable(p, n, variable)
                      : evopic::setVariableToVariable(p, n, variable);
      if (done) {
        EXPECT_EQ(readBy(p, at.node, at.entry), variable);
        expected[at.entry] = p.slot(at.entry);
      }
      break;
    case 4: {
      const int value = r.between(0, 50);
      done = evopic::setVariableToValue(p, n, value);
      if (names) expected[at.entry] = Slot::value(value);
      break;
    }
    default: {
      // Every slot of a subtree that reads one variable reads another.
      const uint32_t node = r.below(before.size());
      const Path path = evopic::pathTo(before, node);
      ASSERT_EQ(path.back(), node);
      const uint32_t from = pickFrom(r, listObjects(before));
      const uint32_t to = pickFrom(r, around(before, node));
      uint32_t matching = 0;
      for (uint32_t i = before.firstOf(node); i <= node; ++i) {
        for (uint32_t e = before.firstSlot(i); e < before.slotEnd(i); ++e) {
          if (!before.slot(e).isVariable() || naive.definingNode(i, before.slot(e).number) != from)
            continue;
          if (from == kNone && before.slot(e).number != evopic::kNoVariable) continue;
          ++matching;
        }
      }
      EXPECT_EQ(evopic::isUsedVariable(before, path, from), matching > 0);
      EXPECT_EQ(evopic::setVariableToVariable(p, path, from, to), matching);
      for (uint32_t i = before.firstOf(node); i <= node; ++i) {
        for (uint32_t e = before.firstSlot(i); e < before.slotEnd(i); ++e) {
          if (!sameSlot(before.slot(e), p.slot(e))) {
            EXPECT_EQ(readBy(p, i, e), to) << e;
            expected[e] = p.slot(e);
          }
        }
      }
      EXPECT_TRUE(sameSlots(expected, p));
      return;
    }
  }
  EXPECT_EQ(done, names && !refused);
  if (!done) {
    EXPECT_TRUE(evopic::testsupport::identical(p, before));
    return;
  }
  EXPECT_EQ(p.size(), before.size());
  EXPECT_TRUE(sameSlots(expected, p));
}

// A list vector edit, against the naive numbering: the vector named leaves,
// or the new one follows the own vectors of the element named.
void listVectorEdit(RandomArrays& r, Program& p) {
  const Program before = p;
  const ReferenceNumberings naive(before);
  std::vector<Slot> expected = slotsOf(before);
  const unsigned op = r.below(3);
  if (op == 0) {
    const uint32_t n = numberFor(r, naive.listVectors.size());
    SCOPED_TRACE("removeListVector " + std::to_string(n));
    const bool names = n >= 1 && n <= naive.listVectors.size();
    ASSERT_EQ(evopic::removeListVector(p, n), names);
    if (names) {
      const uint32_t head = naive.listVectors[n - 1].entry;
      expected.erase(expected.begin() + head,
                     expected.begin() + head + 1 + before.slot(head).number);
    }
  } else {
    const bool area = op == 1;
    const std::vector<uint32_t>& elements = area ? naive.areas : naive.functions;
    const uint32_t n = numberFor(r, elements.size());
    SCOPED_TRACE((area ? "insertAreaVector " : "insertFunctionVector ") + std::to_string(n));
    std::vector<Slot> vector{Slot::head(area ? 2 : 3)};
    for (uint32_t k = 0; k < (area ? 2u : 3u); ++k) vector.push_back(Slot::value(r.between(-5, 9)));
    const bool names = n >= 1 && n <= elements.size();
    ASSERT_EQ(area ? evopic::insertAreaVector(p, n, vector.data() + 1,
                                              static_cast<uint32_t>(vector.size() - 1))
                   : evopic::insertFunctionVector(p, n, vector.data() + 1,
                                                  static_cast<uint32_t>(vector.size() - 1)),
              names);
    if (names) {
      const uint32_t end = before.slotEnd(elements[n - 1]);
      expected.insert(expected.begin() + end, vector.begin(), vector.end());
    }
  }
  EXPECT_TRUE(sameSlots(expected, p));
}

// A part to insert: a part of the program itself or a new random program.
Program makePart(const Program& p, RandomArrays& r) {
  if (r.below(2) == 0) {
    Program part = evopic::copy(p, r.below(2 * p.node(p.root()).counts.concs + 2));
    if (!part.empty()) return part;
  }
  RandomArrays other(r.below(100000));
  return other.make(1 + other.below(6));
}

// moveElement as the run calls it: on a Function without list vectors
// around the root, which lets the root itself move.
bool wrappedMove(Program& p, uint32_t movePoint, int steps) {
  p.append(NodeKind::kFunction, nullptr, 0, 0);
  const bool result = evopic::moveElement(p, movePoint, steps);
  Program moved;
  moved.appendSubtree(p, p.root() - 1);
  p = std::move(moved);
  return result;
}

// A structural edit or a move. What the number names is checked against the
// naive walk where the edit's rule says it plainly; the result is checked
// whole by expectWhole.
void structureEdit(RandomArrays& r, Program& p) {
  const Program before = p;
  const ReferenceNumberings naive(before);
  const uint32_t objects = before.size(), concs = static_cast<uint32_t>(naive.concs.size());
  const unsigned op = r.below(9);
  SCOPED_TRACE("structure edit " + std::to_string(op) + " on " + evopic::textOf(before));
  switch (op) {
    case 0: {
      const uint32_t k = numberFor(r, objects);
      const Program part = makePart(before, r);
      const bool first = r.below(2) == 0;
      SCOPED_TRACE("insertObjectInObject " + std::to_string(k));
      const uint32_t named = naive.objectAt(before.root(), k);
      ASSERT_EQ(evopic::insertObjectInObject(p, k, part, first), named != kNone);
      if (named == kNone) {
        // The run joins the part with the whole program then.
        p = first ? evopic::join(part, p) : evopic::join(p, part);
      }
      EXPECT_EQ(p.size(), before.size() + part.size() + 1);
      break;
    }
    case 1: {
      const uint32_t k = numberFor(r, objects);
      const Program part = makePart(before, r);
      SCOPED_TRACE("overwriteObjectWithObject " + std::to_string(k));
      const uint32_t named = naive.objectAt(before.root(), k);
      ASSERT_EQ(evopic::overwriteObjectWithObject(p, k, part), named != kNone);
      if (named != kNone) {
        EXPECT_EQ(p.size(), before.size() - naive.objects(named) + part.size());
      }
      break;
    }
    case 2: {
      const uint32_t n = numberFor(r, 2 * concs);
      SCOPED_TRACE("removeObject " + std::to_string(n));
      if (evopic::removeObject(p, n)) {
        EXPECT_LT(p.size(), before.size());
      } else {
        EXPECT_TRUE(evopic::testsupport::identical(p, before));
      }
      break;
    }
    case 3: {
      const uint32_t m = numberFor(r, naive.movePoints.size());
      SCOPED_TRACE("removeElement " + std::to_string(m));
      const bool names = m >= 1 && m <= naive.movePoints.size();
      const uint32_t element = names ? naive.movePoints[m - 1] : kNone;
      bool read = false;
      if (names) {
        for (uint32_t i = before.firstOf(element); i < element; ++i) {
          for (uint32_t e = before.firstSlot(i); e < before.slotEnd(i); ++e) {
            read |= before.slot(e).isVariable() &&
                    naive.definingNode(i, before.slot(e).number) == element;
          }
        }
        EXPECT_EQ(evopic::isDeletableElement(before, element), !read);
      }
      ASSERT_EQ(evopic::removeElement(p, m), names && !read && element != before.root());
      break;
    }
    case 4: {
      const uint32_t m = numberFor(r, naive.movePoints.size());
      const bool force = r.below(2) == 0;
      SCOPED_TRACE("cutElement " + std::to_string(m) + (force ? " forced" : ""));
      const Program cut = evopic::cutElement(p, m, force);
      if (cut.empty()) {
        EXPECT_TRUE(evopic::testsupport::identical(p, before));
      } else {
        // The element goes, and comes back over a copy of its sub-object.
        const uint32_t element = naive.movePoints.at(m - 1);
        EXPECT_EQ(p.size() + 1, before.size());
        EXPECT_EQ(cut.size(), naive.objects(element));
        EXPECT_EQ(cut.kind(cut.root()), before.kind(element));
      }
      dropLeftBehind(p);
      break;
    }
    case 5: {
      const uint32_t c = numberFor(r, concs);
      SCOPED_TRACE("flipObjects " + std::to_string(c));
      const uint32_t named = c >= 1 && c <= concs ? naive.concs[c - 1] : kNone;
      ASSERT_EQ(evopic::flipObjects(p, c), named != kNone);
      if (named != kNone) {
        // The children change places, each as it was.
        const uint32_t left = before.leftOf(named), right = before.rightOf(named);
        EXPECT_TRUE(sameSubtree(p, p.leftOf(named), before, right));
        EXPECT_TRUE(sameSubtree(p, p.rightOf(named), before, left));
      }
      break;
    }
    case 6: {
      const uint32_t n = numberFor(r, 2 * concs);
      SCOPED_TRACE("copy " + std::to_string(n));
      Program part = evopic::copy(p, n);
      const evopic::PartAt at = evopic::partAt(before, n);
      ASSERT_EQ(part.empty(), at.node == kNone);
      if (!part.empty()) {
        EXPECT_EQ(part.size(), naive.objects(at.node) + at.around.size());
        EXPECT_TRUE(evopic::isScopeSound(part));
        p = std::move(part);
      }
      break;
    }
    case 7: {
      const Program part = makePart(before, r);
      SCOPED_TRACE("insertObject");
      const bool list = evopic::isListObject(before.kind(before.root()));
      ASSERT_EQ(evopic::insertObject(p, part), list);
      if (list) {
        EXPECT_EQ(p.size(), part.size() + 1);
      }
      break;
    }
    default: {
      const uint32_t m = numberFor(r, naive.movePoints.size());
      const int edges[] = {0, 1, -1, 2, -2, 1000, -1000};
      const int steps = r.below(4) == 0 ? edges[r.below(7)] : r.between(-12, 22);
      SCOPED_TRACE("moveElement " + std::to_string(m) + " by " + std::to_string(steps));
      // Which numbers move what (wrapping on the way down) the fixed texts
      // of structure_edits_test.cpp show.
      if (r.below(3) != 0) {
        wrappedMove(p, m, steps);
      } else {
        evopic::moveElement(p, m, steps);
      }
      // A move keeps every element: the Area/Function it carries may be
      // split in two where both sides of a join read its variable.
      EXPECT_GE(p.size(), before.size());
      EXPECT_EQ(p.node(p.root()).counts.concs, before.node(before.root()).counts.concs);
      dropLeftBehind(p);
    }
  }
}

}  // namespace

TEST(EditSweep, RunsOfEditsHoldAgainstTheStraightforwardComputations) {
  for (uint32_t seed = 1; seed <= 100; ++seed) {
    RandomArrays maker(seed);
    Program p = maker.make(1 + maker.below(30));
    for (int step = 0; step < 16; ++step) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step) + ": " +
                   evopic::textOf(p));
      const Program before = p;
      switch (maker.below(4)) {
        case 0:
        case 1:
          slotEdit(maker, p);
          break;
        case 2:
          listVectorEdit(maker, p);
          break;
        default:
          structureEdit(maker, p);
      }
      expectWhole(p);
      // The duplicate test compares digests first: a program equal to the
      // one before has its digest, or one of them has none (0).
      const Program* pair[] = {&p, &before};
      for (int k = 0; k < 2; ++k) {
        const Program &a = *pair[k], &b = *pair[1 - k];
        if (!a.equalValue(b)) continue;
        const uint64_t x = a.node(a.root()).counts.digest, y = b.node(b.root()).counts.digest;
        EXPECT_TRUE(x == y || x == 0 || y == 0) << evopic::textOf(before);
      }
      if (HasFailure()) return;
      // Programs stay small.
      if (p.size() > 40) p = maker.make(1 + maker.below(30));
    }
  }
}

// What a new Function or Area around the program does: one of the program's
// values (or none, for 0) becomes a reference to its variable.
TEST(EditSweep, WrappedProgramsReadTheNewVariable) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    RandomArrays maker(seed);
    Program p = maker.make(1 + maker.below(30));
    const bool area = maker.below(2) == 0;
    const Slot vector[] = {Slot::value(1), Slot::value(2), Slot::value(3)};
    const uint32_t values = p.node(p.root()).counts.values;
    const uint32_t n = maker.below(values + 1);
    evopic::wrapInListObject(p, area ? NodeKind::kArea : NodeKind::kFunction, vector, area ? 2 : 3);
    SCOPED_TRACE(evopic::textOf(p));
    ASSERT_TRUE(evopic::isScopeSound(p));
    const ReferenceNumberings naive(p);
    ASSERT_EQ(evopic::setValueToVariable(p, n, p.root()), n >= 1 && n <= values);
    if (n >= 1) {
      EXPECT_EQ(readBy(p, naive.values[n - 1].node, naive.values[n - 1].entry), p.root());
    }
    expectWhole(p);
    if (HasFailure()) return;
  }
}
