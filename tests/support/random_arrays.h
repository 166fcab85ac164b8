// Random picture programs with loops and functions, built as arrays
// (program/Program.h), for the checks of the fast paths against the
// straightforward computations (tests/support/reference_walk.h).
//
// RandomArrays: every variable slot reads the variable of an Area/Function
// around its element (never, from its list vectors, the element's own), or
// now and then no variable at all. The programs reach the corners the rules
// have: points at and past the edges of a small picture and at -1, vectors of
// one to six slots, loops over ranges in either order, of one pass, of 1000
// and of more (drawn once), ranges whose span overflows, functions of
// fractional value, bounds and terms that read the variables of the loops
// around them, and constants past the 32-bit range.
//
// randomJoins: points and joins only.
//
// ScopedArrays: points of two coordinates and three colour components, list
// vectors of small constants, and each value slot in the scope of a variable
// reading one with a chance of one in linkOneIn.
//
// Both append the elements in the order the array keeps them: an element
// after the elements below it, so that an element's entries are drawn (from
// the generator) where its text would give them, before or after its
// sub-object as each builder says.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "program/Program.h"
#include "vector/numeric.h"

namespace evopic::testsupport {

// A random point: mostly 2 coordinates and 3 components, sometimes fewer, and
// with wideVectors sometimes up to 6 of either (more than a point read from a
// text can hold); constants in [lo, hi]. Appended to program.
inline void appendRandomPoint(evopic::Program* program, std::mt19937& rng, int lo = -20,
                              int hi = 300, bool wideVectors = true) {
  std::uniform_int_distribution<int> value(lo, hi);
  const bool unusual = rng() % 8 == 0;
  const uint32_t coordinates =
      unusual ? std::uniform_int_distribution<uint32_t>(1, wideVectors ? 6 : 2)(rng) : 2;
  const uint32_t components =
      unusual ? std::uniform_int_distribution<uint32_t>(1, wideVectors ? 6 : 3)(rng) : 3;
  std::vector<evopic::Slot> entries{evopic::Slot::head(coordinates)};
  for (uint32_t n = 0; n < coordinates; ++n) entries.push_back(evopic::Slot::value(value(rng)));
  entries.push_back(evopic::Slot::head(components));
  for (uint32_t n = 0; n < components; ++n) entries.push_back(evopic::Slot::value(value(rng)));
  program->append(evopic::NodeKind::kPoint, entries.data(), static_cast<uint32_t>(entries.size()),
                  2);
}

// Random points (at least 1) joined in a tree of any shape, appended to
// program.
inline void appendRandomJoins(evopic::Program* program, std::mt19937& rng, unsigned points,
                              int lo = -20, int hi = 300, bool wideVectors = true) {
  if (points <= 1) return appendRandomPoint(program, rng, lo, hi, wideVectors);
  const unsigned leftPoints = std::uniform_int_distribution<unsigned>(1, points - 1)(rng);
  appendRandomJoins(program, rng, leftPoints, lo, hi, wideVectors);
  appendRandomJoins(program, rng, points - leftPoints, lo, hi, wideVectors);
  program->append(evopic::NodeKind::kConc, nullptr, 0, 0);
}

inline evopic::Program randomJoins(std::mt19937& rng, unsigned points, int lo = -20, int hi = 300,
                                   bool wideVectors = true) {
  evopic::Program program;
  appendRandomJoins(&program, rng, points, lo, hi, wideVectors);
  return program;
}

class RandomArrays {
 public:
  // Points mostly inside a picture of side x side cells.
  explicit RandomArrays(uint32_t seed, int side = 12)
      : rng_(seed), side_(side), linking_(below(4) != 0) {}

  // A program of about `size` elements (at least 1).
  evopic::Program make(unsigned size) {
    evopic::Program program;
    append(&program, size);
    return program;
  }

  unsigned below(unsigned n) { return static_cast<unsigned>(rng_() % n); }
  int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

