#include "starters/starters.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <queue>

#include "picture/PicturMatrix.h"

namespace evopic {

namespace {

// A loop draws a range in full only up to this many numbers.
constexpr uint32_t kLongestDrawnRange = 1000;

// Layers of boxes that each cover the picture once: a run refuses programs
// that would draw every cell more than about five times.
constexpr int kLayers = 4;

// The cells of the target gathered by row and column: each (row, column)
// holds the sums over the further dimensions, so boxes, which always span
// those whole, need only two coordinates.
class CellSums {
 public:
  // With moments, also the sums of each value times its row and times its
  // column, which fitting planes needs.
  explicit CellSums(const PicturMatrix& target, bool moments = false)
      : rows_(target.getLength(0)),
        columns_(target.getLength(1)),
        components_(target.getNumberOfComponents()),
        depth_(uint64_t{target.getLength(2)} * target.getLength(3)) {
    // Prefix sums with a zero first row and column: sum_[k][(r)(c)] is the
    // sum over rows < r and columns < c.
    const uint64_t stride = uint64_t{columns_} + 1;
    sum_.assign(components_, std::vector<double>((uint64_t{rows_} + 1) * stride, 0.0));
    squares_ = sum_;
    if (moments) {
      byRow_ = sum_;
      byColumn_ = sum_;
    }
    uint32_t p[4];
    for (p[0] = 0; p[0] < rows_; ++p[0]) {
      for (p[1] = 0; p[1] < columns_; ++p[1]) {
        std::vector<double> cell(components_, 0.0), cellSquares(components_, 0.0);
        for (p[2] = 0; p[2] < target.getLength(2); ++p[2]) {
          for (p[3] = 0; p[3] < target.getLength(3); ++p[3]) {
            std::unique_ptr<Color> colour(target.getColorOrBackground(p));
            for (unsigned k = 0; k < components_; ++k) {
              double v = std::trunc(colour->slotValue(k));
              cell[k] += v;
              cellSquares[k] += v * v;
            }
          }
        }
        const uint64_t at = (uint64_t{p[0]} + 1) * stride + p[1] + 1;
        for (unsigned k = 0; k < components_; ++k) {
          sum_[k][at] = cell[k] + sum_[k][at - 1] + sum_[k][at - stride] - sum_[k][at - stride - 1];
          squares_[k][at] = cellSquares[k] + squares_[k][at - 1] + squares_[k][at - stride] -
                            squares_[k][at - stride - 1];
          if (!moments) continue;
          byRow_[k][at] = cell[k] * p[0] + byRow_[k][at - 1] + byRow_[k][at - stride] -
                          byRow_[k][at - stride - 1];
          byColumn_[k][at] = cell[k] * p[1] + byColumn_[k][at - 1] + byColumn_[k][at - stride] -
                             byColumn_[k][at - stride - 1];
        }
      }
    }
  }

  uint64_t cells(const StarterBox& b) const {
    return (uint64_t{b.bottom} - b.top + 1) * (uint64_t{b.right} - b.left + 1) * depth_;
  }
  double sum(unsigned k, const StarterBox& b) const { return over(sum_[k], b); }
  // The squared error of the box drawn in its mean colour.
  double squaredError(const StarterBox& b) const {
    double n = static_cast<double>(cells(b)), error = 0;
    for (unsigned k = 0; k < components_; ++k) {
      double s = over(sum_[k], b);
      error += over(squares_[k], b) - s * s / n;
    }
    return std::max(error, 0.0);
  }
  unsigned components() const { return components_; }
  uint64_t depth() const { return depth_; }

