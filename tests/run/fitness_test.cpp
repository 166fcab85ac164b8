// Goodness: the weighted formula, the refusal of costly programs, the traces,
// and the reused canvas against a fresh one.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>

#include "picture/PicturMatrix.h"
#include "run/scorer.h"
#include "tests/support/run_fixtures.h"

using evopic::testsupport::point;
using evopic::testsupport::SeededRun;

namespace {

// The 2 x 2 target against an empty (black) canvas: 765 + 200 + 0 + 270.
constexpr double kEmptyDistance = 1235;

struct Weights {
  double distance, greatness, timeNeed;
};

void setWeights(Parameter& p, const Weights& w) {
  p.setDistanceWeight(w.distance);
  p.setGreatnessWeight(w.greatness);
  p.setTimeNeedWeight(w.timeNeed);
}

TEST(GetGoodness, FollowsTheWeightedFormula) {
  struct Case {
    const char* what;
    std::initializer_list<int> position, colour;
    double distance;  // greatness and time need are 6 for these points
  };
  // One run scores every case in turn, so a canvas left dirty by one case
  // would show in the next.
  const Case cases[] = {
      {"white on the white cell", {0, 0}, {255, 255, 255}, kEmptyDistance - 765},
      {"outside the picture", {5, 5}, {255, 255, 255}, kEmptyDistance},
      {"grey on the grey cell", {1, 1}, {90, 90, 90}, kEmptyDistance - 270},
      {"near miss on the red cell", {0, 1}, {0, 0, 255}, kEmptyDistance - 200 + 55},
      {"difference capped at 256", {0, 1}, {0, 0, -400}, kEmptyDistance - 200 + 256},
      {"negative coordinate draws nothing", {-1, 0}, {255, 255, 255}, kEmptyDistance},
  };
  const Weights weightSets[] = {{1, 0, 0}, {0, 1, 0}, {0.5, 2, 3}};
  for (const Weights& w : weightSets) {
    SeededRun bench([&w](Parameter& p) { setWeights(p, w); });
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << ", weights " << w.distance << "/" << w.greatness
                                      << "/" << w.timeNeed);
      const double expected =
          1000000.0 / (w.distance * c.distance + w.greatness * 6 + w.timeNeed * 6);
      EXPECT_DOUBLE_EQ(bench.run().getGoodness(point(c.position, c.colour)), expected);
    }
  }
}

TEST(GetGoodness, PerfectCopyScoresBySizeAloneOrTheDocumentedMaximum) {
  // Four points redraw the 2 x 2 target: distance 0, greatness 4 * 6 + 3.
  const evopic::Program perfect =
      evopic::join(evopic::join(point({0, 0}, {255, 255, 255}), point({0, 1}, {0, 0, 200})),
                   evopic::join(point({1, 0}, {0, 0, 0}), point({1, 1}, {90, 90, 90})));
  struct Case {
    Weights weights;
    double expected;
  };
  const Case cases[] = {
      {{1, 0, 0}, 1e15},  // a weighted sum of 0 gets the finite maximum
      {{1, 1, 0}, 1000000.0 / 27},
      {{0, 0, 2}, 1000000.0 / (2 * 27)},
  };
  for (const Case& c : cases) {
    SeededRun bench([&c](Parameter& p) { setWeights(p, c.weights); });
    EXPECT_DOUBLE_EQ(bench.run().getGoodness(perfect), c.expected);
  }
}

// A point whose colour has n slots needs 2 + n + 1 to draw; the 2 x 2 target
// allows 30 per cell, 120 in all.
TEST(GetGoodness, RefusesProgramsAboveTheTimeLimitBeforeDrawing) {
  SeededRun bench([](Parameter& p) {
    p.setTraceDistance(true);
    p.setTraceGoodness(true);
  });
  ASSERT_EQ(bench.run().getTimeLimit(), 120u);
  struct Case {
    unsigned colourSlots;
    bool refused;
  };
  for (const Case& c : {Case{117, false}, Case{118, true}}) {
    SCOPED_TRACE(c.colourSlots);
    std::vector<evopic::Slot> entries{
        evopic::Slot::head(2), {}, {}, evopic::Slot::head(c.colourSlots)};
    entries.resize(4 + c.colourSlots);
    evopic::Program program;
    program.append(evopic::NodeKind::kPoint, entries.data(), static_cast<uint32_t>(entries.size()),
                   2);
    ASSERT_EQ(program.getTimeNeed(1000), 3 + c.colourSlots);
    bench.takeLog();
    const double goodness = bench.run().getGoodness(program);
    const std::string log = bench.takeLog();
    const std::string text = evopic::testsupport::textOf(program);
    if (c.refused) {
      EXPECT_EQ(goodness, 1e-10);
      EXPECT_EQ(log, "goodness of : " + text + "\n");
    } else {
      EXPECT_DOUBLE_EQ(goodness, 1000000.0 / kEmptyDistance);
      EXPECT_EQ(log, "goodness of : " + text + "\n\nDistance : 1235\n");
    }
  }
}

