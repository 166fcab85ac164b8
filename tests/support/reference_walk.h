// The straightforward computations the array's fast paths are checked
// against: a plain recursive walk over a program (program/Program.h) that
// draws it point by point, with no kept count, shortcut or run of cells.
// Obviously correct rather than fast; for the small programs of the tests
// (and the literal evaluation of the benchmarks). The kept counts have
// their fresh count in Program::countAfresh.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "picture/PicturMatrix.h"
#include "program/Program.h"
#include "vector/numeric.h"

namespace evopic::testsupport {

namespace reference {

// Slot k of the vector whose head is at entry `head`, with the values of the
// Area/Function elements around (outermost first); a missing slot and a
// slot that reads no variable read 0.
inline double slotValue(const evopic::Program& program, uint32_t head, uint32_t k,
                        const std::vector<double>& around) {
  if (k >= program.slot(head).number) return 0.0;
  const evopic::Slot& s = program.slot(head + 1 + k);
  if (s.isValue()) return s.constant;
  return s.number < around.size() ? around[around.size() - 1 - s.number] : 0.0;
}

inline void draw(const evopic::Program& program, uint32_t at, std::vector<double>& around,
                 PicturMatrix* picture) {
  const uint32_t head = program.firstSlot(at);
  switch (program.kind(at)) {
    case evopic::NodeKind::kPoint: {
      const uint32_t colour = head + 1 + program.slot(head).number;
      uint32_t coordinates[4] = {0, 0, 0, 0};
      for (uint32_t k = 0; k < std::min(program.slot(head).number, 4u); ++k) {
        coordinates[k] =
            static_cast<uint32_t>(evopic::truncToInt64(slotValue(program, head, k, around)));
      }
      std::vector<int32_t> values;
      for (uint32_t k = 0; k < program.slot(colour).number; ++k) {
        values.push_back(evopic::truncToInt32(slotValue(program, colour, k, around)));
      }
      picture->setValuesOnPosition(coordinates, values.data(),
                                   static_cast<unsigned>(values.size()));
      return;
    }
    case evopic::NodeKind::kConc:
      draw(program, program.leftOf(at), around, picture);
      draw(program, program.rightOf(at), around, picture);
      return;
    case evopic::NodeKind::kFunction: {
      // The sum of c * b^e over the terms, a term with b <= 0 adding nothing.
      double x = 0.0;
      for (uint32_t v = 0, e = head; v < program.node(at).vectors;
           ++v, e += program.slot(e).number + 1) {
        const double c = slotValue(program, e, 0, around);
        const double b = slotValue(program, e, 1, around);
        const double p = slotValue(program, e, 2, around);
        if (b > 0) x += c * std::exp(std::log(b) * p);
      }
      around.push_back(x);
      draw(program, at - 1, around, picture);
      around.pop_back();
      return;
    }
    case evopic::NodeKind::kArea:
      // Every whole number of each range in turn; a range of more than 1000
      // numbers (as evopic::spanOf counts them) once, at its second bound.
      for (uint32_t v = 0, e = head; v < program.node(at).vectors;
           ++v, e += program.slot(e).number + 1) {
        const int32_t second = evopic::truncToInt32(slotValue(program, e, 1, around));
        const int32_t first = evopic::truncToInt32(slotValue(program, e, 0, around));
        int64_t from = std::min(first, second), last = std::max(first, second);
        if (evopic::spanOf(first, second) > 1000) from = last = second;
        for (int64_t i = from; i <= last; ++i) {
          around.push_back(static_cast<double>(i));
          draw(program, at - 1, around, picture);
          around.pop_back();
        }
      }
      return;
  }
}

// The passes a count walks at most; the time need of a program that needs
// more is not counted (kUncounted).
constexpr uint64_t kCountedPasses = uint64_t{1} << 16;
constexpr uint64_t kUncounted = UINT64_MAX;

// The whole time need of the subtree at `at`, without a limit, in 64 bits:
// a Point 1 and one a slot; a Conc 1 and its children's; a Function 1, one a
// slot of its terms (3 a whole term) and its sub-object's; an Area 1 and its sub-object's at every
// whole number of every range (each counted, however many).
inline uint64_t timeNeed(const evopic::Program& program, uint32_t at, std::vector<double>& around,
                         uint64_t& passesLeft) {
  const uint32_t head = program.firstSlot(at);
  switch (program.kind(at)) {
    case evopic::NodeKind::kPoint:
      return 1 + program.slotEnd(at) - head - 2;
    case evopic::NodeKind::kConc: {
      const uint64_t left = timeNeed(program, program.leftOf(at), around, passesLeft);
      const uint64_t right = timeNeed(program, program.rightOf(at), around, passesLeft);
      return left == kUncounted || right == kUncounted ? kUncounted : 1 + left + right;
    }
    case evopic::NodeKind::kFunction: {
      double x = 0.0;
      uint64_t terms = 0;
      for (uint32_t v = 0, e = head; v < program.node(at).vectors;
           ++v, e += program.slot(e).number + 1) {
        const double c = slotValue(program, e, 0, around);
        const double b = slotValue(program, e, 1, around);
        const double p = slotValue(program, e, 2, around);
        if (b > 0) x += c * std::exp(std::log(b) * p);
        terms += program.slot(e).number;
      }
      around.push_back(x);
      const uint64_t sub = timeNeed(program, at - 1, around, passesLeft);
      around.pop_back();
      return sub == kUncounted ? kUncounted : 1 + terms + sub;
    }
    case evopic::NodeKind::kArea: {
      uint64_t total = 1;
      for (uint32_t v = 0, e = head; v < program.node(at).vectors;
           ++v, e += program.slot(e).number + 1) {
        const int32_t second = evopic::truncToInt32(slotValue(program, e, 1, around));
        const int32_t first = evopic::truncToInt32(slotValue(program, e, 0, around));
        const int64_t from = std::min(first, second), last = std::max(first, second);
        if (static_cast<uint64_t>(last - from) >= passesLeft) return kUncounted;
        passesLeft -= static_cast<uint64_t>(last - from) + 1;
        for (int64_t i = from; i <= last; ++i) {
          around.push_back(static_cast<double>(i));
          const uint64_t pass = timeNeed(program, at - 1, around, passesLeft);
          around.pop_back();
          if (pass == kUncounted) return kUncounted;
          total += pass;
        }
      }
      return total;
    }
  }
  return 0;
}

}  // namespace reference

// The numberings, counted by walking the whole program, with no kept count:
// the slots, vectors and elements each numbering counts, in its order, and
// the element an object number names.
struct ReferenceNumberings {
  struct SlotAt {
    uint32_t node, entry;
  };
  std::vector<SlotAt> values, variables;   // the slots in array order
  std::vector<SlotAt> listVectors;         // own vectors of Area/Function: node, head
  std::vector<uint32_t> movePoints;        // the Area/Function elements in array order
  std::vector<uint32_t> functions, areas;  // each kind apart, in array order
  std::vector<uint32_t> concs;             // in order: left child, the Conc, right child
  // Every element in order: a Conc between its children, an Area/Function
  // after its sub-object; an Area's or Function's rank (from 1) is its
  // object number.
  std::vector<uint32_t> inOrderElements;

