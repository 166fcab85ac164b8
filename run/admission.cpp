// Admission: the one door through which programs enter the population, the
// seeding's and the operators' alike. A child is scored (unless its goodness
// is known), numbered with the next creation count, traced, refused when the
// population holds its equal and otherwise admitted; a new best goes to the
// best files, the RMSE stop and the observer.
#include <optional>
#include <utility>

#include "picture/quality.h"
#include "run/Environment.h"

bool Environment::offerProgram(evopic::Program program, const double* knownGoodness) {
  evopic::operators::Child child{std::move(program), nullptr, std::nullopt};
  if (knownGoodness) child.knownGoodness = *knownGoodness;
  return offerChild(std::move(child));
}

bool Environment::offerChild(evopic::operators::Child child, const Scored* scored) {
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
  Scored measured;
  const Scored* fresh = nullptr;
  if (!known && scored != nullptr) {
    // Scored on a worker; a drawing it did not keep is made again for a new
    // best where it is needed.
    measured = *scored;
    fresh = &measured;
  } else if (!known) {
    measured.score = scoreChild(scorer_, log_, child.program, child.parent);
    // A score by difference leaves only the changed cells on the canvas.
    measured.canvas = measured.score.byDifference ? nullptr : &scorer_.canvas();
    fresh = &measured;
  }
  auto* individual =
      new Individual{std::move(child.program),
                     known ? *child.knownGoodness : measured.score.goodness, creationCounter};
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

bool Environment::insertMeasured(Individual* individual, const Scored* fresh) {
  population_.traceOffer(*individual, creationCounter);
  if (population_.isDuplicate(individual->program)) return false;
  admit(individual, fresh);
  return true;
}

void Environment::admit(Individual* individual, const Scored* fresh) {
  // The drawing its children are scored against.
  if (fresh != nullptr) individual->drawing = fresh->score.drawing;
  if (population_.admit(individual)) newBest(*individual, fresh);
}

void Environment::newBest(const Individual& individual, const Scored* fresh) {
  // The observer and the RMSE take the whole drawing: drawn again where the
  // score did not leave it on a canvas (a score by difference, or one a
  // worker made without keeping its drawing).
  Scored again;
  if (fresh == nullptr || (bestDrawingRead() && fresh->score.drawn && fresh->canvas == nullptr)) {
    again = {scorer_.score(individual.program), &scorer_.canvas(), -1};
    fresh = &again;
  }
  const Score& score = fresh->score;
  // A program over the time limit has no picture; the canvas holds the
  // drawing of one that was drawn.
  const PicturMatrix* drawing = score.drawn ? fresh->canvas : nullptr;
  const std::string* text = bestFiles_.offer(individual, score);
  bestGreatness_ = score.greatness;
  const bool measured = drawing != nullptr && (rmseStop_ >= 0 || rmseMeasured_);
  if (measured) bestRmse_ = fresh->rmse >= 0 ? fresh->rmse : rmseOf(scorer_.target(), *drawing);
  if (observer_ != nullptr) {
    observer_->newBest({individual.program, score, individual.goodness, individual.ident,
                        measured ? bestRmse_ : -1, drawing, text, bestFiles_.newestCopy()});
  }
}
