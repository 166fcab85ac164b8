// Scorer: measures picture programs against the target. It owns the target
// picture, the one scratch canvas every measurement draws on, the time limit
// derived from the target and the three fitness weights, so the run, the best
// files, the report tool and the benchmarks all score a program the same way.
//
// A program whose time need exceeds the limit is never drawn: it keeps the
// empty canvas, its distance is that of the empty canvas, and its goodness is
// the refused score. The canvas is cleared in O(1) and remembers what was
// drawn, so a measurement costs in proportion to the drawing.
//
// Measuring sets the defined variables of the program's loops and functions,
// as drawing does; the Scorer holds no pointer to any program.
//
// Scoring by difference. A child scored with its parent, whose drawing the
// parent keeps (run/kept_drawing.h), is drawn only inside the box of cells
// its change can reach: the union of the changed subtree's box before and
// after (program/changed_part.h, program/cell_boxes.h). Its distance is the
// parent's, less the parent's terms in the box, plus its own there: outside
// the box both draw the same cells. The result is the full redraw's, bit for
// bit; a box over most of the picture is drawn whole instead. With the
// environment variable EVOPIC_CHECK_DIFFERENCE=1 every child scored by
// difference is drawn whole as well, and a disagreement stops the process
// with a message on standard error.
//
// Threads: a Scorer is one worker's scratch (canvas, boxes, ranges); the
// parent's kept drawing is only read. Scorers that share a target picture
// must not score at once, since the target caches its distance to an empty
// canvas.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "picture/PicturMatrix.h"
#include "program/Program.h"
#include "program/changed_part.h"
#include "run/Individual.h"
#include "run/kept_drawing.h"

// The run's time limit is the target's cell count times this factor.
constexpr unsigned kRunTimeFactor = 30;

// Whether two kept drawings hold the same terms, boxes and measures.
bool sameDrawing(const KeptDrawing& a, const KeptDrawing& b);

// The time limit of a target with lengths s0, s1, s2 (the third counts
// twice): their product times timeFactor, UINT32_MAX where it would not fit.
uint32_t timeLimitOf(uint32_t s0, uint32_t s1, uint32_t s2, unsigned timeFactor);

// One program measured.
struct Score {
  uint64_t distance = 0;  // the target's distance to the drawing (or to the empty canvas)
  unsigned greatness = 0;
  unsigned timeNeed = 0;  // as far as it was counted: past the limit counting may stop
  double goodness = 0;
  bool drawn = false;  // the time need is within the limit: the canvas holds the drawing
  // Scored by difference: the canvas holds only the cells the change reached.
  bool byDifference = false;
  // What the program keeps of its drawing when admitted (scoring with a
  // parent makes it; none when not drawn).
  std::shared_ptr<const KeptDrawing> drawing = nullptr;
};

struct FitnessWeights {
  double distance = 0;
  double greatness = 0;
  double timeNeed = 0;
};

class Scorer {
 public:
  Scorer();
  // A scorer of the same target, time limit and weights with a canvas of its
  // own, for another thread.
  Scorer(const Scorer& other);
  Scorer& operator=(const Scorer&) = delete;

  // Reads the target picture (its loader names the file in log, when log is
  // not null), sets the time limit to its lengths multiplied by timeFactor and makes the
  // canvas its shape. False, with *err set when err is not null, when the
  // picture could not be read.
  bool loadTarget(const char* file, unsigned timeFactor, std::string* err = nullptr,
                  Log* log = nullptr);
  void setWeights(const FitnessWeights& weights) { weights_ = weights; }

  // Draws program on the cleared canvas when its time need is within the limit
  // and measures it. Order of the measures: time need, drawing, distance,
  // greatness.
  Score score(const evopic::Program& program);
  // The same for a child of parent (null: of none), with the drawing it
  // keeps: by difference where the parent keeps its drawing and the change
  // reaches a small part of the picture, otherwise drawn whole.
  Score score(const evopic::Program& program, const Individual* parent);
  // Clears the canvas; the target's distance to it.
  uint64_t clearCanvas();
  // 1000000 / (weighted sum of the measures): bigger is better. A time need
  // past the limit gives the refused score; a sum of 0 the finite maximum.
  double goodnessOf(uint64_t distance, unsigned greatness, unsigned timeNeed) const;

