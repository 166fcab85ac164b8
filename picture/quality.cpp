#include "picture/quality.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "picture/PicturMatrix.h"
#include "picture/rgb_picture.h"

namespace {

// The 0..255 level of component value v under limit.
double levelOf(double v, unsigned limit) {
  if (limit > 1 && limit != 256) v = v * 255.0 / (limit - 1);
  return std::clamp(v, 0.0, 255.0);
}

// Calls visit(cell values of target, their count, values of picture, their
// count) for every cell of the target, in rows of dimension 0, then 1, 2 and
// 3. Missing values read as 0; an empty cell reads as its picture's
// background (its whole values).
template <typename Visit>
void forEachCell(const PicturMatrix& target, const PicturMatrix* picture, Visit visit) {
  const uint64_t cells = target.getNumberOfCells();
  bool sameShape = picture != nullptr;
  for (unsigned d = 0; d < 4 && picture; ++d) {
    sameShape = sameShape && picture->getLength(d) == target.getLength(d);
  }
  static const int32_t kNone[1] = {0};
  uint32_t p[4] = {0, 0, 0, 0};
  for (uint64_t index = 0; index < cells; ++index) {
    unsigned n = 0, m = 0;
    const int32_t* mine = target.colorValuesAtIndex(index, &n);
    const int32_t* theirs = kNone;
    if (sameShape) {
      theirs = picture->colorValuesAtIndex(index, &m);
    } else if (picture) {
      theirs = picture->colorValuesAt(p, &m);
    }
    visit(mine, n, theirs, m);
    // The position of the next index, d3 varying fastest.
    for (unsigned d = 4; d-- > 0;) {
      if (++p[d] < target.getLength(d)) break;
      p[d] = 0;
    }
  }
}

// The 0..255 levels of each component's values under the target's limits.
class Levels {
 public:
  explicit Levels(const PicturMatrix& target) : limits_(target.getColorLimits()) {}
  unsigned count() const { return static_cast<unsigned>(limits_.size()); }
  double operator()(const int32_t* values, unsigned n, unsigned k) const {
    return levelOf(k < n ? values[k] : 0, limits_[k]);
  }

 private:
  std::vector<unsigned> limits_;
};

}  // namespace

double psnrOf(double rmse) {
  if (rmse <= 0) return std::numeric_limits<double>::infinity();
  return 20.0 * std::log10(255.0 / rmse);
}

double flatColourRmse(const PicturMatrix& target) {
  const unsigned n = target.getNumberOfComponents();
  const uint64_t cells = target.getNumberOfCells();
  if (cells == 0 || n == 0) return 0;
  // Two passes: the mean, then the squares about it, which keeps the sum of
  // squares from cancelling on large flat pictures.
  const Levels level(target);
  std::vector<double> sum(n, 0.0);
  forEachCell(target, nullptr, [&](const int32_t* mine, unsigned count, const int32_t*, unsigned) {
    for (unsigned k = 0; k < n; ++k) sum[k] += level(mine, count, k);
  });
  for (double& s : sum) s /= static_cast<double>(cells);
  double squares = 0;
  forEachCell(target, nullptr, [&](const int32_t* mine, unsigned count, const int32_t*, unsigned) {
    for (unsigned k = 0; k < n; ++k) {
      const double d = level(mine, count, k) - sum[k];
      squares += d * d;
    }
  });
  return std::sqrt(squares / (static_cast<double>(cells) * n));
}

PictureQuality measureQuality(const PicturMatrix& target, const PicturMatrix& picture) {
  return measureQuality(target, picture, flatColourRmse(target));
}

bool levelsAreValues(const PicturMatrix& target) {
  for (unsigned k = 0; k < target.getNumberOfComponents(); ++k) {
    const unsigned limit = target.getColorLimit(k);
    if (limit > 1 && limit != 256) return false;
  }
  return true;
}

namespace {

bool sameShape(const PicturMatrix& a, const PicturMatrix& b) {
  for (unsigned d = 0; d < 4; ++d) {
    if (a.getLength(d) != b.getLength(d)) return false;
  }
  return true;
}

// rmseOf's sum of squares for pictures of one shape whose levels are their
// values: whole numbers, summed exactly in 64 bits. Each partial sum in the
// general walk is a whole number below 2^53 as well, so both give the same
// double.
uint64_t wholeSquares(const PicturMatrix& target, const PicturMatrix& picture) {
  const unsigned n = target.getNumberOfComponents();
  const uint64_t cells = target.getNumberOfCells();
  auto level = [](const int32_t* values, unsigned count, unsigned k) -> int64_t {
    return k < count ? std::clamp<int32_t>(values[k], 0, 255) : 0;
  };
  uint64_t squares = 0;
  for (uint64_t index = 0; index < cells; ++index) {
    unsigned n1 = 0, n2 = 0;
    const int32_t* mine = target.colorValuesAtIndex(index, &n1);
    const int32_t* theirs = picture.colorValuesAtIndex(index, &n2);
    if (n == 3 && n1 >= 3 && n2 >= 3) {
      // The usual cell: three values on both sides, no slot missing.
      const int64_t d0 =
          std::clamp<int32_t>(mine[0], 0, 255) - std::clamp<int32_t>(theirs[0], 0, 255);
      const int64_t d1 =
          std::clamp<int32_t>(mine[1], 0, 255) - std::clamp<int32_t>(theirs[1], 0, 255);
      const int64_t d2 =
          std::clamp<int32_t>(mine[2], 0, 255) - std::clamp<int32_t>(theirs[2], 0, 255);
      squares += static_cast<uint64_t>(d0 * d0 + d1 * d1 + d2 * d2);
      continue;
    }
    for (unsigned k = 0; k < n; ++k) {
      const int64_t d = level(mine, n1, k) - level(theirs, n2, k);
      squares += static_cast<uint64_t>(d * d);
    }
  }
  return squares;
}

}  // namespace

