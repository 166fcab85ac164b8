#include "picture/quality.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "picture/PicturMatrix.h"

namespace {

// The 0..255 level of component value v under limit.
double levelOf(double v, unsigned limit) {
  if (limit > 1 && limit != 256) v = v * 255.0 / (limit - 1);
  return std::clamp(v, 0.0, 255.0);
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
          std::unique_ptr<Color> a(target.getColorOrBackground(p));
          for (unsigned k = 0; k < n; ++k) {
            mine[k] = levelOf(a->slotValue(k), target.getColorLimit(k));
          }
          if (picture) {
            std::unique_ptr<Color> b(picture->getColorOrBackground(p));
            for (unsigned k = 0; k < n; ++k) {
              theirs[k] = levelOf(std::trunc(b->slotValue(k)), target.getColorLimit(k));
            }
          }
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

double rmseOf(const PicturMatrix& target, const PicturMatrix& picture) {
  const unsigned n = target.getNumberOfComponents();
  const uint64_t cells = target.getNumberOfCells();
  if (cells == 0 || n == 0) return 0;
  double squares = 0;
  forEachCell(target, &picture,
              [&](const std::vector<double>& mine, const std::vector<double>& theirs) {
                for (unsigned k = 0; k < n; ++k) squares += (mine[k] - theirs[k]) * (mine[k] - theirs[k]);
              });
  return std::sqrt(squares / (static_cast<double>(cells) * n));
}

PictureQuality measureQuality(const PicturMatrix& target, const PicturMatrix& picture) {
  PictureQuality q;
  q.flatRmse = flatColourRmse(target);
  q.rmse = rmseOf(target, picture);
  q.psnr = psnrOf(q.rmse);
  if (q.flatRmse > 0) {
    q.flatRatio = q.rmse / q.flatRmse;
  } else {
    q.flatRatio = q.rmse > 0 ? std::numeric_limits<double>::infinity() : 0;
  }
  return q;
}
