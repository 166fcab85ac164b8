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
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "picture/PicturMatrix.h"
#include "program/Program.h"

// The run's time limit is the target's cell count times this factor.
constexpr unsigned kRunTimeFactor = 30;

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
  // Clears the canvas; the target's distance to it.
  uint64_t clearCanvas();
  // 1000000 / (weighted sum of the measures): bigger is better. A time need
  // past the limit gives the refused score; a sum of 0 the finite maximum.
  double goodnessOf(uint64_t distance, unsigned greatness, unsigned timeNeed) const;

  const PicturMatrix& target() const { return target_; }
  // The last drawing (or the empty canvas).
  const PicturMatrix& canvas() const { return *canvas_; }
  unsigned timeLimit() const { return timeLimit_; }
  const FitnessWeights& weights() const { return weights_; }

 private:
  PicturMatrix target_;
  std::unique_ptr<PicturMatrix> canvas_;
  unsigned timeLimit_ = 0;
  FitnessWeights weights_;
};
