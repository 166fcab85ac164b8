// The numberings of a picture program, on the flat array (program/Program.h).
//
// The operators address the parts of a program by numbers counted from 1 (0
// names nothing; the numbers are unsigned 32-bit and wrap where the rules
// subtract). Every lookup here starts at the root and walks down: at each
// element it sends the number to one child, reduced by what lies before that
// child, or stops. Most numberings count in postfix order, the order of the
// array: an element's children first, then its own part, so they share one
// rule, routeToChild: at a Conc a number up to the left child's count goes
// left, a larger one right less that count; at an Area/Function a number up
// to the sub-object's count goes down, a larger one to its own part less that
// count; at a Point everything is its own. The kept counts of each subtree
// make every step a few comparisons.
//
// Worked example. The program
//
//   conc(for(x1,{(0,3)},conc(p((x1,0),(1,2,3)),p((4,5),(6,7,8)))),
//        fun(x2,{(1,2,1)},p((x2,1),(9,9,9))))
//
// lies in the array as
//
//   node    0  A = p((x1,0),(1,2,3))     length 0
//           1  B = p((4,5),(6,7,8))      length 0
//           2  C1 = conc(A,B)            length 2
//           3  F = for(x1,{(0,3)},C1)    length 3
//           4  D = p((x2,1),(9,9,9))     length 0
//           5  G = fun(x2,{(1,2,1)},D)   length 1
//           6  C2 = conc(F,G), the root  length 6
//
// with A's slot x1 and D's slot x2 each reading the innermost Area/Function
// around them (offset 0).
//
// 1. Value numbers (getValue, setValueToValue, ...): the value slots in array
//    order, an element's position before its colour, list vectors in list
//    order: A's 0,1,2,3 are 1-4, B's 5-9, F's 0,3 are 10-11, D's 1,9,9,9 are
//    12-15, G's 1,2,1 are 16-18. Value 11: at C2, F holds 11 values, so it
//    goes to F with 11; F's sub-object holds 9, so it is F's own value 2, the
//    3. Value 12 goes right to G as 1, and on to D as 1.
// 2. Variable numbers: the variable slots alike: A's x1 is 1, D's x2 is 2.
//    getVariable(1) is F (A's slot reads the first Area/Function above A).
// 3. List vector numbers: F's (0,3) is 1, G's (1,2,1) is 2.
// 4. Move points (the Area/Function elements, in postfix order): F is 1, G is
//    2; getDefinedVariableFrom(2) is G. movePointToObjectPoint gives their
//    object numbers (4 and 7). The scope lists (getAllDefinedVariableOver,
//    ...Value, ...Variable) follow the same route but stop at the first
//    Area/Function whose sub-object holds no more than the number: value 1
//    (A's 0) sees F; value 9, B's last, sees nothing, nor does value 10, one
//    of F's own.
// 5. Function and area numbers: the Functions in postfix order, and the Areas
//    apart: G is function 1, F area 1.
// 6. Conc numbers (flipObjects): in-order, a Conc after its left child's and
//    before its right child's: C1 is 1, C2 is 2, 3 names nothing.
// 7. Object numbers (getObjectFrom, insertObjectInObject, ...): at a Conc
//    with nL and nR objects in its children, nL names the left child, smaller
//    numbers go left unchanged, nL + nR + 1 names the right child, and the
//    others go right less nL + 1; an Area/Function names its sub-object by the
//    sub-object's count and passes every other number on. So A is 1, C1 3,
//    F 4, D 6, G 7; 2 and 5 (B and the root) name nothing. copyElement counts
//    otherwise (the Conc itself is nL + 1, larger numbers go right unchanged).
//    Object points (copy(n), removeObject, partObjectToPointPartObject): two
//    per Conc, its left and its right child; with p the left child's object
//    points, p + 1 and p + 2 are the children and the other numbers go on as
//    each operation says: copy(1) is A inside a copy of F, copy(3) F,
//    copy(2), copy(4) and above G, copy(0) nothing.
//
// None of these keeps anything: the program must not change while a path or
// a place found here is in use.
#pragma once

