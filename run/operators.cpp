#include "run/operators.h"

// Operators 0 and 1, 2 and 3, 17 and 18 differ only in the side of the join
// the new element takes: first (drawn below) or second (drawn on top).
const GeneticOperator kOperatorTable[Parameter::kOperations] = {
    {0, "Operation0", "insertRandomPointFirst", "insert a random point", &Environment::Operation0},
    {1, "Operation1", "insertRandomPointSecond", "insert a random point, other side",
     &Environment::Operation1},
    {2, "Operation2", "graftPartFirst", "graft a part of another parent", &Environment::Operation2},
    {3, "Operation3", "graftPartSecond", "graft a part of another parent, other side",
     &Environment::Operation3},
    {4, "Operation4", "removeObjectPoint", "remove an object point", &Environment::Operation4},
    {5, "Operation5", "shiftConstant", "shift a constant a little", &Environment::Operation5},
    {6, "Operation6", "relinkVariable", "point a variable slot at another variable",
     &Environment::Operation6},
    {7, "Operation7", "constantToVariable", "turn a constant into a variable",
     &Environment::Operation7},
    {8, "Operation8", "variableToConstant", "turn a variable into a constant",
     &Environment::Operation8},
    {9, "Operation9", "wrapInFunction", "wrap in a new function", &Environment::Operation9},
    {10, "Operation10", "wrapInArea", "wrap in a new area (loop)", &Environment::Operation10},
    {11, "Operation11", "removeMovePoints", "remove move points", &Environment::Operation11},
    {12, "Operation12", "addFunctionTerm", "add a list vector to a function",
     &Environment::Operation12},
    {13, "Operation13", "addAreaRange", "add a list vector to an area", &Environment::Operation13},
    {14, "Operation14", "removeListVector", "remove a list vector", &Environment::Operation14},
    {15, "Operation15", "moveMovePoint", "move a move point", &Environment::Operation15},
    {16, "Operation16", "swapJoinChildren", "swap the children of a join",
     &Environment::Operation16},
    {17, "Operation17", "insertTargetPointFirst", "insert a point coloured from the target",
     &Environment::Operation17},
    {18, "Operation18", "insertTargetPointSecond",
     "insert a point coloured from the target, other side", &Environment::Operation18},
};
