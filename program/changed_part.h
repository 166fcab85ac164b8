// The part of a program that an edit changed, found from the two arrays
// alone (program/Program.h): the smallest subtree of the program before
// whose replacement gives the program after, everything around it alike.
//
// Both arrays are in postfix order, and a node's kind fixes how many
// children it takes, so two programs that agree on a run of nodes at the
// start (the same nodes and entries, bit for bit) and on a run at the end
// (the same kinds and own entries; the lengths and counts of the elements
// above a change differ) differ only in one subtree between, which lies under
// the same elements in both. Its first node is at the same index in both.
#pragma once

#include <cstdint>

#include "program/Program.h"

namespace evopic {

struct ChangedPart {
  uint32_t first = 0;   // the first node of the subtree, in both programs
  uint32_t before = 0;  // its root in the program before
  uint32_t after = 0;   // its root in the program after
  // Where the part after is a Conc over the part before, alike (a join put
  // in), `added` is the Conc's other child and `kept` the child alike, in
  // the program after; where the part before is a Conc over the part after
  // (a join taken out), `removed` is the other child and `kept` the child
  // alike, in the program before. Only the other child changes cells.
  uint32_t added = Program::kNone, removed = Program::kNone, kept = Program::kNone;
  // The part is a Conc in both whose children changed places, alike: only
  // cells both children draw can change.
  bool swapped = false;
};

// The subtree of node i of a and that of node j of b are alike: the same
// elements with the same own entries, in the same places.
bool sameSubtree(const Program& a, uint32_t i, const Program& b, uint32_t j);

// REQUIRES: neither program is empty. Programs alike give a part of one node
// at most (the first, or the root); programs that share nothing give the
// roots.
ChangedPart changedPart(const Program& before, const Program& after);

}  // namespace evopic