double rmseOf(const PicturMatrix& target, const PicturMatrix& picture) {
  const unsigned n = target.getNumberOfComponents();
  const uint64_t cells = target.getNumberOfCells();
  if (cells == 0 || n == 0) return 0;
  // Below 2^34 values the sum stays below 2^50, exact in a double too.
  if (sameShape(target, picture) && levelsAreValues(target) && cells * n < (uint64_t{1} << 34)) {
    const double squares = static_cast<double>(wholeSquares(target, picture));
    return std::sqrt(squares / (static_cast<double>(cells) * n));
  }
  const Levels level(target);
  double squares = 0;
  forEachCell(target, &picture,
              [&](const int32_t* mine, unsigned n1, const int32_t* theirs, unsigned n2) {
                for (unsigned k = 0; k < n; ++k) {
                  const double d = level(mine, n1, k) - level(theirs, n2, k);
                  squares += d * d;
                }
              });
  return std::sqrt(squares / (static_cast<double>(cells) * n));
}

double rmseOfLevels(const uint8_t* a, const uint8_t* b, size_t count) {
  if (count == 0) return 0;
  uint64_t squares = 0;
  for (size_t i = 0; i < count; ++i) {
    const int d = int{a[i]} - int{b[i]};
    squares += static_cast<uint64_t>(d * d);
  }
  return std::sqrt(static_cast<double>(squares) / static_cast<double>(count));
}

PictureQuality measureQuality(const PicturMatrix& target, const PicturMatrix& picture,
                              double flatRmse) {
  return qualityOf(rmseOf(target, picture), flatRmse);
}

namespace {

// Calls visit(levels) with each row of the picture's levels as a PicturMatrix
// holds them (blue, green, red), so that the sums over them run front to
// back as flatColourRmse's do. (GCC 12 at -O3 vectorizes such a sum that
// reads each pixel's bytes back to front into a wrong result.)
template <typename Visit>
void forEachLevelRow(const evopic::RgbPicture& picture, Visit visit) {
  std::vector<double> row(uint64_t{picture.width} * 3);
  for (uint32_t r = 0; r < picture.height; ++r) {
    const uint8_t* pixels = picture.at(r, 0);
    for (size_t i = 0; i < row.size(); i += 3) {
      row[i] = pixels[i + 2], row[i + 1] = pixels[i + 1], row[i + 2] = pixels[i];
    }
    visit(row);
  }
}

}  // namespace

PictureQuality measureQuality(const evopic::RgbPicture& target, const evopic::RgbPicture& picture) {
  const uint64_t cells = uint64_t{target.width} * target.height;
  if (cells == 0) return qualityOf(0, 0);
  // flatColourRmse's sums, in its order: cell by cell, component by
  // component.
  double sum[3] = {0, 0, 0};
  forEachLevelRow(target, [&sum](const std::vector<double>& row) {
    for (size_t i = 0; i < row.size(); i += 3) {
      for (unsigned k = 0; k < 3; ++k) sum[k] += row[i + k];
    }
  });
  for (double& s : sum) s /= static_cast<double>(cells);
  double squares = 0;
  forEachLevelRow(target, [&sum, &squares](const std::vector<double>& row) {
    for (size_t i = 0; i < row.size(); i += 3) {
      for (unsigned k = 0; k < 3; ++k) {
        const double d = row[i + k] - sum[k];
        squares += d * d;
      }
    }
  });
  const double flatRmse = std::sqrt(squares / (static_cast<double>(cells) * 3));
  return qualityOf(rmseOfLevels(target.pixels.data(), picture.pixels.data(), 3 * cells), flatRmse);
}

PictureQuality qualityOf(double rmse, double flatRmse) {
  PictureQuality q;
  q.flatRmse = flatRmse;
  q.rmse = rmse;
  q.psnr = psnrOf(q.rmse);
  if (q.flatRmse > 0) {
    q.flatRatio = q.rmse / q.flatRmse;
  } else {
    q.flatRatio = q.rmse > 0 ? std::numeric_limits<double>::infinity() : 0;
  }
  return q;
}
