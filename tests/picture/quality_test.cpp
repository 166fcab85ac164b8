// The picture quality measures against values worked out by hand.

#include "picture/quality.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "picture/PicturMatrix.h"
#include "picture/rgb_picture.h"
#include "vector/Color.h"

namespace {

// A one-row picture of the given cell colours with the limits given.
PicturMatrix* row(const std::vector<std::vector<int>>& cells, const std::vector<unsigned>& limits) {
  uint32_t size[4] = {1, static_cast<uint32_t>(cells.size()), 1, 1};
  auto* picture = new PicturMatrix(size, static_cast<unsigned>(limits.size()), limits.data());
  for (uint32_t i = 0; i < cells.size(); ++i) {
    Color colour(static_cast<unsigned>(cells[i].size()));
    for (unsigned k = 0; k < cells[i].size(); ++k) colour.setValueToValue(k + 1, cells[i][k]);
    uint32_t at[4] = {0, i, 0, 0};
    picture->setColorOnPosition(at, colour);
  }
  return picture;
}

TEST(PictureQuality, HandComputedCases) {
  const std::vector<unsigned> rgb = {256, 256, 256};
  struct Case {
    const char* name;
    std::vector<std::vector<int>> target, picture;
    std::vector<unsigned> limits;
    double rmse, flatRmse;
  };
  const Case cases[] = {
      // Differences 30 and 0 over six levels: sqrt(900 / 6).
      {"one level off",
       {{10, 20, 30}, {40, 50, 60}},
       {{40, 20, 30}, {40, 50, 60}},
       rgb,
       std::sqrt(900.0 / 6),
       15.0},
      {"a perfect copy", {{1, 2, 3}, {7, 8, 9}}, {{1, 2, 3}, {7, 8, 9}}, rgb, 0.0, 3.0},
      // Levels out of range are shown clamped: -50 as 0 and 300 as 255.
      {"clamped levels", {{0, 255, 0}, {0, 255, 0}}, {{-50, 300, 0}, {0, 255, 0}}, rgb, 0.0, 0.0},
      // A two-valued component maps 0 and 1 to 0 and 255.
      {"two-valued", {{0}, {1}}, {{1}, {1}}, {2}, std::sqrt(255.0 * 255 / 2), 127.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<PicturMatrix> target(row(c.target, c.limits));
    std::unique_ptr<PicturMatrix> picture(row(c.picture, c.limits));
    PictureQuality q = measureQuality(*target, *picture);
    EXPECT_NEAR(q.rmse, c.rmse, 1e-9);
    EXPECT_NEAR(q.flatRmse, c.flatRmse, 1e-9);
    EXPECT_NEAR(flatColourRmse(*target), c.flatRmse, 1e-9);
    if (c.rmse > 0) {
      EXPECT_NEAR(q.psnr, 20 * std::log10(255 / c.rmse), 1e-9);
    } else {
      EXPECT_EQ(q.psnr, std::numeric_limits<double>::infinity());
    }
    if (c.flatRmse > 0) {
      EXPECT_NEAR(q.flatRatio, c.rmse / c.flatRmse, 1e-9);
    }
  }
}

// An empty cell reads as the picture's background, black for a canvas.
TEST(PictureQuality, EmptyCellsAreBlack) {
  std::unique_ptr<PicturMatrix> target(row({{0, 0, 0}, {60, 60, 60}}, {256, 256, 256}));
  PicturMatrix canvas(*target, false);
  PictureQuality q = measureQuality(*target, canvas);
  EXPECT_NEAR(q.rmse, std::sqrt(3 * 3600.0 / 6), 1e-9);
  EXPECT_NEAR(q.flatRatio, q.rmse / 30.0, 1e-9);
}

// The measures read cell values in place; on random pictures with empty
// cells, short colours, levels out of range and odd limits they agree with
// the walk that makes a Color of every cell.
TEST(PictureQuality, AgreesWithTheWalkOverColours) {
  std::mt19937 random(20261215);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto reference = [](const PicturMatrix& target, const PicturMatrix& picture) {
    const unsigned n = target.getNumberOfComponents();
    auto level = [&](double v, unsigned k) {
      unsigned limit = target.getColorLimit(k);
      if (limit > 1 && limit != 256) v = v * 255.0 / (limit - 1);
      return std::clamp(v, 0.0, 255.0);
    };
    double squares = 0;
    uint32_t p[4] = {0, 0, 0, 0};
    for (p[0] = 0; p[0] < target.getLength(0); ++p[0]) {
      for (p[1] = 0; p[1] < target.getLength(1); ++p[1]) {
        std::unique_ptr<Color> a(target.getColorOrBackground(p));
        std::unique_ptr<Color> b(picture.getColorOrBackground(p));
        for (unsigned k = 0; k < n; ++k) {
          double d = level(a->slotValue(k), k) - level(std::trunc(b->slotValue(k)), k);
          squares += d * d;
        }
      }
    }
    return std::sqrt(squares / (static_cast<double>(target.getNumberOfCells()) * n));
  };
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const unsigned n = 1 + static_cast<unsigned>(below(4));
    std::vector<unsigned> limits;
    for (unsigned k = 0; k < n; ++k) limits.push_back(below(2) ? 256 : 2 + below(300));
    uint32_t size[4] = {1 + static_cast<uint32_t>(below(6)), 1 + static_cast<uint32_t>(below(6)), 1,
                        1};
    // Now and then a picture of other lengths: cells outside it read as its
    // background.
    uint32_t other[4] = {size[0], below(4) ? size[1] : 1 + static_cast<uint32_t>(below(6)), 1, 1};
    PicturMatrix target(size, n, limits.data());
    PicturMatrix picture(other, n, limits.data());
    for (PicturMatrix* m : {&target, &picture}) {
      for (int i = below(40); i-- > 0;) {
        Color colour(1 + static_cast<unsigned>(below(4)));
        for (unsigned k = 1; k <= colour.getNumberOfSlots(); ++k) {
          colour.setValueToValue(k, below(700) - 200);
        }
        uint32_t at[4] = {static_cast<uint32_t>(below(6)), static_cast<uint32_t>(below(6)), 0, 0};
        m->setColorOnPosition(at, colour);
      }
    }
    PictureQuality q = measureQuality(target, picture);
    // Whole levels sum exactly, in whatever order.
    if (levelsAreValues(target)) {
      EXPECT_EQ(q.rmse, reference(target, picture));
    } else {
      EXPECT_NEAR(q.rmse, reference(target, picture), 1e-9);
    }
    EXPECT_EQ(measureQuality(target, picture, q.flatRmse).rmse, q.rmse);
  }
}

// Pictures of 8-bit pixels are measured as the PicturMatrix pictures that
// hold their levels, to the last bit: the flat colour's sums are taken in
// the same order.
TEST(PictureQuality, PixelsMeasureAsTheirPictures) {
  std::mt19937 random(20261218);
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    evopic::RgbPicture target, picture;
    target.width = picture.width = 1 + random() % 40;
    target.height = picture.height = 1 + random() % 30;
    for (evopic::RgbPicture* p : {&target, &picture}) {
      p->pixels.resize(uint64_t{p->width} * p->height * 3);
      for (uint8_t& level : p->pixels) level = static_cast<uint8_t>(random());
    }
    PicturMatrix targetMatrix, pictureMatrix;
    ASSERT_TRUE(targetMatrix.takePixels(target));
    ASSERT_TRUE(pictureMatrix.takePixels(picture));
    const PictureQuality want = measureQuality(targetMatrix, pictureMatrix);
    const PictureQuality got = measureQuality(target, picture);
    EXPECT_EQ(got.rmse, want.rmse);
    EXPECT_EQ(got.flatRmse, want.flatRmse);
    EXPECT_EQ(got.flatRatio, want.flatRatio);
    EXPECT_EQ(got.psnr, want.psnr);
  }
}

}  // namespace
