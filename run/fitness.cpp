// The run's side of scoring: the goodness trace, then the Scorer
// (run/scorer.cpp) measures the program.
#include <ostream>
#include <string>

#include "program/text_form.h"
#include "run/Environment.h"
#include "run/scorer.h"

namespace {

// Scores a program of either form, with the goodness and distance traces.
template <typename AnyProgram, typename Scoring>
Score measureTraced(Log& log, const Parameter& parameters, const AnyProgram& program,
                    Scoring scoring) {
  if (parameters.traceGoodness()) {
    log << "goodness of : " << evopic::textOf(program) << std::endl;
  }
  const Score score = scoring();
  if (score.drawn && parameters.traceDistance()) {
    log << '\n' << "Distance : " << score.distance << std::endl;
  }
  return score;
}

}  // namespace

double Environment::getGoodness(PicturObject* program) { return measure(*program).goodness; }

double Environment::getGoodness(const evopic::Program& program) {
  return measure(program).goodness;
}

Score Environment::measure(const PicturObject& program) {
  return measureTraced(log_, parameters_, program, [&] { return scorer_.score(program); });
}

Score Environment::measure(const evopic::Program& program) {
  return measureTraced(log_, parameters_, program, [&] { return scorer_.score(program); });
}

Score Environment::measureOffered(const evopic::Program& program) {
  return measureTraced(log_, parameters_, program,
                       [&] { return scorer_.score(program, lastSelected_); });
}
