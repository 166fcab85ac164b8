// Breeding in batches: the children of one batch are bred and scored on the
// worker threads, each from a stream of its own, and then offered to the
// population one by one in the order of their numbers, exactly as the
// breeding step offers its one child: admission, erasure, best files and the
// observer. What a worker writes to the log (the operator's name, the
// crossover's weighing, the child's goodness) is held with its child and
// written where the child is offered, so a traced log reads as the steps'
// logs one after the other.
//
// The workers share the population and the parameters, which nobody changes
// while they breed, and nothing else: each has its own scorer (and so its
// own canvas and cached distances), its own stream and its own log text.
// OpenMP runs them where the build found it; elsewhere the batch is bred on
// the run's thread, with the same result.
#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "picture/quality.h"
#include "random/child_stream.h"
#include "run/Environment.h"
#include "run/operators.h"

// What one child of a batch made: for each operator its step ran (a draw on
// a boundary runs the next one as well), the log it wrote and the child it
// bred, if any, with its score where it was scored.
struct Environment::BatchChild {
  struct Offer {
    std::string log;
    std::optional<evopic::operators::Child> child;
    std::optional<Scored> score;
    // The drawing of a child that scored above the best at the batch's
    // start, and so may be a new best (no other child can be).
    std::unique_ptr<PicturMatrix> drawing;
  };
  std::vector<Offer> offers;
};

void Environment::setBatch(unsigned k, unsigned threads) {
  batch_ = k < 1 ? 1 : k;
  threads_ = threads < 1 ? 1 : threads;
  workerScorers_.clear();
  if (batch_ == 1) return;
  const unsigned workers = std::min(threads_, batch_);
  for (unsigned i = 0; i < workers; ++i) {
    workerScorers_.push_back(std::make_unique<Scorer>(scorer_));
  }
}

void Environment::breedChild(uint64_t number, Scorer& scorer, BatchChild* out) const {
  TRandomMersenne stream;
  evopic::seedChildStream(&stream, seed_, number);
  const evopic::operators::Draws draws(
      [&stream](long double x) { return scaleRandomBits(x, stream.BRandom()); });
  const Parameter& p = parameters_;
  const bool traced = p.traceGoodness() || p.traceDistance();
  std::ostringstream text;
  Log log(text);
  evopic::operators::Breeding breeding{
      draws, scorer,
      [&](const evopic::Program& program) { return scoreTraced(log, p, scorer, program); }, traced};
  chooseOperators(draws, log, [&](unsigned k) {
    BatchChild::Offer offer;
    const Individual* parents[2];
    if (selectParents(k, draws, parents)) offer.child = kOperatorTable[k].breed(parents, breeding);
    // Scored where admission would score it.
    if (offer.child && (!offer.child->knownGoodness || traced)) {
      Scored scored{scoreChild(scorer, log, offer.child->program, offer.child->parent)};
      // A child that may become the best keeps its whole drawing where that
      // is read; a score by difference left only the changed cells on the
      // canvas.
      if (scored.score.drawn && scored.score.goodness > population_.bestGoodness() &&
          bestDrawingRead()) {
        if (scored.score.byDifference) scorer.score(offer.child->program);
        offer.drawing = std::make_unique<PicturMatrix>(scorer.canvas());
        scored.canvas = offer.drawing.get();
        if (rmseStop_ >= 0 || rmseMeasured_) scored.rmse = rmseOf(scorer.target(), scorer.canvas());
      }
      offer.score = scored;
    }
    offer.log = text.str();
    text.str("");
    out->offers.push_back(std::move(offer));
  });
}

void Environment::breedBatch(unsigned created) {
  const bool bounded = created != UINT32_MAX;
  const uint64_t first = bred_;
  const long count = static_cast<long>(batch_);
  std::vector<BatchChild> children(batch_);
#ifdef _OPENMP
  const int workers = static_cast<int>(workerScorers_.size());
#pragma omp parallel for num_threads(workers) schedule(dynamic, 1)
  for (long i = 0; i < count; ++i) {
    Scorer& scorer = *workerScorers_[static_cast<size_t>(omp_get_thread_num())];
    breedChild(first + static_cast<uint64_t>(i), scorer, &children[static_cast<size_t>(i)]);
  }
#else
  for (long i = 0; i < count; ++i) {
    breedChild(first + static_cast<uint64_t>(i), *workerScorers_.front(),
               &children[static_cast<size_t>(i)]);
  }
#endif
  bred_ += batch_;
  for (BatchChild& bred : children) {
    if (!canBreed() || (bounded && creationCounter >= created)) break;
    for (BatchChild::Offer& offer : bred.offers) {
      log_ << offer.log;
      if (offer.child) {
        offerChild(std::move(*offer.child), offer.score ? &*offer.score : nullptr);
      }
    }
    eraseIndividual();
    if (bestFiles_.pending()) bestFiles_.writeIfDue();
    if (observer_ != nullptr)
      observer_->step(creationCounter, population_.bestGoodness(), population_.size());
  }
}
