// The weights of crossover (selectPartObject), all parts at once, on a tree.
// The run weighs its flat programs with the same method on the array
// (flat_part_weights.cpp); this one stays for programs held as trees and as
// the reference the array's weights are tested against.
//
// Crossover weighs every part of the donor as a program of its own. Copying
// and scoring each part costs the sum of all part sizes (times the passes of
// the loops around them), which for the deep programs of a long run, and the
// whole-picture seed above all, is about the square of the program's size.
//
// What a part is. copy(i) gives, for every object point i, either nothing or
// the part of some element E: a copy of E inside copies of the Area/Function
// elements above E, each alone around the next (the wrappers). Its score
// needs its time need, its greatness and the distance of its drawing.
//
// Why all parts come from one drawing of the program. Drawn alone, the
// wrappers run exactly the loops and set exactly the variables that the
// elements they copy run and set when the whole program is drawn, and E then
// draws what it draws there: nothing between sets a variable of theirs, since
// an element sets only its own variable and every slot refers to the variable
// of an element around it (a program whose slots do not is weighed by
// copies). So the drawing of E's part is the drawing of the program with
// every point outside E left out, and a cell ends with the colour of the last
// point of E that drew it. Likewise the part's time need is the share of E
// and of the wrappers in the time need of the program: an element's cost
// counts once for every time the program's time need reaches it, there as in
// the part.
//
// How:
// - one walk of the program's time need records, for every element, how
//   often it is reached and the sum of what it costs there; a sub-tree of
//   points and joins costs its kept sum without being walked. A program whose
//   time need is above the limit is weighed by copies;
// - one walk of the program's drawing records, for every point, the cells it
//   drew last with the distance terms of their colour and the order of the
//   drawing. A sub-tree whose slots refer to no variable draws the same every
//   time, so only its last drawing counts: the walk draws it only then;
// - bottom-up, each element keeps a table of the cells that its points drew,
//   each with its last drawing; an element merges the smaller table of its
//   children into the larger one, the later drawing winning, so a cell moves
//   O(log n) times, and keeps the terms of its table summed;
// - which E part i is, is found for every i together by passing ranges of
//   numbers down the tree by the rule of copy(objectPoint).
// The tests compare every weight with copying and scoring each part.
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "program/Area.h"
#include "program/Function.h"
#include "program/Point.h"
#include "program/scope.h"
#include "run/Environment.h"
#include "vector/numeric.h"

namespace {

constexpr uint32_t kNone = UINT32_MAX;

enum class Kind : uint8_t { kPoint, kConc, kArea, kFunction };

struct Element {
  const PicturObject* object = nullptr;
  Kind kind = Kind::kPoint;
  uint32_t parent = UINT32_MAX;
  uint32_t first = kNone, second = kNone;  // children; second for a join only
  uint32_t end = 0;                        // past the last element of its sub-tree
  PicturObject::Counts counts;
  // The greatness and the time need that the wrappers of its part add.
  unsigned aroundGreatness = 0;
  uint64_t aroundTimeNeed = 0;
  // How often the program's time need reaches it, and the sum of its cost there.
  uint64_t reached = 0;
  uint64_t timeNeed = 0;
  bool walked = false;
  uint32_t table = kNone;
};

bool isListObject(Kind kind) { return kind == Kind::kArea || kind == Kind::kFunction; }

// Sub-trees of points and joins cost their kept sum and draw no loop.
bool pointsAndJoins(const Element& e) { return e.counts.areas == 0 && e.counts.functions == 0; }

// The distance terms of a cell's final colour (see PicturMatrix::drawnCellTerms)
// and when, in the drawing of the program, it was drawn.
struct Stroke {
  uint64_t order = 0;
  uint64_t with = 0, without = 0;
};

struct Table {
  std::unordered_map<uint64_t, Stroke> cells;
  uint64_t with = 0, without = 0;

