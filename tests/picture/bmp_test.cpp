#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "picture/PicturMatrix.h"
#include "tests/support/picture_files.h"

namespace {

using namespace testsupport;

std::string bytes(std::initializer_list<int> values) {
  std::string text;
  for (int v : values) text += static_cast<char>(v);
  return text;
}

// The colour of pixel (row, column) in the 5 x 2 pictures below; it holds
// line feed, carriage return and blank bytes, which must read as numbers.
std::vector<int> pixel(uint32_t row, uint32_t column) {
  return {10 + int(column), 13 + int(row), 32 + int(row * 5 + column)};
}

// The rows of a 5 x 2 picture in file order, each padded by one byte.
std::string fiveByTwoRows(bool topDown) {
  std::string body;
  for (uint32_t fileRow = 0; fileRow < 2; ++fileRow) {
    const uint32_t row = topDown ? fileRow : 1 - fileRow;
    for (uint32_t c = 0; c < 5; ++c) {
      for (int v : pixel(row, c)) body += static_cast<char>(v);
    }
    body += '\xEE';  // padding: skipped, whatever it holds
  }
  return body;
}

TEST(Bitmap, ReadsPaddedRowsInBothRowOrders) {
  for (bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    const std::string path = scratchPath("five.bmp");
    writeFile(path,
              bmpFile(5, topDown ? static_cast<uint32_t>(-2) : 2, 24, 0, fiveByTwoRows(topDown)));
    PicturMatrix picture;
    ASSERT_TRUE(picture.loadBitmap(path.c_str()));
    EXPECT_EQ(lengthsOf(picture), (std::vector<uint32_t>{2, 5, 1, 1}));
    EXPECT_EQ(picture.getNumberOfDimensions(), 2u);
    EXPECT_EQ(picture.getColorLimits(), (std::vector<unsigned>{256, 256, 256}));
    EXPECT_EQ(valuesOf(picture.getBackground()), (std::vector<int>{0, 0, 0}));
    for (uint32_t r = 0; r < 2; ++r) {
      for (uint32_t c = 0; c < 5; ++c) {
        EXPECT_TRUE(filledAt(picture, r, c));
        EXPECT_EQ(shownAt(picture, r, c), pixel(r, c)) << r << "," << c;
      }
    }
  }
}

TEST(Bitmap, WritesTheExactHeaderAndClampedRows) {
  PicturMatrix picture = rgbPicture(2, 5);
  paint(&picture, 0, 0, colorOf({300, -4, 128}));
  paint(&picture, 1, 4, colorOf({1, 2, 3}));
  const std::string path = scratchPath("out.bmp");
  ASSERT_TRUE(picture.saveBitmap(path.c_str()));
  const std::string header = "BM" + le32(86) + le32(0) + le32(54) + le32(40) + le32(5) + le32(2) +
                             le16(1) + le16(24) + le32(0) + le32(32) + le32(0) + le32(0) + le32(0) +
                             le32(0);
  const std::string bottomRow = std::string(12, '\0') + bytes({1, 2, 3, 0});
  const std::string topRow = bytes({255, 0, 128}) + std::string(13, '\0');
  EXPECT_EQ(readFile(path), header + bottomRow + topRow);
}

// Pixels come from the first layer (d2 = d3 = 0) of a deeper raster; a short
// colour writes 0 for its missing components; a raster without cells (an
// empty third dimension) writes the background everywhere.
TEST(Bitmap, WritesTheFirstLayerAndShortColours) {
  const unsigned limits[3] = {256, 256, 256};
  const uint32_t layered[4] = {2, 2, 2, 3};
  PicturMatrix picture(layered, 3, limits);
  const uint32_t firstLayer[4] = {0, 1, 0, 0};
  const uint32_t otherLayer[4] = {1, 0, 1, 2};
  ASSERT_TRUE(picture.setColorOnPosition(firstLayer, colorOf({7, 8})));
  ASSERT_TRUE(picture.setColorOnPosition(otherLayer, colorOf({9, 9, 9})));
  const std::string path = scratchPath("layers.bmp");
  ASSERT_TRUE(picture.saveBitmap(path.c_str()));
  EXPECT_EQ(readFile(path).substr(54), std::string(8, '\0') + bytes({0, 0, 0, 7, 8, 0, 0, 0}));

  const uint32_t noCells[4] = {1, 2, 0, 1};
  PicturMatrix empty(noCells, 3, limits);
  ASSERT_TRUE(empty.saveBitmap(path.c_str()));
  EXPECT_EQ(readFile(path).substr(54), std::string(8, '\0'));
}

TEST(Bitmap, OnlyThreeEightBitComponentsAreWrittenAsPixels) {
  const struct {
    std::vector<unsigned> limits;
    int bits;
  } cases[] = {
      {{256, 256, 256}, 24},
      {{256, 256, 256, 2}, 24},
      {{256, 256}, 0},
      {{256, 256, 65536}, 0},
      {{2}, 0},
  };
  for (const auto& c : cases) {
    const uint32_t lengths[4] = {3, 2, 1, 1};
    PicturMatrix picture(lengths, static_cast<unsigned>(c.limits.size()), c.limits.data());
    const std::string path = scratchPath("bits.bmp");
    ASSERT_TRUE(picture.saveBitmap(path.c_str()));
    const std::string file = readFile(path);
    ASSERT_GE(file.size(), 54u);
    EXPECT_EQ(file.substr(28, 2), le16(c.bits));
    const uint32_t image = c.bits == 24 ? 3 * 8 : 0;
    EXPECT_EQ(file.size(), 54 + image);
    EXPECT_EQ(file.substr(2, 4), le32(54 + image));
    EXPECT_EQ(file.substr(34, 4), le32(image));
  }
}

TEST(Bitmap, RoundTripKeepsCellsAndFillsEmptyOnesWithTheBackground) {
  PicturMatrix picture = rgbPicture(3, 4);
  for (uint32_t i = 0; i < 12; i += 2) {
    paint(&picture, i / 4, i % 4, colorOf({int(i * 20), 255 - int(i), int(i % 3)}));
  }
  const std::string path = scratchPath("round.bmp");
  ASSERT_TRUE(picture.saveBitmap(path.c_str()));
  PicturMatrix loaded;
  ASSERT_TRUE(loaded.loadBitmap(path.c_str()));
  EXPECT_EQ(lengthsOf(loaded), lengthsOf(picture));
  for (uint32_t r = 0; r < 3; ++r) {
    for (uint32_t c = 0; c < 4; ++c) EXPECT_EQ(shownAt(loaded, r, c), shownAt(picture, r, c));
  }
  EXPECT_EQ(loaded.distanceTo(PicturMatrix(picture, true)), 0u);
}

TEST(Bitmap, BitDepthChoosesTheColourRange) {
  const struct {
    uint32_t bits;
    std::vector<unsigned> limits;
  } cases[] = {
      {1, {2}},
      {4, {16}},
      {8, {256}},
      {16, {256, 256}},
      {24, {256, 256, 256}},
      {32, {256, 256, 65536}},
      {0, {256}},
      {7, {256}},
      {64, {256}},
  };
  for (const auto& c : cases) {
    const std::string path = scratchPath("depth.bmp");
    // Three 4-byte rows: enough for the 24-bit pixels, and 16 palette entries
    // for the 4-bit picture (colours used 0).
    writeFile(path, bmpFile(1, 3, c.bits, 0, std::string(64, '\0')));
    PicturMatrix picture;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(picture.loadBitmap(path.c_str())) << c.bits;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(picture.getColorLimits(), c.limits) << c.bits;
    EXPECT_EQ(picture.getNumberOfComponents(), c.limits.size());
    EXPECT_EQ(lengthsOf(picture), (std::vector<uint32_t>{3, 1, 1, 1}));
  }
}

TEST(Bitmap, PaletteIsPrintedAndLeavesTheCellsEmpty) {
  const struct {
    uint32_t bits;
    uint32_t colorsUsed;
    unsigned lines;
  } cases[] = {{8, 256, 256}, {4, 0, 16}, {1, 2, 2}, {8, 0, 0}};
  for (const auto& c : cases) {
    std::string palette;
    for (unsigned i = 0; i < c.lines; ++i) palette += bytes({int(i), 255 - int(i), 10, 13});
    const std::string path = scratchPath("palette.bmp");
    writeFile(path, bmpFile(3, 2, c.bits, c.colorsUsed, palette));
    PicturMatrix picture;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(picture.loadBitmap(path.c_str()));
    const std::string printed = testing::internal::GetCapturedStdout();
    std::ostringstream expected;
    for (unsigned i = 0; i < c.lines; ++i) {
      expected << "color " << i << "  0;R;G;B " << i << ";" << 255 - i << ";10;13\n";
    }
    EXPECT_EQ(printed, expected.str());
    EXPECT_EQ(lengthsOf(picture), (std::vector<uint32_t>{2, 3, 1, 1}));
    for (uint32_t r = 0; r < 2; ++r) {
      for (uint32_t col = 0; col < 3; ++col) EXPECT_FALSE(filledAt(picture, r, col));
    }
    EXPECT_EQ(valuesOf(picture.getBackground()), std::vector<int>{0}) << "background untouched";
  }
}

// Files a reader cannot trust: each is refused, and the picture stays usable
// (and, where the file's length gives the answer early, untouched).
TEST(Bitmap, RefusesBrokenAndHostileFiles) {
  const uint32_t kHigh = 0x80000000u;
  const struct {
    const char* name;
    std::string file;  // empty: no file at all
    bool untouched;
    unsigned paletteLines;
  } cases[] = {
      {"missing file", "", true, 0},
      {"one byte", std::string(1, 'B'), true, 0},
      {"truncated header", bmpFile(2, 2, 24, 0, "").substr(0, 30), true, 0},
      {"truncated pixels", bmpFile(4, 4, 24, 0, std::string(20, '\1')), true, 0},
      {"2^31 x 2^31", bmpFile(kHigh, kHigh, 24, 0, ""), true, 0},
      {"2^31 x 0", bmpFile(kHigh, 0, 24, 0, ""), true, 0},
      {"most negative height", bmpFile(1, kHigh, 24, 0, std::string(4, '\0')), true, 0},
      {"beyond the cell limit", bmpFile(8192, 8193, 8, 0, ""), true, 0},
      {"palette ends early", bmpFile(2, 2, 8, 10, std::string(12, '\7')), false, 3},
      {"endless palette", bmpFile(2, 2, 8, 0xFFFFFFFFu, std::string(8, '\7')), false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = scratchPath("hostile.bmp");
    std::remove(path.c_str());
    if (!c.file.empty()) writeFile(path, c.file);
    PicturMatrix picture = rgbPicture(1, 2);
    paint(&picture, 0, 1, colorOf({4, 5, 6}));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(picture.loadBitmap(path.c_str()));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(static_cast<unsigned>(std::count(printed.begin(), printed.end(), '\n')),
              c.paletteLines);
    if (c.untouched) {
      EXPECT_EQ(lengthsOf(picture), (std::vector<uint32_t>{1, 2, 1, 1}));
      EXPECT_EQ(shownAt(picture, 0, 1), (std::vector<int>{4, 5, 6}));
    }
    EXPECT_LE(picture.getNumberOfComponents(), picture.getColorLimits().size());
    EXPECT_EQ(picture.distanceTo(picture), picture.distanceToByWalk(picture));
    EXPECT_TRUE(picture.saveBitmap(scratchPath("after.bmp").c_str()));
  }
}

TEST(Bitmap, ReportsAFileThatCannotBeCreated) {
  PicturMatrix picture = rgbPicture(1, 1);
  EXPECT_FALSE(picture.saveBitmap("/nonexistent-directory/out.bmp"));
}

TEST(Bitmap, ReadintAndWriteintAreLittleEndian) {
  PicturMatrix picture;
  std::ostringstream out;
  picture.writeint(&out, 4, 0x01020304);
  picture.writeint(&out, 2, 54);
  picture.writeint(&out, 1, 255);
  EXPECT_EQ(out.str(), bytes({4, 3, 2, 1, 54, 0, 255}));
  std::istringstream in(out.str());
  EXPECT_EQ(picture.readint(&in, 4), 0x01020304u);
  EXPECT_EQ(picture.readint(&in, 2), 54u);
  EXPECT_EQ(picture.readint(&in, 1), 255u);
}

}  // namespace
