// Admission: the one door through which programs enter the population, the
// seeding's and the operators' alike. A child is scored (unless its goodness
// is known), numbered with the next creation count, traced, refused when the
// population holds its equal and otherwise admitted; a new best goes to the
// best files, the RMSE stop and the observer.
#include <optional>
#include <utility>

#include "picture/quality.h"
#include "program/program_tree.h"
#include "run/Environment.h"

bool Environment::offer(PicturObject* program, const double* knownGoodness) {
  if (!program) return false;
  // The population keeps programs as arrays.
  evopic::Program flat;
  const bool converted = evopic::programFromTree(*program, &flat);
  deleteProgram(program);
  if (!converted) return false;
  evopic::operators::Child child{std::move(flat), nullptr, std::nullopt};
  if (knownGoodness) child.knownGoodness = *knownGoodness;
  return offerChild(std::move(child));
}

bool Environment::offerChild(evopic::operators::Child child) {
  const Parameter& p = parameters_;
  // Scoring writes to the log only with these traces on: then the goodness
  // is measured again, so that the log shows it.
  const bool scoreTraced = p.traceGoodness() || p.traceDistance();
  const bool known = child.knownGoodness && !scoreTraced;
  // Where nothing of a refused program reaches the log, a duplicate is
  // refused before it is scored or numbered.
  const bool quiet = !scoreTraced && !p.traceInsert() && !p.traceCounter();
  if (quiet && population_.isDuplicate(child.program)) return false;
  ++creationCounter;
  Score measured;
  const Score* fresh = nullptr;
  if (!known) {
    measured = scoreChild(child.program, child.parent);
    fresh = &measured;
  }
  auto* individual = new Individual{
      std::move(child.program), known ? *child.knownGoodness : measured.goodness, creationCounter};
  if (quiet) {
    admit(individual, fresh);
    return true;
  }
  if (insertMeasured(individual, fresh)) return true;
  // The next program takes the number back, so identifiers stay consecutive.
  --creationCounter;
  destroyIndividual(individual);
  return false;
}

bool Environment::insertIndividual(Individual* individual) {
  return insertMeasured(individual, nullptr);
}

bool Environment::insertMeasured(Individual* individual, const Score* fresh) {
  population_.traceOffer(*individual, creationCounter);
  if (population_.isDuplicate(individual->program)) return false;
  admit(individual, fresh);
  return true;
}

void Environment::admit(Individual* individual, const Score* fresh) {
  if (population_.admit(individual)) newBest(*individual, fresh);
}

void Environment::newBest(const Individual& individual, const Score* fresh) {
  const Score score = fresh ? *fresh : scorer_.score(individual.program);
  const std::string* text = bestFiles_.offer(individual, score);
  bestGreatness_ = score.greatness;
  measureBestRmse(score);
  if (observer_ != nullptr) {
    const bool measured = score.drawn && (rmseStop_ >= 0 || rmseMeasured_);
    observer_->newBest({individual.program, score, individual.goodness, individual.ident,
                        measured ? bestRmse_ : -1, score.drawn ? &scorer_.canvas() : nullptr, text,
                        bestFiles_.newestCopy()});
  }
}

void Environment::measureBestRmse(const Score& score) {
  // A program over the time limit has no picture; the canvas holds the drawing
  // of one that was drawn.
  if ((rmseStop_ < 0 && !rmseMeasured_) || !score.drawn) return;
  bestRmse_ = rmseOf(scorer_.target(), scorer_.canvas());
}