  // Puts a stroke in; a later stroke replaces an earlier one of the cell.
  void put(uint64_t cell, const Stroke& stroke) {
    const auto [found, inserted] = cells.try_emplace(cell, stroke);
    if (inserted) {
      with += stroke.with;
      without += stroke.without;
    } else if (stroke.order > found->second.order) {
      with = with - found->second.with + stroke.with;
      found->second = stroke;
    }
  }
};

// The cost a Function adds to that of its sub-object, as Function::getTimeNeed
// counts it.
uint64_t ownTimeNeed(const ListObject& element) {
  uint64_t own = 1;
  if (element.kind() == PicturObject::Kind::kFunction) {
    for (const Vector* v : *element.getVectorList()) own += v->getTimeNeed();
  }
  return own;
}

// The program in pre-order, each sub-tree a range, the points in drawing
// order; false when it misses a child.
bool flatten(const PicturObject& program, std::vector<Element>* elements) {
  std::vector<std::pair<const PicturObject*, uint32_t>> pending{{&program, kNone}};
  while (!pending.empty()) {
    const auto [object, parent] = pending.back();
    pending.pop_back();
    const uint32_t at = static_cast<uint32_t>(elements->size());
    const PicturObject::Kind k = object->kind();
    const Kind kind = k == PicturObject::Kind::kPoint  ? Kind::kPoint
                      : k == PicturObject::Kind::kConc ? Kind::kConc
                      : k == PicturObject::Kind::kArea ? Kind::kArea
                                                       : Kind::kFunction;
    elements->emplace_back();
    Element& e = elements->back();
    e.object = object;
    e.kind = kind;
    e.parent = parent;
    e.counts = object->getCounts();
    if (parent != kNone) {
      Element& p = (*elements)[parent];
      (p.first == kNone ? p.first : p.second) = at;
      e.aroundGreatness = p.aroundGreatness;
      // A wrapper adds itself and its list vectors.
      if (isListObject(p.kind)) e.aroundGreatness += p.counts.greatness - e.counts.greatness;
    }
    if (kind == Kind::kPoint) continue;
    const PicturObject* first = object->getNext(true);
    const PicturObject* second = kind == Kind::kConc ? object->getNext(false) : nullptr;
    if (!first || (kind == Kind::kConc && !second)) return false;
    if (second) pending.push_back({second, at});
    pending.push_back({first, at});
  }
  // Ends of the sub-tree ranges, bottom-up.
  for (uint32_t at = static_cast<uint32_t>(elements->size()); at-- > 0;) {
    Element& e = (*elements)[at];
    const uint32_t last = e.second != kNone ? e.second : e.first;
    e.end = last == kNone ? at + 1 : (*elements)[last].end;
  }
  return true;
}

// The program's time need, walked in full (no early stop), recording for each
// element how often it is reached and what it costs there. Gives up (false)
// once the total is above the limit.
class TimeNeedWalk {
 public:
  TimeNeedWalk(std::vector<Element>& elements, uint64_t limit)
      : elements_(elements), limit_(limit) {}

  bool run() {
    walk(0);
    return spent_ <= limit_;
  }

 private:
  uint64_t walk(uint32_t at) {
    Element& e = elements_[at];
    e.walked = true;
    ++e.reached;
    uint64_t cost = 0;
    if (pointsAndJoins(e)) {
      cost = e.counts.fixedTimeNeed;
      spent_ += cost;
    } else if (e.kind == Kind::kConc) {
      cost = walk(e.first);
      if (spent_ <= limit_) cost += walk(e.second);
      cost += 1;
      spent_ += 1;
    } else {
      const auto& list = static_cast<const ListObject&>(*e.object);
      const uint64_t own = ownTimeNeed(list);
      spent_ += own;
      cost = own;
      if (e.kind == Kind::kFunction) {
        *list.definedVariablePointer() = static_cast<const Function&>(list).computeValue();
        if (spent_ <= limit_) cost += walk(e.first);
      } else {
        static_cast<const Area&>(list).forEachCountingPass([&] {
          cost += walk(e.first);
          return spent_ <= limit_;
        });
      }
    }
    elements_[at].timeNeed += cost;
    return cost;
  }

  std::vector<Element>& elements_;
  const uint64_t limit_;
  uint64_t spent_ = 0;
};

// The program's drawing, recording the strokes of every point (its last one
// per cell) in the tables of the points.
class DrawingWalk {
 public:
  DrawingWalk(std::vector<Element>& elements, std::vector<Table>& tables,
              const PicturMatrix& target, const PicturMatrix& canvas)
      : elements_(elements), tables_(tables), target_(target), canvas_(canvas) {}

  void run() { walk(0, true); }

