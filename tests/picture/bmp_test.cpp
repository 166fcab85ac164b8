#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "picture/PicturMatrix.h"
#include "tests/support/picture_files.h"
#include "tests/support/string_log.h"

namespace {

using namespace evopic::testsupport;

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

// Every depth the reader takes becomes three 8-bit components; the others
// are refused with the depth named.
TEST(Bitmap, BitDepthChoosesTheColourRange) {
  const struct {
    uint32_t bits;
    const char* refusal;  // empty: read
  } cases[] = {
      {1, ""},
      {4, ""},
      {8, ""},
      {16, "unsupported bmp: 16 bits per pixel"},
      {24, ""},
      {32, ""},
      {0, "unsupported bmp: 0 bits per pixel"},
      {7, "unsupported bmp: 7 bits per pixel"},
      {64, "unsupported bmp: 64 bits per pixel"},
  };
  for (const auto& c : cases) {
    const std::string path = scratchPath("depth.bmp");
    // Enough zeros for the largest palette (256 entries) and three rows.
    writeFile(path, bmpFile(1, 3, c.bits, 0, std::string(1024 + 12, '\0')));
    PicturMatrix picture;
    std::string err;
    EXPECT_EQ(picture.loadBitmap(path.c_str(), &err), *c.refusal == '\0') << c.bits;
    EXPECT_EQ(err, c.refusal);
    if (*c.refusal != '\0') continue;
    EXPECT_EQ(picture.getColorLimits(), (std::vector<unsigned>{256, 256, 256})) << c.bits;
    EXPECT_EQ(picture.getNumberOfComponents(), 3u);
    EXPECT_EQ(lengthsOf(picture), (std::vector<uint32_t>{3, 1, 1, 1}));
  }
}

// A palette picture of 3 x 2 pixels: pixel (r, c) has palette index
// indexAt(r, c), and entry i of the palette is (i, 255 - i, 10) in file order.
unsigned indexAt(uint32_t row, uint32_t column, unsigned bits) {
  return (row * 3 + column * 5 + 1) % (1u << bits);
}

// The rows of that picture in file order (bottom-up), packed at bits per
// pixel with the first pixel in the highest bits.
std::string paletteRows(unsigned bits) {
  std::string rows;
  for (uint32_t fileRow = 0; fileRow < 2; ++fileRow) {
    std::string row(4, '\0');  // 3 pixels of at most 8 bits, padded to 4 bytes
    for (uint32_t c = 0; c < 3; ++c) {
      const unsigned bit = c * bits;
      row[bit / 8] =
          static_cast<char>(row[bit / 8] | indexAt(1 - fileRow, c, bits) << (8 - bits - bit % 8));
    }
    rows += row;
  }
  return rows;
}

// The palette entries are printed as the log has always shown them (all of
// them as far as colours used says, 16 for a 4-bit file that says 0), and the
// pixels are read through the whole palette.
TEST(Bitmap, PaletteIsPrintedAndPixelsAreReadThroughIt) {
  const struct {
    uint32_t bits;
    uint32_t colorsUsed;
    unsigned lines;
  } cases[] = {{8, 256, 256}, {4, 0, 16}, {1, 2, 2}, {8, 0, 0}, {4, 16, 16}, {1, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    const unsigned entries = c.colorsUsed == 0 ? 1u << c.bits : c.colorsUsed;
    std::string palette;
    for (unsigned i = 0; i < entries; ++i) palette += bytes({int(i), 255 - int(i), 10, 13});
    const std::string path = scratchPath("palette.bmp");
    writeFile(path, bmpFile(3, 2, c.bits, c.colorsUsed, palette + paletteRows(c.bits)));
    PicturMatrix picture;
    StringLog log;
    EXPECT_TRUE(picture.loadBitmap(path.c_str(), nullptr, &log.log));
    const std::string printed = log.take();
    std::ostringstream expected;
    for (unsigned i = 0; i < c.lines; ++i) {
      expected << "color " << i << "  0;R;G;B " << i << ";" << 255 - i << ";10;13\n";
    }
    EXPECT_EQ(printed, expected.str());
    EXPECT_EQ(lengthsOf(picture), (std::vector<uint32_t>{2, 3, 1, 1}));
    EXPECT_EQ(picture.getColorLimits(), (std::vector<unsigned>{256, 256, 256}));
    for (uint32_t r = 0; r < 2; ++r) {
      for (uint32_t col = 0; col < 3; ++col) {
        const int i = static_cast<int>(indexAt(r, col, c.bits));
        EXPECT_EQ(shownAt(picture, r, col), (std::vector<int>{i, 255 - i, 10})) << r << "," << col;
      }
    }
    EXPECT_EQ(valuesOf(picture.getBackground()), (std::vector<int>{0, 0, 0}));
  }
}

// A 32-bit pixel holds its components wherever the masks say (each mask one
// byte); plain 32-bit pixels are blue, green, red, unused. A longer header
// (here a 124-byte one) moves the pixels to where the pixel offset says.
TEST(Bitmap, ThirtyTwoBitPixels) {
  const struct {
    const char* name;
    uint32_t compression;
    uint32_t masks[3];  // red, green, blue; written only with bit fields
    uint32_t headerSize;
  } cases[] = {
      {"plain", 0, {0, 0, 0}, 40},
      {"usual masks", 3, {0xFF0000, 0xFF00, 0xFF}, 40},
      {"alpha first", 3, {0xFF000000, 0xFF0000, 0xFF00}, 40},
      {"longer header", 3, {0xFF0000, 0xFF00, 0xFF}, 124},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string pixels;
    for (uint32_t i = 0; i < 4; ++i) {
      const uint32_t red = 100 + i, green = 50 + i, blue = 10 + i;
      uint32_t value = blue | green << 8 | red << 16 | 0xAA000000u;
      if (c.compression == 3) {
        const auto place = [](uint32_t component, uint32_t mask) {
          unsigned shift = 0;
          while (((mask >> shift) & 1) == 0) ++shift;
          return component << shift;
        };
        value = place(red, c.masks[0]) | place(green, c.masks[1]) | place(blue, c.masks[2]);
      }
      pixels += le32(value);
    }
    std::string extra;
    if (c.compression == 3) extra = le32(c.masks[0]) + le32(c.masks[1]) + le32(c.masks[2]);
    extra.resize(c.headerSize - 40 + (c.headerSize == 40 ? extra.size() : 0), '\0');
    if (c.compression == 3 && c.headerSize > 40) {
      extra.replace(0, 12, le32(c.masks[0]) + le32(c.masks[1]) + le32(c.masks[2]));
    }
    std::string file = bmpFile(2, 2, 32, 0, extra + pixels);
    file.replace(10, 4, le32(14 + c.headerSize + (c.headerSize == 40 ? extra.size() : 0)));
    file.replace(14, 4, le32(c.headerSize));
    file.replace(30, 4, le32(c.compression));
    const std::string path = scratchPath("deep.bmp");
    writeFile(path, file);
    PicturMatrix picture;
    std::string err;
    ASSERT_TRUE(picture.loadBitmap(path.c_str(), &err)) << err;
    EXPECT_EQ(picture.getColorLimits(), (std::vector<unsigned>{256, 256, 256}));
    // Rows bottom-up: the first two pixels are row 1.
    EXPECT_EQ(shownAt(picture, 1, 0), (std::vector<int>{10, 50, 100}));
    EXPECT_EQ(shownAt(picture, 1, 1), (std::vector<int>{11, 51, 101}));
    EXPECT_EQ(shownAt(picture, 0, 0), (std::vector<int>{12, 52, 102}));
    EXPECT_EQ(shownAt(picture, 0, 1), (std::vector<int>{13, 53, 103}));
  }
}

// Compressed pictures and masks the reader cannot take are refused with the
// kind named, before the picture is touched.
TEST(Bitmap, UnsupportedKindsAreNamed) {
  const struct {
    uint32_t bits;
    uint32_t compression;
    std::string masks;
    uint32_t headerSize;
    const char* err;
  } cases[] = {
      {8, 1, "", 40, "unsupported bmp: RLE8 compression"},
      {4, 2, "", 40, "unsupported bmp: RLE4 compression"},
      {24, 4, "", 40, "unsupported bmp: JPEG compression"},
      {24, 5, "", 40, "unsupported bmp: PNG compression"},
      {32, 6, "", 40, "unsupported bmp: alpha bit fields"},
      {16, 3, "", 40, "unsupported bmp: 16 bits per pixel"},
      {24, 3, "", 40, "unsupported bmp: compression 3 with 24 bits per pixel"},
      {24, 9, "", 40, "unsupported bmp: compression 9 with 24 bits per pixel"},
      {24, 0, "", 12, "unsupported bmp: an OS/2 header of 12 bytes"},
      {32, 3, le32(0xF800) + le32(0x7E0) + le32(0x1F), 40,
       "unsupported bmp: 32-bit bit fields with masks 0x0000F800, 0x000007E0, 0x0000001F (red, "
       "green, blue)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    std::string file = bmpFile(2, 2, c.bits, 0, c.masks + std::string(64, '\0'));
    file.replace(14, 4, le32(c.headerSize));
    file.replace(30, 4, le32(c.compression));
    const std::string path = scratchPath("kind.bmp");
    writeFile(path, file);
    PicturMatrix picture = rgbPicture(1, 2);
    paint(&picture, 0, 1, colorOf({4, 5, 6}));
    std::string err;
    EXPECT_FALSE(picture.loadBitmap(path.c_str(), &err));
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(lengthsOf(picture), (std::vector<uint32_t>{1, 2, 1, 1}));
    EXPECT_EQ(shownAt(picture, 0, 1), (std::vector<int>{4, 5, 6}));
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
      {"no columns", bmpFile(0, 5, 24, 0, std::string(64, '\0')), true, 0},
      {"no rows", bmpFile(5, 0, 24, 0, std::string(64, '\0')), true, 0},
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
    StringLog log;
    EXPECT_FALSE(picture.loadBitmap(path.c_str(), nullptr, &log.log));
    const std::string printed = log.take();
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