// The scratch canvas with its drawn-cell distance must score exactly like a
// fresh canvas drawn point by point and compared cell by cell.
TEST(GetGoodness, AgreesWithAFreshCanvasOnRandomPrograms) {
  SeededRun bench([](Parameter& p) {
    p.setGreatnessWeight(0.25);
    p.setTimeNeedWeight(0.5);
  });
  Environment& run = bench.run();
  std::mt19937 gen(5);
  std::uniform_int_distribution<int> coordinate(-1, 2), colour(-300, 600), size(1, 12);
  const auto randomProgram = [&] {
    evopic::Program program;
    for (int n = size(gen); n > 0; --n) {
      evopic::Program p =
          point({coordinate(gen), coordinate(gen)}, {colour(gen), colour(gen), colour(gen)});
      program = program.empty() ? std::move(p) : evopic::join(program, p);
    }
    return program;
  };
  for (int i = 0; i < 300; ++i) {
    const evopic::Program program = randomProgram();
    PicturMatrix fresh(run.getTarget(), false);
    evopic::testsupport::referenceDrawing(program, &fresh);
    const double expected =
        1000000.0 / (static_cast<double>(run.getTarget().distanceToByWalk(fresh)) +
                     0.25 * program.getGreatness() + 0.5 * program.getTimeNeed(120));
    ASSERT_EQ(run.getGoodness(program), expected) << evopic::testsupport::textOf(program);
  }
}

// The scorer gives the four measures together, each as the program and a
// fresh canvas give it; a program over the time limit keeps the empty canvas.
TEST(Scorer, MeasuresAsTheProgramAndAFreshCanvasSay) {
  evopic::testsupport::RunDir dir;
  evopic::testsupport::writeBmp24(dir.file("target.bmp"), 2, 2,
                                  evopic::testsupport::smallTargetPixels());
  Scorer scorer;
  ASSERT_TRUE(scorer.loadTarget(dir.file("target.bmp").c_str(), kRunTimeFactor));
  ASSERT_EQ(scorer.timeLimit(), 120u);
  scorer.setWeights({1, 0.5, 0.25});
  struct Case {
    const char* text;
    bool drawn;
    unsigned timeNeed;  // 0: past the limit
    unsigned greatness;
  };
  const Case cases[] = {
      {"p((0,0),(255,255,255))", true, 6, 6},
      {"conc(p((0,1),(0,0,200)),p((7,7),(1,1,1)))", true, 13, 13},
      {"for(x1,{(0,1)},p((x1,x1),(90,90,90)))", true, 13, 9},
      {"fun(x1,{(1,1,1)},p((x1,0),(0,0,0)))", true, 10, 10},
      {"for(x1,{(0,99)},p((x1,0),(9,9,9)))", false, 0, 9},  // time need past 120
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const evopic::Program program = evopic::testsupport::programOf(c.text);
    const Score score = scorer.score(program);
    PicturMatrix fresh(scorer.target(), false);
    if (c.drawn) evopic::testsupport::referenceDrawing(program, &fresh);
    EXPECT_EQ(score.drawn, c.drawn);
    if (c.timeNeed != 0) {
      EXPECT_EQ(score.timeNeed, c.timeNeed);
    } else {
      EXPECT_GT(score.timeNeed, scorer.timeLimit());
    }
    EXPECT_EQ(score.greatness, c.greatness);
    EXPECT_EQ(score.distance, scorer.target().distanceToByWalk(fresh));
    EXPECT_EQ(scorer.target().distanceToByWalk(scorer.canvas()), score.distance);
    const double expected = c.drawn ? 1000000.0 / (static_cast<double>(score.distance) +
                                                   0.5 * score.greatness + 0.25 * score.timeNeed)
                                    : 1e-10;
    EXPECT_EQ(score.goodness, expected);
  }
  EXPECT_EQ(scorer.clearCanvas(), kEmptyDistance);
}

}  // namespace