 private:
  // last: no later drawing of this element follows.
  void walk(uint32_t at, bool last) {
    const Element& e = elements_[at];
    // Without variable slots a sub-tree draws the same every time, and its
    // last drawing covers every earlier one.
    if (!last && e.counts.variables == 0) return;
    if (pointsAndJoins(e)) {
      for (uint32_t i = at; i < e.end; ++i) {
        const Element& p = elements_[i];
        if (p.kind == Kind::kPoint && (last || p.counts.variables != 0)) draw(i);
      }
      return;
    }
    switch (e.kind) {
      case Kind::kConc:
        walk(e.first, last);
        walk(e.second, last);
        return;
      case Kind::kFunction: {
        const auto& function = static_cast<const Function&>(*e.object);
        *function.definedVariablePointer() = function.computeValue();
        walk(e.first, last);
        return;
      }
      case Kind::kArea:
        static_cast<const Area&>(*e.object).forEachDrawingPass(
            [&](bool lastPass) { walk(e.first, last && lastPass); });
        return;
      case Kind::kPoint:
        return;
    }
  }

  void draw(uint32_t at) {
    const auto& point = static_cast<const Point&>(*elements_[at].object);
    const uint64_t order = order_++;
    uint32_t coordinates[4];
    point.cellCoordinates(coordinates);
    uint64_t cell;
    if (!canvas_.flatIndexOf(coordinates, &cell)) return;
    // The colour as the canvas stores it: whole values, truncated.
    const Color& color = point.getColor();
    values_.resize(color.getNumberOfSlots());
    for (unsigned i = 0; i < values_.size(); ++i) {
      values_[i] = evopic::truncToInt32(color.slot(i).current());
    }
    Stroke stroke;
    stroke.order = order;
    target_.drawnCellTerms(cell, values_.data(), static_cast<unsigned>(values_.size()), canvas_,
                           &stroke.with, &stroke.without);
    Element& e = elements_[at];
    if (e.table == kNone) {
      e.table = static_cast<uint32_t>(tables_.size());
      tables_.emplace_back();
    }
    tables_[e.table].put(cell, stroke);
  }

