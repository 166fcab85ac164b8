// The numberings routed down the kept counts (program/numbering.h) checked
// against the naive walk of tests/support/reference_walk.h: every number of
// each numbering, a few past the end, 0 and numbers that wrap; a move
// point's object number, its Area's or Function's rank in order; and the
// scope lists. For the small programs of the tests: each number is counted
// over the whole program.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "program/Program.h"
#include "program/numbering.h"
#include "tests/support/reference_walk.h"
#include "vector/numeric.h"

namespace evopic::testsupport {

namespace numbering_check {

// Numbers to ask a numbering of count parts: all of them, a few past them,
// and some that wrap.
inline std::vector<uint32_t> numbersFor(size_t count) {
  std::vector<uint32_t> numbers;
  for (uint32_t n = 0; n <= count + 2; ++n) numbers.push_back(n);
  for (uint32_t n : {UINT32_MAX, UINT32_MAX - 1, 1u << 31}) numbers.push_back(n);
  return numbers;
}

// The n-th (from 1) of a list, or `none` where n names nothing.
template <typename T>
T nth(const std::vector<T>& list, uint32_t n, T none) {
  return n >= 1 && n <= list.size() ? list[n - 1] : none;
}

}  // namespace numbering_check

// Every numbering of p as the naive walk counts it.
inline void expectNumberingsAsTheNaiveWalk(const evopic::Program& p) {
  using numbering_check::nth;
  using numbering_check::numbersFor;
  constexpr uint32_t kNone = evopic::Program::kNone;
  const ReferenceNumberings r(p);
  const ReferenceNumberings::SlotAt noSlot{kNone, kNone};
  const std::vector<uint32_t> valueNodes = ReferenceNumberings::nodesOf(r.values);
  const std::vector<uint32_t> variableNodes = ReferenceNumberings::nodesOf(r.variables);
  for (uint32_t n : numbersFor(r.values.size())) {
    const ReferenceNumberings::SlotAt at = nth(r.values, n, noSlot);
    EXPECT_EQ(evopic::getValue(p, n),
              at.node == kNone ? 0 : evopic::truncToInt32(p.slot(at.entry).constant))
        << n;
    EXPECT_EQ(evopic::getAllDefinedVariableOverValue(p, n), r.scopeAt(valueNodes, n)) << n;
  }
  for (uint32_t n : numbersFor(r.variables.size())) {
    const ReferenceNumberings::SlotAt at = nth(r.variables, n, noSlot);
    EXPECT_EQ(evopic::getVariable(p, n),
              at.node == kNone ? kNone : r.definingNode(at.node, p.slot(at.entry).number))
        << n;
    EXPECT_EQ(evopic::getAllDefinedVariableOverVariable(p, n), r.scopeAt(variableNodes, n)) << n;
  }
  for (uint32_t n : numbersFor(r.listVectors.size())) {
    const ReferenceNumberings::SlotAt at = nth(r.listVectors, n, noSlot);
    const evopic::VectorAt found = evopic::getListVectorFrom(p, n);
    EXPECT_EQ(found.node, at.node) << n;
    if (at.node != kNone) {
      EXPECT_EQ(found.head, at.entry) << n;
    }
  }
  for (uint32_t m : numbersFor(r.movePoints.size())) {
    EXPECT_EQ(evopic::getDefinedVariableFrom(p, m), nth(r.movePoints, m, kNone)) << m;
    EXPECT_EQ(evopic::getAllDefinedVariableOver(p, m), r.scopeAt(r.movePoints, m)) << m;
  }
  // A move point's object number is its Area's or Function's rank in order.
  for (uint32_t m = 1; m <= r.movePoints.size(); ++m) {
    const auto& order = r.inOrderElements;
    const uint32_t rank = static_cast<uint32_t>(
        std::find(order.begin(), order.end(), r.movePoints[m - 1]) - order.begin() + 1);
    EXPECT_EQ(evopic::movePointToObjectPoint(p, m), rank) << m;
  }
  EXPECT_EQ(evopic::movePointToObjectPoint(p, 0), 0u);
  const struct {
    evopic::Counted what;
    const std::vector<uint32_t>& nodes;
  } counted[] = {{evopic::Counted::kMovePoints, r.movePoints},
                 {evopic::Counted::kFunctions, r.functions},
                 {evopic::Counted::kAreas, r.areas},
                 {evopic::Counted::kConcs, r.concs}};
  for (const auto& c : counted) {
    for (uint32_t n : numbersFor(c.nodes.size())) {
      evopic::Path path;
      const evopic::Place place = evopic::locate(p, p.root(), c.what, n, &path);
      EXPECT_EQ(place.node, nth(c.nodes, n, kNone)) << static_cast<int>(c.what) << " " << n;
      if (place.node != kNone) {
        EXPECT_EQ(path.back(), place.node);
      }
    }
  }
  for (uint32_t k : numbersFor(p.size())) {
    evopic::Path path;
    const uint32_t found = evopic::getObjectFrom(p, k, &path);
    EXPECT_EQ(found, r.objectAt(p.root(), k)) << k;
    if (found != kNone) {
      EXPECT_EQ(path.back(), found);
    }
  }
}

}  // namespace evopic::testsupport
