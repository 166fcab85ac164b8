#include "picture/PicturMatrix.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "vector/numeric.h"

namespace {

// Visits every position inside lengths, d0 outermost to d3 innermost, each
// ascending, together with its flat index (which therefore counts up from 0).
template <typename Visit>
void forEachPosition(const uint32_t* lengths, Visit&& visit) {
  // A zero length means no positions at all; checking it first keeps a raster
  // such as 2^31 x 0 from spinning through its empty rows.
  for (int k = 0; k < 4; ++k) {
    if (lengths[k] == 0) return;
  }
  uint64_t index = 0;
  uint32_t p[4];
  for (p[0] = 0; p[0] < lengths[0]; ++p[0]) {
    for (p[1] = 0; p[1] < lengths[1]; ++p[1]) {
      for (p[2] = 0; p[2] < lengths[2]; ++p[2]) {
        for (p[3] = 0; p[3] < lengths[3]; ++p[3]) visit(p, index++);
      }
    }
  }
}

uint64_t flatIndex(const uint32_t* lengths, const uint32_t* p) {
  return ((uint64_t{p[0]} * lengths[1] + p[1]) * lengths[2] + p[2]) * lengths[3] + p[3];
}

Color* newBlack() { return new Color(3); }  // a new Color holds 0 in every slot

}  // namespace

void PicturMatrix::FreeDeleter::operator()(int32_t* block) const { std::free(block); }

PicturMatrix::PicturMatrix()
    : size{0, 0, 0, 0}, colorLimits(1, 0), numberOfComponents(0), numberOfDimensions(0) {
  setBackground(new Color(1));
  const uint32_t one[4] = {1, 1, 1, 1};
  initCells(one);
}

PicturMatrix::PicturMatrix(const uint32_t* lengths, unsigned components, const unsigned* limits,
                           unsigned dimensions)
    : size{0, 0, 0, 0},
      colorLimits(limits, limits + components),
      numberOfComponents(components),
      numberOfDimensions(dimensions) {
  if (dimensions == 0) {
    for (int k = 0; k < 4; ++k) numberOfDimensions += lengths[k] != 0;
  }
  stride = std::max(1u, components);
  setBackground(newBlack());
  initCells(lengths);
}

PicturMatrix::PicturMatrix(const PicturMatrix& other, bool withColors)
    : size{0, 0, 0, 0},
      colorLimits(other.colorLimits),
      numberOfComponents(other.numberOfComponents),
      numberOfDimensions(other.numberOfDimensions),
      stride(other.stride) {
  if (!withColors) {
    setBackground(newBlack());
    initCells(other.size);
    return;
  }
  setBackground(other.background->copy());
  stride = std::max<unsigned>(stride, static_cast<unsigned>(backgroundValues.size()));
  initCells(other.size);
  forgetDrawnCells();
  for (uint64_t i = 0; i < cellCount; ++i) {
    if (other.isFilledAt(i)) {
      const int32_t* cell = other.cellAt(i);
      storeCell(i, cell + kCellHeader, static_cast<unsigned>(cell[1]));
    } else {
      storeCell(i, other.backgroundValues.data(),
                static_cast<unsigned>(other.backgroundValues.size()));
    }
  }
}

PicturMatrix::PicturMatrix(const char* fileName) : PicturMatrix() { load(fileName); }

PicturMatrix::~PicturMatrix() = default;

bool PicturMatrix::allocateCells(const uint32_t* lengths, unsigned stride, CellBlock* block,
                                 uint64_t* count) {
  uint64_t cellTotal = 1;
  for (int k = 0; k < 4; ++k) {
    if (__builtin_mul_overflow(cellTotal, uint64_t{lengths[k]}, &cellTotal)) return false;
  }
  if (cellTotal == 0) {
    block->reset();
    *count = 0;
    return true;
  }
  uint64_t words;
  if (__builtin_mul_overflow(cellTotal, uint64_t{kCellHeader} + stride, &words)) return false;
  if (words > std::numeric_limits<size_t>::max() / sizeof(int32_t)) return false;
  // calloc hands out fresh pages untouched, so a large, sparsely drawn canvas
  // costs only the pages that are drawn into.
  void* memory = std::calloc(static_cast<size_t>(words), sizeof(int32_t));
  if (memory == nullptr) return false;
  block->reset(static_cast<int32_t*>(memory));
  *count = cellTotal;
  return true;
}

