// The run's side of scoring: the goodness trace, then the Scorer
// (run/scorer.cpp) measures the program.
#include <ostream>
#include <string>

#include "program/text_form.h"
#include "run/Environment.h"
#include "run/scorer.h"

double Environment::getGoodness(PicturObject* program) { return measure(*program).goodness; }

Score Environment::measure(const PicturObject& program) {
  if (parameters_.traceGoodness()) {
    log_ << "goodness of : " << evopic::textOf(program) << std::endl;
  }
  const Score score = scorer_.score(program);
  if (score.drawn && parameters_.traceDistance()) {
    log_ << '\n' << "Distance : " << score.distance << std::endl;
  }
  return score;
}

Score Environment::measure(const evopic::Program& program) {
  if (parameters_.traceGoodness()) {
    log_ << "goodness of : " << evopic::textOf(program) << std::endl;
  }
  const Score score = scorer_.score(program);
  if (score.drawn && parameters_.traceDistance()) {
    log_ << '\n' << "Distance : " << score.distance << std::endl;
  }
  return score;
}
