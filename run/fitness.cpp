// Goodness of a picture program: 1000000 / (distanceWeight * distance +
// greatnessWeight * greatness + timeNeedWeight * timeNeed). Bigger is better.
#include <cstdint>
#include <iostream>
#include <limits>
#include <sstream>

#include "run/Environment.h"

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

std::string Environment::textOf(const PicturObject& program) {
  std::ostringstream text;
  unsigned counter = 0;
  program.store(counter, text);
  return text.str();
}

double Environment::getGoodness(PicturObject* program) {
  if (parameters_.traceGoodness()) {
    std::cout << "goodness of : " << textOf(*program) << std::endl;
  }
  // The cost is known before drawing; Area elements stop counting past the
  // limit, so an oversized program costs little to refuse.
  const unsigned timeNeed = program->getTimeNeed(timeLimit);
  if (timeNeed > timeLimit) return kRefusedGoodness;

  // The scratch canvas is cleared in O(1) and remembers what was drawn, so the
  // distance costs in proportion to the drawing, not to the picture.
  canvas->clear();
  program->makeMatrixLast(canvas.get(), true);
  const uint64_t distance = target.distanceTo(*canvas);
  if (parameters_.traceDistance()) {
    std::cout << '\n' << "Distance : " << distance << std::endl;
  }
  return goodnessOf(distance, program->getGreatness(), timeNeed);
}

double Environment::goodnessOf(uint64_t distance, unsigned greatness, unsigned timeNeed) const {
  if (timeNeed > timeLimit) return kRefusedGoodness;
  const double sum = parameters_.distanceWeight() * static_cast<double>(distance) +
                     parameters_.greatnessWeight() * static_cast<double>(greatness) +
                     parameters_.timeNeedWeight() * static_cast<double>(timeNeed);
  if (sum == 0) return kMaxGoodness;
  const double goodness = kNumerator / sum;
  return goodness > 0 ? goodness : kMinGoodness;
}