  explicit ReferenceNumberings(const evopic::Program& program) : program_(program) {
    for (uint32_t i = 0; i < program.size(); ++i) {
      const bool list = evopic::isListObject(program.kind(i));
      for (uint32_t e = program.firstSlot(i); e < program.slotEnd(i); ++e) {
        const evopic::Slot& s = program.slot(e);
        if (s.isHead()) {
          if (list) listVectors.push_back({i, e});
          continue;
        }
        (s.isValue() ? values : variables).push_back({i, e});
      }
      if (list) movePoints.push_back(i);
      if (program.kind(i) == evopic::NodeKind::kFunction) functions.push_back(i);
      if (program.kind(i) == evopic::NodeKind::kArea) areas.push_back(i);
    }
    if (!program.empty()) inOrder(program.root());
  }

  // The Area/Function that a variable slot of node i reads: the offset-th
  // Area/Function around i, counted outward; kNone past them.
  uint32_t definingNode(uint32_t i, uint32_t offset) const {
    uint32_t seen = 0;
    for (uint32_t j = i + 1; j < program_.size(); ++j) {
      if (program_.firstOf(j) > i || !evopic::isListObject(program_.kind(j))) continue;
      if (seen++ == offset) return j;
    }
    return evopic::Program::kNone;
  }

