// Goodness of a picture program: 1000000 / (distanceWeight * distance +
// greatnessWeight * greatness + timeNeedWeight * timeNeed). Bigger is better.
#include "run/scorer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "config/exit_status.h"
#include "program/cell_boxes.h"
#include "program/changed_part.h"

namespace {

constexpr double kNumerator = 1000000.0;
// A program too costly to draw is never drawn and gets this score.
constexpr double kRefusedGoodness = 1e-10;
// A weighted sum of 0 (a perfect copy of the target when only the distance
// counts) would divide by zero; such a program gets this finite maximum so that
// the population's running sums stay finite.
constexpr double kMaxGoodness = 1e15;
// A weighted sum that overflows to infinity (or is negative or undefined, which
// the program entry refuses) would give no positive score; the smallest normal
// double keeps the score positive and its inverse finite.
constexpr double kMinGoodness = std::numeric_limits<double>::min();
// A change whose box covers more than this share of the picture is drawn
// whole: drawing the box and walking its cells twice would cost more.
constexpr double kWholeShare = 0.5;
// A drawing is kept where the cells of the rows it fills are at most this
// many times the cells it filled and its nodes.
constexpr uint64_t kKeptCellsPerDrawn = 4;
// Nor is it kept for a program of one point: its children cost less to
// draw whole than to find their change.
constexpr uint32_t kKeptNodes = 2;

}  // namespace

uint32_t timeLimitOf(uint32_t s0, uint32_t s1, uint32_t s2, unsigned timeFactor) {
  // The third length enters twice and the fourth not at all; for the run's
  // flat pictures both are 1. A product past 32 bits would wrap to a small
  // limit that refuses every program: it stays at the largest limit instead.
  if (s0 == 0 || s1 == 0 || s2 == 0 || timeFactor == 0) return 0;
  uint64_t limit = timeFactor;
  for (const uint64_t length : {uint64_t{s0}, uint64_t{s1}, uint64_t{s2}, uint64_t{s2}}) {
    if (limit > UINT32_MAX / length) return UINT32_MAX;
    limit *= length;
  }
  return static_cast<uint32_t>(limit);
}

Scorer::Scorer() : canvas_(std::make_unique<PicturMatrix>(target_, false)) {
  const char* check = std::getenv("EVOPIC_CHECK_DIFFERENCE");
  checkDifference_ = check != nullptr && std::strcmp(check, "1") == 0;
}

Scorer::Scorer(const Scorer& other)
    : target_(other.target_),
      canvas_(std::make_unique<PicturMatrix>(target_, false)),
      timeLimit_(other.timeLimit_),
      weights_(other.weights_),
      boxable_(other.boxable_),
      checkDifference_(other.checkDifference_),
      emptyRows_(other.emptyRows_),
      emptyRowSums_(other.emptyRowSums_) {}

bool Scorer::loadTarget(const char* file, unsigned timeFactor, std::string* err, Log* log) {
  const bool loaded = log != nullptr ? target_.load(file, *log, err) : target_.load(file, err);
  timeLimit_ =
      timeLimitOf(target_.getLength(0), target_.getLength(1), target_.getLength(2), timeFactor);
  canvas_ = std::make_unique<PicturMatrix>(target_, false);
  boxable_ = loaded && target_.getLength(2) == 1 && target_.getLength(3) == 1 &&
             target_.getNumberOfCells() > 0 && target_.termsFit();
  emptyRows_.clear();
  emptyRowSums_.clear();
  if (boxable_) {
    canvas_->clear();
    const uint32_t cols = target_.getLength(1);
    for (uint32_t r = 0; r < target_.getLength(0); ++r) {
      auto row = std::make_shared<std::vector<uint32_t>>(cols);
      emptyRowSums_.push_back(target_.rowTerms(*canvas_, r, 0, cols - 1, row->data()));
      emptyRows_.push_back(std::move(row));
    }
  }
  return loaded;
}

Score Scorer::score(const evopic::Program& program) {
  Score score;
  // As for a tree: the cost first, and a drawing only within the limit.
  score.timeNeed = program.getTimeNeed(timeLimit_);
  canvas_->clear();
  score.drawn = score.timeNeed <= timeLimit_;
  if (score.drawn) program.makeMatrix(canvas_.get());
  score.distance = target_.distanceTo(*canvas_);
  score.greatness = program.getGreatness();
  score.goodness = goodnessOf(score.distance, score.greatness, score.timeNeed);
  return score;
}

bool Scorer::keepsDrawing(const evopic::Program& program) const {
  return boxable_ && !program.empty() && program.size() >= kKeptNodes;
}