void PicturMatrix::initCells(const uint32_t* lengths) {
  if (allocateCells(lengths, stride, &cells, &cellCount)) {
    std::copy(lengths, lengths + 4, size);
  } else {
    std::fill(size, size + 4, 0);
    cells.reset();
    cellCount = 0;
  }
  drawn.clear();
  drawnComplete = true;
  touch();
}

bool PicturMatrix::reshape(const uint32_t* newSize, unsigned minStride) {
  const unsigned newStride = std::max(stride, minStride);
  if (std::equal(size, size + 4, newSize) && newStride == stride) return true;
  CellBlock block;
  uint64_t count;
  if (!allocateCells(newSize, newStride, &block, &count)) return false;

  uint32_t kept[4];
  for (int k = 0; k < 4; ++k) kept[k] = std::min(size[k], newSize[k]);
  const size_t oldWords = cellWords();
  const size_t newWords = kCellHeader + newStride;
  forEachPosition(kept, [&](const uint32_t* p, uint64_t) {
    const uint64_t from = indexOf(p);
    if (!isFilledAt(from)) return;
    std::memcpy(block.get() + flatIndex(newSize, p) * newWords, cellAt(from),
                oldWords * sizeof(int32_t));
  });
  if (drawnComplete) {
    std::vector<uint64_t> moved;
    moved.reserve(drawn.size());
    for (uint64_t index : drawn) {
      uint32_t p[4];
      uint64_t rest = index;
      for (int k = 3; k >= 0; --k) {
        p[k] = static_cast<uint32_t>(rest % size[k]);
        rest /= size[k];
      }
      bool inside = true;
      for (int k = 0; k < 4; ++k) inside = inside && p[k] < newSize[k];
      if (inside) moved.push_back(flatIndex(newSize, p));
    }
    drawn = std::move(moved);
  }
  std::copy(newSize, newSize + 4, size);
  cells = std::move(block);
  cellCount = count;
  stride = newStride;
  touch();
  return true;
}

uint32_t* PicturMatrix::getSize() const {
  uint32_t* lengths = new uint32_t[4];
  std::copy(size, size + 4, lengths);
  return lengths;
}

uint64_t PicturMatrix::getNumberOfCells() const { return cellCount; }

void PicturMatrix::setBackground(Color* color) {
  background.reset(color);
  backgroundValues.resize(color->getNumberOfSlots());
  for (unsigned i = 0; i < color->getNumberOfSlots(); ++i) {
    backgroundValues[i] = evopic::truncToInt32(color->slotValue(i));
  }
}

void PicturMatrix::forgetDrawnCells() {
  drawnComplete = false;
  drawn.clear();
  drawn.shrink_to_fit();
}

bool PicturMatrix::storeCell(uint64_t index, const int32_t* values, unsigned n) {
  if (n > stride && !reshape(size, n)) return false;
  std::copy(values, values + n, fillCell(index, n));
  return true;
}

bool PicturMatrix::isFilled(const uint32_t* position) const {
  return contains(position) && isFilledAt(indexOf(position));
}

Color* PicturMatrix::getColorOrBackground(const uint32_t* position) const {
  if (!isFilled(position)) return background->copy();
  const int32_t* cell = cellAt(indexOf(position));
  const unsigned n = static_cast<unsigned>(cell[1]);
  Color* color = new Color(n);
  for (unsigned i = 0; i < n; ++i) color->setValueToValue(i + 1, cell[kCellHeader + i]);
  return color;
}

const int32_t* PicturMatrix::colorValuesAt(const uint32_t* position, unsigned* n) const {
  if (isFilled(position)) {
    *n = stride;
    return cellAt(indexOf(position)) + kCellHeader;
  }
  *n = static_cast<unsigned>(backgroundValues.size());
  return backgroundValues.data();
}

void PicturMatrix::overlap(const PicturMatrix& other) {
  forEachPosition(size, [&](const uint32_t* p, uint64_t index) {
    if (isFilledAt(index) || !other.contains(p)) return;
    if (other.isFilled(p)) {
      const int32_t* cell = other.cellAt(other.indexOf(p));
      storeCell(index, cell + kCellHeader, static_cast<unsigned>(cell[1]));
    } else {
      storeCell(index, other.backgroundValues.data(),
                static_cast<unsigned>(other.backgroundValues.size()));
    }
  });
}

void PicturMatrix::resize(const uint32_t* newSize) {
  // A raster that cannot be had leaves the picture as it was.
  reshape(newSize, stride);
}

void PicturMatrix::clear() {
  if (++currentStamp == 0) {
    // The stamp wrapped: old stamps could read as current again.
    for (uint64_t i = 0; i < cellCount; ++i) cellAt(i)[0] = 0;
    currentStamp = 1;
  }
  drawn.clear();
  drawnComplete = true;
  touch();
}

