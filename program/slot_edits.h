// The edits of slots and list vectors on a flat program (program/Program.h):
// the numbered slot operations of the elements, applied to a whole program,
// the list vector edits of the Area/Function elements, and the questions of
// which slots read a variable. Each applies its rule to the whole program,
// with the numbers that name nothing as numbering.h counts them, and counts the path from the root
// to the changed element again.
//
// Variables are named as numbering.h names them: by the node of the
// Area/Function that defines them, Program::kNone for none (a slot that reads
// no variable). A slot can only read an Area/Function around its element
// (for the list vectors of an Area/Function, one around that element), since
// it names that element by how far out it lies. An edit that would make a
// slot read any other variable, which would break the rule that every
// variable a slot reads encloses it, is refused: the numbered ones give
// false and change nothing, the count form leaves such a slot as it is.
//
// Nothing here keeps anything; a path given to a function must lead from the
// root to a node of the program as it is.
#pragma once

#include <cstdint>

#include "program/Program.h"
#include "program/numbering.h"

namespace evopic {

// The nodes from the root down to node i, the root first. REQUIRES: i is a
// node of the program.
Path pathTo(const Program& program, uint32_t i);

// Numbered slots, counted from the root (value numbers or variable numbers).
// Each gives false, and changes nothing, where the number names no slot of
// its kind.
//
// The n-th value slot's constant becomes value.
bool setValueToValue(Program& program, uint32_t valueNumber, int value);
// The n-th value slot becomes a variable slot that reads variable.
bool setValueToVariable(Program& program, uint32_t valueNumber, uint32_t variable);
// The n-th variable slot reads variable.
bool setVariableToVariable(Program& program, uint32_t variableNumber, uint32_t variable);
// The n-th variable slot becomes a value slot holding value.
bool setVariableToValue(Program& program, uint32_t variableNumber, int value);
// Adds difference to the n-th value slot's constant.
bool changeValueAbout(Program& program, uint32_t valueNumber, int difference);

// Every variable slot of the subtree at path.back() (its own list vectors and
// those of every element below it included) that reads oldVariable reads
// newVariable instead; returns how many did (unsigned, wrapping). kNone as oldVariable names the
// slots that read none; a slot whose offset lies past the elements around it reads a variable that
// is no longer in the program, which no variable named here matches.
uint32_t setVariableToVariable(Program& program, const Path& path, uint32_t oldVariable,
                               uint32_t newVariable);
// Whether a variable slot of the subtree at path.back() reads variable.
bool isUsedVariable(const Program& program, const Path& path, uint32_t variable);
// Whether an own slot of path.back() reads variable: a Point's position or
// colour, an Area's or Function's own list vectors; a Conc has none.
bool isUsedVariableInElement(const Program& program, const Path& path, uint32_t variable);
// List vectors. A vector is given by its slots (no head); a variable slot
// among them names its variable as the element it is added to would read it.
//
// Takes list vector n (numbering.h) out of its element's list.
bool removeListVector(Program& program, uint32_t listVectorNumber);
// Appends the vector to the own list of Function number n (the Functions in
// postfix order), or of Area number n; false where no element has the number.
bool insertFunctionVector(Program& program, uint32_t functionNumber, const Slot* slots,
                          uint32_t count);
bool insertAreaVector(Program& program, uint32_t areaNumber, const Slot* slots, uint32_t count);
// Makes the program the sub-object of a new Area or Function (kind) whose
// list holds the one vector given; the new element is the root. Nothing reads
// its variable yet. REQUIRES: the program is not empty, kind is kArea or
// kFunction, and no slot of the vector reads a variable (none is around it).
void wrapInListObject(Program& program, NodeKind kind, const Slot* slots, uint32_t count);

}  // namespace evopic
