// GrowingTree: the whole-picture program while it grows, one point at a time,
// at drawn object numbers. It takes exactly the shape that
// insertObjectInObject (program/structure_edits.h) gives on a Conc/Point
// program (and, where that refuses, a new Conc over the whole program with
// the point second), but finds an object number in O(log n) expected time
// instead of the depth of the program, which for this program grows with its
// number of points.
//
// How: the object numbers of a Conc/Point tree are the in-order ranks of its
// elements (a Conc's left sub-object first, then the Conc, then its right
// sub-object). Inserting at number k finds the element of rank k; when it is a
// Conc c, c's left sub-object L is replaced by a new Conc J of L and the point
// q, which puts two new elements into the in-order sequence: "J q" just before
// c (point second), or "q J" just before L's leftmost point (point first). The
// sequence lives in a treap (a randomly balanced search tree ordered by
// position, each node counting its subtree), so both the search by rank and
// the insertions cost O(log n). L's leftmost point is kept per left spine (a
// chain of elements joined by left-child links, which all share one leftmost
// point); the point-first insertion cuts a spine in two, and the shorter part
// is relabelled, which keeps that work small.
//
// The treap's balance comes from a private generator: the run's random
// numbers are not touched, and the shape of the program does not depend on it.
//
// A point is given by its entries (program/Program.h: the heads and slots of
// its position and its colour), which the tree keeps, copied, until
// release() builds the program as an array.
#pragma once

#include <cstdint>
#include <vector>

#include "program/Program.h"

namespace evopic {

class GrowingTree {
 public:
  explicit GrowingTree(const std::vector<Slot>& first);

  // As insertObjectInObject(program, k, point, pointFirst) on the program
  // built so far (program/structure_edits.h); the point is kept only when
  // this returns true.
  bool insertObjectInObject(uint32_t k, const std::vector<Slot>& point, bool pointFirst);
  // The whole program and the point under a new Conc, the point second.
  void joinAtTop(const std::vector<Slot>& point);
  // The program's number of objects (points and joins).
  uint32_t objects() const { return static_cast<uint32_t>(nodes_.size()); }
  // Builds the program; the tree is empty afterwards.
  Program release();

 private:
  static constexpr uint32_t kNone = UINT32_MAX;

  // One element of the program, which is also one entry of the in-order
  // sequence (the treap fields).
  struct Node {
    uint32_t entries = kNone, entryCount = 0;                 // a point's, in points_
    uint32_t left = kNone, right = kNone, parent = kNone;     // the program
    uint32_t spine = kNone;                                   // its left spine
    uint32_t tLeft = kNone, tRight = kNone, tParent = kNone;  // the treap
    uint32_t tSize = 1;
    uint64_t priority = 0;
  };

  bool isPoint(uint32_t at) const { return nodes_[at].left == kNone; }
  uint32_t newNode(uint32_t left, uint32_t right);
  // A point as a new element with a spine of its own.
  uint32_t newPointNode(const std::vector<Slot>& point);
  uint32_t newSpine(uint32_t leftmostPoint);
  // Makes J = Conc(sub, q) or Conc(q, sub) as the new child of parent (on its
  // left when onLeft) in place of sub, and puts J and q into the in-order
  // sequence.
  void join(uint32_t parent, bool onLeft, const std::vector<Slot>& point, bool pointFirst);
  // The point-first join below c cut c's spine at c: c and the elements above
  // it on the spine now lead down to q, the rest still to their old point.
  void cutSpine(uint32_t c, uint32_t q);
  void relabelUp(uint32_t from, uint32_t spine);
  void relabelDown(uint32_t from, uint32_t spine);

  // The treap over the in-order sequence.
  uint32_t treapSize(uint32_t at) const { return at == kNone ? 0 : nodes_[at].tSize; }
  uint32_t elementAt(uint32_t rank) const;
  // Puts element x just before element before (at the end when before is kNone).
  void insertBefore(uint32_t before, uint32_t x);
  void rotateUp(uint32_t x);

  std::vector<Node> nodes_;
  std::vector<Slot> points_;             // the entries of every point, one after another
  std::vector<uint32_t> spineLeftmost_;  // per spine, its leftmost point
  uint32_t root_ = kNone;
  uint32_t treapRoot_ = kNone;
  uint64_t state_ = 0x9E3779B97F4A7C15u;  // the treap's private generator
};

}  // namespace evopic
