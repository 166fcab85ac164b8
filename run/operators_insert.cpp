// The insertion operators: a new point (random, or coloured like the target)
// or a part of another program is joined into a copy of a parent. And the
// goodness-weighted choice of the part that crossover grafts.
#include <optional>
#include <vector>

#include "program/numbering.h"
#include "program/structure_edits.h"
#include "run/Environment.h"

void Environment::graftIntoCopy(const evopic::Program& part, const Individual& host,
                                bool partFirst) {
  // Room for the part and the Conc that joins it.
  evopic::Program copy(host.program, part.size() + 1, part.slotCount());
  const unsigned r = wholeDraw(copy.node(copy.root()).objects());
  // Object number 0, and numbers that name no element, are refused: the
  // element is then joined with the whole copy.
  if (!evopic::insertObjectInObject(copy, r, part, partFirst)) {
    std::vector<uint32_t> root{copy.root()};
    copy.joinInPlace(root, part, partFirst);
  }
  offerProgram(std::move(copy), nullptr);
}

// Inserts a new random point into a copy of a parent, the point first or
// second.
void Environment::insertRandomPoint(bool pointFirst) {
  const Individual* parent = selectIndividual();
  if (!parent) return;
  graftIntoCopy(newRandomPointProgram(), *parent, pointFirst);
}

// Grafts a part of the first parent into a copy of the second, the part first
// or second.
void Environment::graftPart(bool partFirst) {
  const Individual* donor = selectIndividual();
  const Individual* host = selectIndividual();
  if (!donor || !host) return;
  const std::optional<evopic::Program> part = selectPartObject(donor->program);
  if (part) graftIntoCopy(*part, *host, partFirst);
}

// Inserts a point coloured like the target at its position, the point first
// or second.
void Environment::insertTargetPoint(bool pointFirst) {
  const Individual* parent = selectIndividual();
  if (!parent) return;
  graftIntoCopy(newTargetColouredPointProgram(), *parent, pointFirst);
}

void Environment::Operation0() { insertRandomPoint(true); }
void Environment::Operation1() { insertRandomPoint(false); }
void Environment::Operation2() { graftPart(true); }
void Environment::Operation3() { graftPart(false); }
void Environment::Operation17() { insertTargetPoint(true); }
void Environment::Operation18() { insertTargetPoint(false); }

namespace {

// Programs with more object points than this are weighed all at once; smaller
// ones cost less to copy part by part.
constexpr unsigned kWeighedAtOnce = 64;

}  // namespace

// Weight 0 is the whole program, weight i that of the part at object point i
// (0 where the number names no part), each the part's goodness as a program
// of its own.
std::vector<double> Environment::weighParts(const evopic::Program& program) {
  const uint32_t n = 2 * program.node(program.root()).counts.concs;
  std::vector<double> weights(static_cast<size_t>(n) + 1, 0.0);
  weights[0] = measure(program).goodness;
  const bool traced = parameters_.traceGoodness() || parameters_.traceDistance();
  if (n > kWeighedAtOnce && !traced && weighPartsAtOnce(program, &weights)) return weights;
  for (uint32_t i = 1; i <= n; ++i) {
    const evopic::PartAt part = evopic::partAt(program, i);
    if (part.node != evopic::Program::kNone) {
      weights[i] = measure(program.copyPart(part.node, part.around)).goodness;
    }
  }
  return weights;
}

std::optional<evopic::Program> Environment::selectPartObject(const evopic::Program& program) {
  const std::vector<double> weights = weighParts(program);
  long double total = 0;
  for (double w : weights) total += w;
  long double x = getRandom(total);
  for (uint32_t i = 0; i < weights.size(); ++i) {
    if (x <= weights[i]) {
      if (i == 0) return program;
      const evopic::PartAt part = evopic::partAt(program, i);
      if (part.node == evopic::Program::kNone) return std::nullopt;
      return program.copyPart(part.node, part.around);
    }
    x -= weights[i];
  }
  return std::nullopt;
}
