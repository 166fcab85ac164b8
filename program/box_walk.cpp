#include "program/box_walk.h"

#include <algorithm>
#include <cstdint>

#include "program/Area.h"
#include "program/Function.h"
#include "program/Point.h"
#include "vector/numeric.h"

namespace {

constexpr int64_t kOutside = -(int64_t{1} << 31);

// The coordinates a value in [lo, hi] gives when drawn (truncated to 64 bits,
// low 32 bits kept) as the range [*from, *to]; false when every one of them
// lies outside every picture.
bool coordinatesOf(double lo, double hi, uint32_t* from, uint32_t* to) {
  const int64_t a = evopic::truncToInt64(lo);
  const int64_t b = evopic::truncToInt64(hi);
  if (a == b) {
    *from = *to = static_cast<uint32_t>(a);
    return true;
  }
  // Values from -2^31 to -1 land at 2^31 and above; lower ones wrap around.
  if (a < kOutside || b > int64_t{UINT32_MAX}) {
    *from = 0;
    *to = UINT32_MAX;
    return true;
  }
  if (b < 0) return false;
  *from = static_cast<uint32_t>(std::max<int64_t>(a, 0));
  *to = static_cast<uint32_t>(b);
  return true;
}

}  // namespace

BoxWalk::Range BoxWalk::valueOf(double* variable) {
  if (variable == nullptr) return {0, 0, true};  // reads as 0
  for (auto it = known_.rbegin(); it != known_.rend(); ++it) {
    if (it->first == variable) return it->second;
  }
  if (outer_ == Outer::kCurrent) return {*variable, *variable, true};
  return {0, 0, false, true};
}

BoxWalk::Range BoxWalk::slotRange(const Vector& vector, unsigned slot) {
  // A slot missing from a vector read back from a shorter text reads as 0.
  if (slot >= vector.getNumberOfSlots()) return {0, 0, true};
  const VectorSlot& s = vector.slot(slot);
  if (s.isValue) return {s.constant, s.constant, true};
  return valueOf(s.variable);
}

BoxWalk::Range BoxWalk::variableRange(const ListObject& element) {
  const ListObject::VectorList& vectors = *element.getVectorList();
  if (element.kind() == GraphicObject::Kind::kFunction) {
    // One value, computed as drawing computes it, when every slot holds its
    // value now: a constant, or (kCurrent) a variable from outside the walk.
    bool known = true;
    bool open = false;
    for (const Vector* v : vectors) {
      for (unsigned i = 0; i < v->getNumberOfSlots(); ++i) {
        const VectorSlot& s = v->slot(i);
        if (s.isValue || s.variable == nullptr) continue;
        const auto entered = std::find_if(known_.begin(), known_.end(),
                                          [&](const auto& e) { return e.first == s.variable; });
        if (entered != known_.end()) {
          known = false;
          open = open || entered->second.open;
        } else if (outer_ == Outer::kOpen) {
          known = false;
          open = true;
        }
      }
    }
    if (!known) return {0, 0, false, open};
    const double x = static_cast<const Function&>(element).computeValue();
    return {x, x, true};
  }
  // An Area: every number of every range (a long range is drawn once, at a
  // bound, which lies among them too).
  Range all;
  for (const Vector* v : vectors) {
    const Range a = slotRange(*v, 1);
    const Range b = slotRange(*v, 0);
    if (!a.known || !b.known) return {0, 0, false, a.open || b.open};
    const double lo = std::min(evopic::truncToInt32(a.lo), evopic::truncToInt32(b.lo));
    const double hi = std::max(evopic::truncToInt32(a.hi), evopic::truncToInt32(b.hi));
    if (!all.known) {
      all = {lo, hi, true};
    } else {
      all.lo = std::min(all.lo, lo);
      all.hi = std::max(all.hi, hi);
    }
  }
  return all;
}

void BoxWalk::enter(const ListObject& element) {
  const Range range = variableRange(element);
  known_.emplace_back(element.definedVariablePointer(), range);
}

CellBox BoxWalk::listBox(const ListObject& element) {
  const PicturObject* sub = element.getNext(true);
  // An Area without ranges draws nothing.
  if (!sub || (element.kind() == GraphicObject::Kind::kArea && element.getVectorList()->empty())) {
    return CellBox();
  }
  enter(element);
  const CellBox box = boxOf(*sub);
  leave();
  return box;
}

CellBox BoxWalk::boxOfParts(const PicturObject& element) {
  if (element.kind() != GraphicObject::Kind::kPoint) {
    return listBox(static_cast<const ListObject&>(element));
  }
  const Position& position = static_cast<const Point&>(element).getPosition();
  CellBox box;
  for (unsigned k = 0; k < 4; ++k) {
    box.lo[k] = box.hi[k] = 0;
    if (k >= position.getNumberOfSlots()) continue;
    const Range r = slotRange(position, k);
    open_ = open_ || r.open;
    if (!r.known) {
      box.hi[k] = UINT32_MAX;
    } else if (!coordinatesOf(r.lo, r.hi, &box.lo[k], &box.hi[k])) {
      return CellBox();
    }
  }
  return box;
}

CellBox BoxWalk::boxOf(const PicturObject& element) {
  if (element.kind() == GraphicObject::Kind::kPoint) return boxOfParts(element);
  if (keptBoxes_) {
    const PicturObject::Counts& counts = element.getCounts();
    if (!counts.openBox) return counts.box;
  }
  if (!element.isConc()) return listBox(static_cast<const ListObject&>(element));
  CellBox box;
  for (const bool first : {true, false}) {
    if (const PicturObject* child = element.getNext(first)) box.add(boxOf(*child));
  }
  return box;
}

bool drawsNothingIn(const PicturObject& element, const CellBox& region) {
  const PicturObject::Counts& counts = element.getCounts();
  if (!counts.box.meets(region)) return true;
  // Walking a large part for its box would cost about what drawing it does.
  constexpr unsigned kLargestWalked = 32;
  if (!counts.openBox || counts.objects > kLargestWalked) return false;
  static thread_local BoxWalk now(BoxWalk::Outer::kCurrent);
  now.reset();
  return !now.boxOf(element).meets(region);
}
