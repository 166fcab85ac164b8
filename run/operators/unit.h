// The genetic operators as units. An operator is a plain function: it takes
// the parents the breeding step selected for it and a Breeding (the child's
// random stream and what it may read of the run) and returns the child it
// made, or nothing when it gives up. It never touches the population: the
// breeding step (run/breeding.cpp) selects the parents, scores the child and
// offers it for admission (run/admission.cpp).
//
// Each operator draws from its stream in the order the rules fix; the child
// is scored the way the run scores it, so only the crossover's weighing of
// the donor's parts, which scores programs of its own, writes traces.
//
// Ownership: the parents stay the population's and must outlive the call;
// the child is the caller's. Where the rules hand on an unchanged copy (an
// edit that failed or did nothing), the child says so and keeps the goodness
// of the parent it copies, which is then not scored again.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "picture/PicturMatrix.h"
#include "program/Program.h"
#include "program/cell_boxes.h"
#include "run/Individual.h"
#include "run/scorer.h"

namespace evopic::operators {

// A uniform draw on [0, x], both ends reachable, from one random stream.
class Draws {
 public:
  using Draw = std::function<long double(long double)>;
  explicit Draws(Draw draw) : draw_(std::move(draw)) {}
  long double operator()(long double x) const { return draw_(x); }
  // A whole draw of n: the draw truncated toward zero, so 0 to n - 1 evenly
  // and n itself only at the generator's maximum.
  unsigned whole(double n) const;

 private:
  Draw draw_;
};

// What an operator reads besides its parents.
struct Breeding {
  Draws draws;
  // The target, its time limit and the fitness weights, and the canvas the
  // weighing of every part at once draws parts on (the breeding thread's).
  Scorer& scorer;
  // Scores a program as the run scores it, with its goodness and distance
  // traces.
  std::function<Score(const Program&)> measure;
  // Whether measuring writes traces: then the crossover scores each part by
  // itself, so that the log shows every part.
  bool traced = false;
};

// The child of one operator. parent is the individual it was made from (the
// host of a graft), for scoring; knownGoodness is set for an unchanged copy,
// which scores as that parent did.
struct Child {
  Program program;
  const Individual* parent = nullptr;
  std::optional<double> knownGoodness;
};

// The counts of a whole program.
inline const Counts& countsOf(const Program& program) {
  return program.node(program.root()).counts;
}

// The edited copy of parent, or where every edit failed or did nothing a copy
// that scores as its parent did.
inline Child editedCopy(Program copy, bool changed, const Individual& parent) {
  return Child{std::move(copy), &parent,
               changed ? std::nullopt : std::optional<double>(parent.goodness)};
}

// parents holds as many individuals as the operator's row in the table
// (run/operators.h) asks for, none of them null.
using Breed = std::optional<Child> (*)(const Individual* const* parents, Breeding& breeding);

// The operators, by their plain names (operator k is row k of the table).
// Insertion (insert.cpp): a new point, or a part of the first parent, joined
// into a copy of a parent, first or second in its join.
std::optional<Child> insertRandomPointFirst(const Individual* const* parents, Breeding& breeding);
std::optional<Child> insertRandomPointSecond(const Individual* const* parents, Breeding& breeding);
std::optional<Child> graftPartFirst(const Individual* const* parents, Breeding& breeding);
std::optional<Child> graftPartSecond(const Individual* const* parents, Breeding& breeding);
std::optional<Child> insertTargetPointFirst(const Individual* const* parents, Breeding& breeding);
std::optional<Child> insertTargetPointSecond(const Individual* const* parents, Breeding& breeding);
// Values and variables (value.cpp).
std::optional<Child> shiftConstant(const Individual* const* parents, Breeding& breeding);
std::optional<Child> relinkVariable(const Individual* const* parents, Breeding& breeding);
std::optional<Child> constantToVariable(const Individual* const* parents, Breeding& breeding);
std::optional<Child> variableToConstant(const Individual* const* parents, Breeding& breeding);
// Functions and areas (list.cpp).
std::optional<Child> wrapInFunction(const Individual* const* parents, Breeding& breeding);
std::optional<Child> wrapInArea(const Individual* const* parents, Breeding& breeding);
std::optional<Child> addFunctionTerm(const Individual* const* parents, Breeding& breeding);
std::optional<Child> addAreaRange(const Individual* const* parents, Breeding& breeding);
std::optional<Child> removeListVector(const Individual* const* parents, Breeding& breeding);
// Structure (structure.cpp).
std::optional<Child> removeObjectPoint(const Individual* const* parents, Breeding& breeding);
std::optional<Child> removeMovePoints(const Individual* const* parents, Breeding& breeding);
std::optional<Child> moveMovePoint(const Individual* const* parents, Breeding& breeding);
std::optional<Child> swapJoinChildren(const Individual* const* parents, Breeding& breeding);

// New points as one-element programs, as the insertion operators make them:
// the colour components drawn first (random ones), then the coordinates.
Program randomPointProgram(const PicturMatrix& target, const Draws& draws);
Program targetColouredPointProgram(const PicturMatrix& target, const Draws& draws);

// Crossover's choice of a part of donor, in proportion to goodness: weight 0
// is the whole program, weight i the part at object point i (0 where none),
// each scored as a program of its own (crossover.cpp). selectPart draws once
// against the weights; nullopt where the draw names no part. boxes: the
// donor's cell boxes where it keeps them (a donor of the population does),
// or null.
std::vector<double> weighParts(const Program& donor, Breeding& breeding,
                               const std::vector<CellBox>* boxes = nullptr);
std::optional<Program> selectPart(const Program& donor, Breeding& breeding,
                                  const std::vector<CellBox>* boxes = nullptr);
std::optional<Program> selectPart(const Individual& donor, Breeding& breeding);
// Where the weighing at once takes each part's distance from: the strokes
// of one drawing of the whole program merged up the tree, or each part
// drawn inside its cell box (a join only where its children's boxes
// overlap), or whichever costs less for the program at hand. All give the
// same numbers.
enum class PartTerms { kCheaper, kFromStrokes, kFromBoxes };
// The weights of parts 1 to n all at once, from one walk of the time need
// and the parts' drawings; false, and the weights untouched, where the
// parts must be scored one by one: a program with loops whose time need is
// above the limit, or whose slots refer to variables outside their scope
// (run/flat_part_weights.cpp). boxes as above (the boxes are made where
// they are needed and not given); the parts are drawn on scorer's canvas.
bool weighPartsAtOnce(Scorer& scorer, const Program& program, const std::vector<CellBox>* boxes,
                      std::vector<double>* weights, PartTerms how = PartTerms::kCheaper);

}  // namespace evopic::operators
