// Checks shared by the tests of the flat program: reading a text into an
// array, bit-for-bit equality of two arrays, kept counts against a fresh
// count at every node, and small pictures to draw into and read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "picture/PicturMatrix.h"
#include "program/Program.h"
#include "vector/Color.h"

namespace evopic::testsupport {

// The program a text reads as; a text that does not read fails the test.
inline evopic::Program restored(const std::string& text) {
  std::istringstream in(text);
  evopic::Program p;
  EXPECT_TRUE(p.restore(in)) << text;
  return p;
}

// The arrays hold the same nodes and entries, bit for bit.
inline bool identical(const evopic::Program& a, const evopic::Program& b) {
  if (a.size() != b.size() || a.slotCount() != b.slotCount()) return false;
  for (uint32_t i = 0; i < a.size(); ++i) {
    const evopic::Node &x = a.node(i), &y = b.node(i);
    if (x.kind != y.kind || x.length != y.length || x.firstSlot != y.firstSlot ||
        x.vectors != y.vectors || x.counts != y.counts) {
      return false;
    }
  }
  for (uint32_t e = 0; e < a.slotCount(); ++e) {
    const evopic::Slot &x = a.slot(e), &y = b.slot(e);
    if (x.kind != y.kind || x.number != y.number ||
        std::memcmp(&x.constant, &y.constant, sizeof x.constant) != 0) {
      return false;
    }
  }
  return true;
}

// Every node's kept counts equal a fresh count of its subtree.
inline void expectCountsHold(const evopic::Program& p) {
  for (uint32_t i = 0; i < p.size(); ++i) EXPECT_EQ(p.node(i).counts, p.countAfresh(i)) << i;
}

// An empty picture of the given lengths with three colour components.
inline std::unique_ptr<PicturMatrix> makeCanvas(uint32_t d0, uint32_t d1, uint32_t d2 = 1,
                                                uint32_t d3 = 1) {
  const uint32_t size[4] = {d0, d1, d2, d3};
  const unsigned limits[3] = {256, 256, 256};
  return std::make_unique<PicturMatrix>(size, 3, limits);
}

// The filled cells of a small picture, in cell order, as
// "d0,d1,d2,d3=(components) ...".
inline std::string drawnCells(const PicturMatrix& picture) {
  std::ostringstream out;
  uint32_t at[4];
  for (at[0] = 0; at[0] < picture.getLength(0); ++at[0])
    for (at[1] = 0; at[1] < picture.getLength(1); ++at[1])
      for (at[2] = 0; at[2] < picture.getLength(2); ++at[2])
        for (at[3] = 0; at[3] < picture.getLength(3); ++at[3]) {
          if (!picture.isFilled(at)) continue;
          std::unique_ptr<Color> color(picture.getColorOrBackground(at));
          unsigned counter = 0;
          if (out.tellp() > 0) out << ' ';
          out << at[0] << ',' << at[1] << ',' << at[2] << ',' << at[3] << '=';
          color->store(counter, out);
        }
  return out.str();
}

}  // namespace evopic::testsupport