  // The least-squares colour plane of component k over b, about b's centre:
  // its mean and its change per row and per column. Over a whole box the
  // centred rows, columns and the constant are orthogonal, so each is fitted
  // on its own. REQUIRES: made with moments.
  void plane(unsigned k, const StarterBox& b, double* mean, double* perRow,
             double* perColumn) const {
    const double n = static_cast<double>(cells(b)), s = over(sum_[k], b);
    *mean = s / n;
    const double rowSquares = centredSquares(b.top, b.bottom) * (n / rowsOf(b));
    const double columnSquares = centredSquares(b.left, b.right) * (n / columnsOf(b));
    *perRow = rowSquares > 0 ? (over(byRow_[k], b) - centre(b.top, b.bottom) * s) / rowSquares : 0;
    *perColumn = columnSquares > 0
                     ? (over(byColumn_[k], b) - centre(b.left, b.right) * s) / columnSquares
                     : 0;
  }
  // The squared error of the box drawn in its fitted planes.
  double planeError(const StarterBox& b) const {
    const double n = static_cast<double>(cells(b));
    const double rowSquares = centredSquares(b.top, b.bottom) * (n / rowsOf(b));
    const double columnSquares = centredSquares(b.left, b.right) * (n / columnsOf(b));
    double error = 0;
    for (unsigned k = 0; k < components_; ++k) {
      double mean, perRow, perColumn;
      plane(k, b, &mean, &perRow, &perColumn);
      error += over(squares_[k], b) - mean * mean * n - perRow * perRow * rowSquares -
               perColumn * perColumn * columnSquares;
    }
    return std::max(error, 0.0);
  }
  // The squared error of the box drawn in its fitted planes with the slopes
  // of one direction only, rows or columns, whichever leaves less.
  double rampError(const StarterBox& b) const {
    const double n = static_cast<double>(cells(b));
    const double rowSquares = centredSquares(b.top, b.bottom) * (n / rowsOf(b));
    const double columnSquares = centredSquares(b.left, b.right) * (n / columnsOf(b));
    double flat = 0, byRows = 0, byColumns = 0;
    for (unsigned k = 0; k < components_; ++k) {
      double mean, perRow, perColumn;
      plane(k, b, &mean, &perRow, &perColumn);
      flat += over(squares_[k], b) - mean * mean * n;
      byRows += perRow * perRow * rowSquares;
      byColumns += perColumn * perColumn * columnSquares;
    }
    return std::max(flat - std::max(byRows, byColumns), 0.0);
  }
  // The sum of (i - centre)^2 over i = lo..hi.
  static double centredSquares(uint32_t lo, uint32_t hi) {
    const double m = static_cast<double>(hi) - lo + 1;
    return m * (m * m - 1) / 12;
  }
  static double centre(uint32_t lo, uint32_t hi) { return (static_cast<double>(lo) + hi) / 2; }

 private:
  static double rowsOf(const StarterBox& b) { return static_cast<double>(b.bottom) - b.top + 1; }
  static double columnsOf(const StarterBox& b) { return static_cast<double>(b.right) - b.left + 1; }

  double over(const std::vector<double>& table, const StarterBox& b) const {
    const uint64_t stride = uint64_t{columns_} + 1;
    auto at = [&](uint64_t r, uint64_t c) { return table[r * stride + c]; };
    return at(b.bottom + 1, b.right + 1) - at(b.top, b.right + 1) - at(b.bottom + 1, b.left) +
           at(b.top, b.left);
  }

