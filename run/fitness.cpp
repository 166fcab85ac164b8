// The run's side of scoring: the goodness trace, then the Scorer
// (run/scorer.cpp) measures the program.
#include <ostream>
#include <string>

#include "program/text_form.h"
#include "run/Environment.h"
#include "run/scorer.h"

namespace {

// Scores a program of either form, with the goodness and distance traces.
template <typename AnyProgram>
Score measureTraced(Log& log, const Parameter& parameters, Scorer& scorer,
                    const AnyProgram& program) {
  if (parameters.traceGoodness()) {
    log << "goodness of : " << evopic::textOf(program) << std::endl;
  }
  const Score score = scorer.score(program);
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

Score scoreTraced(Log& log, const Parameter& parameters, Scorer& scorer,
                  const evopic::Program& program) {
  return measureTraced(log, parameters, scorer, program);
}

Score Environment::scoreChild(Scorer& scorer, Log& log, const evopic::Program& program,
                              const Individual* /*parent*/) const {
  return scoreTraced(log, parameters_, scorer, program);
}

Score Environment::measure(const PicturObject& program) {
  return measureTraced(log_, parameters_, scorer_, program);
}

Score Environment::measure(const evopic::Program& program) {
  return measureTraced(log_, parameters_, scorer_, program);
}
