#include "picture/resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "picture/PicturMatrix.h"

namespace evopic {

namespace {

// What one new index along an axis reads: taps [first, last) of the axis's
// list, each a source index and its weight (the weights sum to 1).
struct Tap {
  uint32_t source;
  double weight;
};
struct Axis {
  std::vector<Tap> taps;
  std::vector<size_t> first;  // one more than the new length: first[j + 1] ends j's taps
};

// The taps of an axis of length from brought to length to.
Axis axisTaps(uint32_t from, uint32_t to) {
  Axis axis;
  axis.first.reserve(size_t{to} + 1);
  for (uint32_t j = 0; j < to; ++j) {
    axis.first.push_back(axis.taps.size());
    if (to <= from) {
      // In units of 1 / to, new index j covers [j * from, (j + 1) * from) and
      // source index i covers [i * to, (i + 1) * to): whole numbers, so the
      // weights are exact.
      const uint64_t begin = uint64_t{j} * from, end = begin + from;
      for (uint64_t i = begin / to; i * to < end; ++i) {
        const uint64_t overlap = std::min(end, (i + 1) * to) - std::max(begin, i * to);
        axis.taps.push_back({static_cast<uint32_t>(i), static_cast<double>(overlap) / from});
      }
    } else {
      // The centre of j in source coordinates, between the two nearest
      // source centres (the edge cells hold their colour out to the edge).
      const double x = std::clamp((j + 0.5) * from / to - 0.5, 0.0, from - 1.0);
      const uint32_t i = static_cast<uint32_t>(x);
      const double f = x - i;
      axis.taps.push_back({i, 1 - f});
      if (f > 0 && i + 1 < from) axis.taps.push_back({i + 1, f});
    }
  }
  axis.first.push_back(axis.taps.size());
  return axis;
}

}  // namespace

PictureLengths fitWithin(uint32_t height, uint32_t width, uint32_t longSide) {
  const uint32_t longer = std::max(height, width);
  if (longer <= longSide) return {height, width};
  const auto scaled = [&](uint32_t length) {
    return std::max<uint32_t>(
        1, static_cast<uint32_t>(std::lround(static_cast<double>(length) * longSide / longer)));
  };
  return {scaled(height), scaled(width)};
}

std::unique_ptr<PicturMatrix> resampled(const PicturMatrix& picture, uint32_t height,
                                        uint32_t width) {
  const uint32_t fromHeight = picture.getLength(0), fromWidth = picture.getLength(1);
  if (picture.getLength(2) != 1 || picture.getLength(3) != 1 || fromHeight == 0 || fromWidth == 0 ||
      height == 0 || width == 0) {
    return nullptr;
  }
  const unsigned components = picture.getNumberOfComponents();
  const uint32_t lengths[4] = {height, width, 1, 1};
  auto result = std::make_unique<PicturMatrix>(lengths, components, picture.getColorLimits().data(),
                                               picture.getNumberOfDimensions());
  if (result->getNumberOfCells() != uint64_t{height} * width) return nullptr;
  const Axis rows = axisTaps(fromHeight, height), columns = axisTaps(fromWidth, width);
  // Across first: every source row at the new width.
  std::vector<double> across(uint64_t{fromHeight} * width * components, 0.0);
  for (uint32_t r = 0; r < fromHeight; ++r) {
    double* to = &across[uint64_t{r} * width * components];
    for (uint32_t c = 0; c < width; ++c, to += components) {
      for (size_t t = columns.first[c]; t < columns.first[c + 1]; ++t) {
        unsigned n = 0;
        const int32_t* values =
            picture.colorValuesAtIndex(uint64_t{r} * fromWidth + columns.taps[t].source, &n);
        for (unsigned k = 0; k < components && k < n; ++k) {
          to[k] += columns.taps[t].weight * values[k];
        }
      }
    }
  }
  // Then down: each new row from the rows across.
  std::vector<double> sum(components);
  std::vector<int32_t> cell(components);
  for (uint32_t r = 0; r < height; ++r) {
    for (uint32_t c = 0; c < width; ++c) {
      std::fill(sum.begin(), sum.end(), 0.0);
      for (size_t t = rows.first[r]; t < rows.first[r + 1]; ++t) {
        const double* from = &across[(uint64_t{rows.taps[t].source} * width + c) * components];
        for (unsigned k = 0; k < components; ++k) sum[k] += rows.taps[t].weight * from[k];
      }
      for (unsigned k = 0; k < components; ++k) {
        cell[k] = static_cast<int32_t>(std::lround(sum[k]));
      }
      const uint32_t position[4] = {r, c, 0, 0};
      result->setValuesOnPosition(position, cell.data(), components);
    }
  }
  return result;
}

}  // namespace evopic
