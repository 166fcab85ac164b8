#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "picture/PicturMatrix.h"
#include "tests/support/picture_files.h"

namespace {

using namespace testsupport;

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
  EXPECT_EQ(cellsOf(loaded), (std::vector<int>{0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(valuesOf(loaded.getBackground()), std::vector<int>{0}) << "background untouched";
}

TEST(Btx, OnlyTheSequenceOfZerosAndOnesCounts) {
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

TEST(Btx, HeaderDigitsAccumulateWithNonDigitsCountingMinusOne) {
  const struct {
    const char* header;
    uint32_t rows;
    uint32_t columns;
  } cases[] = {
      {"12;3;", 12, 3}, {"1a;2;", 9, 2}, {" 1\t2 ;\n3 ; ", 12, 3},
      {"007;1;", 7, 1}, {"0;0;", 0, 0},  {"4;0;", 4, 0},
  };
  for (const auto& c : cases) {
    const std::string path = scratchPath("header.btx");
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
  EXPECT_EQ(readFile(path), "1;5;\n11000\n");
}

// Files a reader cannot trust: each is refused, and the picture stays usable
// (and, where the header or the file's length gives the answer, untouched).
TEST(Btx, RefusesBrokenAndHostileFiles) {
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = scratchPath("hostile.btx");
    std::remove(path.c_str());
    if (!c.file.empty()) writeFile(path, c.file);
    PicturMatrix picture = rgbPicture(1, 2);
    paint(&picture, 0, 1, colorOf({4, 5, 6}));
    EXPECT_FALSE(picture.load_btx(path.c_str()));
    if (c.untouched) {
      EXPECT_EQ(lengthsOf(picture), (std::vector<uint32_t>{1, 2, 1, 1}));
      EXPECT_EQ(picture.getNumberOfComponents(), 3u);
      EXPECT_EQ(shownAt(picture, 0, 1), (std::vector<int>{4, 5, 6}));
    }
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
  mkdir(directory.c_str(), 0700);
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(directory.c_str()), 0);
  body();
  ASSERT_EQ(chdir(previous), 0);
}

TEST(PictureFile, SecondCharacterOfTheExtensionChoosesTheFormat) {
  enum Format { kNone, kBmp, kBtx };
  const struct {
    const char* name;
    Format format;
  } cases[] = {
      {"a.bmp", kBmp}, {"a.tmp", kBmp}, {"a.btx", kBtx},      {"a.stx", kBtx},    {"a.BMP", kNone},
      {"a.b", kNone},  {"a.", kNone},   {"xm", kBmp},         {"st.x.btx", kBtx}, {"btx", kBtx},
      {"ab", kNone},   {"x", kNone},    {"a.bmp.txt", kNone},
  };
  inScratchDirectory([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      std::remove(c.name);
      const PicturMatrix picture = rgbPicture(1, 1);
      EXPECT_EQ(picture.store(c.name), c.format != kNone);
      const std::string written = readFile(c.name);
      const std::string expectedStart = c.format == kBmp   ? "BM"
                                        : c.format == kBtx ? "1;1;\n0\n"
                                                           : "";
      EXPECT_EQ(written.substr(0, expectedStart.size()), expectedStart);
      EXPECT_EQ(written.empty(), c.format == kNone);

      PicturMatrix loaded;
      testing::internal::CaptureStdout();
      EXPECT_EQ(loaded.load(c.name), c.format != kNone);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), c.name) << "the name is echoed";
      EXPECT_EQ(loaded.getNumberOfComponents(), c.format == kBmp ? 3u : c.format == kBtx);
      std::remove(c.name);
    }
  });
}

// A picture that cannot be read says why.
TEST(PictureFile, LoadSaysWhyItFails) {
  const struct {
    const char* name;
    const char* content;  // written when not null
    const char* err;
  } cases[] = {
      {"a.png", "", "its name ends in neither .bmp nor .btx"},
      {"absent.bmp", nullptr, "it cannot be opened"},
      {"absent.btx", nullptr, "it cannot be opened"},
      {"short.bmp", "BM", "it is not a bmp picture evopic reads"},
      {"letters.btx", "1a;2;\n0101\n", "it is not a well-formed btx picture"},
  };
  inScratchDirectory([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      std::remove(c.name);
      if (c.content != nullptr) {
        std::FILE* file = std::fopen(c.name, "wb");
        std::fputs(c.content, file);
        std::fclose(file);
      }
      PicturMatrix loaded;
      std::string err;
      testing::internal::CaptureStdout();
      EXPECT_FALSE(loaded.load(c.name, &err));
      EXPECT_EQ(testing::internal::GetCapturedStdout(), c.name);
      EXPECT_EQ(err, c.err);
      std::remove(c.name);
    }
  });
}

TEST(PictureFile, FileConstructorLoads) {
  const std::string path = scratchPath("ctor.btx");
  ASSERT_TRUE(twoByThreeExample().store(path.c_str()));
  testing::internal::CaptureStdout();
  PicturMatrix picture(path.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), path);
  EXPECT_EQ(cellsOf(picture), (std::vector<int>{0, 1, 0, 0, 0, 1}));
}

}  // namespace
