// The insertion operators: a new point (random, or coloured like the target)
// or a part of another program is joined into a copy of a parent. Operators
// 0 and 1, 2 and 3, 17 and 18 differ only in the side of the join the new
// element takes: first (drawn below) or second (drawn on top).
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "program/structure_edits.h"
#include "run/operators/unit.h"
#include "vector/Color.h"
#include "vector/numeric.h"

namespace evopic::operators {

namespace {

// Joins part with a copy of host's program at a drawn object number, or
// under a new Conc at the top.
Child graftIntoCopy(const Program& part, const Individual& host, bool partFirst,
                    const Draws& draws) {
  // Room for the part and the Conc that joins it.
  Program copy(host.program, part.size() + 1, part.slotCount());
  const unsigned r = draws.whole(copy.node(copy.root()).objects());
  // Object number 0, and numbers that name no element, are refused: the
  // element is then joined with the whole copy.
  if (!insertObjectInObject(copy, r, part, partFirst)) {
    std::vector<uint32_t> root{copy.root()};
    copy.joinInPlace(root, part, partFirst);
  }
  return Child{std::move(copy), &host, std::nullopt};
}

// Appends a drawn position of the target's dimensions, one coordinate per
// dimension, and keeps the coordinates that pick its cell (dimensions without
// a drawn coordinate stay 0).
void appendDrawnPosition(const PicturMatrix& target, const Draws& draws, uint32_t coordinates[4],
                         std::vector<Slot>* entries) {
  const unsigned dimensions = target.getNumberOfDimensions();
  std::fill(coordinates, coordinates + 4, 0u);
  entries->push_back(Slot::head(dimensions));
  for (unsigned k = 1; k <= dimensions; ++k) {
    const uint32_t coordinate = draws.whole(k <= 4 ? target.getLength(k - 1) : 1);
    if (k <= 4) coordinates[k - 1] = coordinate;
    entries->push_back(Slot::value(truncToInt32(coordinate)));
  }
}

Program pointProgram(const std::vector<Slot>& entries) {
  Program program;
  program.append(NodeKind::kPoint, entries.data(), static_cast<uint32_t>(entries.size()), 2);
  return program;
}

}  // namespace

unsigned Draws::whole(double n) const { return truncToUint32(static_cast<double>(draw_(n))); }

Program randomPointProgram(const PicturMatrix& target, const Draws& draws) {
  const unsigned components = target.getNumberOfComponents();
  // The colour is drawn first but written second.
  std::vector<Slot> color;
  color.reserve(components + 1);
  color.push_back(Slot::head(components));
  for (unsigned k = 1; k <= components; ++k) {
    color.push_back(
        Slot::value(truncToInt32(static_cast<double>(draws(target.getColorLimit(k - 1))))));
  }
  std::vector<Slot> entries;
  uint32_t coordinates[4];
  appendDrawnPosition(target, draws, coordinates, &entries);
  entries.insert(entries.end(), color.begin(), color.end());
  return pointProgram(entries);
}

Program targetColouredPointProgram(const PicturMatrix& target, const Draws& draws) {
  std::vector<Slot> entries;
  uint32_t coordinates[4];
  appendDrawnPosition(target, draws, coordinates, &entries);
  // A coordinate drawn at its full length lies outside the target: the point
  // then takes the background colour. The points made here hold constants,
  // and a variable slot reads no variable.
  const std::unique_ptr<Color> color(target.getColorOrBackground(coordinates));
  entries.push_back(Slot::head(color->getNumberOfSlots()));
  for (unsigned k = 0; k < color->getNumberOfSlots(); ++k) {
    const VectorSlot& s = color->slot(k);
    entries.push_back(s.isValue ? Slot::value(s.constant) : Slot::variable(kNoVariable));
  }
  return pointProgram(entries);
}

std::optional<Child> insertRandomPointFirst(const Individual* const* parents, Breeding& breeding) {
  return graftIntoCopy(randomPointProgram(breeding.scorer.target(), breeding.draws), *parents[0],
                       true, breeding.draws);
}

std::optional<Child> insertRandomPointSecond(const Individual* const* parents, Breeding& breeding) {
  return graftIntoCopy(randomPointProgram(breeding.scorer.target(), breeding.draws), *parents[0],
                       false, breeding.draws);
}

// A part of the first parent (the donor) grafted into a copy of the second
// (the host).
std::optional<Child> graftPartFirst(const Individual* const* parents, Breeding& breeding) {
  const std::optional<Program> part = selectPart(*parents[0], breeding);
  if (!part) return std::nullopt;
  return graftIntoCopy(*part, *parents[1], true, breeding.draws);
}

std::optional<Child> graftPartSecond(const Individual* const* parents, Breeding& breeding) {
  const std::optional<Program> part = selectPart(*parents[0], breeding);
  if (!part) return std::nullopt;
  return graftIntoCopy(*part, *parents[1], false, breeding.draws);
}

std::optional<Child> insertTargetPointFirst(const Individual* const* parents, Breeding& breeding) {
  return graftIntoCopy(targetColouredPointProgram(breeding.scorer.target(), breeding.draws),
                       *parents[0], true, breeding.draws);
}

std::optional<Child> insertTargetPointSecond(const Individual* const* parents, Breeding& breeding) {
  return graftIntoCopy(targetColouredPointProgram(breeding.scorer.target(), breeding.draws),
                       *parents[0], false, breeding.draws);
}

}  // namespace evopic::operators