  std::vector<Element>& elements_;
  std::vector<Table>& tables_;
  const PicturMatrix& target_;
  const PicturMatrix& canvas_;
  uint64_t order_ = 0;
  std::vector<int32_t> values_;
};

// Moves the cells of table `from` into table `into`, the later stroke of a
// cell winning.
void mergeInto(Table& into, Table& from) {
  for (const auto& [cell, stroke] : from.cells) into.put(cell, stroke);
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
  if (weights->size() != uint64_t{2} * elements[0].counts.concs + 1) return false;
  const bool loops = !pointsAndJoins(elements[0]);
  // Loops draw the same points many times over; where a slot refers to a
  // variable that no element around it defines, the part would not.
  if (loops && !evopic::isScopeSound(&program)) return false;

  if (loops) {
    if (!TimeNeedWalk(elements, timeLimit).run()) return false;
  } else {
    // Without loops every element is reached once; a part above the limit
    // just scores as refused.
    elements[0].walked = true;
    elements[0].reached = 1;
    elements[0].timeNeed = elements[0].counts.fixedTimeNeed;
  }
  // Elements the walk did not reach lie in a sub-tree of points and joins
  // (reached with it) or below a loop without passes (never reached).
  for (Element& e : elements) {
    if (e.parent == kNone) continue;
    const Element& p = elements[e.parent];
    if (!e.walked) {
      e.reached = p.kind == Kind::kArea ? 0 : p.reached;
      e.timeNeed = e.reached * e.counts.fixedTimeNeed;
    }
    e.aroundTimeNeed = p.aroundTimeNeed;
    if (isListObject(p.kind)) {
      e.aroundTimeNeed += ownTimeNeed(static_cast<const ListObject&>(*p.object)) * p.reached;
    }
  }

  std::vector<Table> tables;
  DrawingWalk(elements, tables, target, *canvas).run();

  // Bottom-up: children come after their parent in the list.
  const uint64_t base = target.emptyCanvasDistance(*canvas);
  std::vector<double> goodness(elements.size(), 0.0);
  for (size_t at = elements.size(); at-- > 0;) {
    Element& e = elements[at];
    if (e.kind != Kind::kPoint) {
      const uint32_t l = elements[e.first].table;
      const uint32_t r = e.second == kNone ? kNone : elements[e.second].table;
      if (l == kNone || r == kNone) {
        e.table = l == kNone ? r : l;
      } else if (tables[l].cells.size() >= tables[r].cells.size()) {
        mergeInto(tables[l], tables[r]);
        e.table = l;
      } else {
        mergeInto(tables[r], tables[l]);
        e.table = r;
      }
    }
    uint64_t distance = base;
    if (e.table != kNone) distance = distance + tables[e.table].with - tables[e.table].without;
    const uint64_t timeNeed = e.aroundTimeNeed + e.timeNeed;
    goodness[at] =
        scorer_.goodnessOf(distance, e.counts.greatness + e.aroundGreatness,
                           timeNeed > UINT32_MAX ? UINT32_MAX : static_cast<unsigned>(timeNeed));
  }

  // Part i for every i: ranges of numbers go down the tree as copy(i) walks.
  struct Range {
    uint64_t lo, hi;  // inclusive
  };
  const auto setWeights = [weights](uint64_t lo, uint64_t hi, double w) {
    for (uint64_t i = lo; i <= hi; ++i) (*weights)[i] = w;
  };
  std::vector<std::pair<uint32_t, std::vector<Range>>> pending;
  if (weights->size() > 1) pending.push_back({0, {{1, weights->size() - 1}}});
  while (!pending.empty()) {
    const auto [at, ranges] = std::move(pending.back());
    pending.pop_back();
    const Element& e = elements[at];
    if (e.kind == Kind::kPoint) continue;  // a point has no parts
    const uint64_t p = uint64_t{2} * elements[e.first].counts.concs;
    std::vector<Range> toFirst, toSecond;
    for (const Range& r : ranges) {
      if (e.kind != Kind::kConc) {
        // Below p: inside the sub-object, this element around it; from p
        // on: this element whole.
        if (r.lo < p) toFirst.push_back({r.lo, std::min(r.hi, p - 1)});
        if (r.hi >= p) setWeights(std::max(r.lo, p), r.hi, goodness[at]);
        continue;
      }
      // Below p: inside the left sub-object; p + 1 and p + 2: the left and
      // the right sub-object whole; p itself and past p + 2: the right
      // sub-object, with the same number.
      if (r.lo < p) toFirst.push_back({r.lo, std::min(r.hi, p - 1)});
      if (r.lo <= p && p <= r.hi) toSecond.push_back({p, p});
      if (r.lo <= p + 1 && p + 1 <= r.hi) (*weights)[p + 1] = goodness[e.first];
      if (r.lo <= p + 2 && p + 2 <= r.hi) (*weights)[p + 2] = goodness[e.second];
      const uint64_t from = std::max(r.lo, p + 3);
      if (from <= r.hi) toSecond.push_back({from, r.hi});
    }
    if (!toFirst.empty()) pending.push_back({e.first, std::move(toFirst)});
    if (!toSecond.empty()) pending.push_back({e.second, std::move(toSecond)});
  }
  return true;
}

namespace {

// Programs with more object points than this are weighed all at once; smaller
// ones cost less to copy part by part.
constexpr unsigned kWeighedAtOnce = 64;

}  // namespace

std::vector<double> Environment::weighParts(PicturObject* program) {
  // Weight 0 is the whole program, weight i that of the part at object point
  // i (0 where the number names no part), each the part's goodness as a
  // program of its own.
  const unsigned n = program->getNumberOfObjectPoints();
  std::vector<double> weights(static_cast<size_t>(n) + 1, 0.0);
  weights[0] = getGoodness(program);
  // Unless the log must show every part being scored.
  const bool traced = parameters_.traceGoodness() || parameters_.traceDistance();
  if (n > kWeighedAtOnce && !traced && weighPartsAtOnce(*program, &weights)) return weights;
  for (unsigned i = 1; i <= n; ++i) {
    if (PicturObject* part = program->copy(i)) {
      weights[i] = getGoodness(part);
      deleteProgram(part);
    }
  }
  return weights;
}

PicturObject* Environment::selectPartObject(PicturObject* program) {
  const std::vector<double> weights = weighParts(program);
  long double total = 0;
  for (double w : weights) total += w;
  long double x = getRandom(total);
  for (unsigned i = 0; i < weights.size(); ++i) {
    if (x <= weights[i]) {
      return i == 0 ? program->copy() : program->copy(i);
    }
    x -= weights[i];
  }
  return nullptr;
}
