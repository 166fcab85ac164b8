// The weights of crossover, all parts of a flat program at once: the same
// weighing as part_weights.cpp does on the tree (its opening comment says
// why one drawing and one walk of the time need give every part's score),
// over the array and with no tree made.
//
// The array serves the weighing as it is: node i's subtree is the run
// [firstOf(i), i], its points lie in drawing order, and every node keeps the
// counts of its subtree, so a sub-tree of points and joins costs its kept
// time need and lists its points without a walk. What the weighing keeps
// besides, per node: how often the time need reaches it, its cost there, what
// the wrappers of its part add, and the index of its table of cells.
//
// A part's distance is the empty canvas's corrected by the terms of the
// cells it draws, and those come one of two ways, whichever costs less for
// the program at hand: from the strokes of one drawing of the whole
// program, merged up the tree in tables (below), or from the cell boxes,
// each point's part drawn alone inside its box and each join's from its
// children's, corrected where their boxes overlap (termsFromBoxes). Both
// sum the same 32-bit terms, so they give the same numbers.
//
// Memory: the per-node records and goodness (56 bytes a node), the terms (8
// bytes a node), for the boxes' way the boxes where the donor keeps none
// (16 bytes a node) and the canvas the scorer owns; and for the strokes'
// way the tables of drawn cells, 24 bytes a cell in an array at least three
// eighths full. Each point
// that draws has a table of the cells it drew; going up, a node's table is
// its children's merged, the smaller into the larger, which is then freed.
// The tables alive at once hold at most one entry per cell of the canvas for
// each of them, and together no more entries than the points' drawings that
// landed on cells.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "picture/PicturMatrix.h"
#include "program/Program.h"
#include "program/cell_boxes.h"
#include "program/slot_values.h"
#include "program/structure_edits.h"
#include "run/operators/unit.h"
#include "run/scorer.h"
#include "vector/numeric.h"

namespace {

using evopic::CellBox;
using evopic::Node;
using evopic::NodeKind;
using evopic::Program;
using evopic::Slot;

constexpr uint32_t kNone = UINT32_MAX;

struct Element {
  uint32_t parent = kNone;
  // The greatness and the time need that the wrappers of its part add.
  unsigned aroundGreatness = 0;
  uint64_t aroundTimeNeed = 0;
  // How often the program's time need reaches it, and the sum of its cost there.
  uint64_t reached = 0;
  uint64_t timeNeed = 0;
  bool walked = false;
  uint32_t table = kNone;
  // The outermost Area/Function above it (kNone where none is), and whether
  // an Area is above it.
  uint32_t outer = kNone;
  bool inLoop = false;
};

// Sub-trees of points and joins cost their kept time need and draw no loop.
bool pointsAndJoins(const Node& n) { return n.counts.areas == 0 && n.counts.functions == 0; }

// The cost an Area or Function adds to that of its sub-object: 1, and a
// Function's terms slot by slot.
uint64_t ownTimeNeed(const Program& program, uint32_t i) {
  uint64_t own = 1;
  if (program.kind(i) == NodeKind::kFunction) {
    for (uint32_t e = program.firstSlot(i); e < program.slotEnd(i); ++e) {
      own += !program.slot(e).isHead();
    }
  }
  return own;
}

// The first child of a join or a loop, and the second of a join.
uint32_t firstChild(const Program& program, uint32_t i) {
  return program.kind(i) == NodeKind::kConc ? program.leftOf(i) : program.subObjectOf(i);
}

// A cell's last drawing by the points of a sub-tree: when, in the drawing of
// the program, it came, and what it adds to the distance of an empty canvas,
// with - without of its colour's terms (PicturMatrix::drawnCellTerms; the
// term without depends on the cell alone, so one number serves), modulo
// 2^64 as the distance sums them.
struct Stroke {
  uint64_t order = 0;
  uint64_t term = 0;
};

class Table {
 public:
  uint64_t terms = 0;

  size_t size() const { return size_; }