// ---------------------------------------------------------------------------
// Distances

uint64_t PicturMatrix::fullPenalty() const {
  uint64_t penalty = 0;
  for (unsigned limit : colorLimits) penalty += limit;
  return penalty;
}

uint64_t PicturMatrix::cellCost(const int32_t* a, unsigned na, const int32_t* b,
                                unsigned nb) const {
  constexpr int64_t kLow = std::numeric_limits<int32_t>::min();
  constexpr int64_t kHigh = std::numeric_limits<int32_t>::max();
  uint64_t cost = 0;
  for (unsigned m = 0; m < numberOfComponents; ++m) {
    const int64_t x = m < na ? a[m] : 0;
    const int64_t y = m < nb ? b[m] : 0;
    // The difference is taken as a 32-bit whole number (saturating), then its
    // absolute value, which may be 2^31, is capped by the component's limit.
    const int64_t d = std::clamp(x - y, kLow, kHigh);
    cost += std::min<uint64_t>(static_cast<uint64_t>(d < 0 ? -d : d), colorLimits[m]);
  }
  return cost;
}

uint64_t PicturMatrix::costAt(const uint32_t* position, uint64_t index, const PicturMatrix& other,
                              uint64_t penalty) const {
  if (!isFilledAt(index) || !other.contains(position)) return penalty;
  unsigned n;
  const int32_t* theirs = other.colorValuesAt(position, &n);
  return cellCost(cellAt(index) + kCellHeader, stride, theirs, n);
}

uint64_t PicturMatrix::distanceToByWalk(const PicturMatrix& other) const {
  const uint64_t penalty = fullPenalty();
  uint64_t total = 0;
  forEachPosition(
      size, [&](const uint32_t* p, uint64_t index) { total += costAt(p, index, other, penalty); });
  return total;
}

uint64_t PicturMatrix::distanceOfArea(const PicturMatrix& other, const uint32_t* from,
                                      const uint32_t* to) const {
  uint32_t first[4];
  uint32_t extent[4];
  for (int k = 0; k < 4; ++k) {
    // The box is the caller's to keep inside the picture; a box reaching out
    // of it is cut at the border rather than read out of bounds.
    const uint32_t last = std::min<uint64_t>(to[k], uint64_t{size[k]} - 1);
    if (size[k] == 0 || from[k] > last) return 0;
    first[k] = from[k];
    extent[k] = last - from[k] + 1;
  }
  const uint64_t penalty = fullPenalty();
  uint64_t total = 0;
  forEachPosition(extent, [&](const uint32_t* offset, uint64_t) {
    uint32_t p[4];
    for (int k = 0; k < 4; ++k) p[k] = first[k] + offset[k];
    total += costAt(p, indexOf(p), other, penalty);
  });
  return total;
}

bool PicturMatrix::canUseDrawnCells(const PicturMatrix& other) const {
  return other.drawnComplete && std::equal(size, size + 4, other.size);
}

uint64_t PicturMatrix::distanceToEmpty(const int32_t* values, unsigned n) const {
  // Every evaluation asks this with the same background: answer from the
  // cache without building the key.
  const auto valueOf = [&](unsigned m) { return m < n ? values[m] : 0; };
  if (baseValid && baseKey.size() == numberOfComponents) {
    unsigned m = 0;
    while (m < numberOfComponents && baseKey[m] == valueOf(m)) ++m;
    if (m == numberOfComponents) return baseDistance;
  }
  std::vector<int32_t> key(numberOfComponents, 0);
  std::copy(values, values + std::min(n, numberOfComponents), key.begin());
  const uint64_t penalty = fullPenalty();
  // The terms of the filled cells are kept too: a drawn cell's correction
  // subtracts its term. No term exceeds the penalty.
  const bool keepTerms = penalty <= UINT32_MAX;
  baseTerms.assign(keepTerms ? cellCount : 0, 0);
  uint64_t total = 0;
  for (uint64_t i = 0; i < cellCount; ++i) {
    if (!isFilledAt(i)) {
      total += penalty;
      continue;
    }
    const uint64_t term = cellCost(cellAt(i) + kCellHeader, stride, key.data(), numberOfComponents);
    if (keepTerms) baseTerms[i] = static_cast<uint32_t>(term);
    total += term;
  }
  baseKey = std::move(key);
  baseDistance = total;
  baseValid = true;
  return total;
}

