/*
 * Walks a flat program from a node downward to turn a number (of a value, variable, list vector,
 * move point or object) into the node or slot entry it stands for, and converts between some of
 * these numberings. The walks compare the number with subtree counts kept in the nodes, so they
 * visit one path and rely on those counts matching the slots. For the counted kinds, locate
 * repeats the single step of routeToChild, and ownSlot or ownVector then turns the remainder into
 * an entry. Object numbers and object points follow other rules and have loops of their own. The
 * program is read and not changed.
 */
#include "program/numbering.h"

#include <algorithm>

#include "vector/numeric.h"

namespace evopic {

uint32_t countOf(const Node& node, Counted what) {
  const Counts& c = node.counts;
  switch (what) {
    case Counted::kValues:
      return c.values;
    case Counted::kVariables:
      return c.variables;
    case Counted::kListVectors:
      return c.listVectors;
    case Counted::kMovePoints:
      return node.movePoints();
    case Counted::kFunctions:
      return c.functions;
    case Counted::kAreas:
      return c.areas;
    case Counted::kConcs:
      return c.concs;
  }
  return 0;
}

// A node's counts cover its whole subtree, so its own share is what is left after taking off its
// children: an Area/Function that counts 7 values over a sub-object that counts 5 owns 2. The
// subtraction is unsigned and needs counts that add up.
uint32_t ownCountOf(const Program& program, uint32_t at, Counted what) {
  const uint32_t all = countOf(program.node(at), what);
  switch (program.kind(at)) {
    case NodeKind::kPoint:
      return all;
    case NodeKind::kConc:
      return all - countOf(program.node(program.leftOf(at)), what) -
             countOf(program.node(program.rightOf(at)), what);
    default:
      return all - countOf(program.node(at - 1), what);
  }
}

// One step down: says which way number n lies and what it is called there. An Area/Function's own
// items come after those of its sub-object, so with 5 inside, n = 7 becomes own item 2. The range
// is not checked here; locate does that where the walk ends.
Route routeToChild(const Program& program, uint32_t at, Counted what, uint32_t n) {
  switch (program.kind(at)) {
    case NodeKind::kPoint:
      return {Turn::kOwn, n};
    case NodeKind::kConc: {
      const uint32_t left = countOf(program.node(program.leftOf(at)), what);
      if (n <= left) return {Turn::kFirst, n};
      if (what != Counted::kConcs) return {Turn::kSecond, n - left};
      // In-order: the Conc itself comes right after its left child's.
      if (n == left + 1) return {Turn::kOwn, 1};
      // The extra 1 steps over the Conc itself: with 2 Concs on the left, number 5 is number 2 on
      // the right.
      return {Turn::kSecond, n - left - 1};
    }
    default: {
      const uint32_t inner = countOf(program.node(at - 1), what);
      if (n <= inner) return {Turn::kFirst, n};
      return {Turn::kOwn, n - inner};
    }
  }
}

// Path receives the nodes from the start to the last one visited, both included, and keeps them
// when nothing is found.
Place locate(const Program& program, uint32_t at, Counted what, uint32_t n, Path* path) {
  if (path) path->clear();
  for (;;) {
    if (path) path->push_back(at);
    const Route route = routeToChild(program, at, what, n);
    n = route.number;
    switch (route.turn) {
      case Turn::kFirst:
        at = program.kind(at) == NodeKind::kConc ? program.leftOf(at) : at - 1;
        break;
      case Turn::kSecond:
        at = program.rightOf(at);
        break;
      case Turn::kOwn:
        // Numbers out of range are caught here, where the walk stops: 0 takes the first turn down
        // to a Point and fails the lower bound, and a number that is too large arrives as an own
        // number above the node's own count.
        if (n >= 1 && n <= ownCountOf(program, at, what)) return {at, n};
        return {};
    }
  }
}

// Local counts from 1 among the node's slots of the wanted kind; entries of another kind are
// passed over uncounted. Of the entries value, variable, value, the second value is the third
// entry.
uint32_t ownSlot(const Program& program, uint32_t i, bool variable, uint32_t local) {
  if (local == 0) return Program::kNone;
  const Slot::Kind wanted = variable ? Slot::Kind::kVariable : Slot::Kind::kValue;
  uint32_t seen = 0;
  for (uint32_t e = program.firstSlot(i); e < program.slotEnd(i); ++e) {
    if (program.slot(e).kind == wanted && ++seen == local) return e;
  }
  return Program::kNone;
}

uint32_t ownVector(const Program& program, uint32_t i, uint32_t ordinal) {
  if (ordinal == 0) return Program::kNone;
  uint32_t seen = 0;
  // The entry at e heads a vector and its number says how many entries follow, so the step lands
  // on the next head: a head at 10 with number 3 covers 11 to 13, and the next is at 14. An empty
  // vector still moves e on by one.
  for (uint32_t e = program.firstSlot(i); e < program.slotEnd(i); e += program.slot(e).number + 1) {
    if (++seen == ordinal) return e;
  }
  return Program::kNone;
}

uint32_t definingNode(const Program& program, const Path& path, uint32_t offset) {
  if (offset == kNoVariable || path.empty()) return Program::kNone;
  // The path ends with the reading element, which does not bind its own slots, so the search
  // starts one node above it. Offset 0 is the nearest Area/Function, and Concs do not count: on
  // the path Area, Conc, Function, Point, offset 1 gives the Area. An offset beyond the outermost
  // one gives kNone.
  for (size_t k = path.size() - 1; k-- > 0;) {
    if (!isListObject(program.kind(path[k]))) continue;
    if (offset == 0) return path[k];
    --offset;
  }
  return Program::kNone;
}

// Slots ---------------------------------------------------------------------------

int getValue(const Program& program, uint32_t valueNumber) {
  const Place place = locate(program, program.root(), Counted::kValues, valueNumber);
  // An unknown number yields 0, the same result as a slot that holds 0.
  if (place.node == Program::kNone) return 0;
  return truncToInt32(program.slot(ownSlot(program, place.node, false, place.local)).constant);
}

uint32_t getVariable(const Program& program, uint32_t variableNumber) {
  // A slot stores just an offset, so the way down has to be recorded to find the element it names.
  Path path;
  const Place place = locate(program, program.root(), Counted::kVariables, variableNumber, &path);
  // The caller gets kNone both for a number that does not exist and, below, for a slot whose
  // offset names no element around it.
  if (place.node == Program::kNone) return Program::kNone;
  const Slot& s = program.slot(ownSlot(program, place.node, true, place.local));
  return definingNode(program, path, s.number);
}

VectorAt getListVectorFrom(const Program& program, uint32_t listVectorNumber) {
  const Place place = locate(program, program.root(), Counted::kListVectors, listVectorNumber);
  if (place.node == Program::kNone) return {};
  return {place.node, ownVector(program, place.node, place.local)};
}

// Move points and scopes ----------------------------------------------------------

uint32_t getDefinedVariableFrom(const Program& program, uint32_t movePoint) {
  // The node that owns a move point is the Area/Function that defines the variable, so no slot
  // lookup is needed.
  return locate(program, program.root(), Counted::kMovePoints, movePoint).node;
}

namespace {

// The scope lists: the Area/Function elements passed on the way to number n,
// where an Area/Function lets the number pass only when its sub-object holds
// more than n (so neither its own list vectors nor the number equal to the
// sub-object's count see its variable); innermost first.
std::vector<uint32_t> scopeOver(const Program& program, Counted what, uint32_t n) {
  std::vector<uint32_t> scope;
  uint32_t at = program.root();
  for (;;) {
    const NodeKind kind = program.kind(at);
    if (kind == NodeKind::kPoint) break;
    if (kind == NodeKind::kConc) {
      const Route route = routeToChild(program, at, what, n);
      n = route.number;
      // A Conc is its own target just when Concs are counted, which the callers here do not ask
      // for, so the turn is either first or second.
      at = route.turn == Turn::kFirst ? program.leftOf(at) : program.rightOf(at);
      continue;
    }
    // With 4 items in the sub-object, number 3 passes and 4 stops. The number goes down unchanged,
    // since the sub-object's items are numbered first.
    if (n >= countOf(program.node(at - 1), what)) break;
    scope.push_back(at);
    at -= 1;
  }
  // The walk gathered the elements from the outside in.
  std::reverse(scope.begin(), scope.end());
  return scope;
}

}  // namespace

std::vector<uint32_t> getAllDefinedVariableOver(const Program& program, uint32_t movePoint) {
  return scopeOver(program, Counted::kMovePoints, movePoint);
}

std::vector<uint32_t> getAllDefinedVariableOverValue(const Program& program, uint32_t valueNumber) {
  return scopeOver(program, Counted::kValues, valueNumber);
}

std::vector<uint32_t> getAllDefinedVariableOverVariable(const Program& program,
                                                        uint32_t variableNumber) {
  return scopeOver(program, Counted::kVariables, variableNumber);
}

uint32_t movePointToObjectPoint(const Program& program, uint32_t movePoint) {
  return movePointToObjectPointAt(program, program.root(), movePoint);
}

uint32_t movePointToObjectPointAt(const Program& program, uint32_t at, uint32_t movePoint) {
  // Each step right adds the objects before the right child, and the
  // Area/Function found its own object number; a number that finds none
  // keeps what it added on the way.
  uint32_t number = 0;
  for (;;) {
    switch (program.kind(at)) {
      case NodeKind::kPoint:
        return number;
      case NodeKind::kConc: {
        const uint32_t left = program.leftOf(at);
        const uint32_t inLeft = program.node(left).movePoints();
        if (movePoint <= inLeft) {
          at = left;
        } else {
          // A child's objects() leaves out the child itself, hence the 1: a left child with 2
          // objects below it adds 3.
          number += program.node(left).objects() + 1;
          movePoint -= inLeft;
          at = program.rightOf(at);
        }
        break;
      }
      default:
        // An Area/Function's own move point is the last in its subtree, so it is recognised by the
        // subtree's total, and a smaller number goes down unchanged.
        if (movePoint == program.node(at).movePoints()) {
          return number + program.node(at - 1).objects() + 1;
        }
        at -= 1;
    }
  }
}

// Object numbers and object points -------------------------------------------------

uint32_t getObjectFrom(const Program& program, uint32_t objectNumber, Path* path) {
  // Object numbers start at 0, and an object comes after those below it; the root has no number.
  // The path ends with the object found. A number that is too large runs down to a Point and gives
  // kNone.
  if (path) path->clear();
  uint32_t k = objectNumber;
  uint32_t at = program.root();
  for (;;) {
    if (path) path->push_back(at);
    uint32_t found = Program::kNone;
    switch (program.kind(at)) {
      case NodeKind::kPoint:
        return Program::kNone;
      case NodeKind::kConc: {
        const uint32_t left = program.leftOf(at);
        const uint32_t right = program.rightOf(at);
        const uint32_t nL = program.node(left).objects();
        const uint32_t nR = program.node(right).objects();
        // With 2 objects below the left child and 1 below the right, number 2 is the left child, 4
        // is the right child, and 3 becomes 0 inside the right child.
        if (k == nL) {
          found = left;
        } else if (k < nL) {
          at = left;
        } else if (k == nL + nR + 1) {
          found = right;
        } else {
          k -= nL + 1;
          at = right;
        }
        break;
      }
      default:
        if (k == program.node(at - 1).objects()) {
          found = at - 1;
        } else {
          at -= 1;
        }
    }
    if (found != Program::kNone) {
      if (path) path->push_back(found);
      return found;
    }
  }
}

// The result is a node for whatever number is given, since a walk that stops nowhere else ends on
// a Point.
uint32_t elementToCopy(const Program& program, uint32_t objectNumber) {
  uint32_t at = program.root();
  for (;;) {
    switch (program.kind(at)) {
      case NodeKind::kPoint:
        return at;
      case NodeKind::kConc: {
        const uint32_t left = program.leftOf(at);
        const uint32_t nL = program.node(left).objects();
        if (objectNumber <= nL) {
          at = left;
        } else if (objectNumber == nL + 1) {
          // The Conc's own number follows the left child's count: with a count of 2 there, number
          // 3 is the Conc.
          return at;
        } else {
          at = program.rightOf(at);
        }
        break;
      }
      default:
        if (objectNumber > program.node(at - 1).objects()) return at;
        at -= 1;
    }
  }
}

PartAt partAt(const Program& program, uint32_t objectPoint) {
  PartAt part;
  const uint32_t n = objectPoint;
  uint32_t at = program.root();
  for (;;) {
    switch (program.kind(at)) {
      case NodeKind::kPoint:
        // A fresh result also drops the elements gathered in around, so the caller does not get
        // wrappers without a part.
        return {};
      case NodeKind::kConc: {
        const uint32_t left = program.leftOf(at);
        // A Conc brings two object points, one for each child, so this is how many lie inside the
        // left child.
        const uint32_t p = 2 * program.node(left).counts.concs;
        if (n < p) {
          at = left;
        } else if (n == p + 1) {
          part.node = left;
          return part;
        } else if (n == p + 2) {
          part.node = program.rightOf(at);
          return part;
        } else {
          at = program.rightOf(at);
        }
        break;
      }
      default:
        // A number at or past the sub-object's object points copies the
        // whole element.
        if (n >= 2 * program.node(at - 1).counts.concs) {
          // With one Conc in the sub-object, numbers 2 and up stop here, while 0 and 1 go further
          // in. The element is then the part itself and is not listed in around.
          part.node = at;
          return part;
        }
        // Elements passed on the way in are listed outermost first.
        part.around.push_back(at);
        at -= 1;
    }
  }
}

namespace {

uint32_t partObjectToPointPartObjectAt(const Program& program, uint32_t at, uint32_t n) {
  uint32_t number = 0;
  for (;;) {
    switch (program.kind(at)) {
      case NodeKind::kPoint:
        return number + 1;
      case NodeKind::kConc: {
        const uint32_t left = program.leftOf(at);
        const uint32_t concs = program.node(left).counts.concs;
        const uint32_t p = 2 * concs;
        if (n <= p) {
          at = left;
        } else if (n == p + 1) {
          return number;
        } else {
          // A subtree with c Concs has c + 1 Points, so this adds the Points of the left child.
          // With one Conc on the left, n = 5 adds 2 and goes right as 5 - 4 = 1; if the right
          // child is a Point, the result is 3.
          number += concs + 1;
          n -= p + 2;
          at = program.rightOf(at);
        }
        break;
      }
      default:
        // An Area/Function has no object points of its own, so n stays as it is.
        at -= 1;
    }
  }
}

}  // namespace

uint32_t partObjectToPointPartObject(const Program& program, uint32_t objectPoint) {
  return partObjectToPointPartObjectAt(program, program.root(), objectPoint);
}

uint32_t pointPartObjectToPartObject(const Program& program, uint32_t pointNumber) {
  uint32_t at = program.root();
  while (isListObject(program.kind(at))) at -= 1;
  if (program.kind(at) == NodeKind::kPoint) return pointNumber - 2;
  // The first Conc turns the point number into object points of its children.
  const uint32_t left = program.leftOf(at);
  const uint32_t concs = program.node(left).counts.concs;
  // The left child holds concs + 1 Points, and numbers up to that stay with it. With 2 Concs
  // there, 1 to 3 go left, while 4 goes right as 1 and its result is raised by 6, the left child's
  // 4 object points and the 2 of this Conc.
  if (pointNumber <= concs + 1) return partObjectToPointPartObjectAt(program, left, pointNumber);
  return 2 * concs + 2 +
         partObjectToPointPartObjectAt(program, program.rightOf(at), pointNumber - concs - 1);
}

}  // namespace evopic