  // Whether the target allows boxes and kept drawings: one layer, terms of
  // 32 bits.
  bool boxable() const { return boxable_; }
  // Draws the part at node `at` of program alone on the canvas, inside clip
  // (evopic::drawPartInBox, whose outer this is; boxes the program's), and
  // returns its cells' terms there less the empty canvas's, modulo 2^64: the
  // part's distance is the empty canvas's plus this, for a clip that holds
  // the part's box. REQUIRES: boxable(), clip inside the target.
  uint64_t partTermsIn(const evopic::Program& program, const evopic::CellBox* boxes, uint32_t outer,
                       uint32_t at, const evopic::CellBox& clip);

  // Of the cells inside clip that both parts draw (the second drawing over
  // the first), the first's terms less the empty canvas's, modulo 2^64,
  // into *terms: a join of the two parts has their terms less these. False
  // where the second drew too much of the picture to list its cells.
  bool overdrawnTermsIn(const evopic::Program& program, const evopic::CellBox* boxes,
                        uint32_t outerFirst, uint32_t first, uint32_t outerSecond, uint32_t second,
                        const evopic::CellBox& clip, uint64_t* terms);

  const PicturMatrix& target() const { return target_; }
  // The last drawing (or the empty canvas).
  const PicturMatrix& canvas() const { return *canvas_; }
  unsigned timeLimit() const { return timeLimit_; }
  // How many children were scored by difference (for tests and measures).
  uint64_t scoredByDifference() const { return scoredByDifference_; }
  const FitnessWeights& weights() const { return weights_; }

 private:
  // Drawn whole, with the drawing the program keeps.
  Score scoreWhole(const evopic::Program& program, std::vector<evopic::CellBox> boxes);
  // The kept drawing of a program drawn whole on the canvas (its distance
  // summed from its rows' terms, its time need the score's); none, unless
  // always, where keeping costs more than the drawing did.
  // boxes: the program's, or none to box it afresh.
  std::shared_ptr<const KeptDrawing> keepWhole(const evopic::Program& program, const Score& score,
                                               std::vector<evopic::CellBox> boxes, bool always);
  // Whether a program drawn keeps its drawing.
  bool keepsDrawing(const evopic::Program& program) const;
  // The time need of a child of parent (which keeps its drawing) that
  // differs from it in part; ranges_ holds the ranges above the part.
  uint32_t timeNeedByDifference(const evopic::Program& program, const Individual& parent,
                                const evopic::ChangedPart& part) const;
  // The terms of the canvas's cells listed (flat indices of the target),
  // less the empty canvas's, modulo 2^64.
  uint64_t cellTermsLessEmpty(const std::vector<uint64_t>& cells);
  // EVOPIC_CHECK_DIFFERENCE: score by difference against the full redraw.
  void checkDifference(const evopic::Program& program, const Score& score);

  PicturMatrix target_;
  std::unique_ptr<PicturMatrix> canvas_;
  unsigned timeLimit_ = 0;
  FitnessWeights weights_;
  // The target's lengths allow scoring by difference: one layer, terms of
  // 32 bits.
  bool boxable_ = false;
  bool checkDifference_ = false;
  uint64_t scoredByDifference_ = 0;
  // Scratch of scoring by difference.
  std::vector<evopic::ValueRange> ranges_;
  std::vector<uint32_t> path_;
  std::vector<uint8_t> touched_;
  std::vector<uint32_t> rowTerms_;
  std::vector<uint64_t> cells_;
  // The rows of the empty canvas's terms, which drawings share where they
  // leave a row empty (made with the target, then only read).
  std::vector<std::shared_ptr<const std::vector<uint32_t>>> emptyRows_;
  std::vector<uint64_t> emptyRowSums_;  // each row's sum
};