uint32_t Scorer::timeNeedByDifference(const evopic::Program& program, const Individual& parent,
                                      const evopic::ChangedPart& part) const {
  // Outside every Area/Function the costs of the joins add up (a Conc costs
  // its children and 1), and the parent's, within the limit, was counted
  // whole: the child's is the parent's with the cost of the part exchanged
  // (or, inside a loop, that of the outermost Area/Function around it),
  // where that stays within the limit (past it, the count stops early, and
  // is counted afresh).
  const evopic::Program& from = parent.program;
  const uint64_t was = parent.drawing->timeNeed;
  // Children that changed places cost what they cost, added in the other
  // order.
  if (part.swapped) return static_cast<uint32_t>(was);
  uint64_t out, in;
  if (!ranges_.empty()) {
    uint32_t outer = evopic::Program::kNone;
    for (size_t k = 0; k + 1 < path_.size() && outer == evopic::Program::kNone; ++k) {
      if (evopic::isListObject(from.kind(path_[k]))) outer = path_[k];
    }
    // The elements above the part are alike in both, shifted by the nodes
    // the part gained or lost.
    const uint32_t shifted = static_cast<uint32_t>(int64_t{outer} + program.size() - from.size());
    out = from.timeNeedOf(outer, timeLimit_);
    in = program.timeNeedOf(shifted, timeLimit_);
  } else if (part.added != evopic::Program::kNone) {
    out = 0;
    in = uint64_t{program.timeNeedOf(part.added, timeLimit_)} + 1;
  } else if (part.removed != evopic::Program::kNone) {
    out = uint64_t{from.timeNeedOf(part.removed, timeLimit_)} + 1;
    in = 0;
  } else {
    out = from.timeNeedOf(part.before, timeLimit_);
    in = program.timeNeedOf(part.after, timeLimit_);
  }
  if (in <= timeLimit_ && out <= was && was - out + in <= timeLimit_) {
    return static_cast<uint32_t>(was - out + in);
  }
  return program.getTimeNeed(timeLimit_);
}

std::shared_ptr<const KeptDrawing> Scorer::keepWhole(const evopic::Program& program,
                                                     const Score& score,
                                                     std::vector<evopic::CellBox> boxes,
                                                     bool always) {
  const uint32_t rows = target_.getLength(0), cols = target_.getLength(1);
  // The rows drawn into: every row, or those of the cells listed.
  touched_.assign(rows, 0);
  uint32_t touchedRows = 0;
  const std::vector<uint64_t>* drawn = canvas_->drawnCells();
  if (drawn != nullptr) {
    for (const uint64_t index : *drawn) {
      uint8_t& t = touched_[index / cols];
      touchedRows += t == 0 ? 1 : 0;
      t = 1;
    }
  } else {
    touched_.assign(rows, 1);
    touchedRows = rows;
  }
  // Keeping costs a walk over the rows drawn into, which pays only where
  // the drawing cost about as much.
  const uint64_t drawnCount = drawn != nullptr ? drawn->size() : target_.getNumberOfCells();
  if (!always &&
      uint64_t{touchedRows} * cols > kKeptCellsPerDrawn * (drawnCount + program.size())) {
    return nullptr;
  }
  auto kept = std::make_shared<KeptDrawing>();
  kept->rows = emptyRows_;
  // The distance is the sum of the rows' terms: no walk of its own.
  uint64_t distance = 0;
  for (uint32_t r = 0; r < rows; ++r) {
    if (touched_[r] == 0) {
      distance += emptyRowSums_[r];
      continue;
    }
    auto row = std::make_shared<std::vector<uint32_t>>(cols);
    distance += target_.rowTerms(*canvas_, r, 0, cols - 1, row->data());
    kept->rows[r] = std::move(row);
  }
  kept->distance = distance;
  kept->timeNeed = score.timeNeed;
  if (boxes.size() != program.size()) evopic::cellBoxesOf(program, &boxes);
  kept->boxes = std::move(boxes);
  return kept;
}

Score Scorer::scoreWhole(const evopic::Program& program, std::vector<evopic::CellBox> boxes) {
  if (!keepsDrawing(program)) return score(program);
  // As score(program), with the distance from the kept rows where the
  // drawing is kept.
  Score score;
  score.timeNeed = program.getTimeNeed(timeLimit_);
  canvas_->clear();
  score.drawn = score.timeNeed <= timeLimit_;
  if (score.drawn) {
    program.makeMatrix(canvas_.get());
    score.drawing = keepWhole(program, score, std::move(boxes), false);
  }
  score.distance = score.drawing ? score.drawing->distance : target_.distanceTo(*canvas_);
  score.greatness = program.getGreatness();
  score.goodness = goodnessOf(score.distance, score.greatness, score.timeNeed);
  return score;
}

