// The weights of crossover (selectPartObject) for a program of points and
// joins only, all parts at once.
//
// Crossover weighs every part of the donor as a program of its own. Copying
// and drawing each part costs the sum of all part sizes, which for the deep
// chains that large programs are (the whole-picture seed above all) is the
// square of the program's size. In a program of points and joins the parts
// are sub-trees, and their scores can be had together, bottom-up:
// - time need and greatness add up over the children, as the elements count
//   them;
// - a join draws its left sub-object, then its right one over it. Each
//   sub-tree keeps a table of the cells it draws with the distance terms of
//   the colour that ends in each; a join merges the smaller table of its
//   children into the larger (so a cell moves O(log n) times), the right
//   child's colour winning, and keeps the terms of its table summed;
// - which sub-tree part i is, is found for every i together by passing
//   ranges of numbers down the tree by the rule of copy(objectPoint).
// Without an Area or a Function no variable is defined, so every point draws
// its constants (a variable slot reads 0) and drawing has no other effect:
// the weights are exactly those of copying and scoring each part, which the
// tests check.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "program/Point.h"
#include "run/Environment.h"
#include "vector/numeric.h"

namespace {

constexpr uint32_t kNone = UINT32_MAX;

struct Element {
  const PicturObject* object;
  uint32_t left = kNone, right = kNone;  // kNone for a point
  uint64_t objectPoints = 0;
  uint64_t timeNeed = 0;
  unsigned greatness = 0;
  uint32_t table = kNone;  // its cells, in tables
};

// The distance terms of a cell's final colour (see PicturMatrix::drawnCellTerms).
struct Terms {
  uint64_t with = 0, without = 0;
};

struct Table {
  std::unordered_map<uint64_t, Terms> cells;
  Terms sum;
};

// The program as a list, every element before its children; false when it
// holds anything but joins and points, or a join misses a child.
bool flatten(const PicturObject& program, std::vector<Element>* elements) {
  elements->push_back({&program});
  for (size_t at = 0; at < elements->size(); ++at) {
    const PicturObject* object = (*elements)[at].object;
    if (object->kind() == PicturObject::Kind::kPoint) continue;
    if (!object->isConc()) return false;
    const PicturObject* left = object->getNext(true);
    const PicturObject* right = object->getNext(false);
    if (!left || !right) return false;
    (*elements)[at].left = static_cast<uint32_t>(elements->size());
    elements->push_back({left});
    (*elements)[at].right = static_cast<uint32_t>(elements->size());
    elements->push_back({right});
  }
  return true;
}

// Moves the cells of table `from` into table `into`. `laterWins`: the cells
// of `from` were drawn after those of `into` and replace them; otherwise a
// cell already in `into` keeps its colour.
void mergeInto(Table& into, Table& from, bool laterWins) {
  for (const auto& [cell, terms] : from.cells) {
    const auto [found, inserted] = into.cells.try_emplace(cell, terms);
    if (inserted) {
      into.sum.with += terms.with;
      into.sum.without += terms.without;
    } else if (laterWins) {
      into.sum.with = into.sum.with - found->second.with + terms.with;
      found->second = terms;
    }
  }
  from.cells = {};
}

}  // namespace

bool Environment::weighPartsAtOnce(const PicturObject& program,
                                   std::vector<double>* weights) const {
  std::vector<Element> elements;
  if (!flatten(program, &elements)) return false;
  const PicturMatrix& target = scorer_.target();
  const PicturMatrix* canvas = &scorer_.canvas();
  const unsigned timeLimit = scorer_.timeLimit();

  // Bottom-up: children come after their parent in the list.
  const uint64_t base = target.emptyCanvasDistance(*canvas);
  std::vector<Table> tables;
  std::vector<int32_t> values;
  std::vector<double> goodness(elements.size(), 0.0);
  for (size_t at = elements.size(); at-- > 0;) {
    Element& e = elements[at];
    if (e.left == kNone) {
      const auto& point = static_cast<const Point&>(*e.object);
      e.greatness = point.getGreatness();
      e.timeNeed = point.getTimeNeed(timeLimit);
      e.table = static_cast<uint32_t>(tables.size());
      tables.emplace_back();
      uint32_t coordinates[4];
      point.cellCoordinates(coordinates);
      uint64_t cell;
      if (canvas->flatIndexOf(coordinates, &cell)) {
        // The colour as the canvas stores it: whole values, truncated.
        const Color& color = point.getColor();
        values.resize(color.getNumberOfSlots());
        for (unsigned i = 0; i < values.size(); ++i) {
          values[i] = evopic::truncToInt32(color.slot(i).current());
        }
        Terms terms;
        target.drawnCellTerms(cell, values.data(), static_cast<unsigned>(values.size()), *canvas,
                              &terms.with, &terms.without);
        tables.back().cells.emplace(cell, terms);
        tables.back().sum = terms;
      }
    } else {
      const Element& left = elements[e.left];
      const Element& right = elements[e.right];
      e.objectPoints = left.objectPoints + right.objectPoints + 2;
      e.greatness = left.greatness + right.greatness + 1;
      e.timeNeed = left.timeNeed + right.timeNeed + 1;
      Table& l = tables[left.table];
      Table& r = tables[right.table];
      if (l.cells.size() >= r.cells.size()) {
        mergeInto(l, r, true);
        e.table = left.table;
      } else {
        mergeInto(r, l, false);
        e.table = right.table;
      }
    }
    const Terms& sum = tables[e.table].sum;
    const uint64_t timeNeed = std::min<uint64_t>(e.timeNeed, UINT32_MAX);
    goodness[at] = scorer_.goodnessOf(base + sum.with - sum.without, e.greatness,
                                      static_cast<unsigned>(timeNeed));
  }
  if (weights->size() != elements[0].objectPoints + 1) return false;

  // Part i for every i: ranges of numbers go down the tree as copy(i) walks.
  struct Range {
    uint64_t lo, hi;  // inclusive
  };
  std::vector<std::pair<uint32_t, std::vector<Range>>> pending;
  if (elements[0].objectPoints > 0) pending.push_back({0, {{1, elements[0].objectPoints}}});
  while (!pending.empty()) {
    const auto [at, ranges] = std::move(pending.back());
    pending.pop_back();
    const Element& e = elements[at];
    if (e.left == kNone) continue;  // a point has no parts
    const uint64_t p = elements[e.left].objectPoints;
    std::vector<Range> toLeft, toRight;
    for (const Range& r : ranges) {
      // Below p: inside the left sub-object; p + 1 and p + 2: the left and
      // the right sub-object whole; p itself and past p + 2: the right
      // sub-object, with the same number.
      if (r.lo < p) toLeft.push_back({r.lo, std::min(r.hi, p - 1)});
      if (r.lo <= p && p <= r.hi) toRight.push_back({p, p});
      if (r.lo <= p + 1 && p + 1 <= r.hi) (*weights)[p + 1] = goodness[e.left];
      if (r.lo <= p + 2 && p + 2 <= r.hi) (*weights)[p + 2] = goodness[e.right];
      const uint64_t from = std::max(r.lo, p + 3);
      if (from <= r.hi) toRight.push_back({from, r.hi});
    }
    if (!toLeft.empty()) pending.push_back({e.left, std::move(toLeft)});
    if (!toRight.empty()) pending.push_back({e.right, std::move(toRight)});
  }
  return true;
}
