// Pictures at another size: area averaging down, linear interpolation up,
// against values worked out by hand.

#include "picture/resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "picture/PicturMatrix.h"
#include "picture/rgb_picture.h"
#include "tests/support/picture_files.h"

namespace {

using evopic::testsupport::allValuesOf;

using evopic::fitWithin;
using evopic::PictureLengths;
using evopic::resampled;

// A height x width picture of one 8-bit component whose cells are values,
// row by row.
std::unique_ptr<PicturMatrix> grey(uint32_t height, uint32_t width,
                                   const std::vector<int>& values) {
  const uint32_t lengths[4] = {height, width, 1, 1};
  const unsigned limit = 256;
  auto picture = std::make_unique<PicturMatrix>(lengths, 1, &limit);
  for (uint32_t r = 0; r < height; ++r) {
    for (uint32_t c = 0; c < width; ++c) {
      const uint32_t at[4] = {r, c, 0, 0};
      const int32_t value = values[r * width + c];
      picture->setValuesOnPosition(at, &value, 1);
    }
  }
  return picture;
}

// The picture's cells, row by row.
std::vector<int> cellsOf(const PicturMatrix& picture) {
  std::vector<int> cells;
  for (uint64_t i = 0; i < picture.getNumberOfCells(); ++i) {
    unsigned n = 0;
    const int32_t* values = picture.colorValuesAtIndex(i, &n);
    cells.push_back(n > 0 ? values[0] : -1);
  }
  return cells;
}

TEST(Resample, FitWithinBringsTheLongerSideDown) {
  const struct {
    uint32_t height, width, longSide, wantHeight, wantWidth;
  } cases[] = {
      {1000, 1500, 200, 133, 200},                             // landscape
      {1500, 1000, 200, 200, 133},                             // portrait
      {660, 1000, 200, 132, 200},  {200, 150, 200, 200, 150},  // at the size: as it is
      {66, 100, 200, 66, 100},                                 // under it
      {1, 5000, 200, 1, 200},                                  // a sliver keeps a row
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.height) + " x " + std::to_string(c.width));
    const PictureLengths got = fitWithin(c.height, c.width, c.longSide);
    EXPECT_EQ(got.height, c.wantHeight);
    EXPECT_EQ(got.width, c.wantWidth);
  }
}

