#include "program/structure_edits.h"

#include <utility>

#include "program/numbering.h"

namespace evopic {

namespace {

constexpr uint32_t kNone = Program::kNone;

// The nodes from the root down to node i.
Path pathTo(const Program& program, uint32_t i) {
  Path path;
  uint32_t at = program.root();
  for (;;) {
    path.push_back(at);
    if (at == i) return path;
    if (program.kind(at) == NodeKind::kConc) {
      const uint32_t left = program.leftOf(at);
      at = i <= left ? left : program.rightOf(at);
    } else {
      at -= 1;
    }
  }
}

// A copy of the subtree at node i as it reads once the Area/Function just
// around it is gone: what read that element's variable is left behind, what
// read elements further out reads them one step closer.
Program withoutEnclosing(const Program& program, uint32_t i) {
  Program part;
  part.appendSubtree(program, i);
  std::vector<std::pair<uint32_t, uint32_t>> rebound;
  forEachEscape(part, part.root(), [&](uint32_t entry, uint32_t escape) {
    rebound.push_back({entry, escape == 0 ? Program::kLeftBehind : part.slot(entry).number - 1});
  });
  for (const auto& [entry, offset] : rebound) part.setVariableSlot(entry, offset);
  return part;
}

bool readsOwnVariable(const Program& program, uint32_t listObject) {
  bool reads = false;
  forEachEscape(program, listObject - 1, [&reads](uint32_t, uint32_t escape) {
    if (escape == 0) reads = true;
  });
  return reads;
}

// The Area/Function that cutElement(movePoint, force) takes out, and the
// path to it; kNone where the tree cuts nothing.
uint32_t elementToCut(const Program& program, uint32_t movePoint, bool force, Path* path) {
  const Place place = locate(program, program.root(), Counted::kMovePoints, movePoint, path);
  // The root is nobody's child: the tree's elements cut only below them.
  if (place.node == kNone || place.node == program.root()) return kNone;
  const bool forced = force && path->size() == 2;
  if (!forced && readsOwnVariable(program, place.node)) return kNone;
  return place.node;
}

}  // namespace

bool isScopeSound(const Program& program) {
  if (program.empty()) return true;
  for (uint32_t e = 0; e < program.slotCount(); ++e) {
    const Slot& s = program.slot(e);
    if (s.isVariable() && s.number == Program::kLeftBehind) return false;
  }
  bool sound = true;
  forEachEscape(program, program.root(), [&sound](uint32_t, uint32_t) { sound = false; });
  return sound;
}

Program join(const Program& first, const Program& second) {
  Program joined;
  joined.appendSubtree(first, first.root());
  joined.appendSubtree(second, second.root());
  joined.append(NodeKind::kConc, nullptr, 0, 0);
  return joined;
}

bool insertObjectInObject(Program& program, uint32_t objectNumber, const Program& part,
                          bool elementFirst) {
  Path path;
  const uint32_t x = getObjectFrom(program, objectNumber, &path);
  if (x == kNone) return false;
  // The element keeps the Area/Function elements around it, so nothing of it
  // reads otherwise.
  program.joinInPlace(path, part, elementFirst);
  return true;
}

bool overwriteObjectWithObject(Program& program, uint32_t objectNumber, const Program& part) {
  Path path;
  if (getObjectFrom(program, objectNumber, &path) == kNone) return false;
  program.splice(path, part, part.root());
  return true;
}

bool removeObject(Program& program, uint32_t objectPoint) {
  // The tree's search, without its recursion: a Conc tries its left child
  // first where the number is below the left child's object points, and its
  // right child when that finds nothing; the right tries wait on a stack.
  struct Try {
    uint32_t node, number;
  };
  std::vector<Try> pending{{program.root(), objectPoint}};
  uint32_t conc = kNone, kept = kNone;
  while (!pending.empty() && conc == kNone) {
    uint32_t at = pending.back().node, n = pending.back().number;
    pending.pop_back();
    while (program.kind(at) != NodeKind::kPoint) {
      if (program.kind(at) != NodeKind::kConc) {
        at -= 1;
        continue;
      }
      const uint32_t left = program.leftOf(at);
      const uint32_t p = 2 * program.node(left).counts.concs;
      if (n == p + 1 || n == p + 2) {
        conc = at;
        kept = n == p + 1 ? program.rightOf(at) : left;
        break;
      }
      if (n < p) {
        pending.push_back({program.rightOf(at), n - p - 2});
        at = left;
      } else {
        n -= p + 2;
        at = program.rightOf(at);
      }
    }
  }
  if (conc == kNone) return false;
  if (conc == program.root()) {
    Program rest;
    rest.appendSubtree(program, kept);
    program = std::move(rest);
    return true;
  }
  Path path = pathTo(program, conc);
  program.splice(path, program, kept);
  return true;
}

Program cutElement(Program& program, uint32_t movePoint, bool force) {
  Path path;
  const uint32_t cut = elementToCut(program, movePoint, force, &path);
  if (cut == kNone) return {};
  Program element;
  element.appendSubtree(program, cut);
  const Program rest = withoutEnclosing(program, cut - 1);
  program.splice(path, rest, rest.root());
  return element;
}

bool removeElement(Program& program, uint32_t movePoint) {
  Path path;
  const uint32_t cut = elementToCut(program, movePoint, false, &path);
  if (cut == kNone) return false;
  const Program rest = withoutEnclosing(program, cut - 1);
  program.splice(path, rest, rest.root());
  return true;
}

bool insertObject(Program& program, const Program& part) {
  if (!isListObject(program.kind(program.root()))) return false;
  Path path{program.root(), program.root() - 1};
  program.splice(path, part, part.root());
  return true;
}

bool flipObjects(Program& program, uint32_t concNumber) {
  Path path;
  if (locate(program, program.root(), Counted::kConcs, concNumber, &path).node == kNone) {
    return false;
  }
  program.swapChildren(path);
  return true;
}

Program copy(const Program& program, uint32_t objectPoint) {
  const PartAt part = partAt(program, objectPoint);
  if (part.node == kNone) return {};
  return program.copyPart(part.node, part.around);
}

Program copyElement(const Program& program, uint32_t objectNumber) {
  const uint32_t i = elementToCopy(program, objectNumber);
  Program element;
  if (program.kind(i) == NodeKind::kPoint) element.appendSubtree(program, i);
  return element;
}

bool isDeletableElement(const Program& program, uint32_t i) {
  return isListObject(program.kind(i)) && !readsOwnVariable(program, i);
}

}  // namespace evopic
