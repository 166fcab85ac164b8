// The run's side of scoring: the goodness trace, then the Scorer
// (run/scorer.cpp) measures the program: a child by its difference to the
// parent it was made from, where the parent keeps its drawing.
#include <ostream>
#include <string>

#include "program/Program.h"
#include "run/Environment.h"
#include "run/scorer.h"

namespace {

// Scores a program, with the goodness and distance traces.
template <typename Scoring>
Score measureTraced(Log& log, const Parameter& parameters, const evopic::Program& program,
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

double Environment::getGoodness(const evopic::Program& program) {
  return measure(program).goodness;
}

Score scoreTraced(Log& log, const Parameter& parameters, Scorer& scorer,
                  const evopic::Program& program) {
  return measureTraced(log, parameters, program, [&] { return scorer.score(program); });
}

Score Environment::scoreChild(Scorer& scorer, Log& log, const evopic::Program& program,
                              const Individual* parent) const {
  return measureTraced(log, parameters_, program, [&] { return scorer.score(program, parent); });
}

Score Environment::measure(const evopic::Program& program) {
  return scoreTraced(log_, parameters_, scorer_, program);
}