TEST(Resample, HandComputedCases) {
  const struct {
    const char* name;
    uint32_t height, width;
    std::vector<int> cells;
    uint32_t toHeight, toWidth;
    std::vector<int> want;
  } cases[] = {
      // Each new cell the mean of the 2 x 2 block it covers.
      {"halved", 2, 4, {0, 10, 20, 40, 100, 110, 60, 80}, 1, 2, {55, 50}},
      // 3 to 2: the middle cell counts half to each side. (0 + 0.5 * 30) / 1.5
      // = 10 and (0.5 * 30 + 90) / 1.5 = 70.
      {"three to two", 1, 3, {0, 30, 90}, 1, 2, {10, 70}},
      // Every cell counts: one bright cell among nine shows in the mean.
      {"nothing skipped", 3, 3, {0, 0, 0, 0, 90, 0, 0, 0, 0}, 1, 1, {10}},
      // Up: between the centres the values run linearly; beyond the outer
      // centres the edge value holds. Centres of 4 new cells at source
      // positions -0.25, 0.25, 0.75, 1.25.
      {"doubled", 1, 2, {0, 100}, 1, 4, {0, 25, 75, 100}},
      {"doubled down the rows", 2, 1, {40, 80}, 4, 1, {40, 50, 70, 80}},
      {"same size", 2, 2, {1, 2, 3, 4}, 2, 2, {1, 2, 3, 4}},
      // Down across, up down the rows.
      {"mixed", 2, 2, {0, 20, 100, 120}, 4, 1, {10, 35, 85, 110}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<PicturMatrix> from = grey(c.height, c.width, c.cells);
    const std::unique_ptr<PicturMatrix> to = resampled(*from, c.toHeight, c.toWidth);
    ASSERT_TRUE(to);
    EXPECT_EQ(to->getLength(0), c.toHeight);
    EXPECT_EQ(to->getLength(1), c.toWidth);
    EXPECT_EQ(cellsOf(*to), c.want);
  }
}

// A flat picture stays flat at any size, keeps its components and limits,
// and has every cell filled.
TEST(Resample, KeepsAFlatColourAndTheComponents) {
  const uint32_t lengths[4] = {7, 11, 1, 1};
  const unsigned limits[3] = {256, 256, 256};
  PicturMatrix flat(lengths, 3, limits);
  const int32_t colour[3] = {12, 200, 77};
  for (uint32_t r = 0; r < 7; ++r) {
    for (uint32_t c = 0; c < 11; ++c) {
      const uint32_t at[4] = {r, c, 0, 0};
      flat.setValuesOnPosition(at, colour, 3);
    }
  }
  for (const PictureLengths size : {PictureLengths{3, 5}, PictureLengths{20, 13}}) {
    const std::unique_ptr<PicturMatrix> to = resampled(flat, size.height, size.width);
    ASSERT_TRUE(to);
    EXPECT_EQ(to->getNumberOfComponents(), 3u);
    EXPECT_EQ(to->getNumberOfDimensions(), 4u);
    EXPECT_EQ(to->getColorLimits(), flat.getColorLimits());
    for (uint32_t r = 0; r < size.height; ++r) {
      for (uint32_t c = 0; c < size.width; ++c) {
        const uint32_t at[4] = {r, c, 0, 0};
        ASSERT_TRUE(to->isFilled(at));
        unsigned n = 0;
        const int32_t* values = to->colorValuesAt(at, &n);
        ASSERT_EQ(n, 3u);
        EXPECT_EQ(std::vector<int>(values, values + 3), std::vector<int>(colour, colour + 3));
      }
    }
  }
}

// A picture read from a file uses two of the four lengths; so does its copy
// at another size (the starter programs made from it then have points of two
// coordinates, as those made from the copy written out and read again).
TEST(Resample, KeepsTheNumberOfDimensions) {
  const uint32_t lengths[4] = {6, 9, 1, 1};
  const unsigned limits[3] = {256, 256, 256};
  const PicturMatrix flat(lengths, 3, limits, 2);
  ASSERT_EQ(flat.getNumberOfDimensions(), 2u);
  const std::unique_ptr<PicturMatrix> to = resampled(flat, 2, 3);
  ASSERT_TRUE(to);
  EXPECT_EQ(to->getNumberOfDimensions(), 2u);
}

TEST(Resample, RefusesPicturesOfMoreThanTwoDimensions) {
  const uint32_t lengths[4] = {4, 4, 2, 1};
  const unsigned limit = 2;
  PicturMatrix layered(lengths, 1, &limit);
  EXPECT_FALSE(resampled(layered, 2, 2));
}

// What one new index along an axis of length from brought to length to
// reads, worked out in whole numbers: source indices and weights over a
// common denominator. Down, the new cell's share of each source cell it
// covers; up, the two source centres around its own centre.
struct ExactAxis {
  std::vector<std::vector<std::pair<uint32_t, int64_t>>> taps;
  int64_t denominator;
};
ExactAxis exactAxis(uint32_t from, uint32_t to) {
  ExactAxis axis;
  axis.taps.resize(to);
  if (to <= from) {
    // In units of 1 / to: new j covers [j from, (j + 1) from), source i
    // covers [i to, (i + 1) to).
    axis.denominator = from;
    for (uint32_t j = 0; j < to; ++j) {
      for (uint32_t i = 0; i < from; ++i) {
        const int64_t lo = std::max<int64_t>(int64_t{j} * from, int64_t{i} * to);
        const int64_t hi = std::min<int64_t>(int64_t{j + 1} * from, int64_t{i + 1} * to);
        if (hi > lo) axis.taps[j].push_back({i, hi - lo});
      }
    }
    return axis;
  }
  // In units of 1 / (2 to): the centre of new j lies at (2j + 1) from - to
  // from source centre 0, held within the outer centres.
  axis.denominator = 2 * int64_t{to};
  for (uint32_t j = 0; j < to; ++j) {
    const int64_t x = std::clamp<int64_t>((2 * int64_t{j} + 1) * from - to, 0,
                                          (int64_t{from} - 1) * axis.denominator);
    const uint32_t i = static_cast<uint32_t>(x / axis.denominator);
    const int64_t f = x % axis.denominator;
    axis.taps[j].push_back({i, axis.denominator - f});
    if (f > 0) axis.taps[j].push_back({i + 1, f});
  }
  return axis;
}

// A picture brought to another size, component by component, against the
// exact mean or blend rounded half away from zero. Where the exact value
// lies halfway between two levels, the rounding of sums of doubles may go
// either way.
TEST(Resample, PixelsAgreeWithTheExactMeansAndWithTheirPicture) {
  std::mt19937 random(20261218);
  const auto below = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  for (int round = 0; round < 300; ++round) {
    evopic::RgbPicture picture;
    picture.width = 1 + below(round < 10 ? 300 : 40);
    picture.height = 1 + below(round < 10 ? 200 : 40);
    picture.pixels.resize(uint64_t{picture.width} * picture.height * 3);
    for (uint8_t& level : picture.pixels) level = static_cast<uint8_t>(random());
    // Mostly down, as a photograph is brought to the working size; now and
    // then up, or down one way and up the other.
    const uint32_t height = round % 4 == 3 ? 1 + below(60) : 1 + below(picture.height);
    const uint32_t width = round % 5 == 4 ? 1 + below(60) : 1 + below(picture.width);
    SCOPED_TRACE(std::to_string(picture.width) + " x " + std::to_string(picture.height) + " to " +
                 std::to_string(width) + " x " + std::to_string(height));
    evopic::RgbPicture got;
    ASSERT_TRUE(resampled(picture, height, width, &got));
    ASSERT_EQ(got.width, width);
    ASSERT_EQ(got.height, height);
    ASSERT_EQ(got.pixels.size(), uint64_t{width} * height * 3);

    const ExactAxis rows = exactAxis(picture.height, height);
    const ExactAxis columns = exactAxis(picture.width, width);
    const int64_t denominator = rows.denominator * columns.denominator;
    int wrong = 0;
    for (uint32_t r = 0; r < height; ++r) {
      for (uint32_t c = 0; c < width; ++c) {
        for (unsigned k = 0; k < 3; ++k) {
          int64_t numerator = 0;
          for (const auto& [i, wi] : rows.taps[r]) {
            for (const auto& [j, wj] : columns.taps[c]) numerator += wi * wj * picture.at(i, j)[k];
          }
          const int64_t rounded = (2 * numerator + denominator) / (2 * denominator);
          const bool halfway =
              (2 * numerator) % denominator == 0 && (2 * numerator / denominator) % 2;
          const int level = got.at(r, c)[k];
          if (level != rounded && !(halfway && level == rounded - 1)) ++wrong;
        }
      }
    }
    EXPECT_EQ(wrong, 0);

    // The same as the PicturMatrix of the picture brought to that size,
    // written out.
    PicturMatrix matrix;
    ASSERT_TRUE(matrix.takePixels(picture));
    const std::unique_ptr<PicturMatrix> want = resampled(matrix, height, width);
    ASSERT_TRUE(want);
    PicturMatrix gotMatrix;
    ASSERT_TRUE(gotMatrix.takePixels(got));
    EXPECT_EQ(cellsOf(gotMatrix), cellsOf(*want));
    EXPECT_EQ(allValuesOf(gotMatrix), allValuesOf(*want));
  }
}

}  // namespace
