// Starter programs as arrays: each kind writes the text it is known to write
// on a small target, and on the example targets and random pictures
// (gradients, noise, sides longer than a loop draws in full, one colour
// component and four) the array is the one the run reads back from that
// text.

#include "starters/starters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "picture/PicturMatrix.h"
#include "program/Program.h"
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
  PicturMatrix picture(lengths, components, limits, depth > 1 ? 3 : 2);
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

void expectReadBack(const PicturMatrix& target, const std::string& name) {
  const std::vector<std::pair<std::string, std::vector<StarterBox>>> kinds = {
      {"flat mean", evopic::flatBoxes(target, evopic::ColourStatistic::kMean)},
      {"flat median", evopic::flatBoxes(target, evopic::ColourStatistic::kMedian)},
      {"mosaic 7", evopic::mosaicBoxes(target, 7)},
      {"partition 40", evopic::partitionBoxes(target, 40)},
      {"layers 30", evopic::layeredBoxes(target, 30)},
      {"plane 25", evopic::planeBoxes(target, 25)},
      {"ramp 25", evopic::rampBoxes(target, 25)},
  };
  for (const auto& [kind, boxes] : kinds) {
    ASSERT_FALSE(boxes.empty()) << name << ", " << kind;
    const evopic::Program program = evopic::boxesProgram(target, boxes);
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

// A 4 x 6 target: blue grows down the rows, green along the columns, red
// has an edge between columns 2 and 3.
TEST(StarterProgramTest, WritesTheTextOfItsBoxes) {
  const uint32_t lengths[4] = {4, 6, 1, 1};
  const unsigned limits[3] = {256, 256, 256};
  PicturMatrix target(lengths, 3, limits, 2);
  for (uint32_t r = 0; r < 4; ++r) {
    for (uint32_t c = 0; c < 6; ++c) {
      Color colour(3);
      colour.setValueToValue(1, static_cast<int>(10 + 20 * r));
      colour.setValueToValue(2, static_cast<int>(5 + 30 * c));
      colour.setValueToValue(3, c < 3 ? 200 : 40);
      evopic::testsupport::paint(&target, r, c, colour);
    }
  }
  const struct {
    std::vector<StarterBox> boxes;
    const char* text;
  } cases[] = {
      {evopic::mosaicBoxes(target, 2),
       "conc(for(x1,{(0,3)},for(x2,{(0,2)},p((x1,x2),(40,35,200)))),"
       "for(x3,{(0,3)},for(x4,{(3,5)},p((x3,x4),(40,125,40)))))"},
      {evopic::layeredBoxes(target, 3),
       "conc(conc(for(x1,{(0,3)},for(x2,{(0,5)},p((x1,x2),(40,80,120)))),"
       "conc(for(x3,{(0,3)},for(x4,{(0,2)},p((x3,x4),(40,35,200)))),"
       "for(x5,{(0,3)},for(x6,{(3,5)},p((x5,x6),(40,125,40)))))),"
       "conc(for(x7,{(0,3)},for(x8,{(0,2)},p((x7,x8),(40,35,200)))),"
       "conc(for(x9,{(0,3)},for(x10,{(3,3)},p((x9,x10),(40,95,40)))),"
       "for(x11,{(0,3)},for(x12,{(4,5)},p((x11,x12),(40,140,40)))))))"},
      // Columns outside (they cost less): the slopes, the column loop and
      // green's function of it, the row loop and blue's function of it,
      // red in one colour.
      {evopic::planeBoxes(target, 2),
       "conc(fun(x1,{(480,16,-1)},fun(x2,{(320,16,-1)},for(x3,{(0,2)},"
       "fun(x4,{(88,16,-1),(x1,x3,1)},for(x5,{(0,3)},fun(x6,{(168,16,-1),(x2,x5,1)},"
       "p((x5,x3),(x6,x4,200)))))))),"
       "fun(x7,{(480,16,-1)},fun(x8,{(320,16,-1)},for(x9,{(3,5)},"
       "fun(x10,{(88,16,-1),(x7,x9,1)},for(x11,{(0,3)},fun(x12,{(168,16,-1),(x8,x11,1)},"
       "p((x11,x9),(x12,x10,40)))))))))"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(evopic::textOf(evopic::boxesProgram(target, c.boxes)), c.text);
  }
}

TEST(StarterProgramTest, TheArrayIsTheOneReadBackFromItsText) {
  for (const char* file : {"examples/rose.bmp", "examples/quality/face.bmp",
                           "examples/quality/gradients.bmp", "examples/quality/illustration.bmp",
                           "examples/quality/lineart.bmp", "examples/quality/texture.bmp"}) {
    PicturMatrix target;
    ASSERT_TRUE(target.load((std::string(EVOPIC_SOURCE_DIR) + "/" + file).c_str())) << file;
    expectReadBack(target, file);
  }
  struct Case {
    uint32_t rows, columns, depth;
    unsigned components;
  };
  const Case cases[] = {{1, 1, 1, 3},    {9, 13, 1, 3}, {30, 20, 1, 1}, {2, 1205, 1, 3},
                        {1100, 3, 1, 2}, {6, 5, 3, 3},  {17, 31, 1, 4}};
  uint32_t seed = 1;
  for (const Case& c : cases) {
    for (int repeat = 0; repeat < 2; ++repeat, ++seed) {
      expectReadBack(randomPicture(c.rows, c.columns, c.depth, c.components, seed),
                     "random " + std::to_string(c.rows) + "x" + std::to_string(c.columns) + "x" +
                         std::to_string(c.depth) + " seed " + std::to_string(seed));
    }
  }
}

}  // namespace