  uint32_t rows_, columns_;
  unsigned components_;
  uint64_t depth_;
  std::vector<std::vector<double>> sum_, squares_, byRow_, byColumn_;
};

std::vector<int> meanColour(const CellSums& sums, const StarterBox& box) {
  std::vector<int> colour(sums.components());
  for (unsigned k = 0; k < sums.components(); ++k) {
    colour[k] =
        static_cast<int>(std::lround(sums.sum(k, box) / static_cast<double>(sums.cells(box))));
  }
  return colour;
}

bool isEmpty(const PicturMatrix& target) {
  return target.getNumberOfCells() == 0 || target.getNumberOfComponents() == 0;
}

StarterBox wholePicture(const PicturMatrix& target) {
  StarterBox box;
  box.bottom = target.getLength(0) - 1;
  box.right = target.getLength(1) - 1;
  return box;
}

// The ends of a box along dimension d: its rows, its columns, or the whole
// of a further dimension.
uint32_t lowEnd(const StarterBox& box, unsigned d) {
  return d == 0 ? box.top : d == 1 ? box.left : 0;
}
uint32_t highEnd(const PicturMatrix& target, const StarterBox& box, unsigned d) {
  return d == 0 ? box.bottom : d == 1 ? box.right : target.getLength(d) - 1;
}
uint64_t lengthOf(const PicturMatrix& target, const StarterBox& box, unsigned d) {
  return uint64_t{highEnd(target, box, d)} - lowEnd(box, d) + 1;
}

// The largest whole number a plane box writes: far inside what a constant
// holds.
constexpr double kLargestConstant = 1 << 30;
// The largest common denominator of a plane box.
constexpr int64_t kLargestDenominator = int64_t{1} << 16;

// The common denominator of a plane box: the power of two that keeps the
// rounding of a slope below a quarter of a level over the box's longer side,
// so a slope's smallest change (what the run's shift of a constant makes)
// still shows.
int64_t denominatorFor(const StarterBox& box) {
  const uint64_t longer =
      std::max(uint64_t{box.bottom} - box.top, uint64_t{box.right} - box.left) + 1;
  int64_t q = 1;
  while (q < kLargestDenominator && static_cast<uint64_t>(q) < 4 * longer) q *= 2;
  return q;
}

// A function with one list vector, and one with two: the time need of each,
// 3 a vector and 1 for the function.
constexpr uint64_t kOneTermNeed = 4, kTwoTermNeed = 7;

// How a plane box is drawn: the dimension whose loop goes outside and the one
// inside it, the common denominator q, and per component, all in units of
// 1/q, its slope along the outer and the inner loop (0: no function) and its
// value at outer and inner coordinate 0 plus one half, so that the drawn
// value, which is cut to a whole number, is the plane rounded.
struct PlaneLayout {
  unsigned outer = 0, inner = 1;
  int64_t q = 1;
  std::vector<int64_t> outerSlope, innerSlope, base;
};

PlaneLayout planeLayout(const StarterBox& box, bool rowsOutside) {
  PlaneLayout layout;
  layout.outer = rowsOutside ? 0 : 1;
  layout.inner = rowsOutside ? 1 : 0;
  const std::vector<double>& outer = rowsOutside ? box.perRow : box.perColumn;
  const std::vector<double>& inner = rowsOutside ? box.perColumn : box.perRow;
  const double outerCentre =
      rowsOutside ? CellSums::centre(box.top, box.bottom) : CellSums::centre(box.left, box.right);
  const double innerCentre =
      rowsOutside ? CellSums::centre(box.left, box.right) : CellSums::centre(box.top, box.bottom);
  const size_t n = box.colour.size();
  for (int64_t q = denominatorFor(box); q >= 1; q /= 2) {
    layout.q = q;
    layout.outerSlope.assign(n, 0);
    layout.innerSlope.assign(n, 0);
    layout.base.assign(n, 0);
    bool fits = true;
    for (size_t k = 0; k < n; ++k) {
      const double d = static_cast<double>(q);
      const double a = std::round(outer[k] * d), b = std::round(inner[k] * d);
      const double c = std::round(d * (box.mean[k] + 0.5) - a * outerCentre - b * innerCentre);
      fits = fits && std::fabs(a) <= kLargestConstant && std::fabs(b) <= kLargestConstant &&
             std::fabs(c) <= kLargestConstant;
      if (!fits) break;
      layout.outerSlope[k] = static_cast<int64_t>(a);
      layout.innerSlope[k] = static_cast<int64_t>(b);
      layout.base[k] = static_cast<int64_t>(c);
    }
    if (fits) break;
  }
  return layout;
}

// The time need of the program text of box drawn by layout (a plane box) or
// in one colour (layout null), as the run counts it: a loop 1 and its body
// once a number, a function 1 and 3 a list vector, a point its slots and 1.
uint64_t timeNeedOf(const PicturMatrix& target, const StarterBox& box, const PlaneLayout* layout) {
  const unsigned dimensions = target.getNumberOfDimensions();
  const uint64_t point = dimensions + box.colour.size() + 1;
  auto loop = [&](unsigned d, uint64_t body) {
    return d < dimensions ? 1 + lengthOf(target, box, d) * body : body;
  };
  uint64_t need = point;
  for (unsigned d = dimensions; d-- > 2;) need = loop(d, need);
  if (layout == nullptr) return loop(0, loop(1, need));
  uint64_t slopes = 0, outerFunctions = 0, innerFunctions = 0;
  for (size_t k = 0; k < box.colour.size(); ++k) {
    slopes += (layout->outerSlope[k] != 0) + (layout->innerSlope[k] != 0);
    outerFunctions += layout->outerSlope[k] != 0;
    innerFunctions += layout->innerSlope[k] != 0;
  }
  need = loop(layout->inner, innerFunctions * kTwoTermNeed + need);
  need = loop(layout->outer, outerFunctions * kTwoTermNeed + need);
  return slopes * kOneTermNeed + need;
}

// The layout of a plane box that costs less to draw; rows outside on a tie.
PlaneLayout cheaperLayout(const PicturMatrix& target, const StarterBox& box) {
  PlaneLayout rows = planeLayout(box, true), columns = planeLayout(box, false);
  return timeNeedOf(target, box, &columns) < timeNeedOf(target, box, &rows) ? columns : rows;
}

// A box as the chain of Area/Function elements it nests, outermost first,
// around its point. A slot that reads a variable names its element by its
// place in the chain (from 0, the outermost); appending turns that into the
// offset the array keeps.
struct BoxChain {
  struct Element {
    NodeKind kind;
    std::vector<Slot> entries;  // its list vectors, heads and slots
    uint32_t vectors = 0;
  };
  std::vector<Element> elements;
  std::vector<Slot> point;

