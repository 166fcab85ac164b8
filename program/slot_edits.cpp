#include "program/slot_edits.h"

#include <optional>
#include <vector>

namespace evopic {

namespace {

using Around = std::vector<uint32_t>;

// The Area/Function elements whose variables the own slots of path.back()
// may read: those above it on path, outermost first.
Around aroundOf(const Program& program, const Path& path) {
  Around around;
  for (size_t k = 0; k + 1 < path.size(); ++k) {
    if (isListObject(program.kind(path[k]))) around.push_back(path[k]);
  }
  return around;
}

// What a slot reads whose offset lies past the elements around it: a
// variable no longer in the program (one an edit took away from around the
// slot). It is neither a node nor kNone, so no variable a caller names
// matches it.
constexpr uint32_t kGone = Program::kNone - 1;

// The Area/Function a variable slot with the given offset reads, with around
// the elements around its element; kNone for no variable.
uint32_t readBy(const Around& around, uint32_t offset) {
  if (offset == kNoVariable) return Program::kNone;
  return offset < around.size() ? around[around.size() - 1 - offset] : kGone;
}

// The offset with which a slot reads variable (kNoVariable for kNone), or
// nothing when variable is not around it.
std::optional<uint32_t> offsetOf(const Around& around, uint32_t variable) {
  if (variable == Program::kNone) return kNoVariable;
  for (size_t k = around.size(); k-- > 0;) {
    if (around[k] == variable) return static_cast<uint32_t>(around.size() - 1 - k);
  }
  return std::nullopt;
}

// Visits every variable slot of the subtree at path.back() with the
// Area/Function elements around its element, until visit(entry, around)
// answers false; returns false then. The nodes are taken from the last to
// the first, where every element comes before the elements below it, so the
// elements around a node are a stack: those whose subtrees lie wholly after
// the node are done with.
template <typename Visit>
bool forEachVariableSlot(const Program& program, const Path& path, Visit visit) {
  Around around = aroundOf(program, path);
  const size_t outside = around.size();
  const uint32_t at = path.back();
  for (uint32_t j = at + 1; j-- > program.firstOf(at);) {
    while (around.size() > outside && program.firstOf(around.back()) > j) around.pop_back();
    for (uint32_t e = program.firstSlot(j); e < program.slotEnd(j); ++e) {
      if (program.slot(e).isVariable() && !visit(e, around)) return false;
    }
    if (isListObject(program.kind(j))) around.push_back(j);
  }
  return true;
}

// The entry of slot n of a numbering (values or variables) and the path to
// its element; entry kNone where n names no slot.
struct SlotAt {
  uint32_t entry = Program::kNone;
  Path path;
};

SlotAt findSlot(const Program& program, Counted what, uint32_t n) {
  SlotAt at;
  if (program.empty()) return at;
  const Place place = locate(program, program.root(), what, n, &at.path);
  if (place.node != Program::kNone) {
    at.entry = ownSlot(program, place.node, what == Counted::kVariables, place.local);
  }
  return at;
}

// Writes slot n of a numbering as made by make(offset) from variable's
// offset, and counts the path again.
template <typename Make>
bool setSlot(Program& program, Counted what, uint32_t n, uint32_t variable, Make make) {
  const SlotAt at = findSlot(program, what, n);
  if (at.entry == Program::kNone) return false;
  const std::optional<uint32_t> offset = offsetOf(aroundOf(program, at.path), variable);
  if (!offset) return false;
  program.slotAt(at.entry) = make(*offset);
  program.refresh(at.path);
  return true;
}

bool changeConstant(Program& program, uint32_t valueNumber, int value, bool add) {
  const SlotAt at = findSlot(program, Counted::kValues, valueNumber);
  if (at.entry == Program::kNone) return false;
  Slot& s = program.slotAt(at.entry);
  s.constant = add ? s.constant + value : value;
  // A constant that opens a Point's vector is in the digest.
  program.refresh(at.path);
  return true;
}

bool insertListVector(Program& program, Counted what, uint32_t number, const Slot* slots,
                      uint32_t count) {
  if (program.empty()) return false;
  Path path;
  if (locate(program, program.root(), what, number, &path).node == Program::kNone) return false;
  program.appendListVector(path, slots, count);
  return true;
}

}  // namespace

Path pathTo(const Program& program, uint32_t i) {
  Path path{program.root()};
  for (uint32_t at = program.root(); at != i; path.push_back(at)) {
    if (program.kind(at) == NodeKind::kConc) {
      at = i <= program.leftOf(at) ? program.leftOf(at) : program.rightOf(at);
    } else {
      at = program.subObjectOf(at);
    }
  }
  return path;
}

// Numbered slots ----------------------------------------------------------------

bool setValueToValue(Program& program, uint32_t valueNumber, int value) {
  return changeConstant(program, valueNumber, value, false);
}

bool changeValueAbout(Program& program, uint32_t valueNumber, int difference) {
  return changeConstant(program, valueNumber, difference, true);
}

bool setValueToVariable(Program& program, uint32_t valueNumber, uint32_t variable) {
  return setSlot(program, Counted::kValues, valueNumber, variable,
                 [](uint32_t offset) { return Slot::variable(offset); });
}

bool setVariableToVariable(Program& program, uint32_t variableNumber, uint32_t variable) {
  return setSlot(program, Counted::kVariables, variableNumber, variable,
                 [](uint32_t offset) { return Slot::variable(offset); });
}

bool setVariableToValue(Program& program, uint32_t variableNumber, int value) {
  return setSlot(program, Counted::kVariables, variableNumber, Program::kNone,
                 [value](uint32_t) { return Slot::value(value); });
}

// Slots by the variable they read --------------------------------------------

uint32_t setVariableToVariable(Program& program, const Path& path, uint32_t oldVariable,
                               uint32_t newVariable) {
  // Which variable a slot reads is in no kept count: nothing is counted again.
  uint32_t changed = 0;
  forEachVariableSlot(program, path, [&](uint32_t e, const Around& around) {
    if (readBy(around, program.slot(e).number) != oldVariable) return true;
    const std::optional<uint32_t> offset = offsetOf(around, newVariable);
    if (offset) {
      program.slotAt(e).number = *offset;
      ++changed;
    }
    return true;
  });
  return changed;
}

bool isUsedVariable(const Program& program, const Path& path, uint32_t variable) {
  return !forEachVariableSlot(program, path, [&](uint32_t e, const Around& around) {
    return readBy(around, program.slot(e).number) != variable;
  });
}

bool isUsedVariableInElement(const Program& program, const Path& path, uint32_t variable) {
  const Around around = aroundOf(program, path);
  const uint32_t i = path.back();
  for (uint32_t e = program.firstSlot(i); e < program.slotEnd(i); ++e) {
    const Slot& s = program.slot(e);
    if (s.isVariable() && readBy(around, s.number) == variable) return true;
  }
  return false;
}

// List vectors ----------------------------------------------------------------------

bool removeListVector(Program& program, uint32_t listVectorNumber) {
  if (program.empty()) return false;
  Path path;
  const Place place =
      locate(program, program.root(), Counted::kListVectors, listVectorNumber, &path);
  if (place.node == Program::kNone) return false;
  program.eraseListVector(path, ownVector(program, place.node, place.local));
  return true;
}

bool insertFunctionVector(Program& program, uint32_t functionNumber, const Slot* slots,
                          uint32_t count) {
  return insertListVector(program, Counted::kFunctions, functionNumber, slots, count);
}

bool insertAreaVector(Program& program, uint32_t areaNumber, const Slot* slots, uint32_t count) {
  return insertListVector(program, Counted::kAreas, areaNumber, slots, count);
}

void wrapInListObject(Program& program, NodeKind kind, const Slot* slots, uint32_t count) {
  // The slots inside keep their offsets: the new element lies outside every
  // element they read.
  std::vector<Slot> entries{Slot::head(count)};
  entries.insert(entries.end(), slots, slots + count);
  program.append(kind, entries.data(), count + 1, 1);
}

}  // namespace evopic