 private:
  void append(evopic::Program* program, unsigned size) {
    if (size <= 1) return appendPoint(program);
    if (size == 2 || below(5) < 2) return appendListObject(program, size - 1);
    const unsigned leftSize = 1 + below(size - 2);
    append(program, leftSize);
    append(program, size - 1 - leftSize);
    program->append(evopic::NodeKind::kConc, nullptr, 0, 0);
  }

  // A vector of `slots` slots at the end of entries: constants, and some
  // slots turned into variables of the elements around (from the last slot
  // down).
  void fill(std::vector<evopic::Slot>* entries, uint32_t slots, int lo, int hi,
            unsigned linkOneIn) {
    const size_t head = entries->size();
    entries->push_back(evopic::Slot::head(slots));
    for (uint32_t k = 0; k < slots; ++k) entries->push_back(evopic::Slot::value(between(lo, hi)));
    if (below(40) == 0 && slots > 0) {
      // Past the 32-bit range: only changes of a value take a constant there.
      (*entries)[head + 1].constant += below(2) ? 2147483647 : -2147483647;
      (*entries)[head + 1].constant += below(2) ? 1000 : -1000;
    }
    // A program in four reads no variable at all.
    for (uint32_t k = slots; k >= 1 && linking_; --k) {
      if (below(linkOneIn) != 0) continue;
      if (below(25) == 0) {
        (*entries)[head + k] = evopic::Slot::variable(evopic::kNoVariable);
      } else if (scope_ != 0) {
        (*entries)[head + k] = evopic::Slot::variable(scope_ - 1 - below(scope_));
      }
    }
  }

  uint32_t slotCount(uint32_t usual) { return below(8) == 0 ? 1 + below(6) : usual; }

  void appendPoint(evopic::Program* program) {
    const uint32_t positions = slotCount(2), colours = slotCount(3);
    std::vector<evopic::Slot> entries;
    fill(&entries, positions, -2, side_ + 2, 3);
    fill(&entries, colours, -3, 300, 6);
    program->append(evopic::NodeKind::kPoint, entries.data(), static_cast<uint32_t>(entries.size()),
                    2);
  }

  void appendRange(std::vector<evopic::Slot>* entries, bool cheapSub) {
    const auto range = [&](int first, int second) {
      entries->push_back(evopic::Slot::head(2));
      entries->push_back(evopic::Slot::value(first));
      entries->push_back(evopic::Slot::value(second));
    };
    switch (below(24)) {
      case 0: {  // more than 1000 numbers: drawn once
        const int first = between(-3, 3);
        return range(first, between(1200, 5000));
      }
      case 1: {  // a span that overflows 32 bits, in either order
        const int low = -2147483647 + between(0, 2), high = 2147483647 - between(0, 2);
        const bool upward = below(2) == 0;
        return range(upward ? low : high, upward ? high : low);
      }
      case 2:  // 1000 numbers exactly, walked
        if (!cheapSub || areasAround_ != 0) break;
        return range(999, 0);
      default:
        break;
    }
    const size_t head = entries->size();
    fill(entries, 2, -3, side_ + 2, 4);
    // Most loops run a few passes only, and loops deep in loops fewer, so
    // that drawing stays cheap.
    evopic::Slot* first = &(*entries)[head + 1];
    if (below(3) != 0 && first[0].isValue() && first[1].isValue()) {
      const int64_t a = evopic::truncToInt32(first[0].constant);
      const int spread = areasAround_ < 2 ? 3 : 1;
      first[1] = evopic::Slot::value(
          static_cast<int>(std::clamp<int64_t>(a + between(-spread, spread), INT_MIN, INT_MAX)));
    }
  }

