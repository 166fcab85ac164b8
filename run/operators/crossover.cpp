// Crossover's goodness-weighted choice of the part of the donor that it
// grafts, on the donor's array with no tree made.
#include <optional>
#include <vector>

#include "program/numbering.h"
#include "run/operators/unit.h"

namespace evopic::operators {

namespace {

// Programs with more object points than this are weighed all at once; smaller
// ones cost less to copy part by part.
constexpr unsigned kWeighedAtOnce = 64;

}  // namespace

std::vector<double> weighParts(const Program& donor, Breeding& breeding,
                               const std::vector<CellBox>* boxes) {
  const uint32_t n = 2 * donor.node(donor.root()).counts.concs;
  std::vector<double> weights(static_cast<size_t>(n) + 1, 0.0);
  weights[0] = breeding.measure(donor).goodness;
  // Unless the log must show every part being scored.
  if (n > kWeighedAtOnce && !breeding.traced &&
      weighPartsAtOnce(breeding.scorer, donor, boxes, &weights))
    return weights;
  for (uint32_t i = 1; i <= n; ++i) {
    const PartAt part = partAt(donor, i);
    if (part.node != Program::kNone) {
      weights[i] = breeding.measure(donor.copyPart(part.node, part.around)).goodness;
    }
  }
  return weights;
}

std::optional<Program> selectPart(const Individual& donor, Breeding& breeding) {
  return selectPart(donor.program, breeding, donor.drawing ? &donor.drawing->boxes : nullptr);
}

std::optional<Program> selectPart(const Program& donor, Breeding& breeding,
                                  const std::vector<CellBox>* boxes) {
  const std::vector<double> weights = weighParts(donor, breeding, boxes);
  long double total = 0;
  for (double w : weights) total += w;
  long double x = breeding.draws(total);
  for (uint32_t i = 0; i < weights.size(); ++i) {
    if (x <= weights[i]) {
      if (i == 0) return donor;
      const PartAt part = partAt(donor, i);
      if (part.node == Program::kNone) return std::nullopt;
      return donor.copyPart(part.node, part.around);
    }
    x -= weights[i];
  }
  return std::nullopt;
}

}  // namespace evopic::operators
