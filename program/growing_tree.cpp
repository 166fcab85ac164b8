#include "program/growing_tree.h"

namespace evopic {

GrowingTree::GrowingTree(const std::vector<Slot>& first) {
  root_ = newPointNode(first);
  insertBefore(kNone, root_);
}

uint32_t GrowingTree::newNode(uint32_t left, uint32_t right) {
  // splitmix64: any well-mixed sequence balances the treap.
  state_ += 0x9E3779B97F4A7C15u;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  Node node;
  node.left = left;
  node.right = right;
  node.priority = z ^ (z >> 31);
  nodes_.push_back(node);
  return static_cast<uint32_t>(nodes_.size() - 1);
}

uint32_t GrowingTree::newPointNode(const std::vector<Slot>& point) {
  const uint32_t at = newNode(kNone, kNone);
  nodes_[at].entries = static_cast<uint32_t>(points_.size());
  nodes_[at].entryCount = static_cast<uint32_t>(point.size());
  points_.insert(points_.end(), point.begin(), point.end());
  nodes_[at].spine = newSpine(at);
  return at;
}

uint32_t GrowingTree::newSpine(uint32_t leftmostPoint) {
  spineLeftmost_.push_back(leftmostPoint);
  return static_cast<uint32_t>(spineLeftmost_.size() - 1);
}

bool GrowingTree::insertObjectInObject(uint32_t k, const std::vector<Slot>& point,
                                       bool pointFirst) {
  if (isPoint(root_)) return false;
  const uint32_t total = objects();
  // Past the last object the walk follows the right edge of the program down
  // to a point; exactly one past it names the root's right sub-object.
  if (k > total) return false;
  if (k == total) {
    join(root_, false, point, pointFirst);
    return true;
  }
  const uint32_t c = elementAt(k);
  if (isPoint(c)) return false;
  join(c, true, point, pointFirst);
  return true;
}

void GrowingTree::joinAtTop(const std::vector<Slot>& point) {
  const uint32_t q = newPointNode(point);
  const uint32_t top = newNode(root_, q);
  nodes_[top].spine = nodes_[root_].spine;
  nodes_[root_].parent = top;
  nodes_[q].parent = top;
  insertBefore(kNone, top);
  insertBefore(kNone, q);
  root_ = top;
}

void GrowingTree::join(uint32_t parent, bool onLeft, const std::vector<Slot>& point,
                       bool pointFirst) {
  const uint32_t sub = onLeft ? nodes_[parent].left : nodes_[parent].right;
  const uint32_t q = newPointNode(point);
  const uint32_t j = pointFirst ? newNode(q, sub) : newNode(sub, q);
  (onLeft ? nodes_[parent].left : nodes_[parent].right) = j;
  nodes_[j].parent = parent;
  nodes_[sub].parent = j;
  nodes_[q].parent = j;

  if (!pointFirst) {
    // In order: sub, J, q, then what followed sub: the parent when sub is
    // its left sub-object, the end of the program when it is the root's right.
    const uint32_t next = onLeft ? parent : kNone;
    insertBefore(next, j);
    insertBefore(next, q);
    nodes_[j].spine = nodes_[sub].spine;  // J leads down to where sub did
    return;
  }
  // In order: q, J, then sub, which begins with its leftmost point.
  const uint32_t leftmost = spineLeftmost_[nodes_[sub].spine];
  insertBefore(leftmost, q);
  insertBefore(leftmost, j);
  nodes_[j].spine = nodes_[q].spine;
  if (onLeft) cutSpine(parent, q);
}

void GrowingTree::cutSpine(uint32_t c, uint32_t q) {
  const uint32_t spine = nodes_[c].spine;
  const uint32_t lower = nodes_[nodes_[c].left].right;  // the old left sub-object
  // Walk the upper part (c and the elements above it on the spine) and the
  // lower part (down from the old sub-object) in step; the first to end is the
  // shorter, and only it is relabelled.
  uint32_t up = c;
  uint32_t down = lower;
  for (;;) {
    const uint32_t above = nodes_[up].parent;
    if (above == kNone || nodes_[above].left != up) {
      // The upper part, with J and q, gets a spine of its own that leads to q.
      const uint32_t upper = newSpine(q);
      relabelUp(c, upper);
      nodes_[nodes_[c].left].spine = upper;
      nodes_[q].spine = upper;
      return;
    }
    up = above;
    if (isPoint(down)) {
      // The lower part keeps its point under a spine of its own.
      relabelDown(lower, newSpine(spineLeftmost_[spine]));
      spineLeftmost_[spine] = q;
      nodes_[nodes_[c].left].spine = spine;
      nodes_[q].spine = spine;
      return;
    }
    down = nodes_[down].left;
  }
}

void GrowingTree::relabelUp(uint32_t from, uint32_t spine) {
  for (uint32_t at = from;;) {
    nodes_[at].spine = spine;
    const uint32_t above = nodes_[at].parent;
    if (above == kNone || nodes_[above].left != at) return;
    at = above;
  }
}

void GrowingTree::relabelDown(uint32_t from, uint32_t spine) {
  for (uint32_t at = from;; at = nodes_[at].left) {
    nodes_[at].spine = spine;
    if (isPoint(at)) return;
  }
}

// The treap ----------------------------------------------------------------

uint32_t GrowingTree::elementAt(uint32_t rank) const {
  uint32_t at = treapRoot_;
  for (;;) {
    const uint32_t before = treapSize(nodes_[at].tLeft);
    if (rank == before) return at;
    if (rank < before) {
      at = nodes_[at].tLeft;
    } else {
      rank -= before + 1;
      at = nodes_[at].tRight;
    }
  }
}

void GrowingTree::insertBefore(uint32_t before, uint32_t x) {
  if (treapRoot_ == kNone) {
    treapRoot_ = x;
    return;
  }
  // x becomes the right child of the last element before it, or the left
  // child of `before` when nothing in its subtree comes first.
  uint32_t at;
  bool asLeft = false;
  if (before != kNone && nodes_[before].tLeft == kNone) {
    at = before;
    asLeft = true;
  } else {
    at = before == kNone ? treapRoot_ : nodes_[before].tLeft;
    while (nodes_[at].tRight != kNone) at = nodes_[at].tRight;
  }
  (asLeft ? nodes_[at].tLeft : nodes_[at].tRight) = x;
  nodes_[x].tParent = at;
  for (uint32_t p = at; p != kNone; p = nodes_[p].tParent) ++nodes_[p].tSize;
  while (nodes_[x].tParent != kNone && nodes_[nodes_[x].tParent].priority < nodes_[x].priority) {
    rotateUp(x);
  }
}

void GrowingTree::rotateUp(uint32_t x) {
  const uint32_t p = nodes_[x].tParent;
  const uint32_t g = nodes_[p].tParent;
  if (nodes_[p].tLeft == x) {
    const uint32_t b = nodes_[x].tRight;
    nodes_[p].tLeft = b;
    if (b != kNone) nodes_[b].tParent = p;
    nodes_[x].tRight = p;
  } else {
    const uint32_t b = nodes_[x].tLeft;
    nodes_[p].tRight = b;
    if (b != kNone) nodes_[b].tParent = p;
    nodes_[x].tLeft = p;
  }
  nodes_[p].tParent = x;
  nodes_[x].tParent = g;
  if (g == kNone) {
    treapRoot_ = x;
  } else if (nodes_[g].tLeft == p) {
    nodes_[g].tLeft = x;
  } else {
    nodes_[g].tRight = x;
  }
  nodes_[p].tSize = 1 + treapSize(nodes_[p].tLeft) + treapSize(nodes_[p].tRight);
  nodes_[x].tSize = 1 + treapSize(nodes_[x].tLeft) + treapSize(nodes_[x].tRight);
}

// Building the program -------------------------------------------------------

Program GrowingTree::release() {
  // Post-order without recursion, left before right: the array's order (an
  // insertion gives an older node a newer child, so the order of making is
  // no help).
  Program program;
  struct Frame {
    uint32_t at;
    bool childrenDone;
  };
  std::vector<Frame> pending{{root_, false}};
  while (!pending.empty()) {
    const Frame f = pending.back();
    const Node& node = nodes_[f.at];
    if (isPoint(f.at)) {
      program.append(NodeKind::kPoint, points_.data() + node.entries, node.entryCount, 2);
      pending.pop_back();
    } else if (f.childrenDone) {
      program.append(NodeKind::kConc, nullptr, 0, 0);
      pending.pop_back();
    } else {
      pending.back().childrenDone = true;
      pending.push_back({node.right, false});
      pending.push_back({node.left, false});
    }
  }
  nodes_.clear();
  points_.clear();
  spineLeftmost_.clear();
  root_ = treapRoot_ = kNone;
  return program;
}

}  // namespace evopic
