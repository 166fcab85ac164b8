// Goodness of a picture program: 1000000 / (distanceWeight * distance +
// greatnessWeight * greatness + timeNeedWeight * timeNeed). Bigger is better.
#include "run/scorer.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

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

Scorer::Scorer() : canvas_(std::make_unique<PicturMatrix>(target_, false)) {}

Scorer::Scorer(const Scorer& other)
    : target_(other.target_),
      canvas_(std::make_unique<PicturMatrix>(target_, false)),
      timeLimit_(other.timeLimit_),
      weights_(other.weights_) {}

bool Scorer::loadTarget(const char* file, unsigned timeFactor, std::string* err, Log* log) {
  const bool loaded = log != nullptr ? target_.load(file, *log, err) : target_.load(file, err);
  timeLimit_ =
      timeLimitOf(target_.getLength(0), target_.getLength(1), target_.getLength(2), timeFactor);
  canvas_ = std::make_unique<PicturMatrix>(target_, false);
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
