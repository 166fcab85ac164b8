#include "picture/resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "picture/PicturMatrix.h"
#include "picture/rgb_picture.h"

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

// Brings a fromHeight x fromWidth picture of `components` values a cell to
// height x width: cell(index, room, &n) gives the values of source cell
// index (rows top first; n of them, missing ones read as 0; room holds
// kRoom values a reader may fill and point to), and store(r, c, values,
// components) takes each new cell, row by row. Each source row is first
// brought to the new width, then the new rows are summed from those. Only
// the source rows one new row reads are held, so the room taken follows the
// new width, not the source's size; every sum is taken in the same order
// as when all rows are held.
constexpr unsigned kRoom = 4;
template <typename Cell, typename Store>
void resampleCells(uint32_t fromHeight, uint32_t fromWidth, unsigned components, uint32_t height,
                   uint32_t width, Cell cell, Store store) {
  const Axis rows = axisTaps(fromHeight, height), columns = axisTaps(fromWidth, width);
  // The source rows a new row reads are consecutive and move down with it:
  // a ring of as many rows as one new row reads holds them.
  size_t held = 1;
  for (uint32_t r = 0; r < height; ++r) {
    const size_t first = rows.taps[rows.first[r]].source;
    held = std::max<size_t>(held, rows.taps[rows.first[r + 1] - 1].source - first + 1);
  }
  const uint64_t rowValues = uint64_t{width} * components;
  std::vector<double> across(held * rowValues);
  const auto acrossRow = [&](uint32_t source) { return &across[(source % held) * rowValues]; };
  uint32_t next = 0;  // the first source row not yet brought across
  int32_t room[kRoom];
  std::vector<double> sum(components);
  std::vector<int32_t> values(components);
  for (uint32_t r = 0; r < height; ++r) {
    for (const uint32_t last = rows.taps[rows.first[r + 1] - 1].source; next <= last; ++next) {
      double* to = acrossRow(next);
      std::fill(to, to + rowValues, 0.0);
      for (uint32_t c = 0; c < width; ++c, to += components) {
        for (size_t t = columns.first[c]; t < columns.first[c + 1]; ++t) {
          unsigned n = 0;
          const int32_t* from = cell(uint64_t{next} * fromWidth + columns.taps[t].source, room, &n);
          for (unsigned k = 0; k < components && k < n; ++k) {
            to[k] += columns.taps[t].weight * from[k];
          }
        }
      }
    }
    for (uint32_t c = 0; c < width; ++c) {
      std::fill(sum.begin(), sum.end(), 0.0);
      for (size_t t = rows.first[r]; t < rows.first[r + 1]; ++t) {
        const double* from = acrossRow(rows.taps[t].source) + uint64_t{c} * components;
        for (unsigned k = 0; k < components; ++k) sum[k] += rows.taps[t].weight * from[k];
      }
      for (unsigned k = 0; k < components; ++k) {
        values[k] = static_cast<int32_t>(std::lround(sum[k]));
      }
      store(r, c, values.data(), components);
    }
  }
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
  const auto cell = [&picture](uint64_t index, int32_t*, unsigned* n) {
    return picture.colorValuesAtIndex(index, n);
  };
  const auto store = [&result](uint32_t r, uint32_t c, const int32_t* values, unsigned n) {
    const uint32_t position[4] = {r, c, 0, 0};
    result->setValuesOnPosition(position, values, n);
  };
  resampleCells(fromHeight, fromWidth, components, height, width, cell, store);
  return result;
}

bool resampled(const RgbPicture& picture, uint32_t height, uint32_t width, RgbPicture* result) {
  if (picture.height == 0 || picture.width == 0 || height == 0 || width == 0) return false;
  result->height = height;
  result->width = width;
  result->pixels.assign(uint64_t{height} * width * 3, 0);
  // In the components of the PicturMatrix of the same picture: blue first.
  const auto cell = [&picture](uint64_t index, int32_t* values, unsigned* n) {
    const uint8_t* pixel = picture.pixels.data() + 3 * index;
    values[0] = pixel[2], values[1] = pixel[1], values[2] = pixel[0];
    *n = 3;
    return static_cast<const int32_t*>(values);
  };
  // Clamped as a picture is shown, though means and blends of levels are
  // levels already.
  const auto store = [result](uint32_t r, uint32_t c, const int32_t* values, unsigned) {
    uint8_t* pixel = result->at(r, c);
    for (unsigned k = 0; k < 3; ++k) {
      pixel[2 - k] = static_cast<uint8_t>(std::clamp<int32_t>(values[k], 0, 255));
    }
  };
  resampleCells(picture.height, picture.width, 3, height, width, cell, store);
  return true;
}

}  // namespace evopic