uint64_t PicturMatrix::emptyCanvasDistance(const PicturMatrix& canvas) const {
  return distanceToEmpty(canvas.backgroundValues.data(),
                         static_cast<unsigned>(canvas.backgroundValues.size()));
}

void PicturMatrix::drawnCellTerms(uint64_t index, const int32_t* values, unsigned n,
                                  const PicturMatrix& canvas, uint64_t* with,
                                  uint64_t* without) const {
  if (!isFilledAt(index)) {
    *with = *without = 0;
    return;
  }
  const int32_t* mine = cellAt(index) + kCellHeader;
  *with = cellCost(mine, stride, values, n);
  *without = cellCost(mine, stride, canvas.backgroundValues.data(),
                      static_cast<unsigned>(canvas.backgroundValues.size()));
}

namespace {

// The cell cost of three components, both colours holding three values and
// every limit at most 2^31 - 1, so that capping the 32-bit difference first
// changes nothing: the common case of 24-bit pictures.
struct ThreeComponentCost {
  int64_t l0, l1, l2;
  uint64_t operator()(const int32_t* a, const int32_t* b) const {
    return static_cast<uint64_t>(std::min(std::abs(int64_t{a[0]} - b[0]), l0) +
                                 std::min(std::abs(int64_t{a[1]} - b[1]), l1) +
                                 std::min(std::abs(int64_t{a[2]} - b[2]), l2));
  }
};

}  // namespace

template <typename Cost>
uint64_t PicturMatrix::distanceOfSameSize(const PicturMatrix& other, bool drawnCells,
                                          const int32_t* background, unsigned backgroundSlots,
                                          Cost cost) const {
  if (!drawnCells) {
    // Most of other is drawn: every cell against the cell of the same index.
    const uint64_t penalty = fullPenalty();
    uint64_t total = 0;
    // Both blocks walked cell after cell (isFilledAt and cellAt, without the
    // index arithmetic).
    const int32_t* mine = cells.get();
    const int32_t* theirs = other.cells.get();
    const unsigned myWords = cellWords();
    const unsigned theirWords = other.cellWords();
    const uint32_t myStamp = currentStamp;
    const uint32_t theirStamp = other.currentStamp;
    for (uint64_t i = 0; i < cellCount; ++i, mine += myWords, theirs += theirWords) {
      if (static_cast<uint32_t>(mine[0]) != myStamp) {
        total += penalty;
        continue;
      }
      total += static_cast<uint32_t>(theirs[0]) == theirStamp
                   ? cost(mine + kCellHeader, theirs + kCellHeader, other.stride)
                   : cost(mine + kCellHeader, background, backgroundSlots);
    }
    return total;
  }
  // Every filled cell of other is listed in its drawn cells, so the rest of
  // other reads as its background: start from this picture against an empty
  // canvas of that background and correct the drawn cells. An empty cell of
  // this picture costs the full penalty either way and needs no correction.
  uint64_t added = distanceToEmpty(other.backgroundValues.data(),
                                   static_cast<unsigned>(other.backgroundValues.size()));
  uint64_t removed = 0;
  const bool terms = !baseTerms.empty();
  for (uint64_t index : other.drawn) {
    if (!isFilledAt(index)) continue;
    const int32_t* mine = cellAt(index) + kCellHeader;
    added += cost(mine, other.cellAt(index) + kCellHeader, other.stride);
    removed += terms ? baseTerms[index] : cost(mine, background, backgroundSlots);
  }
  // removed is part of added (each term was counted in the base), so the
  // difference is the exact, non-negative total.
  return added - removed;
}

uint64_t PicturMatrix::distanceTo(const PicturMatrix& other) const {
  const bool drawnCells = canUseDrawnCells(other);
  if (!drawnCells && !std::equal(size, size + 4, other.size)) return distanceToByWalk(other);
  const int32_t* background = other.backgroundValues.data();
  const unsigned backgroundSlots = static_cast<unsigned>(other.backgroundValues.size());
  constexpr unsigned kHigh = std::numeric_limits<int32_t>::max();
  if (numberOfComponents == 3 && stride >= 3 && other.stride >= 3 && colorLimits[0] <= kHigh &&
      colorLimits[1] <= kHigh && colorLimits[2] <= kHigh) {
    const ThreeComponentCost cost{colorLimits[0], colorLimits[1], colorLimits[2]};
    const int32_t padded[3] = {backgroundSlots > 0 ? background[0] : 0,
                               backgroundSlots > 1 ? background[1] : 0,
                               backgroundSlots > 2 ? background[2] : 0};
    return distanceOfSameSize(
        other, drawnCells, padded, 3,
        [&](const int32_t* a, const int32_t* b, unsigned) { return cost(a, b); });
  }
  return distanceOfSameSize(
      other, drawnCells, background, backgroundSlots,
      [&](const int32_t* a, const int32_t* b, unsigned n) { return cellCost(a, stride, b, n); });
}

