// changedPart (program/changed_part.h): the runs the two arrays agree on at
// the start and at the end, then the smallest subtree of the program before
// that holds what lies between, taken upward until the program after has a
// subtree over the same first node there.
#include "program/changed_part.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace evopic {

namespace {

// The number of leading elements alike, byte for byte, of two arrays: whole
// blocks compared at once, then the first block that differs halved until
// one element is left.
template <typename T>
uint32_t alikeAtStart(const T* a, const T* b, uint32_t n) {
  constexpr uint32_t kBlock = 64;
  uint32_t i = 0;
  while (i + kBlock <= n && std::memcmp(a + i, b + i, kBlock * sizeof(T)) == 0) i += kBlock;
  uint32_t rest = std::min(kBlock, n - i);  // a difference lies in [i, i + rest), if any
  if (std::memcmp(a + i, b + i, rest * sizeof(T)) == 0) return i + rest;
  while (rest > 1) {
    const uint32_t half = rest / 2;
    if (std::memcmp(a + i, b + i, half * sizeof(T)) == 0) {
      i += half;
      rest -= half;
    } else {
      rest = half;
    }
  }
  return i;
}

// The same for the trailing elements of arrays of na and nb elements.
template <typename T>
uint32_t alikeAtEnd(const T* a, uint32_t na, const T* b, uint32_t nb) {
  constexpr uint32_t kBlock = 64;
  const uint32_t n = std::min(na, nb);
  const T* ea = a + na;
  const T* eb = b + nb;
  uint32_t k = 0;
  while (k + kBlock <= n &&
         std::memcmp(ea - k - kBlock, eb - k - kBlock, kBlock * sizeof(T)) == 0) {
    k += kBlock;
  }
  uint32_t rest = std::min(kBlock, n - k);
  if (std::memcmp(ea - k - rest, eb - k - rest, rest * sizeof(T)) == 0) return k + rest;
  while (rest > 1) {
    const uint32_t half = rest / 2;
    if (std::memcmp(ea - k - half, eb - k - half, half * sizeof(T)) == 0) {
      k += half;
      rest -= half;
    } else {
      rest = half;
    }
  }
  return k;
}

// The node whose own entries hold entry e (the last node whose first entry
// is at or before e).
uint32_t ownerOf(const Program& p, uint32_t e) {
  uint32_t lo = 0, hi = p.size();
  while (hi - lo > 1) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (p.firstSlot(mid) <= e) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

}  // namespace

bool sameSubtree(const Program& a, uint32_t i, const Program& b, uint32_t j) {
  const uint32_t length = a.node(i).length;
  if (b.node(j).length != length) return false;
  const uint32_t fa = i - length, fb = j - length;
  // The same entries and, node by node, the same kinds, lengths and numbers
  // of vectors: then every node has the same own entries (its vectors in
  // turn), and so the same counts, which follow from them.
  const uint32_t entries = a.slotEnd(i) - a.firstSlot(fa);
  if (b.slotEnd(j) - b.firstSlot(fb) != entries ||
      std::memcmp(a.slotData() + a.firstSlot(fa), b.slotData() + b.firstSlot(fb),
                  size_t{entries} * sizeof(Slot)) != 0) {
    return false;
  }
  const Node* x = &a.node(fa);
  const Node* y = &b.node(fb);
  for (uint32_t k = 0; k <= length; ++k) {
    if (x[k].kind != y[k].kind || x[k].length != y[k].length || x[k].vectors != y[k].vectors) {
      return false;
    }
  }
  return true;
}

ChangedPart changedPart(const Program& before, const Program& after) {
  const uint32_t na = before.size(), nb = after.size();
  const uint32_t common = std::min(na, nb);
  // The run at the start: a node there has its whole subtree there, so its
  // node is alike byte for byte, lengths and counts too; and its entries.
  uint32_t prefix = alikeAtStart(&before.node(0), &after.node(0), common);
  const uint32_t entriesAlike = alikeAtStart(before.slotData(), after.slotData(),
                                             std::min(before.slotCount(), after.slotCount()));
  if (entriesAlike < before.slotCount() && entriesAlike < after.slotCount()) {
    prefix =
        std::min(prefix, std::min(ownerOf(before, entriesAlike), ownerOf(after, entriesAlike)));
  }
  // The last node of the run holds its entries up to the next node's first,
  // or, the last of its program, to the end: alike only where both end alike.
  if (prefix > 0 && before.slotEnd(prefix - 1) != after.slotEnd(prefix - 1)) --prefix;
  // The run at the end: the same kinds and own entries (the entries at the
  // end alike as a block).
  const uint32_t entriesAtEnd =
      alikeAtEnd(before.slotData(), before.slotCount(), after.slotData(), after.slotCount());
  // The nodes after a node of the run hold the same numbers of entries in
  // both, so its own entries are alike where its entries to the end are as
  // many in both and lie within the entries alike at the end.
  uint32_t suffix = 0;
  const Node* x = &before.node(0) + na;
  const Node* y = &after.node(0) + nb;
  const uint32_t countA = before.slotCount(), countB = after.slotCount();
  while (suffix < common - prefix) {
    --x;
    --y;
    const uint32_t tail = countA - x->firstSlot;
    if (x->kind != y->kind || x->vectors != y->vectors || tail != countB - y->firstSlot ||
        tail > entriesAtEnd) {
      break;
    }
    ++suffix;
  }
  // What lies between in the program before: nodes lo..hi; where the program
  // after only adds nodes, the node before the place they go.
  uint32_t lo, hi;
  if (prefix + suffix < na) {
    lo = prefix;
    hi = na - suffix - 1;
  } else {
    lo = hi = prefix == 0 ? 0 : std::min(prefix - 1, na - 1);
  }
  // From the root down to the smallest subtree over lo..hi.
  std::vector<uint32_t> path{before.root()};
  for (;;) {
    const uint32_t y = path.back();
    const NodeKind kind = before.kind(y);
    if (kind == NodeKind::kPoint) break;
    uint32_t next = Program::kNone;
    if (kind == NodeKind::kConc) {
      for (const uint32_t c : {before.leftOf(y), before.rightOf(y)}) {
        if (before.firstOf(c) <= lo && c >= hi) next = c;
      }
    } else if (before.firstOf(y - 1) <= lo && y - 1 >= hi) {
      next = y - 1;
    }
    if (next == Program::kNone) break;
    path.push_back(next);
  }
  // Upward until the program after holds a subtree over the same nodes
  // around: at the latest at the roots.
  const int64_t shift = int64_t{nb} - na;
  ChangedPart part{0, before.root(), after.root()};
  for (size_t k = path.size(); k-- > 0;) {
    const uint32_t x = path[k];
    const int64_t y = int64_t{x} + shift;
    const uint32_t first = before.firstOf(x);
    if (y >= first && y < nb && after.firstOf(static_cast<uint32_t>(y)) == first) {
      part = {first, x, static_cast<uint32_t>(y)};
      break;
    }
  }
  // A join put in over the part, or taken out from over it. A subtree at
  // the same place in both that ends inside the run at the start is alike
  // without a look (the join put in after a part, the usual case).
  const auto alike = [&](uint32_t i, uint32_t j) {
    return (i == j && i < prefix) || sameSubtree(before, i, after, j);
  };
  if (after.kind(part.after) == NodeKind::kConc) {
    const uint32_t left = after.leftOf(part.after), right = after.rightOf(part.after);
    if (alike(part.before, left)) {
      part.added = right;
      part.kept = left;
    } else if (alike(part.before, right)) {
      part.added = left;
      part.kept = right;
    }
  }
  if (part.added == Program::kNone && before.kind(part.before) == NodeKind::kConc &&
      after.kind(part.after) == NodeKind::kConc && part.before == part.after) {
    // Children that changed places (a swap keeps the nodes' number).
    const uint32_t l = before.leftOf(part.before), r = before.rightOf(part.before);
    const uint32_t l2 = after.leftOf(part.after), r2 = after.rightOf(part.after);
    if (sameSubtree(before, l, after, r2) && sameSubtree(before, r, after, l2)) {
      part.swapped = true;
      return part;
    }
  }
  if (part.added == Program::kNone && before.kind(part.before) == NodeKind::kConc) {
    const uint32_t left = before.leftOf(part.before), right = before.rightOf(part.before);
    if (alike(left, part.after)) {
      part.removed = right;
      part.kept = left;
    } else if (alike(right, part.after)) {
      part.removed = left;
      part.kept = right;
    }
  }
  return part;
}

}  // namespace evopic
