// Starter programs as arrays: each kind of starter, on the example targets
// and on random pictures (gradients, noise, a picture wider than a loop
// draws in full, further dimensions), writes the same text as the starter
// writer that wrote text directly.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "picture/PicturMatrix.h"
#include "program/Program.h"
#include "starters/starters.h"
#include "tests/support/picture_files.h"
#include "vector/Color.h"

namespace {

using evopic::StarterBox;

// A picture of lengths (rows, columns, depth) whose cells mix a gradient and
// noise drawn from seed.
PicturMatrix randomPicture(uint32_t rows, uint32_t columns, uint32_t depth, unsigned components,
                           uint32_t seed) {
  const uint32_t lengths[4] = {rows, columns, depth, 1};
  const unsigned limits[4] = {256, 256, 256, 256};
  PicturMatrix picture(lengths, components, limits);
  std::mt19937 gen(seed);
  const int noise = static_cast<int>(seed % 3) * 40;
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < columns; ++c) {
      for (uint32_t d = 0; d < depth; ++d) {
        Color colour(components);
        for (unsigned k = 0; k < components; ++k) {
          int v = static_cast<int>((r * 7 + c * (3 + k) + d * 50) % 200);
          if (noise > 0) v += static_cast<int>(gen() % static_cast<unsigned>(noise));
          colour.setValueToValue(k + 1, v % 256);
        }
        const uint32_t at[4] = {r, c, d, 0};
        picture.setColorOnPosition(at, colour);
      }
    }
  }
  return picture;
}

// Byte for byte the same nodes, kept counts and slots.
bool sameArrays(const evopic::Program& a, const evopic::Program& b) {
  if (a.size() != b.size() || a.slotCount() != b.slotCount()) return false;
  for (uint32_t i = 0; i < a.size(); ++i) {
    if (std::memcmp(&a.node(i), &b.node(i), sizeof(evopic::Node)) != 0) return false;
  }
  for (uint32_t e = 0; e < a.slotCount(); ++e) {
    if (std::memcmp(&a.slot(e), &b.slot(e), sizeof(evopic::Slot)) != 0) return false;
  }
  return true;
}

void expectSameText(const PicturMatrix& target, const std::string& name) {
  const std::vector<std::pair<std::string, std::vector<StarterBox>>> kinds = {
      {"flat mean", evopic::flatBoxes(target, evopic::ColourStatistic::kMean)},
      {"flat median", evopic::flatBoxes(target, evopic::ColourStatistic::kMedian)},
      {"mosaic 7", evopic::mosaicBoxes(target, 7)},
      {"partition 40", evopic::partitionBoxes(target, 40)},
      {"layers 30", evopic::layeredBoxes(target, 30)},
      {"plane 25", evopic::planeBoxes(target, 25)},
  };
  for (const auto& [kind, boxes] : kinds) {
    ASSERT_FALSE(boxes.empty()) << name << ", " << kind;
    const evopic::Program program = evopic::boxesProgram(target, boxes);
    EXPECT_EQ(evopic::textOf(program), evopic::boxesText(target, boxes)) << name << ", " << kind;
    // The array is the one the run reads back from the text, where the text
    // form holds the whole point (it reads two coordinates and three colour
    // components).
    if (target.getNumberOfDimensions() > 2 || target.getNumberOfComponents() > 3) continue;
    evopic::Program reread;
    std::istringstream in(evopic::textOf(program));
    ASSERT_TRUE(reread.restore(in)) << name << ", " << kind;
    EXPECT_TRUE(sameArrays(reread, program)) << name << ", " << kind;
  }
}

TEST(StarterProgramTest, ArraysWriteTheTextOfTheTextWriter) {
  for (const char* file : {"examples/rose.bmp", "examples/quality/face.bmp",
                           "examples/quality/gradients.bmp", "examples/quality/illustration.bmp",
                           "examples/quality/lineart.bmp", "examples/quality/texture.bmp"}) {
    PicturMatrix target;
    ASSERT_TRUE(target.load((std::string(EVOPIC_SOURCE_DIR) + "/" + file).c_str())) << file;
    expectSameText(target, file);
  }
  struct Case {
    uint32_t rows, columns, depth;
    unsigned components;
  };
  const Case cases[] = {{1, 1, 1, 3}, {9, 13, 1, 3}, {30, 20, 1, 1}, {2, 1205, 1, 3},
                        {1100, 3, 1, 2}, {6, 5, 3, 3}, {17, 31, 1, 4}};
  uint32_t seed = 1;
  for (const Case& c : cases) {
    for (int repeat = 0; repeat < 2; ++repeat, ++seed) {
      expectSameText(randomPicture(c.rows, c.columns, c.depth, c.components, seed),
                     "random " + std::to_string(c.rows) + "x" + std::to_string(c.columns) + "x" +
                         std::to_string(c.depth) + " seed " + std::to_string(seed));
    }
  }
}

}  // namespace