uint64_t PicturMatrix::rowTerms(const PicturMatrix& canvas, uint32_t row, uint32_t col0,
                                uint32_t col1, uint32_t* out) const {
  const uint64_t penalty = fullPenalty();
  const int32_t* background = canvas.backgroundValues.data();
  const unsigned backgroundSlots = static_cast<unsigned>(canvas.backgroundValues.size());
  const unsigned myWords = cellWords(), theirWords = canvas.cellWords();
  const uint32_t myStamp = currentStamp, theirStamp = canvas.currentStamp;
  uint64_t total = 0;
  // The row's cells one after the other in both blocks.
  const auto walk = [&](auto cost) {
    const uint64_t start = uint64_t{row} * size[1] + col0;
    const int32_t* mine = cellAt(start);
    const int32_t* theirs = canvas.cellAt(start);
    for (uint32_t c = col0; c <= col1; ++c, mine += myWords, theirs += theirWords, ++out) {
      uint64_t term = penalty;
      if (static_cast<uint32_t>(mine[0]) == myStamp) {
        term = static_cast<uint32_t>(theirs[0]) == theirStamp
                   ? cost(mine + kCellHeader, theirs + kCellHeader, canvas.stride)
                   : cost(mine + kCellHeader, background, backgroundSlots);
      }
      *out = static_cast<uint32_t>(term);
      total += term;
    }
  };
  constexpr unsigned kHigh = std::numeric_limits<int32_t>::max();
  if (numberOfComponents == 3 && stride >= 3 && canvas.stride >= 3 && backgroundSlots >= 3 &&
      colorLimits[0] <= kHigh && colorLimits[1] <= kHigh && colorLimits[2] <= kHigh) {
    const ThreeComponentCost cost{colorLimits[0], colorLimits[1], colorLimits[2]};
    walk([&](const int32_t* a, const int32_t* b, unsigned) { return cost(a, b); });
  } else {
    walk([&](const int32_t* a, const int32_t* b, unsigned n) { return cellCost(a, stride, b, n); });
  }
  return total;
}

void PicturMatrix::fillRun(const uint32_t* position, unsigned d, int64_t from, int64_t last,
                           const int32_t* values, unsigned n) {
  for (unsigned k = 0; k < 4; ++k) {
    if (k != d && position[k] >= size[k]) return;
  }
  // A negative value cut to 32 bits lands at 2^31 or above, past every
  // length a picture can have (kMaxCells), so only [0, length) draws.
  const int64_t lo = std::max<int64_t>(from, 0);
  const int64_t hi = std::min<int64_t>(last, int64_t{size[d]} - 1);
  if (lo > hi) return;
  if (n > stride && !reshape(size, n)) return;
  uint32_t start[4] = {position[0], position[1], position[2], position[3]};
  start[d] = static_cast<uint32_t>(lo);
  uint64_t step = 1;
  for (unsigned k = d + 1; k < 4; ++k) step *= size[k];
  uint64_t index = indexOf(start);
  const unsigned words = cellWords();
  int32_t* cell = cellAt(index);
  const uint64_t jump = step * words;
  const int32_t stamp = static_cast<int32_t>(currentStamp);
  const int32_t slots = static_cast<int32_t>(n);
  // What fillCell does, a cell after the other along the run: the stamp, the
  // slot count, the values, and 0 in the values past them. The values are
  // held apart from the cells, so that no write to a cell can change them;
  // three components, the usual picture, are written without a loop.
  const unsigned cellStride = stride;
  int32_t held[kHeldValues] = {};
  const bool short3 = n == 3 && cellStride == 3;
  const bool heldAll = n <= kHeldValues;
  if (heldAll) std::copy(values, values + n, held);
  for (int64_t i = lo; i <= hi; ++i, index += step, cell += jump) {
    if (cell[0] != stamp) {
      cell[0] = stamp;
      noteDrawn(index);
    }
    cell[1] = slots;
    int32_t* v = cell + kCellHeader;
    if (short3) {
      v[0] = held[0];
      v[1] = held[1];
      v[2] = held[2];
      continue;
    }
    for (unsigned m = 0; m < n; ++m) v[m] = heldAll ? held[m] : values[m];
    for (unsigned m = n; m < cellStride; ++m) v[m] = 0;
  }
  touch();
}
