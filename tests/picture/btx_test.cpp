/*
 * Saves and loads pictures in the btx text format, then checks how a file's name picks its format
 * and which reason is given when a load fails. The btx tests write exact bytes to a scratch file
 * and compare the cells read back, or read the bytes a save produced. Refusal tests start from a
 * painted picture, to see whether a failed load changed it and whether it can still be used. The
 * name tests use bare relative names, so they run inside a scratch directory that has to be
 * entered first and left afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "picture/PicturMatrix.h"
#include "tests/support/picture_files.h"
#include "tests/support/string_log.h"

namespace {

using namespace evopic::testsupport;

// The component-1 values of the cells, row by row; -1 for an empty cell.
std::vector<int> cellsOf(const PicturMatrix& picture) {
  std::vector<int> cells;
  for (uint32_t r = 0; r < picture.getLength(0); ++r) {
    for (uint32_t c = 0; c < picture.getLength(1); ++c) {
      cells.push_back(filledAt(picture, r, c) ? shownAt(picture, r, c).at(0) : -1);
    }
  }
  return cells;
}

// Only two of the six cells are painted and the others stay empty. The one component has limit 2,
// so its values are 0 and 1, all that btx can hold.
PicturMatrix twoByThreeExample() {
  const uint32_t lengths[4] = {2, 3, 1, 1};
  const unsigned limits[1] = {2};
  PicturMatrix picture(lengths, 1, limits);
  paint(&picture, 0, 1, colorOf({1}));
  paint(&picture, 1, 2, colorOf({1}));
  return picture;
}

TEST(Btx, ExampleIsWrittenExactlyAndReadBack) {
  const std::string path = scratchPath("example.btx");
  ASSERT_TRUE(twoByThreeExample().save_btx(path.c_str()));
  EXPECT_EQ(readFile(path), "2;3;\n010\n001\n");

  PicturMatrix loaded;
  ASSERT_TRUE(loaded.load_btx(path.c_str()));
  EXPECT_EQ(lengthsOf(loaded), (std::vector<uint32_t>{2, 3, 1, 1}));
  EXPECT_EQ(loaded.getColorLimits(), std::vector<unsigned>{2});
  EXPECT_EQ(loaded.getNumberOfComponents(), 1u);
  EXPECT_EQ(loaded.getNumberOfDimensions(), 2u);
  // The cells left empty come back as filled cells of value 0 and not as -1, because the file
  // writes both as 0.
  EXPECT_EQ(cellsOf(loaded), (std::vector<int>{0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(valuesOf(loaded.getBackground()), std::vector<int>{0}) << "background untouched";
}

TEST(Btx, OnlyTheSequenceOfZerosAndOnesCounts) {
  // Each body holds the sequence 0 1 0 0 0 1 once everything else is skipped. In "015x0\n0a01" the
  // 5, x and a drop out, and "01\n0001\n" shows that line ends need not match the row width.
  const char* bodies[] = {
      "010\n001\n", "0 1 0\n\n0\t0 1", "01\n0001\n", "015x0\n0a01", "0\r\n1\r\n0\r\n0;0;1;",
  };
  for (const char* body : bodies) {
    const std::string path = scratchPath("body.btx");
    writeFile(path, std::string("2;3;\n") + body);
    PicturMatrix picture;
    ASSERT_TRUE(picture.load_btx(path.c_str())) << body;
    EXPECT_EQ(cellsOf(picture), (std::vector<int>{0, 1, 0, 0, 0, 1})) << body;
  }
}

// Each character multiplies the number so far by ten and adds its value, so "1a" gives 1 * 10 - 1
// = 9 rows. Blanks, tabs and line feeds are skipped: " 1\t2 " is 12.
TEST(Btx, HeaderDigitsAccumulateWithNonDigitsCountingMinusOne) {
  const struct {
    const char* header;
    uint32_t rows;
    uint32_t columns;
  } cases[] = {
      {"12;3;", 12, 3},
      {"1a;2;", 9, 2},
      {" 1\t2 ;\n3 ; ", 12, 3},
      {"007;1;", 7, 1},
  };
  for (const auto& c : cases) {
    const std::string path = scratchPath("header.btx");
    // The body has exactly rows * columns ones, so a header read as a larger size would fail for
    // lack of cells.
    writeFile(path, c.header + std::string(c.rows * c.columns, '1'));
    PicturMatrix picture;
    ASSERT_TRUE(picture.load_btx(path.c_str())) << c.header;
    EXPECT_EQ(lengthsOf(picture), (std::vector<uint32_t>{c.rows, c.columns, 1, 1})) << c.header;
    EXPECT_EQ(cellsOf(picture), std::vector<int>(c.rows * c.columns, 1));
  }
}

TEST(Btx, WritesOneForAnyNonZeroFirstComponent) {
  PicturMatrix picture = rgbPicture(1, 5);
  paint(&picture, 0, 0, colorOf({7, 0, 0}));
  paint(&picture, 0, 1, colorOf({-1}));
  paint(&picture, 0, 2, colorOf({0, 9, 9}));
  paint(&picture, 0, 3, colorOf({}));
  const std::string path = scratchPath("write.btx");
  ASSERT_TRUE(picture.save_btx(path.c_str()));
  // 7 and -1 are both non-zero and give 1. The other three give 0: a first component of 0 whatever
  // follows it, a colour without components, and a cell never painted.
  EXPECT_EQ(readFile(path), "1;5;\n11000\n");
}

// Files a reader cannot trust: each is refused, and the picture stays usable
// (and, where the header or the file's length gives the answer, untouched).
TEST(Btx, RefusesBrokenAndHostileFiles) {
  // The large sizes sit on the borders of the arithmetic: 4294967296 is 2^32, 65536 * 65536 is
  // 2^32 again and would wrap to 0 in 32 bits, and 8193 * 8192 is one row past the limit of
  // 67108864 cells. "1a;1;1" asks for nine cells and brings one. The body of fives is long enough
  // for six cells, so the length alone cannot refuse it; it fails only while cells are read, when
  // the old picture may already be gone.
  const struct {
    const char* name;
    std::string file;  // empty: no file at all
    bool untouched;
  } cases[] = {
      {"missing file", "", true},
      {"no separator", "12", true},
      {"one separator", "2;3", true},
      {"no body", "2;3;\n", true},
      {"short body", "2;3;\n0101", true},
      {"letter below zero", "a;3;000", true},
      {"letter in the columns", "1;a;0", true},
      {"header too large", "99999999999999999999999;1;1", true},
      {"length past 32 bits", "4294967296;1;1", true},
      {"cells past 32 bits", "65536;65536;1", true},
      {"beyond the cell limit", "8193;8192;1", true},
      {"nine rows, one cell", "1a;1;1", true},
      {"no zeros or ones", "2;3;\n555555555", false},
      {"no cells", "0;0;", true},
      {"no columns", "4;0;", true},
      {"no columns, millions of rows", "9999999;0;", true},
      {"no rows", "0;3;111", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = scratchPath("hostile.btx");
    // Clears the path first, so that the case with an empty text really finds no file.
    std::remove(path.c_str());
    if (!c.file.empty()) writeFile(path, c.file);
    PicturMatrix picture = rgbPicture(1, 2);
    paint(&picture, 0, 1, colorOf({4, 5, 6}));
    EXPECT_FALSE(picture.load_btx(path.c_str()));
    if (c.untouched) {
      EXPECT_EQ(lengthsOf(picture), (std::vector<uint32_t>{1, 2, 1, 1}));
      // The old picture has three components and a btx picture has one, so a load that got partway
      // would show here.
      EXPECT_EQ(picture.getNumberOfComponents(), 3u);
      EXPECT_EQ(shownAt(picture, 0, 1), (std::vector<int>{4, 5, 6}));
    }
    // These must hold even after a load that failed midway: a limit for each component, a distance
    // that agrees with the one found by walking the cells, and a picture that can still be saved.
    EXPECT_LE(picture.getNumberOfComponents(), picture.getColorLimits().size());
    EXPECT_EQ(picture.distanceTo(picture), picture.distanceToByWalk(picture));
    EXPECT_TRUE(picture.save_btx(scratchPath("after.btx").c_str()));
  }
}

// Runs the body inside a fresh scratch directory, so that names without a
// directory part (and without any ".") can be used.
template <typename Body>
void inScratchDirectory(Body&& body) {
  const std::string directory = scratchPath("dir");
  // The result is not checked, since the directory may already exist; a real failure shows at
  // chdir.
  mkdir(directory.c_str(), 0700);
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(directory.c_str()), 0);
  // The working directory belongs to the whole process, so it must be restored for later tests. A
  // failed ASSERT inside a lambda body returns from that lambda only, and the chdir back still
  // runs.
  body();
  ASSERT_EQ(chdir(previous), 0);
}

// The extensions bmp, btx, png, jpg and jpeg choose their format in any case;
// any other extension chooses by its second character, "m" bmp and "t" btx.
TEST(PictureFile, ExtensionChoosesTheFormat) {
  // The values index starts and components below, so the three must keep the same order.
  enum Format { kNone, kBmp, kBtx, kPng, kJpeg };
  // A name without a dot is taken whole as its extension, so "xm" is bmp by its second character.
  // That fallback minds the case: a.tmp is bmp but a.TMP is nothing. Only the part after the last
  // dot counts, so a.bmp.txt is refused.
  const struct {
    const char* name;
    Format format;
  } cases[] = {
      {"a.bmp", kBmp},      {"a.tmp", kBmp},    {"a.btx", kBtx},  {"a.stx", kBtx}, {"a.BMP", kBmp},
      {"PHOTO.Bmp", kBmp},  {"a.BTX", kBtx},    {"a.png", kPng},  {"a.PNG", kPng}, {"a.jpg", kJpeg},
      {"a.JPEG", kJpeg},    {"a.jpeg", kJpeg},  {"a.TMP", kNone}, {"a.b", kNone},  {"a.", kNone},
      {"xm", kBmp},         {"st.x.btx", kBtx}, {"btx", kBtx},    {"ab", kNone},   {"x", kNone},
      {"a.bmp.txt", kNone}, {"a.pngx", kNone},  {"a.jpe", kNone},
  };
  // The first bytes a stored file must have, by format; for btx this is the whole file, one empty
  // cell written as 0.
  const char* starts[] = {"", "BM", "1;1;\n0\n", "\x89PNG", "\xff\xd8\xff"};
  const unsigned components[] = {0, 3, 1, 3, 3};
  inScratchDirectory([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      std::remove(c.name);
      const PicturMatrix picture = rgbPicture(1, 1);
#ifdef EVOPIC_HAVE_JPEG
      const bool written = c.format != kNone;
#else
      const bool written = c.format != kNone && c.format != kJpeg;
#endif
      EXPECT_EQ(picture.store(c.name), written);
      const std::string file = readFile(c.name);
      EXPECT_EQ(file.substr(0, std::strlen(starts[c.format])), starts[c.format]);
      // A refused name must leave no content behind.
      EXPECT_EQ(file.empty(), !written);

      PicturMatrix loaded;
      StringLog log;
      EXPECT_EQ(loaded.load(c.name, log.log), written);
      EXPECT_EQ(log.take(), c.name) << "the name is logged";
      // A picture that was never loaded has 0 components; a btx has 1 and the other formats have
      // 3.
      EXPECT_EQ(loaded.getNumberOfComponents(), written ? components[c.format] : 0u);
      std::remove(c.name);
    }
  });
}

// A picture that cannot be read says why.
TEST(PictureFile, LoadSaysWhyItFails) {
  // A true signature followed by zeros: enough to be recognised as PNG under a wrong name, yet
  // broken when read as PNG. The JPEG text below serves the same two ends.
  const std::string png = "\x89PNG\r\n\x1a\n" + std::string(20, '\0');
  const std::string jpeg = "\xff\xd8\xff\xe0" + std::string(20, '\0');
  // The numbers in the messages follow from the files. cut.bmp has 54 + 20 = 74 bytes but needs 54
  // + 4 * 12 = 102, and the palette of 256 entries of four bytes ends at 54 + 1024 = 1078. A btx
  // header gives rows first while the message gives the width first, so "70000;2000;" is reported
  // as 2000 x 70000. Texts with zero bytes inside are built with an explicit length, or they would
  // end at the first zero.
  const struct {
    const char* name;
    std::string content;  // written when not "-"; "/" makes a folder
    const char* err;      // "@" stands for the scratch directory; a final "*" for any rest
  } cases[] = {
      {"a.gif", "GIF89a", "its name ends in none of .bmp, .btx, .png, .jpg and .jpeg"},
      {"absent.bmp", "-", "not found in @"},
      {"absent.btx", "-", "not found in @"},
      {"absent.PNG", "-", "not found in @"},
      {"sub/absent.jpg", "-", "not found in @/sub"},
      {"folder.bmp", "/", "it cannot be read: Is a directory"},
      {"folder.png", "/", "it cannot be read: Is a directory"},
      {"empty.bmp", "", "it is empty (0 bytes)"},
      {"short.bmp", "BM", "it ends early: it has 2 bytes, a bmp header takes 54"},
      {"cut.bmp", bmpFile(4, 4, 24, 0, std::string(20, '\1')),
       "it ends early: it has 74 bytes, its header promises 102 (pixels from byte 54: 4 rows of "
       "12 bytes)"},
      {"cut-palette.bmp", bmpFile(2, 2, 8, 0, std::string(12, '\7')),
       "it ends early: it has 66 bytes, its header promises a palette of 256 entries up to byte "
       "1078"},
      {"letters.btx", "1a;2;\n0101\n", "it is not a well-formed btx picture"},
      {"photo.bmp", png, "is PNG data but named .bmp"},
      {"photo.BMP", jpeg, "is JPEG data but named .BMP"},
      {"photo.png", jpeg, "is JPEG data but named .png"},
      {"photo.jpg", png, "is PNG data but named .jpg"},
      {"photo.jpeg", bmpFile(1, 1, 24, 0, std::string(4, '\0')), "is BMP data but named .jpeg"},
      {"photo.btx", "GIF89a1;1;1", "is GIF data but named .btx"},
      {"photo.png", std::string("RIFF\1\0\0\0WEBPVP8 ", 16), "is WebP data but named .png"},
      {"photo.jpg", std::string("II*\0", 4) + "....", "is TIFF data but named .jpg"},
      {"rle.bmp", bmpFile(2, 2, 8, 0, "").replace(30, 4, le32(1)),
       "unsupported bmp: RLE8 compression"},
      {"huge.bmp", bmpFile(10000, 9000, 24, 0, ""),
       "too large: 10000 x 9000, the limit is 67108864 pixels"},
      {"huge.btx", "70000;2000;1", "too large: 2000 x 70000, the limit is 67108864 pixels"},
      {"tall.btx", "9999999;0;", "empty: 0 x 9999999 pixels"},
      {"flat.bmp", bmpFile(0, 4, 24, 0, ""), "empty: 0 x 4 pixels"},
      // The library's own words follow in brackets.
      {"broken.png", png, "it is not a PNG picture evopic reads (*"},
      {"broken.jpg", jpeg, "it is not a JPEG picture evopic reads (*"},
  };
  inScratchDirectory([&] {
    char here[4096];
    // Read after entering the scratch directory, because the messages name the directory that was
    // searched.
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      std::remove(c.name);
      if (c.content == "/") {
        ASSERT_EQ(mkdir(c.name, 0755), 0);
      } else if (c.content != "-") {
        // An empty content still creates a file, of 0 bytes; only "-" leaves the name absent.
        writeFile(c.name, c.content);
      }
      PicturMatrix loaded;
      std::string err;
      StringLog log;
      EXPECT_FALSE(loaded.load(c.name, log.log, &err));
      EXPECT_EQ(log.take(), c.name);
      std::string expected = c.err;
      if (expected.find('@') != std::string::npos) expected.replace(expected.find('@'), 1, here);
      if (expected.back() == '*') {
        expected.pop_back();
        EXPECT_EQ(err.substr(0, expected.size()), expected);
        // The library's own words may vary, so only the text before them and the closing bracket
        // are checked.
        EXPECT_EQ(err.back(), ')');
      } else {
        EXPECT_EQ(err, expected);
      }
      // Several cases reuse a name, such as photo.png, so each cleans up after itself. On POSIX
      // systems remove also takes away an empty folder.
      std::remove(c.name);
    }
  });
}

TEST(PictureFile, FileConstructorLoads) {
  const std::string path = scratchPath("ctor.btx");
  ASSERT_TRUE(twoByThreeExample().store(path.c_str()));
  // A constructor returns no success value, so the cells are what shows that the file was loaded.
  PicturMatrix picture(path.c_str());
  EXPECT_EQ(cellsOf(picture), (std::vector<int>{0, 1, 0, 0, 0, 1}));
}

}  // namespace
