// Conversion between a program as a tree of elements (PicturObject) and as
// one flat array (Program), both ways and exactly: the same text, counts and
// digest, and equality where the tree has it (variable slots compare by
// identity, and the two forms never share a variable).
//
// Ownership: programFromTree only reads the tree; treeFromProgram returns a
// new tree owned by the caller (released with deleteProgram).
#pragma once

#include <vector>

#include "program/PicturObject.h"
#include "program/Program.h"

namespace evopic {

// The array of the tree at root. False (and *out empty) when the tree cannot
// be one: an element lacks a child, or a variable slot reads a variable that
// no Area/Function around it defines. elements, when given, receives the
// tree's element of every node.
bool programFromTree(const PicturObject& root, Program* out,
                     std::vector<const PicturObject*>* elements = nullptr);

// A new tree of the array; null for an empty program.
PicturObject* treeFromProgram(const Program& program);

}  // namespace evopic
