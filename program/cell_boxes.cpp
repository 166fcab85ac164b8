// Cell boxes (program/cell_boxes.h): a walk from the root down that follows
// the ranges of the variables, boxes for the points, and boxes for the
// elements above them from their children's. No recursion: a program may be
// far deeper than a thread's stack. (drawInBox lives with the drawing, in
// program_drawing.cpp.)
#include "program/cell_boxes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "program/slot_values.h"
#include "vector/numeric.h"

namespace evopic {

namespace {

constexpr int64_t kInt32Low = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32High = std::numeric_limits<int32_t>::max();

// The range of what a variable slot reads (0 where it reads none in scope).
ValueRange variableRange(const Slot& s, const std::vector<ValueRange>& around) {
  if (s.number >= around.size()) return {};
  return around[around.size() - 1 - s.number];
}

// The whole numbers bound k of a range can be: its value cut to 32 bits, as
// boundOf cuts it. The cut is monotone, so a range of values gives the range
// of their cuts.
void boundRange(const Slot* head, uint32_t k, const std::vector<ValueRange>& around, int64_t* lo,
                int64_t* hi) {
  if (k >= head->number) {
    *lo = *hi = 0;
    return;
  }
  const Slot& s = head[1 + k];
  if (s.isValue()) {
    *lo = *hi = truncToInt32(s.constant);
    return;
  }
  const ValueRange r = variableRange(s, around);
  if (r.any) {
    *lo = kInt32Low;
    *hi = kInt32High;
    return;
  }
  *lo = std::clamp(r.lo, kInt32Low, kInt32High);
  *hi = std::clamp(r.hi, kInt32Low, kInt32High);
}

// The range of the variable of the Area/Function at node i, the variables
// around it in `around`.
ValueRange ownRange(const Program& program, uint32_t i, const std::vector<ValueRange>& around) {
  const Node& n = program.node(i);
  const Slot* own = program.slotData() + n.firstSlot;
  if (n.kind == NodeKind::kFunction) {
    // Constant terms give one value; any other term can give any.
    for (uint32_t e = n.firstSlot; e < program.slotEnd(i); ++e) {
      if (program.slot(e).isVariable()) return {0, 0, true};
    }
    const double x = functionValue(own, n.vectors, nullptr, 0);
    if (std::isnan(x)) return {0, 0, true};
    const int64_t t = truncToInt64(x);
    return {t, t, false};
  }
  // Every pass lies between the least and the greatest bound of its range
  // (a capped range takes its second bound).
  ValueRange r{0, 0, false};
  bool first = true;
  for (uint32_t k = 0; k < n.vectors; ++k, own += own->number + 1) {
    int64_t lo0, hi0, lo1, hi1;
    boundRange(own, 0, around, &lo0, &hi0);
    boundRange(own, 1, around, &lo1, &hi1);
    const int64_t lo = std::min(lo0, lo1), hi = std::max(hi0, hi1);
    r.lo = first ? lo : std::min(r.lo, lo);
    r.hi = first ? hi : std::max(r.hi, hi);
    first = false;
  }
  return r;
}

// The coordinates a position slot can give, cut as drawing cuts them.
void coordinateRange(const Slot& s, const std::vector<ValueRange>& around, uint32_t* lo,
                     uint32_t* hi) {
  if (s.isValue()) {
    *lo = *hi = static_cast<uint32_t>(truncToInt64(s.constant));
    return;
  }
  const ValueRange r = variableRange(s, around);
  if (r.any || r.lo < 0 || r.hi > int64_t{UINT32_MAX}) {
    *lo = 0;
    *hi = UINT32_MAX;
    return;
  }
  *lo = static_cast<uint32_t>(r.lo);
  *hi = static_cast<uint32_t>(r.hi);
}

CellBox pointBox(const Program& program, uint32_t i, const std::vector<ValueRange>& around) {
  const Slot* own = program.slotData() + program.firstSlot(i);
  const uint32_t used = std::min(own->number, 4u);
  uint32_t lo[2] = {0, 0}, hi[2] = {0, 0};
  for (uint32_t k = 0; k < std::min(used, 2u); ++k)
    coordinateRange(own[1 + k], around, &lo[k], &hi[k]);
  return CellBox::of(lo[0], hi[0], lo[1], hi[1]);
}

}  // namespace

void rangesAbove(const Program& program, uint32_t at, std::vector<ValueRange>* around,
                 std::vector<uint32_t>* path) {
  around->clear();
  path->clear();
  uint32_t y = program.root();
  for (;;) {
    path->push_back(y);
    if (y == at) return;
    const NodeKind kind = program.kind(y);
    if (kind == NodeKind::kPoint) return;  // at lies in no subtree below: not reached
    if (kind == NodeKind::kConc) {
      const uint32_t right = program.rightOf(y);
      y = at >= program.firstOf(right) ? right : program.leftOf(y);
    } else {
      around->push_back(ownRange(program, y, *around));
      y = y - 1;
    }
  }
}

void subtreeBoxes(const Program& program, uint32_t at, const std::vector<ValueRange>& around,
                  CellBox* boxes) {
  const uint32_t first = program.firstOf(at);
  // From at down, in reverse array order: every element is met before the
  // elements below it, so the ranges of the elements above a node are on
  // the stack when it is reached (each with the first node of its subtree).
  std::vector<ValueRange> ranges(around);
  std::vector<uint32_t> firsts;
  for (uint32_t i = at + 1; i-- > first;) {
    while (!firsts.empty() && firsts.back() > i) {
      firsts.pop_back();
      ranges.pop_back();
    }
    const NodeKind kind = program.kind(i);
    if (kind == NodeKind::kPoint) {
      boxes[i] = pointBox(program, i, ranges);
    } else if (kind != NodeKind::kConc) {
      const ValueRange r = ownRange(program, i, ranges);
      ranges.push_back(r);
      firsts.push_back(program.firstOf(i));
    }
  }
  // Children before their elements.
  for (uint32_t i = first; i <= at; ++i) reunite(program, i, boxes);
}

void cellBoxesOf(const Program& program, std::vector<CellBox>* boxes) {
  boxes->assign(program.size(), CellBox{});
  if (program.empty()) return;
  subtreeBoxes(program, program.root(), {}, boxes->data());
}

}  // namespace evopic
