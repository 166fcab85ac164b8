// Checks shared by the tests of the flat program: reading a text into an
// array, bit-for-bit equality of two arrays, and kept counts against a fresh
// count at every node.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "program/Program.h"

namespace evopic::testsupport {

// The program a text reads as; a text that does not read fails the test.
inline Program restored(const std::string& text) {
  std::istringstream in(text);
  Program p;
  EXPECT_TRUE(p.restore(in)) << text;
  return p;
}

// The arrays hold the same nodes and entries, bit for bit.
inline bool identical(const Program& a, const Program& b) {
  if (a.size() != b.size() || a.slotCount() != b.slotCount()) return false;
  for (uint32_t i = 0; i < a.size(); ++i) {
    const Node &x = a.node(i), &y = b.node(i);
    if (x.kind != y.kind || x.length != y.length || x.firstSlot != y.firstSlot ||
        x.vectors != y.vectors || x.counts != y.counts) {
      return false;
    }
  }
  for (uint32_t e = 0; e < a.slotCount(); ++e) {
    const Slot &x = a.slot(e), &y = b.slot(e);
    if (x.kind != y.kind || x.number != y.number ||
        std::memcmp(&x.constant, &y.constant, sizeof x.constant) != 0) {
      return false;
    }
  }
  return true;
}

// Every node's kept counts equal a fresh count of its subtree.
inline void expectCountsHold(const Program& p) {
  for (uint32_t i = 0; i < p.size(); ++i) EXPECT_EQ(p.node(i).counts, p.countAfresh(i)) << i;
}

}  // namespace evopic::testsupport
