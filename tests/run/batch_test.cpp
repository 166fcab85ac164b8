// A run in batches scores its children on scorers of its own, one a thread:
// each scores as a scorer made from the target and the run's weights does,
// also after the run's parameters changed.

#include <gtest/gtest.h>

#include "run/Environment.h"
#include "run/scorer.h"
#include "tests/support/run_fixtures.h"

namespace {

TEST(Batches, EveryChildScoresAsTheRunsTargetAndWeightsScoreIt) {
  evopic::testsupport::SeededRun seeded([](Parameter& p) {
    p.setPopulationSize(12);
    p.setRandomPointSeeds(5);
    p.setTargetPointSeeds(5);
    p.setMaxIndividuals(400);
    p.setTargetGoodness(1e9);
    for (unsigned k = 0; k < Parameter::kOperations; ++k) p.setOperationWeight(k, 1.0 / 19);
  });
  Environment& run = seeded.run();
  run.setBatch(8, 2);
  // Weights changed after the batch's scorers were made.
  Parameter p = run.getParameter();
  p.setGreatnessWeight(3.0);
  p.setTimeNeedWeight(0.5);
  run.setParameter(p);
  run.start();
  ASSERT_GT(run.getCreationCounter(), 300u);

  Scorer fresh;
  ASSERT_TRUE(fresh.loadTarget(p.targetPictureFile(), kRunTimeFactor));
  fresh.setWeights({p.distanceWeight(), p.greatnessWeight(), p.timeNeedWeight()});
  for (const Individual* individual : run.getPopulation()) {
    EXPECT_EQ(individual->goodness, fresh.score(individual->program).goodness)
        << "individual " << individual->ident;
  }
}

}  // namespace
