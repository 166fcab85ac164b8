// Scoring by difference against the full redraw, bit for bit: every program
// the nineteen operators make from random programs with loops and functions
// (points at and past the picture's edges, so boxes are cut there) keeps the
// distance, the cell terms and the boxes a fresh full scoring gives it; and
// the debug switch stops at a disagreement.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "program/cell_boxes.h"
#include "run/Environment.h"
#include "run/scorer.h"
#include "tests/support/files.h"
#include "tests/support/flat_fixtures.h"
#include "tests/support/operator_bench.h"
#include "tests/support/random_arrays.h"
#include "tests/support/run_fixtures.h"
#include "tests/support/string_log.h"

namespace {

// A quiet run on a random target of rows x cols, fed a random program before
// every step, with a scorer of its own for the full redraws.
class DifferenceRun {
 public:
  DifferenceRun(unsigned seed, uint32_t rows, uint32_t cols) : rng_(seed) {
    std::vector<evopic::testsupport::Pixel> pixels(size_t{rows} * cols);
    for (auto& p : pixels) {
      p = {static_cast<uint8_t>(rng_()), static_cast<uint8_t>(rng_()),
           static_cast<uint8_t>(rng_())};
    }
    evopic::testsupport::writeBmp24(dir_.file("target.bmp"), rows, cols, pixels);
    Parameter p = evopic::testsupport::operatorParameters(dir_.file("target.bmp"), false);
    p.setPopulationSize(12);
    run_ = std::make_unique<Environment>(p, static_cast<int32_t>(seed),
                                         evopic::testsupport::droppedLog());
    EXPECT_TRUE(fresh_.loadTarget(dir_.file("target.bmp").c_str(), kRunTimeFactor));
    fresh_.setWeights(run_->scorer().weights());
    EXPECT_EQ(fresh_.timeLimit(), run_->getTimeLimit());
  }

  // One step: a random program joins, operator op breeds, the population is cut back.
  // Fails the test when an admitted program keeps another drawing than a
  // full scoring makes.
  void step(unsigned op) {
    evopic::testsupport::RandomArrays maker(rng_(), 14);
    run_->insertObject(maker.make(1 + maker.below(30)));
    const unsigned created = run_->getCreationCounter();
    run_->applyOperator(op);
    if (run_->getCreationCounter() != created)
      expectKeptDrawingHolds(*run_->getPopulation().back());
    run_->eraseIndividual();
  }

  void expectKeptDrawingHolds(const Individual& individual) {
    const evopic::Program& program = individual.program;
    SCOPED_TRACE(evopic::textOf(program));
    // A copy that no edit changed takes its parent's goodness unscored, and
    // keeps no drawing; so does a program past the time limit.
    if (!individual.drawing) return;
    const Score whole = fresh_.score(program, nullptr);
    ASSERT_EQ(individual.goodness, whole.goodness);
    ASSERT_EQ(individual.drawing->distance, whole.distance);
    ASSERT_EQ(individual.drawing->timeNeed, whole.timeNeed);
    std::vector<evopic::CellBox> boxes;
    evopic::cellBoxesOf(program, &boxes);
    ASSERT_EQ(individual.drawing->boxes, boxes);
    // A drawing kept from a full redraw, where the redraw keeps one.
    if (whole.drawing) {
      ASSERT_TRUE(sameDrawing(*individual.drawing, *whole.drawing));
      ++compared_;
    }
  }

  unsigned compared() const { return compared_; }
  const Environment& run() const { return *run_; }

 private:
  std::mt19937 rng_;
  evopic::testsupport::RunDir dir_;
  std::unique_ptr<Environment> run_;
  Scorer fresh_;
  unsigned compared_ = 0;
};

}  // namespace

TEST(DifferenceScoring, EveryOperatorsChildKeepsTheFullRedrawsDrawing) {
  // Targets smaller than the programs' reach, of one row and one column too.
  const uint32_t shapes[][2] = {{5, 7}, {1, 9}, {9, 1}, {6, 6}};
  unsigned k = 0;
  for (const auto& shape : shapes) {
    DifferenceRun run(31 + k, shape[0], shape[1]);
    for (int i = 0; i < 950; ++i, ++k) {
      SCOPED_TRACE("Operation" + std::to_string(k % 19));
      run.step(k % 19);
      if (testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(run.run().scorer().scoredByDifference(), 300u) << shape[0] << " x " << shape[1];
    EXPECT_GT(run.compared(), 200u) << shape[0] << " x " << shape[1];
  }
}

TEST(DifferenceScoringDeathTest, TheCheckStopsAtADisagreement) {
  // A parent whose kept distance is one too large: its child scored by
  // difference is one too far, which the check finds.
  evopic::testsupport::RunDir dir;
  std::vector<evopic::testsupport::Pixel> pixels(2 * 3, {10, 20, 30});
  evopic::testsupport::writeBmp24(dir.file("target.bmp"), 2, 3, pixels);
  const auto scoreChild = [&] {
    Scorer scorer;
    scorer.loadTarget(dir.file("target.bmp").c_str(), kRunTimeFactor);
    Individual parent;
    parent.program = evopic::testsupport::restored("conc(p((0,1),(5,5,5)),p((1,1),(9,9,9)))");
    const Score kept = scorer.score(parent.program, nullptr);
    EXPECT_TRUE(kept.drawing);
    if (!kept.drawing) return uint64_t{0};
    auto drawing = std::make_shared<KeptDrawing>(*kept.drawing);
    ++drawing->distance;
    parent.drawing = drawing;
    const evopic::Program child =
        evopic::testsupport::restored("conc(p((0,1),(5,5,5)),p((1,2),(9,9,9)))");
    return scorer.score(child, &parent).distance;
  };
  const uint64_t off = scoreChild();
  setenv("EVOPIC_CHECK_DIFFERENCE", "1", 1);
  EXPECT_EXIT(scoreChild(), testing::ExitedWithCode(1),
              "disagrees with its full redraw \\(distance " + std::to_string(off) +
                  " by difference, " + std::to_string(off - 1) + " drawn whole\\)");
  unsetenv("EVOPIC_CHECK_DIFFERENCE");
}
