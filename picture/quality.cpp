#include "picture/quality.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "picture/PicturMatrix.h"

namespace {

// The 0..255 level of component value v under limit.
double levelOf(double v, unsigned limit) {
  if (limit > 1 && limit != 256) v = v * 255.0 / (limit - 1);
  return std::clamp(v, 0.0, 255.0);
}

// The 0..255 levels of the first n components of the colour at p, read
// without making a Color. An empty cell reads as the picture's background:
// its exact values, or truncated ones when truncate is set.
void levelsAt(const PicturMatrix& picture, const uint32_t* p, const PicturMatrix& limits,
              bool truncate, std::vector<double>* levels) {
  const unsigned n = static_cast<unsigned>(levels->size());
  if (!truncate && !picture.isFilled(p)) {
    const Color& background = picture.getBackground();
    for (unsigned k = 0; k < n; ++k) {
      (*levels)[k] = levelOf(background.slotValue(k), limits.getColorLimit(k));
    }
    return;
  }
  unsigned count = 0;
  const int32_t* values = picture.colorValuesAt(p, &count);
  for (unsigned k = 0; k < n; ++k) {
    (*levels)[k] = levelOf(k < count ? values[k] : 0, limits.getColorLimit(k));
  }
}

// Calls visit(cell levels of target, levels of picture) for every cell of the
// target, in rows of dimension 0, then 1, 2 and 3.
template <typename Visit>
void forEachCell(const PicturMatrix& target, const PicturMatrix* picture, Visit visit) {
  const unsigned n = target.getNumberOfComponents();
  std::vector<double> mine(n), theirs(n);
  uint32_t p[4];
  for (p[0] = 0; p[0] < target.getLength(0); ++p[0]) {
    for (p[1] = 0; p[1] < target.getLength(1); ++p[1]) {
      for (p[2] = 0; p[2] < target.getLength(2); ++p[2]) {
        for (p[3] = 0; p[3] < target.getLength(3); ++p[3]) {
          levelsAt(target, p, target, false, &mine);
          if (picture) levelsAt(*picture, p, target, true, &theirs);
          visit(mine, theirs);
        }
      }
    }
  }
}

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
  std::vector<double> sum(n, 0.0);
  forEachCell(target, nullptr, [&](const std::vector<double>& mine, const std::vector<double>&) {
    for (unsigned k = 0; k < n; ++k) sum[k] += mine[k];
  });
  for (double& s : sum) s /= static_cast<double>(cells);
  double squares = 0;
  forEachCell(target, nullptr, [&](const std::vector<double>& mine, const std::vector<double>&) {
    for (unsigned k = 0; k < n; ++k) squares += (mine[k] - sum[k]) * (mine[k] - sum[k]);
  });
  return std::sqrt(squares / (static_cast<double>(cells) * n));
}

PictureQuality measureQuality(const PicturMatrix& target, const PicturMatrix& picture) {
  return measureQuality(target, picture, flatColourRmse(target));
}

PictureQuality measureQuality(const PicturMatrix& target, const PicturMatrix& picture,
                              double flatRmse) {
  PictureQuality q;
  const unsigned n = target.getNumberOfComponents();
  const uint64_t cells = target.getNumberOfCells();
  q.flatRmse = flatRmse;
  if (cells == 0 || n == 0) {
    q.psnr = psnrOf(0);
    return q;
  }
  double squares = 0;
  forEachCell(target, &picture,
              [&](const std::vector<double>& mine, const std::vector<double>& theirs) {
                for (unsigned k = 0; k < n; ++k) squares += (mine[k] - theirs[k]) * (mine[k] - theirs[k]);
              });
  q.rmse = std::sqrt(squares / (static_cast<double>(cells) * n));
  q.psnr = psnrOf(q.rmse);
  if (q.flatRmse > 0) {
    q.flatRatio = q.rmse / q.flatRmse;
  } else {
    q.flatRatio = q.rmse > 0 ? std::numeric_limits<double>::infinity() : 0;
  }
  return q;
}
