// Drawing and the time need of a flat program, without recursion (a
// program may be far deeper than a thread's stack). Both keep the values of
// the variables of the Area/Function elements around the element at hand on
// a stack (outermost first): a variable slot with offset k reads the value k
// places below the top.
//
// Drawing goes from the root down with a stack, passing over whatever draws
// nothing at a pass, and draws a run of the array without loops in one loop
// over it (the array holds the points in the order they are drawn). The
// time need follows
// the tree's count element by element where it must, with a stack of what
// waits for a cost below, and takes the kept whole time need of a subtree
// wherever it holds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "picture/PicturMatrix.h"
#include "program/Program.h"
#include "program/cell_boxes.h"
#include "program/slot_values.h"
#include "vector/numeric.h"

namespace evopic {

namespace {

// The whole values of a colour of n slots into `values`, which holds at
// least kShortColor; a longer colour goes to a buffer of the thread's.
constexpr uint32_t kShortColor = 8;
__attribute__((noinline)) int32_t* wideColorValues(const Slot* color, const double* top,
                                                   size_t count) {
  const uint32_t n = color->number;
  thread_local std::vector<int32_t> wide;
  wide.resize(n);
  for (uint32_t i = 0; i < n; ++i) wide[i] = truncToInt32(valueOf(color[1 + i], top, count));
  return wide.data();
}
inline int32_t* colorValues(const Slot* color, int32_t* values, const double* top, size_t count) {
  const uint32_t n = color->number;
  if (n > kShortColor) return wideColorValues(color, top, count);
  for (uint32_t i = 0; i < n; ++i) values[i] = truncToInt32(valueOf(color[1 + i], top, count));
  return values;
}

// Draws the point whose entries begin at `own`. Canvas is a PicturMatrix, or
// one limited to a box (BoxCanvas below).
template <typename Canvas>
inline void drawPoint(Canvas* picture, const Slot* own, const double* top, size_t count) {
  uint32_t coordinates[4] = {0, 0, 0, 0};
  const uint32_t used = std::min(own->number, 4u);
  for (uint32_t k = 0; k < used; ++k) {
    coordinates[k] = static_cast<uint32_t>(truncToInt64(valueOf(own[1 + k], top, count)));
  }
  const Slot* color = own + own->number + 1;
  int32_t held[kShortColor];
  picture->setValuesOnPosition(coordinates, colorValues(color, held, top, count), color->number);
}

// The same for a point of constants of 32 bits, which are whole numbers: cut
// to whole numbers they are themselves.
template <typename Canvas>
inline void drawPlainPoint(Canvas* picture, const Slot* own) {
  const uint32_t positions = own->number;
  const Slot* color = own + positions + 1;
  const uint32_t n = color->number;
  if (positions == 2 && n == 3) {
    const uint32_t coordinates[4] = {static_cast<uint32_t>(static_cast<int32_t>(own[1].constant)),
                                     static_cast<uint32_t>(static_cast<int32_t>(own[2].constant)),
                                     0, 0};
    const int32_t values[3] = {static_cast<int32_t>(color[1].constant),
                               static_cast<int32_t>(color[2].constant),
                               static_cast<int32_t>(color[3].constant)};
    picture->setValuesOnPosition(coordinates, values, 3);
    return;
  }
  drawPoint(picture, own, nullptr, 0);
}

// An Area whose sub-object is a point that reads a variable, with a colour
// that does not follow the loop: its passes drawn by the point in one go,
// a row at a time where one coordinate follows the loop. The values stack
// holds the loop's own place on top.
template <typename Canvas>
void drawPointPasses(const Program& program, uint32_t area, Canvas* picture, double* top,
                     size_t count) {
  const Slot* own = program.slotData() + program.firstSlot(area);
  const Slot* point = program.slotData() + program.firstSlot(area - 1);
  const Slot* color = point + point->number + 1;
  // The colour and every coordinate that does not follow the loop are the
  // same at every pass; a coordinate that follows it is the pass's number.
  uint32_t coordinates[4] = {0, 0, 0, 0};
  bool follows[4] = {false, false, false, false};
  unsigned following = 0, along = 0;
  const uint32_t used = std::min(point->number, 4u);
  for (uint32_t k = 0; k < used; ++k) {
    const Slot& s = point[1 + k];
    if (s.isVariable() && s.number == 0) {
      follows[k] = true;
      ++following;
      along = k;
    } else {
      coordinates[k] = static_cast<uint32_t>(truncToInt64(valueOf(s, top, count)));
    }
  }
  const uint32_t n = color->number;
  int32_t held[kShortColor];
  const int32_t* values = colorValues(color, held, top, count);

  // The ranges read the variables around the Area, below its own place.
  Passes passes;
  if (!passes.begin(own, program.node(area).vectors, true, top - 1, count - 1)) return;
  for (;;) {
    const int64_t from = passes.at, to = passes.last;
    if (following == 0) {
      picture->setValuesOnPosition(coordinates, values, n);
    } else if (following == 1) {
      picture->fillRun(coordinates, along, from, to, values, n);
    } else {
      for (int64_t i = from; i <= to; ++i) {
        for (unsigned k = 0; k < 4; ++k) {
          if (follows[k]) coordinates[k] = static_cast<uint32_t>(i);
        }
        picture->setValuesOnPosition(coordinates, values, n);
      }
    }
    passes.at = passes.last;
    if (!passes.next(top - 1, count - 1)) return;
  }
}

// Whether a colour slot of the point reads the variable of the Area right
// above it.
bool colorFollowsLoop(const Program& program, uint32_t point) {
  const Slot* own = program.slotData() + program.firstSlot(point);
  const Slot* color = own + own->number + 1;
  for (uint32_t k = 1; k <= color->number; ++k) {
    if (color[k].isVariable() && color[k].number == 0) return true;
  }
  return false;
}

// Draws program onto picture (a Canvas as above); reaches(i) says whether the
// subtree of node i can draw anything the canvas keeps.
// A clipped drawing takes the points of a run of the array one by one only
// up to this length: past it, passing over its subtrees that miss the box
// costs less than a look at every point.
constexpr uint32_t kLongRun = 16;

// Draws the subtree of node `top`, which no Area/Function encloses.
template <bool kClipped, typename Canvas, typename Reaches>
void drawProgram(const Program& program, uint32_t top, Canvas* picture, Reaches reaches) {
  const Slot* entries = program.slotData();
  // The elements are drawn from the root down, as the tree draws them, with
  // a stack of what is still to draw: so a subtree that draws nothing at
  // this pass (one that reads no variable while passes are to come) is
  // passed over whole. A subtree without Area/Function elements is drawn in
  // one loop over its run of the array, which holds its points in the order
  // they are drawn. `last` says whether what is drawn now is drawn at the
  // last pass of every loop around it.
  enum : uint8_t { kDraw, kNextPass, kClose };
  struct Task {
    uint32_t node;
    uint8_t what;
    bool last;
  };
  // An open Area: its passes, and `last` of the loops around it.
  struct Loop {
    Passes passes;
    bool around;
  };
  thread_local std::vector<Task> taskStack;
  thread_local std::vector<Loop> loopStack;
  thread_local std::vector<double> valueStack;
  std::vector<Task>& tasks = taskStack;
  std::vector<Loop>& loops = loopStack;
  std::vector<double>& values = valueStack;
  loops.clear();
  values.clear();
  // What waits is at most one task for each element on the path from the
  // root down (a Conc's right child, an Area's next pass or a Function's
  // close) and the one at hand: the stack never outgrows the nodes.
  if (tasks.size() < size_t{program.size()} + 2) tasks.resize(size_t{program.size()} + 2);
  Task* const bottom = tasks.data();
  Task* sp = bottom;
  *sp++ = {top, kDraw, true};
  while (sp != bottom) {
    const Task t = *--sp;
    uint32_t i = t.node;
    bool last = t.last;
    if (t.what != kDraw) {
      if (t.what == kClose) {
        values.pop_back();
        continue;
      }
      Loop& loop = loops.back();
      if (loop.passes.next(values.data() + values.size() - 1, values.size() - 1)) {
        values.back() = static_cast<double>(loop.passes.at);
        *sp++ = t;
        last = loop.around && loop.passes.lastPass();
        --i;
      } else {
        loops.pop_back();
        values.pop_back();
        continue;
      }
    }
    // Draws i, and goes on down to its first child while the others wait.
    for (;;) {
      const Node& n = program.node(i);
      if (!last && n.counts.variables == 0) break;  // draws the same at the last pass
      if (!reaches(i)) break;
      const double* top = values.data() + values.size();
      if (n.movePoints() == 0 && (!kClipped || n.length < kLongRun)) {
        // Points only: while passes are to come, only those that read a
        // variable (the others draw the same then).
        for (uint32_t j = i - n.length; j <= i; ++j) {
          const Node& p = program.node(j);
          if (p.kind != NodeKind::kPoint || !reaches(j)) continue;
          if (p.plain) {
            if (last) drawPlainPoint(picture, entries + p.firstSlot);
          } else if (last || p.counts.variables != 0) {
            drawPoint(picture, entries + p.firstSlot, top, values.size());
          }
        }
        break;
      }
      if (n.kind == NodeKind::kConc) {
        if (reaches(program.rightOf(i))) *sp++ = {program.rightOf(i), kDraw, last};
        i = program.leftOf(i);
        continue;
      }

      if (n.kind == NodeKind::kFunction) {
        values.push_back(functionValue(entries + n.firstSlot, n.vectors, top, values.size()));
        *sp++ = {i, kClose, last};
        --i;
        continue;
      }
      const Node& sub = program.node(i - 1);
      if (sub.counts.variables == 0) {
        // The sub-object draws the same at every pass: the last one is drawn,
        // where there is one.
        if (!last || n.vectors == 0) break;
        values.push_back(0.0);
        *sp++ = {i, kClose, last};
        --i;
        continue;
      }
      values.push_back(0.0);
      if (sub.kind == NodeKind::kPoint && !colorFollowsLoop(program, i - 1)) {
        drawPointPasses(program, i, picture, values.data() + values.size(), values.size());
        values.pop_back();
        break;
      }
      Loop loop{{}, last};
      if (!loop.passes.begin(entries + n.firstSlot, n.vectors, true,
                             values.data() + values.size() - 1, values.size() - 1)) {
        values.pop_back();
        break;
      }
      values.back() = static_cast<double>(loop.passes.at);
      loops.push_back(loop);
      *sp++ = {i, kNextPass, last};
      last = last && loop.passes.lastPass();
      --i;
    }
  }
}

// A canvas that keeps only the cells inside a box of a picture of one layer.
struct BoxCanvas {
  PicturMatrix* picture;
  CellBox clip;