  // A new element of the chain; its place.
  uint32_t open(NodeKind kind) {
    elements.push_back({kind, {}, 0});
    return static_cast<uint32_t>(elements.size() - 1);
  }
  // A slot of the element being filled (the newest, or the point) that reads
  // the variable of the element at place.
  Slot reads(uint32_t place, uint32_t at) const { return Slot::variable(at - 1 - place); }
  void addVector(std::initializer_list<Slot> slots) {
    Element& e = elements.back();
    e.entries.push_back(Slot::head(static_cast<uint32_t>(slots.size())));
    e.entries.insert(e.entries.end(), slots);
    ++e.vectors;
  }
  // The point, then each element around what is appended, innermost last
  // in the chain and first in the array.
  void appendTo(Program* program) const {
    program->append(NodeKind::kPoint, point.data(), static_cast<uint32_t>(point.size()), 2);
    for (size_t j = elements.size(); j-- > 0;) {
      const Element& e = elements[j];
      program->append(e.kind, e.entries.data(), static_cast<uint32_t>(e.entries.size()), e.vectors);
    }
  }
};

Slot value(int64_t v) { return Slot::value(static_cast<double>(v)); }

// The ranges of one loop that together draw lo..hi, each short enough to be
// drawn in full.
void addRanges(BoxChain* chain, uint32_t lo, uint32_t hi) {
  for (uint64_t from = lo; from <= hi; from += kLongestDrawnRange) {
    const uint64_t to = std::min<uint64_t>(hi, from + kLongestDrawnRange - 1);
    chain->addVector({value(static_cast<int64_t>(from)), value(static_cast<int64_t>(to))});
  }
}

// A plane box: first the slopes as functions, then the loops, each followed by
// the functions that change along it, then the point. The point's colour slot
// reads the innermost function of its component, or holds its colour when the
// component has none.
BoxChain planeChain(const PicturMatrix& target, const StarterBox& box) {
  const PlaneLayout layout = cheaperLayout(target, box);
  const unsigned dimensions = target.getNumberOfDimensions();
  const size_t n = box.colour.size();
  BoxChain chain;
  auto here = [&] { return static_cast<uint32_t>(chain.elements.size()); };
  constexpr uint32_t kNo = UINT32_MAX;
  // A dimension the picture lacks has no loop, and no slope along it.
  std::vector<uint32_t> variableOf(std::max(dimensions, 2u), kNo);
  auto loop = [&](unsigned d) {
    if (d >= dimensions) return;
    variableOf[d] = chain.open(NodeKind::kArea);
    addRanges(&chain, lowEnd(box, d), highEnd(target, box, d));
  };
  std::vector<uint32_t> outerSlope(n, kNo), innerSlope(n, kNo), shown(n, kNo);
  for (size_t k = 0; k < n; ++k) {
    if (layout.outerSlope[k] == 0) continue;
    outerSlope[k] = chain.open(NodeKind::kFunction);
    chain.addVector({value(layout.outerSlope[k]), value(layout.q), value(-1)});
  }
  for (size_t k = 0; k < n; ++k) {
    if (layout.innerSlope[k] == 0) continue;
    innerSlope[k] = chain.open(NodeKind::kFunction);
    chain.addVector({value(layout.innerSlope[k]), value(layout.q), value(-1)});
  }
  loop(layout.outer);
  for (size_t k = 0; k < n; ++k) {
    if (outerSlope[k] == kNo) continue;
    shown[k] = chain.open(NodeKind::kFunction);
    const uint32_t at = here() - 1;
    chain.addVector({value(layout.base[k]), value(layout.q), value(-1)});
    chain.addVector(
        {chain.reads(outerSlope[k], at), chain.reads(variableOf[layout.outer], at), value(1)});
  }
  loop(layout.inner);
  for (size_t k = 0; k < n; ++k) {
    if (innerSlope[k] == kNo) continue;
    const uint32_t outside = shown[k];
    shown[k] = chain.open(NodeKind::kFunction);
    const uint32_t at = here() - 1;
    if (outside != kNo) {
      chain.addVector({chain.reads(outside, at), value(1), value(1)});
    } else {
      chain.addVector({value(layout.base[k]), value(layout.q), value(-1)});
    }
    chain.addVector(
        {chain.reads(innerSlope[k], at), chain.reads(variableOf[layout.inner], at), value(1)});
  }
  for (unsigned d = 2; d < dimensions; ++d) loop(d);
  const uint32_t at = here();
  chain.point.push_back(Slot::head(dimensions));
  for (unsigned d = 0; d < dimensions; ++d) chain.point.push_back(chain.reads(variableOf[d], at));
  chain.point.push_back(Slot::head(static_cast<uint32_t>(n)));
  for (size_t k = 0; k < n; ++k) {
    chain.point.push_back(shown[k] != kNo ? chain.reads(shown[k], at) : value(box.colour[k]));
  }
  return chain;
}

// A box in one colour: one loop per dimension around the point.
BoxChain boxChain(const PicturMatrix& target, const StarterBox& box) {
  if (box.isPlane()) return planeChain(target, box);
  const unsigned dimensions = target.getNumberOfDimensions();
  BoxChain chain;
  for (unsigned d = 0; d < dimensions; ++d) {
    chain.open(NodeKind::kArea);
    addRanges(&chain, lowEnd(box, d), highEnd(target, box, d));
  }
  chain.point.push_back(Slot::head(dimensions));
  for (unsigned d = 0; d < dimensions; ++d) chain.point.push_back(chain.reads(d, dimensions));
  chain.point.push_back(Slot::head(static_cast<uint32_t>(box.colour.size())));
  for (int c : box.colour) chain.point.push_back(value(c));
  return chain;
}

// Boxes [from, to) joined in a balanced tree of Concs, the first half on the
// left.
void appendJoined(Program* program, const PicturMatrix& target,
                  const std::vector<StarterBox>& boxes, size_t from, size_t to) {
  if (to - from == 1) {
    boxChain(target, boxes[from]).appendTo(program);
    return;
  }
  const size_t middle = from + (to - from) / 2;
  appendJoined(program, target, boxes, from, middle);
  appendJoined(program, target, boxes, middle, to);
  program->append(NodeKind::kConc, nullptr, 0, 0);
}

}  // namespace

std::vector<int> boxColour(const PicturMatrix& target, const StarterBox& box,
                           ColourStatistic statistic) {
  if (statistic == ColourStatistic::kMean) return meanColour(CellSums(target), box);
  const unsigned n = target.getNumberOfComponents();
  std::vector<std::vector<int>> values(n);
  uint32_t p[4];
  for (p[0] = box.top; p[0] <= box.bottom; ++p[0]) {
    for (p[1] = box.left; p[1] <= box.right; ++p[1]) {
      for (p[2] = 0; p[2] < target.getLength(2); ++p[2]) {
        for (p[3] = 0; p[3] < target.getLength(3); ++p[3]) {
          std::unique_ptr<Color> colour(target.getColorOrBackground(p));
          for (unsigned k = 0; k < n; ++k) {
            values[k].push_back(static_cast<int>(std::trunc(colour->slotValue(k))));
          }
        }
      }
    }
  }
  std::vector<int> colour(n, 0);
  for (unsigned k = 0; k < n; ++k) {
    if (values[k].empty()) continue;
    auto middle = values[k].begin() + (values[k].size() - 1) / 2;
    std::nth_element(values[k].begin(), middle, values[k].end());
    colour[k] = *middle;
  }
  return colour;
}

std::vector<StarterBox> flatBoxes(const PicturMatrix& target, ColourStatistic statistic) {
  if (isEmpty(target)) return {};
  StarterBox box = wholePicture(target);
  box.colour = boxColour(target, box, statistic);
  return {box};
}

std::vector<StarterBox> mosaicBoxes(const PicturMatrix& target, unsigned columns) {
  if (isEmpty(target) || columns == 0) return {};
  const uint32_t height = target.getLength(0), width = target.getLength(1);
  columns = std::min(columns, width);
  unsigned rows = static_cast<unsigned>(
      std::clamp<double>(std::lround(static_cast<double>(columns) * height / width), 1.0, height));
  CellSums sums(target);
  std::vector<StarterBox> boxes;
  for (unsigned i = 0; i < rows; ++i) {
    for (unsigned j = 0; j < columns; ++j) {
      StarterBox box;
      box.top = static_cast<uint32_t>(uint64_t{height} * i / rows);
      box.bottom = static_cast<uint32_t>(uint64_t{height} * (i + 1) / rows) - 1;
      box.left = static_cast<uint32_t>(uint64_t{width} * j / columns);
      box.right = static_cast<uint32_t>(uint64_t{width} * (j + 1) / columns) - 1;
      box.colour = meanColour(sums, box);
      boxes.push_back(box);
    }
  }
  return boxes;
}

namespace {

// The cuts of a partition: node 0 is the whole picture, and every node that
// was cut has two children, the parts it was cut into.
struct CutNode {
  StarterBox box;
  int first = -1, second = -1;
  unsigned born = 0;          // how many cuts had been made when it was made
  unsigned cutAt = UINT_MAX;  // the number of the cut that split it (from 1)
};

// How the boxes of a partition are to be drawn, which decides where it cuts.
enum class BoxFill { kFlat, kPlane, kRamp };

// Cuts the picture into count boxes, each time the box with the largest
// squared error at the row or column that leaves the least.
std::vector<CutNode> cutPicture(const PicturMatrix& target, const CellSums& sums, unsigned count,
                                BoxFill fill = BoxFill::kFlat) {
  // The squared error of a box drawn as fill draws it.
  auto errorOf = [&](const StarterBox& b) {
    return fill == BoxFill::kPlane  ? sums.planeError(b)
           : fill == BoxFill::kRamp ? sums.rampError(b)
                                    : sums.squaredError(b);
  };
  std::vector<CutNode> nodes(1);
  nodes[0].box = wholePicture(target);
  // (error, node) of the boxes that may still be cut.
  std::priority_queue<std::pair<double, int>> open;
  open.push({errorOf(nodes[0].box), 0});
  unsigned leaves = 1;
  while (!open.empty() && leaves < count) {
    auto [error, index] = open.top();
    open.pop();
    // A box in one colour (or one plane) gains nothing from a cut, and
    // neither does any box after it in the queue.
    if (error <= 0) break;
    const StarterBox b = nodes[index].box;
    double bestError = 0;
    StarterBox bestFirst, bestSecond;
    bool found = false;
    auto consider = [&](const StarterBox& first, const StarterBox& second) {
      double e = errorOf(first) + errorOf(second);
      if (!found || e < bestError) {
        bestError = e;
        bestFirst = first;
        bestSecond = second;
        found = true;
      }
    };
    for (uint32_t r = b.top; r < b.bottom; ++r) {
      StarterBox first = b, second = b;
      first.bottom = r;
      second.top = r + 1;
      consider(first, second);
    }
    for (uint32_t c = b.left; c < b.right; ++c) {
      StarterBox first = b, second = b;
      first.right = c;
      second.left = c + 1;
      consider(first, second);
    }
    if (!found) continue;  // a single cell
    nodes[index].cutAt = leaves;
    nodes[index].first = static_cast<int>(nodes.size());
    nodes.push_back({bestFirst, -1, -1, leaves});
    nodes[index].second = static_cast<int>(nodes.size());
    nodes.push_back({bestSecond, -1, -1, leaves});
    open.push({errorOf(bestFirst), nodes[index].first});
    open.push({errorOf(bestSecond), nodes[index].second});
    ++leaves;
  }
  for (CutNode& node : nodes) node.box.colour = meanColour(sums, node.box);
  return nodes;
}

// The boxes of the cut tree below node that are whole after cuts cuts, in
// tree order.
void collectBoxes(const std::vector<CutNode>& nodes, int node, unsigned cuts,
                  std::vector<StarterBox>* boxes) {
  const CutNode& n = nodes[node];
  if (n.first < 0 || n.cutAt > cuts) {
    boxes->push_back(n.box);
    return;
  }
  collectBoxes(nodes, n.first, cuts, boxes);
  collectBoxes(nodes, n.second, cuts, boxes);
}

}  // namespace

std::vector<StarterBox> partitionBoxes(const PicturMatrix& target, unsigned count) {
  if (isEmpty(target) || count == 0) return {};
  CellSums sums(target);
  std::vector<StarterBox> boxes;
  collectBoxes(cutPicture(target, sums, count), 0, UINT_MAX, &boxes);
  return boxes;
}

std::vector<StarterBox> layeredBoxes(const PicturMatrix& target, unsigned count) {
  if (isEmpty(target) || count == 0) return {};
  CellSums sums(target);
  std::vector<CutNode> nodes = cutPicture(target, sums, count);
  std::vector<StarterBox> boxes;
  unsigned last = 0;
  for (int level = 0; level < kLayers; ++level) {
    // 1, then about count^(1/3), count^(2/3) and count boxes.
    unsigned leaves = static_cast<unsigned>(
        std::lround(std::pow(static_cast<double>(count), level / (kLayers - 1.0))));
    leaves = std::max(leaves, last + 1);
    if (leaves > count) break;
    collectBoxes(nodes, 0, leaves - 1, &boxes);
    last = leaves;
  }
  return boxes;
}

namespace {

// Sets box's plane from sums.
void setPlane(const CellSums& sums, StarterBox* box) {
  const unsigned n = sums.components();
  box->mean.assign(n, 0);
  box->perRow.assign(n, 0);
  box->perColumn.assign(n, 0);
  for (unsigned k = 0; k < n; ++k) {
    sums.plane(k, *box, &box->mean[k], &box->perRow[k], &box->perColumn[k]);
  }
  box->colour = meanColour(sums, *box);
}

// Drops the slopes of a plane box that change its colour by less than one
// level from one end of the box to the other, then, while the box costs more
// than kPlaneTimeNeedPerCell a cell, the slope that takes least error out
// for the time need it costs. A slope s along m rows takes out s^2 times the
// sum of the squared distances of the cells from the middle row.
void pruneSlopes(const PicturMatrix& target, uint64_t depth, StarterBox* box) {
  const double rows = static_cast<double>(box->bottom) - box->top + 1;
  const double columns = static_cast<double>(box->right) - box->left + 1;
  for (size_t k = 0; k < box->colour.size(); ++k) {
    if (std::fabs(box->perRow[k]) * (rows - 1) < 1) box->perRow[k] = 0;
    if (std::fabs(box->perColumn[k]) * (columns - 1) < 1) box->perColumn[k] = 0;
  }
  const double cells = rows * columns * static_cast<double>(depth);
  const double rowSquares = CellSums::centredSquares(box->top, box->bottom) * columns * depth;
  const double columnSquares = CellSums::centredSquares(box->left, box->right) * rows * depth;
  const double budget = cells * kPlaneTimeNeedPerCell;
  for (;;) {
    const double need = static_cast<double>(boxTimeNeed(target, *box));
    if (need <= budget) return;
    double* weakest = nullptr;
    double weakestWorth = 0;
    for (size_t k = 0; k < box->colour.size(); ++k) {
      for (int along = 0; along < 2; ++along) {
        double& slope = along == 0 ? box->perRow[k] : box->perColumn[k];
        if (slope == 0) continue;
        const double gain = slope * slope * (along == 0 ? rowSquares : columnSquares);
        const double kept = slope;
        slope = 0;
        const double saved = need - static_cast<double>(boxTimeNeed(target, *box));
        slope = kept;
        const double worth = gain / std::max(saved, 1.0);
        if (weakest == nullptr || worth < weakestWorth) {
          weakest = &slope;
          weakestWorth = worth;
        }
      }
    }
    if (weakest == nullptr) return;  // one colour, as cheap as a box gets
    *weakest = 0;
  }
}

}  // namespace

void fitPlane(const PicturMatrix& target, StarterBox* box) {
  if (isEmpty(target)) return;
  setPlane(CellSums(target, true), box);
}

unsigned long long boxTimeNeed(const PicturMatrix& target, const StarterBox& box) {
  if (!box.isPlane()) return timeNeedOf(target, box, nullptr);
  const PlaneLayout layout = cheaperLayout(target, box);
  return timeNeedOf(target, box, &layout);
}

std::vector<StarterBox> planeBoxes(const PicturMatrix& target, unsigned count) {
  if (isEmpty(target) || count == 0) return {};
  CellSums sums(target, true);
  std::vector<StarterBox> boxes;
  collectBoxes(cutPicture(target, sums, count, BoxFill::kPlane), 0, UINT_MAX, &boxes);
  for (StarterBox& box : boxes) {
    setPlane(sums, &box);
    pruneSlopes(target, sums.depth(), &box);
  }
  return boxes;
}

std::vector<StarterBox> rampBoxes(const PicturMatrix& target, unsigned count) {
  if (isEmpty(target) || count == 0) return {};
  CellSums sums(target, true);
  std::vector<StarterBox> boxes;
  collectBoxes(cutPicture(target, sums, count, BoxFill::kRamp), 0, UINT_MAX, &boxes);
  for (StarterBox& box : boxes) {
    setPlane(sums, &box);
    // Keep the direction whose slopes take out more error; the other one's
    // would be computed for every cell.
    const double rows = CellSums::centredSquares(box.top, box.bottom) *
                        (static_cast<double>(box.right) - box.left + 1);
    const double columns = CellSums::centredSquares(box.left, box.right) *
                           (static_cast<double>(box.bottom) - box.top + 1);
    double byRows = 0, byColumns = 0;
    for (size_t k = 0; k < box.colour.size(); ++k) {
      byRows += box.perRow[k] * box.perRow[k] * rows;
      byColumns += box.perColumn[k] * box.perColumn[k] * columns;
    }
    std::vector<double>& dropped = byRows >= byColumns ? box.perColumn : box.perRow;
    std::fill(dropped.begin(), dropped.end(), 0.0);
    pruneSlopes(target, sums.depth(), &box);
  }
  return boxes;
}

Program boxesProgram(const PicturMatrix& target, const std::vector<StarterBox>& boxes) {
  Program program;
  appendJoined(&program, target, boxes, 0, boxes.size());
  return program;
}

std::vector<std::string> starterPrograms(const PicturMatrix& target, const StarterOptions& options,
                                         size_t* boxes) {
  std::vector<std::vector<StarterBox>> programs;
  for (const std::string& kind : options.flat) {
    programs.push_back(
        flatBoxes(target, kind == "median" ? ColourStatistic::kMedian : ColourStatistic::kMean));
  }
  for (unsigned columns : options.mosaic) programs.push_back(mosaicBoxes(target, columns));
  for (unsigned count : options.partition) programs.push_back(partitionBoxes(target, count));
  for (unsigned count : options.layers) programs.push_back(layeredBoxes(target, count));
  for (unsigned count : options.plane) programs.push_back(planeBoxes(target, count));
  for (unsigned count : options.ramp) programs.push_back(rampBoxes(target, count));
  std::vector<std::string> texts;
  size_t total = 0;
  for (const std::vector<StarterBox>& program : programs) {
    if (program.empty()) continue;
    texts.push_back(textOf(boxesProgram(target, program)));
    total += program.size();
  }
  if (boxes != nullptr) *boxes = total;
  return texts;
}

}  // namespace evopic