  // The scope list at number n of a numbering whose members lie at the nodes
  // `at`, in its order: the Area/Function elements around n's node, from the
  // root inward up to the first whose sub-object ends with member n (that
  // one and those inside it see nothing), innermost first. Number 0 follows
  // the first children down, passing each Area/Function whose sub-object
  // holds a member; a number past the members sees none.
  std::vector<uint32_t> scopeAt(const std::vector<uint32_t>& at, uint32_t n) const {
    std::vector<uint32_t> scope;
    const auto membersIn = [&at](uint32_t from, uint32_t to, size_t after) {
      size_t found = 0;
      for (size_t m = after; m < at.size(); ++m) found += at[m] >= from && at[m] <= to;
      return found;
    };
    if (n > at.size() || program_.empty()) return scope;
    if (n == 0) {
      for (uint32_t i = program_.root(); program_.kind(i) != evopic::NodeKind::kPoint;) {
        if (program_.kind(i) == evopic::NodeKind::kConc) {
          i = program_.leftOf(i);
          continue;
        }
        if (membersIn(program_.firstOf(i), i - 1, 0) == 0) break;
        scope.insert(scope.begin(), i);
        i -= 1;
      }
      return scope;
    }
    const uint32_t node = at[n - 1];
    for (uint32_t i = program_.size(); i-- > node + 1;) {
      if (program_.firstOf(i) > node || !evopic::isListObject(program_.kind(i))) continue;
      if (membersIn(program_.firstOf(i), i - 1, n) == 0) break;
      scope.insert(scope.begin(), i);
    }
    return scope;
  }
  static std::vector<uint32_t> nodesOf(const std::vector<SlotAt>& slots) {
    std::vector<uint32_t> nodes;
    for (const SlotAt& s : slots) nodes.push_back(s.node);
    return nodes;
  }

  // The elements of the subtree at i.
  uint32_t objects(uint32_t i) const {
    switch (program_.kind(i)) {
      case evopic::NodeKind::kPoint:
        return 1;
      case evopic::NodeKind::kConc:
        return 1 + objects(program_.leftOf(i)) + objects(program_.rightOf(i));
      default:
        return 1 + objects(i - 1);
    }
  }

  // The element object number k names, counted from node i: at a Conc with nL
  // and nR objects in its children, nL names the left child, smaller numbers
  // go left, nL + nR + 1 names the right child and the others go right less
  // nL + 1 (unsigned, wrapping); an Area/Function names its sub-object by the
  // sub-object's count and passes every other number on; a Point names
  // nothing.
  uint32_t objectAt(uint32_t i, uint32_t k) const {
    switch (program_.kind(i)) {
      case evopic::NodeKind::kPoint:
        return evopic::Program::kNone;
      case evopic::NodeKind::kConc: {
        const uint32_t left = program_.leftOf(i), right = program_.rightOf(i);
        const uint32_t nL = objects(left), nR = objects(right);
        if (k == nL) return left;
        if (k < nL) return objectAt(left, k);
        if (k == nL + nR + 1) return right;
        return objectAt(right, k - (nL + 1));
      }
      default: {
        const uint32_t sub = i - 1;
        return k == objects(sub) ? sub : objectAt(sub, k);
      }
    }
  }

 private:
  void inOrder(uint32_t i) {
    if (program_.kind(i) == evopic::NodeKind::kPoint) {
      inOrderElements.push_back(i);
      return;
    }
    if (program_.kind(i) != evopic::NodeKind::kConc) {
      inOrder(i - 1);
      inOrderElements.push_back(i);
      return;
    }
    inOrder(program_.leftOf(i));
    concs.push_back(i);
    inOrderElements.push_back(i);
    inOrder(program_.rightOf(i));
  }

  const evopic::Program& program_;
};

// The first node of an array whose kept counts differ from a count of its
// subtree from its entries alone, with the text of its subtree; "" when all
// hold.
inline std::string staleCounts(const evopic::Program& program) {
  for (uint32_t i = 0; i < program.size(); ++i) {
    if (program.node(i).counts != program.countAfresh(i)) {
      return "node " + std::to_string(i) + " of " + evopic::textOf(program);
    }
  }
  return "";
}

// The whole time need of the program without a limit; reference::kUncounted
// for a program whose loops make more than 65,536 passes in all.
inline uint64_t referenceTimeNeed(const evopic::Program& program) {
  std::vector<double> around;
  uint64_t passesLeft = reference::kCountedPasses;
  return reference::timeNeed(program, program.root(), around, passesLeft);
}

// Draws the whole program into picture, every point at every pass.
inline void referenceDrawing(const evopic::Program& program, PicturMatrix* picture) {
  if (program.empty()) return;
  std::vector<double> around;
  reference::draw(program, program.root(), around, picture);
}

}  // namespace evopic::testsupport