#include <cstdint>
#include <vector>

#include "program/Program.h"

namespace evopic {

// The nodes from the root down to a place, the root first.
using Path = std::vector<uint32_t>;

// What the counted numberings count; every node keeps the count of its
// subtree.
enum class Counted : uint8_t {
  kValues,
  kVariables,
  kListVectors,
  kMovePoints,
  kFunctions,
  kAreas,
  kConcs,  // in-order: a Conc's own number lies between its children's
};

uint32_t countOf(const Node& node, Counted what);
// What node `at` counts itself: its own slots, list vectors, itself.
uint32_t ownCountOf(const Program& program, uint32_t at, Counted what);

// Where number n of a counted numbering goes at node `at`: to its first child
// (a Conc's left child, an Area's or Function's sub-object), to its second
// (a Conc's right child), or to its own part, with the number as it counts
// there (own parts count from 1; a number past the own count names nothing).
enum class Turn : uint8_t { kFirst, kSecond, kOwn };
struct Route {
  Turn turn;
  uint32_t number;
};
Route routeToChild(const Program& program, uint32_t at, Counted what, uint32_t n);

// The element whose own part holds number n counted from node `at`, and n as
// its own part counts it (from 1); node Program::kNone when n names nothing.
// path, when given, receives the nodes from `at` down to the element.
struct Place {
  uint32_t node = Program::kNone;
  uint32_t local = 0;
};
Place locate(const Program& program, uint32_t at, Counted what, uint32_t n, Path* path = nullptr);

// The entry of own value (or variable) slot `local` of node i (from 1), of
// own vector `ordinal` (its head), or kNone.
uint32_t ownSlot(const Program& program, uint32_t i, bool variable, uint32_t local);
uint32_t ownVector(const Program& program, uint32_t i, uint32_t ordinal);
// The Area/Function whose variable a variable slot of path.back() reads with
// the given offset (the elements on path above it, innermost first); kNone
// for kNoVariable or an offset past them.
uint32_t definingNode(const Program& program, const Path& path, uint32_t offset);

// The lookups the operators name by number (value, variable, element and
// scope), counted from the root. Elements are given as nodes, variables as the node of the
// Area/Function that defines them; kNone stands for null.
int getValue(const Program& program, uint32_t valueNumber);
uint32_t getVariable(const Program& program, uint32_t variableNumber);
// The list vector's element and the entry of its head.
struct VectorAt {
  uint32_t node = Program::kNone;
  uint32_t head = Program::kNone;
};
VectorAt getListVectorFrom(const Program& program, uint32_t listVectorNumber);
uint32_t getDefinedVariableFrom(const Program& program, uint32_t movePoint);
// The defined variables in scope at a place, innermost first.
std::vector<uint32_t> getAllDefinedVariableOver(const Program& program, uint32_t movePoint);
std::vector<uint32_t> getAllDefinedVariableOverValue(const Program& program, uint32_t valueNumber);
std::vector<uint32_t> getAllDefinedVariableOverVariable(const Program& program,
                                                        uint32_t variableNumber);
uint32_t movePointToObjectPoint(const Program& program, uint32_t movePoint);
// The same counted from the element at node at, as that element's own
// movePointToObjectPoint counts.
uint32_t movePointToObjectPointAt(const Program& program, uint32_t at, uint32_t movePoint);
uint32_t getObjectFrom(const Program& program, uint32_t objectNumber, Path* path = nullptr);
// The element copyElement copies (alone, without what lies below it).
uint32_t elementToCopy(const Program& program, uint32_t objectNumber);
// What copy(objectPoint) copies: a whole subtree, inside copies of the
// Area/Function elements around it (outermost first), which keep its
// variables defined; node kNone where the number names nothing.
struct PartAt {
  uint32_t node = Program::kNone;
  std::vector<uint32_t> around;
};
PartAt partAt(const Program& program, uint32_t objectPoint);
uint32_t partObjectToPointPartObject(const Program& program, uint32_t objectPoint);
uint32_t pointPartObjectToPartObject(const Program& program, uint32_t pointNumber);

}  // namespace evopic
