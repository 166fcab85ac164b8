#include "program/starters.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <queue>
#include <sstream>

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
  explicit CellSums(const PicturMatrix& target)
      : rows_(target.getLength(0)),
        columns_(target.getLength(1)),
        components_(target.getNumberOfComponents()),
        depth_(uint64_t{target.getLength(2)} * target.getLength(3)) {
    // Prefix sums with a zero first row and column: sum_[k][(r)(c)] is the
    // sum over rows < r and columns < c.
    const uint64_t stride = uint64_t{columns_} + 1;
    sum_.assign(components_, std::vector<double>((uint64_t{rows_} + 1) * stride, 0.0));
    squares_ = sum_;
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
          sum_[k][at] = cell[k] + sum_[k][at - 1] + sum_[k][at - stride] -
                        sum_[k][at - stride - 1];
          squares_[k][at] = cellSquares[k] + squares_[k][at - 1] + squares_[k][at - stride] -
                            squares_[k][at - stride - 1];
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

 private:
  double over(const std::vector<double>& table, const StarterBox& b) const {
    const uint64_t stride = uint64_t{columns_} + 1;
    auto at = [&](uint64_t r, uint64_t c) { return table[r * stride + c]; };
    return at(b.bottom + 1, b.right + 1) - at(b.top, b.right + 1) - at(b.bottom + 1, b.left) +
           at(b.top, b.left);
  }

  uint32_t rows_, columns_;
  unsigned components_;
  uint64_t depth_;
  std::vector<std::vector<double>> sum_, squares_;
};

std::vector<int> meanColour(const CellSums& sums, const StarterBox& box) {
  std::vector<int> colour(sums.components());
  for (unsigned k = 0; k < sums.components(); ++k) {
    colour[k] = static_cast<int>(std::lround(sums.sum(k, box) / static_cast<double>(sums.cells(box))));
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

// The ranges of one loop that together draw lo..hi, each short enough to be
// drawn in full.
void writeRanges(std::ostream& out, uint32_t lo, uint32_t hi) {
  out << '{';
  for (uint64_t from = lo; from <= hi; from += kLongestDrawnRange) {
    uint64_t to = std::min<uint64_t>(hi, from + kLongestDrawnRange - 1);
    if (from != lo) out << ',';
    out << '(' << from << ',' << to << ')';
  }
  out << '}';
}

void writeBox(std::ostream& out, const PicturMatrix& target, const StarterBox& box,
              unsigned* counter) {
  const unsigned dimensions = target.getNumberOfDimensions();
  const unsigned first = *counter + 1;
  for (unsigned d = 0; d < dimensions; ++d) {
    uint32_t lo = d == 0 ? box.top : d == 1 ? box.left : 0;
    uint32_t hi = d == 0 ? box.bottom : d == 1 ? box.right : target.getLength(d) - 1;
    out << "for(x" << ++*counter << ',';
    writeRanges(out, lo, hi);
    out << ',';
  }
  out << "p((";
  for (unsigned d = 0; d < dimensions; ++d) out << (d ? "," : "") << 'x' << first + d;
  out << "),(";
  for (size_t k = 0; k < box.colour.size(); ++k) out << (k ? "," : "") << box.colour[k];
  out << "))" << std::string(dimensions, ')');
}

void writeJoined(std::ostream& out, const PicturMatrix& target,
                 const std::vector<StarterBox>& boxes, size_t from, size_t to,
                 unsigned* counter) {
  if (to - from == 1) {
    writeBox(out, target, boxes[from], counter);
    return;
  }
  size_t middle = from + (to - from) / 2;
  out << "conc(";
  writeJoined(out, target, boxes, from, middle, counter);
  out << ',';
  writeJoined(out, target, boxes, middle, to, counter);
  out << ')';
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
  unsigned born = 0;         // how many cuts had been made when it was made
  unsigned cutAt = UINT_MAX;  // the number of the cut that split it (from 1)
};

// Cuts the picture into count boxes, each time the box with the largest
// squared error at the row or column that leaves the least.
std::vector<CutNode> cutPicture(const PicturMatrix& target, const CellSums& sums,
                                unsigned count) {
  std::vector<CutNode> nodes(1);
  nodes[0].box = wholePicture(target);
  // (error, node) of the boxes that may still be cut.
  std::priority_queue<std::pair<double, int>> open;
  open.push({sums.squaredError(nodes[0].box), 0});
  unsigned leaves = 1;
  while (!open.empty() && leaves < count) {
    auto [error, index] = open.top();
    open.pop();
    // A box in one colour gains nothing from a cut, and neither does any
    // box after it in the queue.
    if (error <= 0) break;
    const StarterBox b = nodes[index].box;
    double bestError = 0;
    StarterBox bestFirst, bestSecond;
    bool found = false;
    auto consider = [&](const StarterBox& first, const StarterBox& second) {
      double e = sums.squaredError(first) + sums.squaredError(second);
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
    open.push({sums.squaredError(bestFirst), nodes[index].first});
    open.push({sums.squaredError(bestSecond), nodes[index].second});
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

std::string boxesProgram(const PicturMatrix& target, const std::vector<StarterBox>& boxes) {
  std::ostringstream out;
  unsigned counter = 0;
  writeJoined(out, target, boxes, 0, boxes.size(), &counter);
  return out.str();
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
  std::vector<std::string> texts;
  size_t total = 0;
  for (const std::vector<StarterBox>& program : programs) {
    if (program.empty()) continue;
    texts.push_back(boxesProgram(target, program));
    total += program.size();
  }
  if (boxes != nullptr) *boxes = total;
  return texts;
}

}  // namespace evopic