  void setValuesOnPosition(const uint32_t* position, const int32_t* values, unsigned n) {
    if (clip.contains(position[0], position[1])) picture->setValuesOnPosition(position, values, n);
  }
  void fillRun(const uint32_t* position, unsigned d, int64_t from, int64_t last,
               const int32_t* values, unsigned n) {
    if (d > 1) {
      if (clip.contains(position[0], position[1])) {
        picture->fillRun(position, d, from, last, values, n);
      }
      return;
    }
    // The run's other coordinate must lie in the box, and the run is cut to
    // it (a run's values are whole numbers of 32 bits, so no cut wraps).
    const uint32_t other = position[1 - d];
    if (d == 0 ? (other < clip.col0 || other > clip.col1)
               : (other < clip.row0 || other > clip.row1)) {
      return;
    }
    const int64_t lo = std::max<int64_t>(from, d == 0 ? clip.row0 : clip.col0);
    const int64_t hi = std::min<int64_t>(last, d == 0 ? clip.row1 : clip.col1);
    if (lo <= hi) picture->fillRun(position, d, lo, hi, values, n);
  }
};

}  // namespace

void Program::makeMatrix(PicturMatrix* picture) const {
  if (empty()) return;
  drawProgram<false>(*this, root(), picture, [](uint32_t) { return true; });
}

void drawInBox(const Program& program, const CellBox* boxes, const CellBox& clip,
               PicturMatrix* picture) {
  if (clip.empty() || program.empty()) return;
  BoxCanvas canvas{picture, clip};
  // Every box of the array holds a cell, and the clip lies inside the
  // picture: four comparisons tell whether they meet.
  const auto reaches = [boxes, &clip](uint32_t i) {
    const CellBox& b = boxes[i];
    return b.row0 <= clip.row1 && clip.row0 <= b.row1 && b.col0 <= clip.col1 && clip.col0 <= b.col1;
  };
  // Outside every Area/Function the array holds the points in the order
  // they are drawn, and the subtree of each outermost Area/Function is drawn
  // where it lies: a pass from the root down the array, passing over each
  // such subtree whole, finds what reaches the box (without a walk down
  // the joins: a long chain of them has every box of the picture's size),
  // and what it found is drawn in array order.
  thread_local std::vector<uint32_t> found;
  found.clear();
  for (uint32_t j = program.size(); j-- > 0;) {
    const Node& p = program.node(j);
    if (p.kind == NodeKind::kConc) continue;
    if (reaches(j)) found.push_back(j);
    j -= p.length;  // an Area/Function whole, a point itself
  }
  const Slot* entries = program.slotData();
  for (size_t k = found.size(); k-- > 0;) {
    const uint32_t j = found[k];
    const Node& p = program.node(j);
    if (p.kind != NodeKind::kPoint) {
      drawProgram<true>(program, j, &canvas, reaches);
    } else if (p.plain) {
      drawPlainPoint(&canvas, entries + p.firstSlot);
    } else {
      drawPoint(&canvas, entries + p.firstSlot, nullptr, 0);
    }
  }
}

void drawPartInBox(const Program& program, const CellBox* boxes, uint32_t outer, uint32_t at,
                   const CellBox& clip, PicturMatrix* picture) {
  if (clip.empty() || program.empty()) return;
  BoxCanvas canvas{picture, clip};
  // The elements on the way from outer down to at (whose subtrees hold at)
  // and the subtree of at; of those, what meets the box.
  const uint32_t first = program.firstOf(at);
  const auto reaches = [&program, boxes, &clip, at, first](uint32_t i) {
    const CellBox& b = boxes[i];
    if (!(b.row0 <= clip.row1 && clip.row0 <= b.row1 && b.col0 <= clip.col1 &&
          clip.col0 <= b.col1)) {
      return false;
    }
    return i <= at ? i >= first : program.firstOf(i) <= at;
  };
  drawProgram<true>(program, outer, &canvas, reaches);
}

// The time need -----------------------------------------------------------------

namespace {

uint32_t saturated(uint64_t total) {
  return total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
}

// The time need of an Area whose every pass costs `pass` (a sub-object
// without Area/Function elements, whose cost depends on its shape alone):
// the passes counted up to the first that takes the total past limit, a
// range at once.
uint32_t passTimeNeed(uint64_t pass, uint32_t limit, const Slot* range, uint32_t ranges,
                      const double* top, size_t count) {
  uint64_t total = 1;
  for (uint32_t k = 0; k < ranges; ++k, range += range->number + 1) {
    const int32_t a = boundOf(range, 1, top, count);
    const int32_t b = boundOf(range, 0, top, count);
    const uint64_t passes = static_cast<uint64_t>(int64_t{std::max(a, b)} - std::min(a, b)) + 1;
    // With limit at the top of the range the total saturates there and the
    // count never stops early.
    if (pass != 0 && limit < UINT32_MAX) {
      const uint64_t toStop = total > limit ? 1 : (limit - total) / pass + 1;
      if (toStop <= passes) return saturated(total + toStop * pass);
    }
    total = pass != 0 && passes > (UINT32_MAX - total) / pass ? UINT32_MAX : total + passes * pass;
  }
  return static_cast<uint32_t>(total);
}

}  // namespace

uint32_t Program::getTimeNeed(uint32_t limit) const {
  return empty() ? 0 : timeNeedOf(root(), limit);
}

uint32_t Program::timeNeedOf(uint32_t at, uint32_t limit) const {
  // Most often the whole time need is kept at the top (as known below has it).
  if (const Node& r = node(at);
      r.kind == NodeKind::kPoint || (r.counts.timeNeedKept && r.counts.timeNeed <= limit)) {
    return r.counts.timeNeed;
  }
  // Each element's cost as the tree's element counts it: a Point its slots
  // and itself; a Conc its children and itself, the right child not asked
  // once the left alone is over the limit; an Area the cost of its
  // sub-object at every number of every range, stopping once the total is
  // over the limit; a Function its terms, itself and its sub-object. Where
  // the whole time need is kept and not above the limit, nothing stops the
  // count early, so the kept number stands for the walk.
  //
  // What waits for a cost below: a Conc for its left child's, an addition
  // (what lies before a Conc's right child, or a Function's own cost) for
  // the rest, an Area for one pass's cost.
  struct Frame {
    uint32_t node;
    uint32_t what;
    uint64_t add;
  };
  enum : uint32_t { kAfterLeft, kAdd, kAfterFunction, kAfterPass, kAfterCounting };
  struct Counting {
    Passes passes;
    uint64_t total;
  };
  thread_local std::vector<Frame> frameStack;
  thread_local std::vector<Counting> countingStack;
  thread_local std::vector<double> valueStack;
  std::vector<Frame>& frames = frameStack;
  std::vector<Counting>& countings = countingStack;
  std::vector<double>& values = valueStack;
  countings.clear();
  values.clear();
  const Slot* entries = slots();
  // The cost of i where it is known without a walk.
  const auto known = [this, limit](uint32_t i, uint32_t* cost) {
    // A point's cost is its slots whatever the limit.
    const Node& n = node(i);
    if (n.kind != NodeKind::kPoint && (!n.counts.timeNeedKept || n.counts.timeNeed > limit)) {
      return false;
    }
    *cost = n.counts.timeNeed;
    return true;
  };
  uint32_t result = 0;
  // A frame waits for each element on the path from the root to the one
  // being counted: the stack never outgrows the nodes.
  if (frames.size() < size_t{nodeCount_} + 1) frames.resize(size_t{nodeCount_} + 1);
  Frame* const bottom = frames.data();
  Frame* sp = bottom;

  // A cost that only waits to be added to what comes back goes onto an
  // addition that waits already for the same result: a chain of right
  // children keeps one frame. Saturating once at the end equals saturating
  // at every step, the parts being positive (and their sum fits 64 bits).
  const auto waitToAdd = [&sp, bottom](uint32_t node, uint64_t add) {
    if (sp != bottom && sp[-1].what == kAdd) {
      sp[-1].add += add;
    } else {
      *sp++ = {node, kAdd, add};
    }
  };

  // unknown: call's cost was looked up already (as the root's was, above)
  // and must be walked.
  uint32_t call = at;
  bool unknown = true;
  for (;;) {
    // Calls `call`: either its cost is had at once, or a frame waits for a
    // cost below it and the walk goes on there.
    while (call != kNone) {
      const uint32_t i = call;
      call = kNone;
      if (!unknown && known(i, &result)) break;
      unknown = false;
      const Node& n = node(i);
      const Slot* own = entries + n.firstSlot;
      if (n.kind == NodeKind::kConc) {
        const uint32_t left = leftOf(i);
        uint32_t t;
        if (!known(left, &t)) {
          *sp++ = {i, kAfterLeft, 0};
          call = left;
          unknown = true;
        } else if (t > limit) {
          result = t;
        } else if (!known(rightOf(i), &result)) {
          waitToAdd(i, uint64_t{t} + 1);
          call = rightOf(i);
          unknown = true;
        } else {
          result = saturated(uint64_t{t} + result + 1);
        }
      } else if (n.kind == NodeKind::kFunction) {
        // Itself and its slots: its entries but one head a vector.
        const uint64_t ownNeed = uint64_t{1} + (slotEnd(i) - n.firstSlot) - n.vectors;
        values.push_back(
            functionValue(own, n.vectors, values.data() + values.size(), values.size()));
        *sp++ = {i, kAfterFunction, ownNeed};
        call = i - 1;
      } else if (node(i - 1).movePoints() == 0) {
        *sp++ = {i, kAfterPass, 0};
        call = i - 1;
      } else {
        // Unlike drawing, every number of a range counts, however many.
        Counting c{{}, 1};
        values.push_back(0.0);
        if (!c.passes.begin(own, n.vectors, false, values.data() + values.size() - 1,
                            values.size() - 1)) {
          values.pop_back();
          result = 1;
          break;
        }
        values.back() = static_cast<double>(c.passes.at);
        countings.push_back(c);
        *sp++ = {i, kAfterCounting, 0};
        call = i - 1;
      }
    }
    if (sp == bottom) return result;
    const Frame f = *--sp;
    switch (f.what) {
      case kAfterLeft:
        if (result > limit) break;
        if (uint32_t right; known(rightOf(f.node), &right)) {
          result = saturated(uint64_t{result} + right + 1);
        } else {
          waitToAdd(f.node, uint64_t{result} + 1);
          call = rightOf(f.node);
          unknown = true;
        }
        break;
      case kAdd:
        result = saturated(f.add + result);
        break;
      case kAfterFunction:
        values.pop_back();
        result = saturated(f.add + result);
        break;
      case kAfterPass: {
        const Node& n = node(f.node);
        result = passTimeNeed(result, limit, entries + n.firstSlot, n.vectors,
                              values.data() + values.size(), values.size());
        break;
      }
      default: {
        Counting& c = countings.back();
        c.total = std::min<uint64_t>(c.total + result, UINT32_MAX);
        if (c.total > limit ||
            !c.passes.next(values.data() + values.size() - 1, values.size() - 1)) {
          result = static_cast<uint32_t>(c.total);
          countings.pop_back();
          values.pop_back();
          break;
        }
        values.back() = static_cast<double>(c.passes.at);
        *sp++ = f;
        call = f.node - 1;
      }
    }
  }
}

}  // namespace evopic