Score Scorer::score(const evopic::Program& program, const Individual* parent) {
  const KeptDrawing* before = parent != nullptr ? parent->drawing.get() : nullptr;
  if (before == nullptr || !boxable_ || program.empty() || parent->program.empty()) {
    return scoreWhole(program, {});
  }
  const evopic::Program& from = parent->program;
  const evopic::ChangedPart part = evopic::changedPart(from, program);
  evopic::rangesAbove(from, part.before, &ranges_, &path_);
  Score score;
  score.timeNeed = timeNeedByDifference(program, *parent, part);
  score.drawn = score.timeNeed <= timeLimit_;
  if (!score.drawn) return scoreWhole(program, {});

  // The child's boxes: the parent's before and after the changed part, the
  // part's own, and those of the elements above it again.
  std::vector<evopic::CellBox> boxes(program.size());
  const std::vector<evopic::CellBox>& was = before->boxes;
  std::copy(was.begin(), was.begin() + part.first, boxes.begin());
  std::copy(was.begin() + part.before + 1, was.end(), boxes.begin() + part.after + 1);
  // A part alike on both sides keeps its boxes (the same elements are
  // around it); only what a join put in is boxed afresh.
  evopic::CellBox reach;
  if (part.added != evopic::Program::kNone) {
    const uint32_t length = program.node(part.kept).length;
    std::copy(was.begin() + part.before - length, was.begin() + part.before + 1,
              boxes.begin() + part.kept - length);
    evopic::subtreeBoxes(program, part.added, ranges_, boxes.data());
    evopic::reunite(program, part.after, boxes.data());
    reach = boxes[part.added];
  } else if (part.swapped) {
    // The children keep their boxes in their new places; only cells both
    // draw can change, as their order changed.
    const uint32_t left = from.leftOf(part.before), right = from.rightOf(part.before);
    const uint32_t leftLength = from.node(left).length, rightLength = from.node(right).length;
    const uint32_t newRight = program.rightOf(part.after), newLeft = program.leftOf(part.after);
    std::copy(was.begin() + left - leftLength, was.begin() + left + 1,
              boxes.begin() + newRight - leftLength);
    std::copy(was.begin() + right - rightLength, was.begin() + right + 1,
              boxes.begin() + newLeft - rightLength);
    boxes[part.after] = was[part.before];
    reach = was[left].meet(was[right]);
  } else if (part.removed != evopic::Program::kNone) {
    const uint32_t length = program.node(part.after).length;
    std::copy(was.begin() + part.kept - length, was.begin() + part.kept + 1,
              boxes.begin() + part.first);
    reach = was[part.removed];
  } else {
    evopic::subtreeBoxes(program, part.after, ranges_, boxes.data());
    reach = was[part.before];
    reach.add(boxes[part.after]);
  }
  const int64_t shift = int64_t{program.size()} - from.size();
  for (size_t k = path_.size() - 1; k-- > 0;) {
    evopic::reunite(program, static_cast<uint32_t>(path_[k] + shift), boxes.data());
  }

  const uint32_t rows = target_.getLength(0), cols = target_.getLength(1);
  reach = reach.within(rows, cols);
  if (static_cast<double>(reach.cells()) >
      kWholeShare * static_cast<double>(target_.getNumberOfCells())) {
    return scoreWhole(program, std::move(boxes));
  }
  auto kept = std::make_shared<KeptDrawing>();
  kept->rows = before->rows;
  kept->distance = before->distance;
  if (!reach.empty()) {
    canvas_->clear();
    evopic::drawInBox(program, boxes.data(), reach, canvas_.get());
    uint64_t old = 0, now = 0;
    for (uint32_t r = reach.row0; r <= reach.row1; ++r) {
      const std::vector<uint32_t>& was = *before->rows[r];
      for (uint32_t c = reach.col0; c <= reach.col1; ++c) old += was[c];
      auto row = std::make_shared<std::vector<uint32_t>>(was);
      now += target_.rowTerms(*canvas_, r, reach.col0, reach.col1, row->data() + reach.col0);
      kept->rows[r] = std::move(row);
    }
    kept->distance = before->distance - old + now;
  }
  kept->boxes = std::move(boxes);
  kept->timeNeed = score.timeNeed;
  score.distance = kept->distance;
  score.greatness = program.getGreatness();
  score.goodness = goodnessOf(score.distance, score.greatness, score.timeNeed);
  score.byDifference = true;
  ++scoredByDifference_;
  score.drawing = std::move(kept);
  if (checkDifference_) checkDifference(program, score);
  return score;
}