  // Puts a stroke in; a later stroke replaces an earlier one of the cell.
  void put(uint64_t cell, const Stroke& stroke) {
    if ((size_ + 1) * 4 > entries_.size() * 3) grow();
    Entry& e = entries_[find(cell)];
    if (e.cell == kFree) {
      e = {cell, stroke};
      ++size_;
      terms += stroke.term;
    } else if (stroke.order > e.stroke.order) {
      terms = terms - e.stroke.term + stroke.term;
      e.stroke = stroke;
    }
  }

  // Moves every cell of from in here and frees from's array.
  void take(Table& from) {
    for (const Entry& e : from.entries_) {
      if (e.cell != kFree) put(e.cell, e.stroke);
    }
    from.entries_ = {};
    from.size_ = 0;
  }

 private:
  // No cell of a canvas has this index.
  static constexpr uint64_t kFree = UINT64_MAX;
  struct Entry {
    uint64_t cell = kFree;
    Stroke stroke;
  };

  size_t find(uint64_t cell) const {
    const size_t mask = entries_.size() - 1;
    size_t at = static_cast<size_t>((cell * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    while (entries_[at].cell != kFree && entries_[at].cell != cell) at = (at + 1) & mask;
    return at;
  }

  void grow() {
    std::vector<Entry> old(entries_.empty() ? 8 : entries_.size() * 2);
    old.swap(entries_);
    for (const Entry& e : old) {
      if (e.cell != kFree) entries_[find(e.cell)] = e;
    }
  }

  std::vector<Entry> entries_;
  size_t size_ = 0;
};

// The program's time need, walked in full (no early stop), recording for each
// node how often it is reached and what it costs there. Gives up (false) once
// the total is above the limit. The values of the variables around the node
// at hand are on a stack, as drawing keeps them.
class TimeNeedWalk {
 public:
  TimeNeedWalk(const Program& program, std::vector<Element>& elements, uint64_t limit)
      : program_(program), elements_(elements), limit_(limit) {}

  bool run() {
    walk(program_.root());
    return spent_ <= limit_;
  }

 private:
  const double* top() const { return values_.data() + values_.size(); }

  uint64_t walk(uint32_t at) {
    Element& e = elements_[at];
    e.walked = true;
    ++e.reached;
    const Node& n = program_.node(at);
    uint64_t cost = 0;
    if (pointsAndJoins(n)) {
      cost = n.counts.timeNeed;
      spent_ += cost;
    } else if (n.kind == NodeKind::kConc) {
      cost = walk(program_.leftOf(at));
      if (spent_ <= limit_) cost += walk(program_.rightOf(at));
      cost += 1;
      spent_ += 1;
    } else {
      const Slot* own = program_.slotData() + n.firstSlot;
      const uint64_t ownCost = ownTimeNeed(program_, at);
      spent_ += ownCost;
      cost = ownCost;
      if (n.kind == NodeKind::kFunction) {
        values_.push_back(evopic::functionValue(own, n.vectors, top(), values_.size()));
        if (spent_ <= limit_) cost += walk(at - 1);
        values_.pop_back();
      } else {
        // Every number of every range counts, however many.
        values_.push_back(0.0);
        evopic::Passes passes;
        if (pointsAndJoins(program_.node(at - 1))) {
          // Each pass costs the sub-object's kept time need: the ranges'
          // numbers counted at once (their bounds read no variable of
          // this loop).
          uint64_t count = 0;
          if (passes.begin(own, n.vectors, false, top() - 1, values_.size() - 1)) {
            do {
              count += static_cast<uint64_t>(passes.last - passes.at) + 1;
              passes.at = passes.last;
            } while (passes.next(top() - 1, values_.size() - 1));
          }
          values_.pop_back();
          const uint64_t pass = program_.node(at - 1).counts.timeNeed;
          const uint64_t room = spent_ <= limit_ ? limit_ - spent_ : 0;
          if (pass != 0 && count > room / pass) {
            spent_ = limit_ + 1;  // over the limit: the walk gives up
          } else {
            Element& sub = elements_[at - 1];
            sub.walked = sub.walked || count > 0;
            sub.reached += count;
            sub.timeNeed += count * pass;
            spent_ += count * pass;
            cost += count * pass;
          }
          elements_[at].timeNeed += cost;
          return cost;
        }
        if (passes.begin(own, n.vectors, false, top() - 1, values_.size() - 1)) {
          do {
            values_.back() = static_cast<double>(passes.at);
            cost += walk(at - 1);
          } while (spent_ <= limit_ && passes.next(top() - 1, values_.size() - 1));
        }
        values_.pop_back();
      }
    }
    elements_[at].timeNeed += cost;
    return cost;
  }

  const Program& program_;
  std::vector<Element>& elements_;
  const uint64_t limit_;
  uint64_t spent_ = 0;
  std::vector<double> values_;
};

// The program's drawing, recording the strokes of every point (its last one
// per cell) in the tables of the points.
class DrawingWalk {
 public:
  DrawingWalk(const Program& program, std::vector<Element>& elements, std::vector<Table>& tables,
              const PicturMatrix& target, const PicturMatrix& canvas)
      : program_(program), elements_(elements), tables_(tables), target_(target), canvas_(canvas) {}

  void run() { walk(program_.root(), true); }

 private:
  const double* top() const { return values_.data() + values_.size(); }

  // last: no later drawing of this node follows.
  void walk(uint32_t at, bool last) {
    const Node& n = program_.node(at);
    // Without variable slots a sub-tree draws the same every time, and its
    // last drawing covers every earlier one.
    if (!last && n.counts.variables == 0) return;
    if (pointsAndJoins(n)) {
      for (uint32_t i = program_.firstOf(at); i <= at; ++i) {
        const Node& p = program_.node(i);
        if (p.kind == NodeKind::kPoint && (last || p.counts.variables != 0)) draw(i);
      }
      return;
    }
    const Slot* own = program_.slotData() + n.firstSlot;
    switch (n.kind) {
      case NodeKind::kConc:
        walk(program_.leftOf(at), last);
        walk(program_.rightOf(at), last);
        return;
      case NodeKind::kFunction:
        values_.push_back(evopic::functionValue(own, n.vectors, top(), values_.size()));
        walk(at - 1, last);
        values_.pop_back();
        return;
      case NodeKind::kArea: {
        // A range of more than 1000 numbers is drawn once, at its second bound.
        values_.push_back(0.0);
        evopic::Passes passes;
        if (passes.begin(own, n.vectors, true, top() - 1, values_.size() - 1)) {
          do {
            values_.back() = static_cast<double>(passes.at);
            walk(at - 1, last && passes.lastPass());
          } while (passes.next(top() - 1, values_.size() - 1));
        }
        values_.pop_back();
        return;
      }
      case NodeKind::kPoint:
        return;
    }
  }

  void draw(uint32_t at) {
    const uint64_t order = order_++;
    const Slot* own = program_.slotData() + program_.firstSlot(at);
    uint32_t coordinates[4] = {0, 0, 0, 0};
    const uint32_t used = std::min(own->number, 4u);
    for (uint32_t k = 0; k < used; ++k) {
      coordinates[k] = static_cast<uint32_t>(
          evopic::truncToInt64(evopic::valueOf(own[1 + k], top(), values_.size())));
    }
    uint64_t cell;
    if (!canvas_.flatIndexOf(coordinates, &cell)) return;
    // The colour as the canvas stores it: whole values, truncated.
    const Slot* color = own + own->number + 1;
    colour_.resize(color->number);
    for (uint32_t k = 0; k < color->number; ++k) {
      colour_[k] = evopic::truncToInt32(evopic::valueOf(color[1 + k], top(), values_.size()));
    }
    uint64_t with, without;
    target_.drawnCellTerms(cell, colour_.data(), static_cast<unsigned>(colour_.size()), canvas_,
                           &with, &without);
    const Stroke stroke{order, with - without};
    Element& e = elements_[at];
    if (e.table == kNone) {
      e.table = static_cast<uint32_t>(tables_.size());
      tables_.emplace_back();
    }
    tables_[e.table].put(cell, stroke);
  }

  const Program& program_;
  std::vector<Element>& elements_;
  std::vector<Table>& tables_;
  const PicturMatrix& target_;
  const PicturMatrix& canvas_;
  uint64_t order_ = 0;
  std::vector<double> values_;
  std::vector<int32_t> colour_;
};

// Each node's part's terms, the sum over the cells it draws of the terms of
// its colour there less the empty canvas's (modulo 2^64), from the strokes
// of one drawing of the whole program: a node's strokes are its children's
// merged, the later stroke of a cell winning.
void termsFromStrokes(const Program& program, std::vector<Element>& elements,
                      const PicturMatrix& target, const PicturMatrix& canvas,
                      std::vector<uint64_t>* terms) {
  std::vector<Table> tables;
  DrawingWalk(program, elements, tables, target, canvas).run();
  // Bottom-up: children lie before their parent.
  for (uint32_t at = 0; at <= program.root(); ++at) {
    Element& e = elements[at];
    const Node& n = program.node(at);
    if (n.kind != NodeKind::kPoint) {
      const uint32_t l = elements[firstChild(program, at)].table;
      const uint32_t r = n.kind == NodeKind::kConc ? elements[program.rightOf(at)].table : kNone;
      if (l == kNone || r == kNone) {
        e.table = l == kNone ? r : l;
      } else if (tables[l].size() >= tables[r].size()) {
        tables[l].take(tables[r]);
        e.table = l;
      } else {
        tables[r].take(tables[l]);
        e.table = r;
      }
    }
    (*terms)[at] = e.table != kNone ? tables[e.table].terms : 0;
  }
}

// Costing a cell's terms costs about this many times filling it.
constexpr uint64_t kTermCost = 4;

// The overlap of a join's children's boxes inside the picture: outside it a
// cell is drawn by one child at most.
CellBox overlapOf(const Program& program, const CellBox* boxes, uint32_t conc, uint32_t rows,
                  uint32_t cols) {
  return boxes[program.leftOf(conc)].meet(boxes[program.rightOf(conc)]).within(rows, cols);
}

// What a join's terms cost beyond its children's, in cells and nodes:
// where their boxes overlap, both children drawn there and the cells the
// second draws over the first costed, or else its part drawn and costed
// inside its whole box, whichever costs less (*whole says which).
uint64_t joinCost(const Program& program, const CellBox* boxes, uint32_t conc, uint32_t rows,
                  uint32_t cols, bool* whole) {
  const CellBox overlap = overlapOf(program, boxes, conc, rows, cols);
  *whole = false;
  if (overlap.empty()) return 0;
  const uint64_t nodes = uint64_t{program.node(conc).length} + 1;
  const uint64_t inOverlap = 2 * (overlap.cells() + nodes);
  const uint64_t inBox = kTermCost * boxes[conc].within(rows, cols).cells() + nodes;
  *whole = inBox <= inOverlap;
  return std::min(inOverlap, inBox);
}

// The same terms from the boxes: a point's part drawn alone inside its box;
// an Area/Function draws what its sub-object's part draws; a join's part
// its children's terms, corrected where their boxes overlap (its part and
// theirs drawn there), or its part drawn inside its box where that costs
// less.
void termsFromBoxes(Scorer& scorer, const Program& program, const std::vector<Element>& elements,
                    const CellBox* boxes, std::vector<uint64_t>* terms) {
  const uint32_t rows = scorer.target().getLength(0), cols = scorer.target().getLength(1);
  const auto part = [&](uint32_t at, const CellBox& clip) {
    const uint32_t outer = elements[at].outer != kNone ? elements[at].outer : at;
    return scorer.partTermsIn(program, boxes, outer, at, clip);
  };
  for (uint32_t at = 0; at <= program.root(); ++at) {
    const NodeKind kind = program.kind(at);
    uint64_t& t = (*terms)[at];
    if (kind == NodeKind::kPoint) {
      const CellBox clip = boxes[at].within(rows, cols);
      t = clip.empty() ? 0 : part(at, clip);
    } else if (kind != NodeKind::kConc) {
      t = (*terms)[at - 1];
    } else {
      const uint32_t l = program.leftOf(at), r = program.rightOf(at);
      bool whole;
      if (joinCost(program, boxes, at, rows, cols, &whole) == 0) {
        t = (*terms)[l] + (*terms)[r];
      } else if (whole) {
        t = part(at, boxes[at].within(rows, cols));
      } else {
        // Inside the overlap the join draws what its right child draws, and
        // its left child's cells elsewhere, unless a loop draws them by turns.
        const CellBox overlap = overlapOf(program, boxes, at, rows, cols);
        const auto outer = [&](uint32_t i) {
          return elements[i].outer != kNone ? elements[i].outer : i;
        };
        uint64_t overdrawn;
        if (!elements[at].inLoop && scorer.overdrawnTermsIn(program, boxes, outer(l), l, outer(r),
                                                            r, overlap, &overdrawn)) {
          t = (*terms)[l] + (*terms)[r] - overdrawn;
        } else {
          t = (*terms)[l] + (*terms)[r] - part(l, overlap) - part(r, overlap) + part(at, overlap);
        }
      }
    }
  }
}

// A drawing walk with tables costs about this many times filling a cell.
constexpr uint64_t kStrokeCost = 50;

// Whether the boxes give the terms for less than the strokes do: the
// strokes cost every cell the points draw, the boxes those cells once and
// the joins' overlaps.
bool boxesCostLess(const Program& program, const CellBox* boxes, uint32_t rows, uint32_t cols) {
  uint64_t strokes = 0, fromBoxes = 0;
  for (uint32_t at = 0; at <= program.root(); ++at) {
    const NodeKind kind = program.kind(at);
    if (kind == NodeKind::kPoint) {
      const uint64_t cells = boxes[at].within(rows, cols).cells();
      strokes += kStrokeCost * cells + 1;
      fromBoxes += kTermCost * cells + 1;
    } else if (kind == NodeKind::kConc) {
      bool whole;
      fromBoxes += joinCost(program, boxes, at, rows, cols, &whole);
      if (fromBoxes > strokes + kStrokeCost * (uint64_t{program.root()} - at) * rows * cols) {
        return false;  // no point can make up for it
      }
    }
  }
  return fromBoxes < strokes;
}

}  // namespace

namespace evopic::operators {

bool weighPartsAtOnce(Scorer& scorer, const Program& program, const std::vector<CellBox>* boxes,
                      std::vector<double>* weights, PartTerms how) {
  if (program.empty()) return false;
  const uint32_t root = program.root();
  const Node& whole = program.node(root);
  if (weights->size() != uint64_t{2} * whole.counts.concs + 1) return false;
  const PicturMatrix& target = scorer.target();
  const PicturMatrix& canvas = scorer.canvas();
  const bool loops = !pointsAndJoins(whole);
  // Loops draw the same points many times over; where a slot refers to a
  // variable that no element around it defines, the part would not.
  if (loops && !evopic::isScopeSound(program)) return false;

  std::vector<Element> elements(program.size());
  if (loops) {
    if (!TimeNeedWalk(program, elements, scorer.timeLimit()).run()) return false;
  } else {
    // Without loops every node is reached once; a part above the limit just
    // scores as refused.
    elements[root].walked = true;
    elements[root].reached = 1;
    elements[root].timeNeed = whole.counts.timeNeed;
  }
  // Top-down (a parent lies after its children): the parents, what the
  // wrappers add, and the nodes the walk did not reach, which lie in a
  // sub-tree of points and joins (reached with it) or below a loop without
  // passes (never reached).
  for (uint32_t at = root + 1; at-- > 0;) {
    Element& e = elements[at];
    const Node& n = program.node(at);
    if (n.kind != NodeKind::kPoint) {
      elements[firstChild(program, at)].parent = at;
      if (n.kind == NodeKind::kConc) elements[program.rightOf(at)].parent = at;
    }
    if (e.parent == kNone) continue;
    const Element& p = elements[e.parent];
    const Node& pn = program.node(e.parent);
    if (!e.walked) {
      e.reached = pn.kind == NodeKind::kArea ? 0 : p.reached;
      e.timeNeed = e.reached * n.counts.timeNeed;
    }
    e.aroundGreatness = p.aroundGreatness;
    e.aroundTimeNeed = p.aroundTimeNeed;
    e.outer = p.outer;
    e.inLoop = p.inLoop || pn.kind == NodeKind::kArea;
    if (evopic::isListObject(pn.kind)) {
      if (e.outer == kNone) e.outer = e.parent;
      // A wrapper adds itself and its list vectors.
      e.aroundGreatness += pn.greatness() - n.greatness();
      e.aroundTimeNeed += ownTimeNeed(program, e.parent) * p.reached;
    }
  }

  // The boxes speak of pictures of one layer; the donor's kept ones where
  // it keeps them.
  std::vector<CellBox> ownBoxes;
  bool fromBoxes = false;
  if (how != PartTerms::kFromStrokes && scorer.boxable()) {
    if (boxes == nullptr || boxes->size() != program.size()) {
      evopic::cellBoxesOf(program, &ownBoxes);
      boxes = &ownBoxes;
    }
    fromBoxes = how == PartTerms::kFromBoxes ||
                boxesCostLess(program, boxes->data(), target.getLength(0), target.getLength(1));
  }
  std::vector<uint64_t> terms(program.size(), 0);
  if (fromBoxes) {
    termsFromBoxes(scorer, program, elements, boxes->data(), &terms);
  } else {
    termsFromStrokes(program, elements, target, canvas, &terms);
  }

  const uint64_t base = target.emptyCanvasDistance(canvas);
  std::vector<double> goodness(program.size(), 0.0);
  for (uint32_t at = 0; at <= root; ++at) {
    const Element& e = elements[at];
    const Node& n = program.node(at);
    const uint64_t distance = base + terms[at];
    const uint64_t timeNeed = e.aroundTimeNeed + e.timeNeed;
    goodness[at] =
        scorer.goodnessOf(distance, n.greatness() + e.aroundGreatness,
                          timeNeed > UINT32_MAX ? UINT32_MAX : static_cast<unsigned>(timeNeed));
  }

  // Part i for every i: ranges of numbers go down the tree as the parts'
  // numbering routes them (partAt).
  struct Range {
    uint64_t lo, hi;  // inclusive
  };
  const auto setWeights = [weights](uint64_t lo, uint64_t hi, double w) {
    for (uint64_t i = lo; i <= hi; ++i) (*weights)[i] = w;
  };
  std::vector<std::pair<uint32_t, std::vector<Range>>> pending;
  if (weights->size() > 1) pending.push_back({root, {{1, weights->size() - 1}}});
  while (!pending.empty()) {
    const auto [at, ranges] = std::move(pending.back());
    pending.pop_back();
    const Node& n = program.node(at);
    if (n.kind == NodeKind::kPoint) continue;  // a point has no parts
    const uint32_t first = firstChild(program, at);
    const uint64_t p = uint64_t{2} * program.node(first).counts.concs;
    std::vector<Range> toFirst, toSecond;
    for (const Range& r : ranges) {
      if (n.kind != NodeKind::kConc) {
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
      if (r.lo <= p + 1 && p + 1 <= r.hi) (*weights)[p + 1] = goodness[first];
      if (r.lo <= p + 2 && p + 2 <= r.hi) (*weights)[p + 2] = goodness[program.rightOf(at)];
      const uint64_t from = std::max(r.lo, p + 3);
      if (from <= r.hi) toSecond.push_back({from, r.hi});
    }
    if (!toFirst.empty()) pending.push_back({first, std::move(toFirst)});
    if (!toSecond.empty()) pending.push_back({program.rightOf(at), std::move(toSecond)});
  }
  return true;
}

}  // namespace evopic::operators