  void appendListObject(evopic::Program* program, unsigned subSize) {
    const bool isArea = below(2) == 0;
    ++scope_;
    areasAround_ += isArea;
    append(program, subSize);
    areasAround_ -= isArea;
    --scope_;
    // The list vectors see only the variables around the element.
    const unsigned vectors = below(4) == 0 ? 0 : 1 + below(areasAround_ < 2 ? 3 : 1);
    std::vector<evopic::Slot> entries;
    const bool pointBelow = program->kind(program->root()) == evopic::NodeKind::kPoint;
    for (unsigned i = 0; i < vectors; ++i) {
      if (isArea) {
        appendRange(&entries, pointBelow);
      } else {
        fill(&entries, 3, -2, 4, 5);
      }
    }
    program->append(isArea ? evopic::NodeKind::kArea : evopic::NodeKind::kFunction, entries.data(),
                    static_cast<uint32_t>(entries.size()), vectors);
  }

  std::mt19937 rng_;
  int side_;
  bool linking_;
  uint32_t scope_ = 0;  // the Area/Function elements around
  unsigned areasAround_ = 0;
};

class ScopedArrays {
 public:
  explicit ScopedArrays(std::mt19937& rng, unsigned linkOneIn = 3)
      : rng_(rng), linkOneIn_(linkOneIn) {}

  // A program of about `size` elements (at least 1).
  evopic::Program build(unsigned size) {
    evopic::Program program;
    append(&program, size);
    return program;
  }

 private:
  void append(evopic::Program* program, unsigned size) {
    if (size <= 1) return appendPoint(program);
    if (size == 2 || rng_() % 5 < 2) return appendListObject(program, size - 1);
    const unsigned leftSize = 1 + rng_() % (size - 2);
    append(program, leftSize);
    append(program, size - 1 - leftSize);
    program->append(evopic::NodeKind::kConc, nullptr, 0, 0);
  }

  // Turns some value slots of the vector ending entries into variables of
  // the elements around; going from the last slot down.
  void referToScope(std::vector<evopic::Slot>* entries, uint32_t slots) {
    if (scope_ == 0) return;
    for (uint32_t k = slots; k >= 1; --k) {
      if (rng_() % linkOneIn_ == 0) {
        (*entries)[entries->size() - 1 - (slots - k)] =
            evopic::Slot::variable(scope_ - 1 - static_cast<uint32_t>(rng_() % scope_));
      }
    }
  }

  void appendPoint(evopic::Program* program) {
    std::vector<evopic::Slot> entries{evopic::Slot::head(2)};
    for (int n = 0; n < 2; ++n)
      entries.push_back(evopic::Slot::value(static_cast<int>(rng_() % 64)));
    std::vector<evopic::Slot> colour{evopic::Slot::head(3)};
    for (int n = 0; n < 3; ++n)
      colour.push_back(evopic::Slot::value(static_cast<int>(rng_() % 256)));
    referToScope(&entries, 2);
    referToScope(&colour, 3);
    entries.insert(entries.end(), colour.begin(), colour.end());
    program->append(evopic::NodeKind::kPoint, entries.data(), static_cast<uint32_t>(entries.size()),
                    2);
  }

  void appendListObject(evopic::Program* program, unsigned subSize) {
    const bool isArea = rng_() % 2 == 0;
    const uint32_t vectors = rng_() % 3, slots = isArea ? 2 : 3;
    std::vector<evopic::Slot> entries;
    for (uint32_t i = 0; i < vectors; ++i) {
      entries.push_back(evopic::Slot::head(slots));
      for (uint32_t n = 0; n < slots; ++n) {
        entries.push_back(evopic::Slot::value(static_cast<int>(rng_() % 4)));
      }
      referToScope(&entries, slots);
    }
    ++scope_;
    append(program, subSize);
    --scope_;
    program->append(isArea ? evopic::NodeKind::kArea : evopic::NodeKind::kFunction, entries.data(),
                    static_cast<uint32_t>(entries.size()), vectors);
  }

  std::mt19937& rng_;
  unsigned linkOneIn_;
  uint32_t scope_ = 0;  // the Area/Function elements around
};

}  // namespace evopic::testsupport
