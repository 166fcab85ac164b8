// The cells where an edited copy of a program can draw otherwise than the
// program it was copied from.
//
// The copy and its source are walked side by side from the root. Elements that
// are copies of their counterpart and that no operation went through since
// (PicturObject::copiedFrom, changedSinceCopy) draw alike and are passed over;
// points are compared by their slots. Where the two differ, the cells are the
// boxes of the differing parts on both sides, taken with what is known of the
// variables of the elements around them; where one side is the other with a
// part joined to it or taken away, only that part's box.
#pragma once

#include "program/PicturObject.h"

// REQUIRES: source is unchanged since copy was copied from it, and every
// variable slot of both refers to an element around it.
CellBox changedCells(const PicturObject& copy, const PicturObject& source);
