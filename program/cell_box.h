// CellBox: a box of picture cells over the four picture dimensions, both ends
// included in each. A part of a program keeps the box that holds every cell it
// can draw (PicturObject::Counts), so that a drawing limited to some cells can
// leave out the parts whose box misses them.
//
// Coordinates at or above 2^31 count as outside every picture: a negative
// value drawn as a coordinate lands there. Pictures that long do not exist
// (PicturMatrix::kMaxCells), and whoever relies on boxes checks it.
#pragma once

#include <algorithm>
#include <cstdint>

struct CellBox {
  // Empty when any lo is above its hi; a new box is empty.
  uint32_t lo[4] = {1, 1, 1, 1};
  uint32_t hi[4] = {0, 0, 0, 0};

  static CellBox all() {
    CellBox b;
    for (int k = 0; k < 4; ++k) {
      b.lo[k] = 0;
      b.hi[k] = UINT32_MAX;
    }
    return b;
  }
  bool empty() const {
    for (int k = 0; k < 4; ++k) {
      if (lo[k] > hi[k]) return true;
    }
    return false;
  }
  // Grows this box to hold other as well.
  void add(const CellBox& other) {
    if (other.empty()) return;
    if (empty()) {
      *this = other;
      return;
    }
    for (int k = 0; k < 4; ++k) {
      lo[k] = std::min(lo[k], other.lo[k]);
      hi[k] = std::max(hi[k], other.hi[k]);
    }
  }
  bool meets(const CellBox& other) const {
    if (empty() || other.empty()) return false;
    for (int k = 0; k < 4; ++k) {
      if (other.hi[k] < lo[k] || hi[k] < other.lo[k]) return false;
    }
    return true;
  }
  bool contains(const uint32_t* position) const {
    for (int k = 0; k < 4; ++k) {
      if (position[k] < lo[k] || position[k] > hi[k]) return false;
    }
    return true;
  }
  // The part of the box inside a picture of the given lengths.
  CellBox within(const uint32_t* lengths) const {
    CellBox b = *this;
    for (int k = 0; k < 4; ++k) {
      if (lengths[k] == 0) return CellBox();
      b.hi[k] = std::min(b.hi[k], lengths[k] - 1);
    }
    return b.empty() ? CellBox() : b;
  }
  uint64_t cells() const {
    if (empty()) return 0;
    // Saturates: a box that large is compared with picture sizes only.
    uint64_t n = 1;
    for (int k = 0; k < 4; ++k) {
      const uint64_t length = uint64_t{hi[k]} - lo[k] + 1;
      if (n > UINT64_MAX / length) return UINT64_MAX;
      n *= length;
    }
    return n;
  }
  bool operator==(const CellBox& o) const {
    if (empty() || o.empty()) return empty() == o.empty();
    return std::equal(lo, lo + 4, o.lo) && std::equal(hi, hi + 4, o.hi);
  }
  bool operator!=(const CellBox& o) const { return !(*this == o); }
};