uint64_t Scorer::cellTermsLessEmpty(const std::vector<uint64_t>& cells) {
  const uint32_t cols = target_.getLength(1);
  uint64_t terms = 0;
  // A drawing lists the cells of a run along a row one after the other: each
  // such stretch is costed in one go.
  for (size_t k = 0; k < cells.size();) {
    const uint64_t start = cells[k];
    const uint32_t r = static_cast<uint32_t>(start / cols),
                   c0 = static_cast<uint32_t>(start % cols);
    uint32_t c1 = c0;
    while (++k < cells.size() && c1 + 1 < cols && cells[k] == start + (c1 - c0) + 1) ++c1;
    if (rowTerms_.size() < c1 - c0 + 1) rowTerms_.resize(c1 - c0 + 1);
    terms += target_.rowTerms(*canvas_, r, c0, c1, rowTerms_.data());
    const uint32_t* empty = emptyRows_[r]->data();
    for (uint32_t c = c0; c <= c1; ++c) terms -= empty[c];
  }
  return terms;
}

uint64_t Scorer::partTermsIn(const evopic::Program& program, const evopic::CellBox* boxes,
                             uint32_t outer, uint32_t at, const evopic::CellBox& clip) {
  canvas_->clear();
  if (clip.empty()) return 0;
  evopic::drawPartInBox(program, boxes, outer, at, clip, canvas_.get());
  uint64_t terms = 0;
  // Cells left empty add nothing: where the part drew few cells of the box,
  // only those are costed.
  const std::vector<uint64_t>* drawn = canvas_->drawnCells();
  if (drawn != nullptr && drawn->size() * 8 < clip.cells()) return cellTermsLessEmpty(*drawn);
  const uint32_t width = clip.col1 - clip.col0 + 1;
  if (rowTerms_.size() < width) rowTerms_.resize(width);
  for (uint32_t r = clip.row0; r <= clip.row1; ++r) {
    terms += target_.rowTerms(*canvas_, r, clip.col0, clip.col1, rowTerms_.data());
    const uint32_t* empty = emptyRows_[r]->data() + clip.col0;
    uint64_t was = 0;
    for (uint32_t c = 0; c < width; ++c) was += empty[c];
    terms -= was;
  }
  return terms;
}

bool Scorer::overdrawnTermsIn(const evopic::Program& program, const evopic::CellBox* boxes,
                              uint32_t outerFirst, uint32_t first, uint32_t outerSecond,
                              uint32_t second, const evopic::CellBox& clip, uint64_t* terms) {
  canvas_->clear();
  *terms = 0;
  if (clip.empty()) return true;
  evopic::drawPartInBox(program, boxes, outerSecond, second, clip, canvas_.get());
  const std::vector<uint64_t>* drawn = canvas_->drawnCells();
  if (drawn == nullptr) return false;
  cells_.assign(drawn->begin(), drawn->end());
  canvas_->clear();
  evopic::drawPartInBox(program, boxes, outerFirst, first, clip, canvas_.get());
  // A cell the first left empty has the empty canvas's term: it adds 0.
  *terms = cellTermsLessEmpty(cells_);
  return true;
}

bool sameDrawing(const KeptDrawing& a, const KeptDrawing& b) {
  if (a.distance != b.distance || a.timeNeed != b.timeNeed || a.boxes != b.boxes ||
      a.rows.size() != b.rows.size()) {
    return false;
  }
  for (size_t r = 0; r < a.rows.size(); ++r) {
    if (*a.rows[r] != *b.rows[r]) return false;
  }
  return true;
}

void Scorer::checkDifference(const evopic::Program& program, const Score& score) {
  // The whole drawing, kept whatever it costs, against the one by
  // difference.
  const Score whole = this->score(program);
  bool same = whole.distance == score.distance && whole.timeNeed == score.timeNeed &&
              whole.greatness == score.greatness && whole.drawn;
  if (same && score.drawing)
    same = sameDrawing(*keepWhole(program, whole, {}, true), *score.drawing);
  if (same) return;
  std::fprintf(stderr,
               "evopic: EVOPIC_CHECK_DIFFERENCE: a child scored by difference disagrees with "
               "its full redraw (distance %llu by difference, %llu drawn whole); the run stops. "
               "Run again without EVOPIC_CHECK_DIFFERENCE to go on, and report this with the "
               "parameter file and seed. The child: %s\n",
               static_cast<unsigned long long>(score.distance),
               static_cast<unsigned long long>(whole.distance), evopic::textOf(program).c_str());
  std::exit(evopic::kExitFailed);
}

uint64_t Scorer::clearCanvas() {
  canvas_->clear();
  return target_.distanceTo(*canvas_);
}

double Scorer::goodnessOf(uint64_t distance, unsigned greatness, unsigned timeNeed) const {
  if (timeNeed > timeLimit_) return kRefusedGoodness;
  const double sum = weights_.distance * static_cast<double>(distance) +
                     weights_.greatness * static_cast<double>(greatness) +
                     weights_.timeNeed * static_cast<double>(timeNeed);
  if (sum == 0) return kMaxGoodness;
  const double goodness = kNumerator / sum;
  return goodness > 0 ? goodness : kMinGoodness;
}
