// The structural edits of a picture program on the flat array
// (program/Program.h): the operations of the same names on the tree of
// elements, each with the same result, the same return value and the same
// no-op and wrap-around cases, numbered as program/numbering.h says. Each
// edit is a splice of the array (Program::splice), which counts the nodes on
// the path to the root again.
//
// Variables. A slot names its variable by an offset counted outward, so an
// edit that moves a subtree past an Area/Function rebinds the slots of the
// subtree that read something outside it (forEachEscape). Where the tree
// leaves a slot reading the variable of an element that no longer encloses it
// (an element cut out by force while its sub-object still reads it), the slot
// reads Program::kLeftBehind, which isScopeSound refuses.
//
// A part handed in (insertObjectInObject, overwriteObjectWithObject,
// insertObject) is copied; its variable slots must read Area/Function
// elements inside it or none, as every part that copy() gives does.
//
// Where the tree's result has no form as an array, the edit says so below.
// ("The tree" is the tree of element objects the program was once held as;
// its rules, quirks and wrap-arounds included, stay exactly, since seeded
// runs depend on them.)
// Nothing here keeps anything: the functions only read and change the
// programs given.
#pragma once

#include <cstdint>
#include <vector>

#include "program/Program.h"

namespace evopic {

// Calls visit(entry, depth) for every variable slot of the subtree of node
// at, depth being the number of Area/Function elements between the slot's
// element and at's parent (at counted when it encloses the element). One
// loop over the subtree, from its root down, with a stack of the elements
// open around the node: no recursion.
template <typename Visit>
void forEachVariableAtDepth(const Program& program, uint32_t at, Visit visit) {
  struct Open {
    uint32_t first;
    bool listObject;
  };
  std::vector<Open> open;
  uint32_t depth = 0;  // Area/Function elements open around node j
  const uint32_t first = program.firstOf(at);
  for (uint32_t j = at + 1; j-- > first;) {
    while (!open.empty() && open.back().first > j) {
      depth -= open.back().listObject ? 1 : 0;
      open.pop_back();
    }
    for (uint32_t e = program.firstSlot(j); e < program.slotEnd(j); ++e) {
      if (program.slot(e).isVariable()) visit(e, depth);
    }
    if (program.kind(j) != NodeKind::kPoint) {
      const bool listObject = isListObject(program.kind(j));
      open.push_back({program.firstOf(j), listObject});
      depth += listObject ? 1 : 0;
    }
  }
}

// Calls visit(entry, escape) for every variable slot of the subtree of node
// `at` that reads an Area/Function outside that subtree, escape 0 being the
// innermost one around `at`.
template <typename Visit>
void forEachEscape(const Program& program, uint32_t at, Visit visit) {
  forEachVariableAtDepth(program, at, [&](uint32_t e, uint32_t depth) {
    const uint32_t number = program.slot(e).number;
    if (number == kNoVariable || number == Program::kLeftBehind) return;
    if (number >= depth) visit(e, number - depth);
  });
}

// Whether every variable slot reads no variable or the variable of an
// Area/Function around its element (the tree's isScopeSound).
bool isScopeSound(const Program& program);

// first and second joined by a new Conc, first on the left: what the run
// makes where insertObjectInObject refuses. (A whole program wrapped in a new
// Area/Function is Program::append of that element: nothing is around the
// root, so no slot reads otherwise.)
Program join(const Program& first, const Program& second);
// The element at objectNumber and part joined by a new Conc in its place,
// part first (left) when elementFirst. False, and no change, where the
// number names no element (0, the root, past the end).
bool insertObjectInObject(Program& program, uint32_t objectNumber, const Program& part,
                          bool elementFirst);
// part in place of the element at objectNumber; false where the number
// names none.
bool overwriteObjectWithObject(Program& program, uint32_t objectNumber, const Program& part);
// Removes the child at an object point: its Conc gives way to the other
// child. The tree tries a Conc's left child with the number and, when that
// finds nothing, its right child with the number less the left child's
// object points and 2 (wrapping), at every Conc on the way; so does this.
// Where the Conc that loses a child is the root, the tree leaves a Conc with
// one child, which an array cannot hold; here the other child becomes the
// root, as the run's wrapper around the root makes it.
bool removeObject(Program& program, uint32_t objectPoint);
// Takes the Area/Function at movePoint out, its sub-object in its place,
// where nothing below it reads its variable; never the root.
bool removeElement(Program& program, uint32_t movePoint);
// As removeElement, and force lets the element go even where its sub-object
// reads its variable when it is a child of the root (the tree forces the
// root's direct children only); those slots then read kLeftBehind. Returns
// what the tree hands back: the element, over a copy of its former
// sub-object (the tree's element still points at it); empty where nothing
// is cut.
Program cutElement(Program& program, uint32_t movePoint, bool force);
// part as the sub-object of the root, where the root is an Area/Function.
bool insertObject(Program& program, const Program& part);
// Swaps the children of the Conc with the given in-order Conc number.
bool flipObjects(Program& program, uint32_t concNumber);
// The part at an object point, inside copies of the Area/Function elements
// around it (numbering.h, partAt); empty where the number names nothing.
Program copy(const Program& program, uint32_t objectPoint);
// The tree's copyElement gives the element alone, a Conc without children
// or an Area/Function without a sub-object, which no array can hold: the
// node it copies is elementToCopy (numbering.h). For a Point this is the
// point itself as a program.
Program copyElement(const Program& program, uint32_t objectNumber);
// Moves the Area/Function at movePoint `steps` levels, deeper for positive
// steps, outward for negative ones (program/moving_flat.cpp): the tree's
// moveElement called on the root, with its return value. The run calls it on
// a Function without list vectors around the root, which lets the root
// itself move; append one to the program for that, and take its sub-object
// afterwards. Slots left outside the scope of their variable read
// Program::kLeftBehind.
bool moveElement(Program& program, uint32_t movePoint, int steps);
// The tree's isDeletableElement of node i: an Area/Function whose sub-object
// never reads its variable. Points and Concs are not deletable.
bool isDeletableElement(const Program& program, uint32_t i);
// The tree asks whether an element has all its children; in an array every
// element has.
inline bool hasUnderAllObjects(const Program& /*program*/, uint32_t /*i*/) { return true; }

}  // namespace evopic
