// BoxWalk: finds the box of the cells a part of a program can draw
// (CellBox), from what is known of the variables the part reads.
//
// A coordinate slot is a constant or a variable. The variables that the
// elements inside the walked part define take known ranges: an Area's the
// numbers of its ranges, a Function's its one value when its terms are
// known. A variable defined outside the part is, as the walk was asked to
// take it, either unknown (kOpen: the coordinate may be anything, and open()
// turns true) or the value it holds now (kCurrent: while the part is being
// drawn, the elements around it have set it), or given beforehand with
// enter(), outermost first.
//
// Parts whose kept box (PicturObject::Counts) is not open are not walked,
// unless the walk was asked to trust no kept box.
// The walk holds no pointer to a program between calls.
#pragma once

#include <utility>
#include <vector>

#include "program/PicturObject.h"

class ListObject;

class BoxWalk {
 public:
  enum class Outer { kOpen, kCurrent };

  // keptBoxes false walks every element, trusting no kept box (for the
  // counts taken afresh, which check the kept ones).
  explicit BoxWalk(Outer outer, bool keptBoxes = true) : outer_(outer), keptBoxes_(keptBoxes) {}

  // The box of element where it stands.
  CellBox boxOf(const PicturObject& element);
  // The box of a Point, an Area or a Function from its own parts, without
  // its kept counts (for the element counting them).
  CellBox boxOfParts(const PicturObject& element);
  // Whether some coordinate met read a variable of which nothing was known.
  bool open() const { return open_; }

  // The variable of element takes its known values for the walks that follow
  // until leave(); element must enclose what is walked next.
  void enter(const ListObject& element);
  void leave() { known_.pop_back(); }
  // Forgets every entered variable and the open mark.
  void reset() {
    known_.clear();
    open_ = false;
  }

 private:
  // Values a slot may have: [lo, hi], or anything when not known; open when
  // not known for want of a variable from outside the walk (kOpen).
  struct Range {
    double lo = 0, hi = 0;
    bool known = false;
    bool open = false;
  };
  Range valueOf(double* variable);
  Range slotRange(const Vector& vector, unsigned slot);
  Range variableRange(const ListObject& element);
  CellBox listBox(const ListObject& element);

  Outer outer_;
  bool keptBoxes_;
  bool open_ = false;
  std::vector<std::pair<const double*, Range>> known_;
};

// Whether element, about to be drawn where it stands (the elements around it
// have set their variables), can draw nothing inside region: its kept box
// misses region, or, for a small part whose kept box is open, the box of
// what it draws with the variables as they are now.
bool drawsNothingIn(const PicturObject& element, const CellBox& region);
