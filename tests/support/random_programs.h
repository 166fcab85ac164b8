// Random picture programs with loops and functions, built through the
// elements' interface, for checks of the flat array against the tree. Every
// variable slot reads the variable of an Area/Function around its element
// (never, from its list vectors, the element's own), or now and then no
// variable at all. The programs reach the corners the rules have: points at
// and past the edges of a small picture and at -1, vectors of one to six
// slots, loops over ranges in either order, of one pass, of 1000 and of more
// (drawn once), ranges whose span overflows, functions of fractional value,
// bounds and terms that read the variables of the loops around them, and
// constants past the 32-bit range.
//
// Ownership: make() returns a new program owned by the caller.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>

#include "program/Area.h"
#include "program/Conc.h"
#include "program/Function.h"
#include "program/Point.h"

namespace evopic::testsupport {

class RandomPrograms {
 public:
  // Points mostly inside a picture of side x side cells.
  explicit RandomPrograms(uint32_t seed, int side = 12)
      : rng_(seed), side_(side), linking_(below(4) != 0) {}

  // A program of about `size` elements (at least 1).
  PicturObject* make(unsigned size) {
    if (size <= 1) return makePoint();
    if (size == 2 || below(5) < 2) return makeListObject(size - 1);
    const unsigned leftSize = 1 + below(size - 2);
    PicturObject* left = make(leftSize);
    return new Conc(left, make(size - 1 - leftSize));
  }

  unsigned below(unsigned n) { return static_cast<unsigned>(rng_() % n); }
  int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

 private:
  // A vector's slots: constants, and some slots turned into references to
  // variables in scope (from the last slot down, which keeps the numbers of
  // the slots still to visit).
  void fill(Vector& v, int lo, int hi, unsigned linkOneIn) {
    for (unsigned n = 1; n <= v.getNumberOfValue(); ++n) v.setValueToValue(n, between(lo, hi));
    if (below(40) == 0 && v.getNumberOfValue() > 0) {
      // Past the 32-bit range: only changes of a value take a constant there.
      v.changeValueAbout(1, below(2) ? 2147483647 : -2147483647);
      v.changeValueAbout(1, below(2) ? 1000 : -1000);
    }
    // A program in four reads no variable at all.
    for (unsigned n = v.getNumberOfValue(); n >= 1 && linking_; --n) {
      if (below(linkOneIn) != 0) continue;
      if (below(25) == 0) {
        v.setValueToVariable(n, nullptr);
      } else if (!scope_.empty()) {
        v.setValueToVariable(n, scope_[below(static_cast<unsigned>(scope_.size()))]);
      }
    }
  }

  unsigned slotCount(unsigned usual) { return below(8) == 0 ? 1 + below(6) : usual; }

  PicturObject* makePoint() {
    Position position(slotCount(2));
    Color color(slotCount(3));
    fill(position, -2, side_ + 2, 3);
    fill(color, -3, 300, 6);
    return new Point(position, color);
  }

  UnderArea* makeRange(bool cheapSub) {
    UnderArea* v = new UnderArea();
    switch (below(24)) {
      case 0:  // more than 1000 numbers: drawn once
        v->setValueToValue(1, between(-3, 3));
        v->setValueToValue(2, between(1200, 5000));
        return v;
      case 1: {  // a span that overflows 32 bits, in either order
        const int low = -2147483647 + between(0, 2), high = 2147483647 - between(0, 2);
        const bool upward = below(2) == 0;
        v->setValueToValue(1, upward ? low : high);
        v->setValueToValue(2, upward ? high : low);
        return v;
      }
      case 2:  // 1000 numbers exactly, walked
        if (!cheapSub || areasAround_ != 0) break;
        v->setValueToValue(1, 999);
        v->setValueToValue(2, 0);
        return v;
      default:
        break;
    }
    fill(*v, -3, side_ + 2, 4);
    // Most loops run a few passes only, and loops deep in loops fewer, so
    // that drawing stays cheap.
    if (below(3) != 0 && v->getNumberOfValue() == 2) {
      const int64_t a = v->getValue(1);
      const int spread = areasAround_ < 2 ? 3 : 1;
      v->setValueToValue(
          2, static_cast<int>(std::clamp<int64_t>(a + between(-spread, spread), INT_MIN, INT_MAX)));
    }
    return v;
  }

  UnderFunction* makeTerm() {
    UnderFunction* v = new UnderFunction();
    fill(*v, -2, 4, 5);
    return v;
  }

  PicturObject* makeListObject(unsigned subSize) {
    const bool isArea = below(2) == 0;
    ListObject* element = isArea ? static_cast<ListObject*>(new Area()) : new Function();
    scope_.push_back(element->definedVariablePointer());
    areasAround_ += isArea;
    PicturObject* sub = make(subSize);
    areasAround_ -= isArea;
    scope_.pop_back();
    element->insertObject(sub);
    // The list vectors see only the variables around the element.
    const unsigned vectors = below(4) == 0 ? 0 : 1 + below(areasAround_ < 2 ? 3 : 1);
    for (unsigned i = 0; i < vectors; ++i) {
      if (isArea) {
        element->insertVector(makeRange(sub->kind() == GraphicObject::Kind::kPoint));
      } else {
        element->insertVector(makeTerm());
      }
    }
    return element;
  }

  std::mt19937 rng_;
  int side_;
  bool linking_;
  VariableList scope_;
  unsigned areasAround_ = 0;
};

}  // namespace evopic::testsupport
