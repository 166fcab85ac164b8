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
      std::unique_ptr<Point> program(point(c.position, c.colour));
      const double expected =
          1000000.0 / (w.distance * c.distance + w.greatness * 6 + w.timeNeed * 6);
      EXPECT_DOUBLE_EQ(bench.run().getGoodness(evopic::testsupport::arrayOf(*program)), expected);
    }
  }
}

TEST(GetGoodness, PerfectCopyScoresBySizeAloneOrTheDocumentedMaximum) {
  // Four points redraw the 2 x 2 target: distance 0, greatness 4 * 6 + 3.
  const auto perfect = [] {
    return new Conc(new Conc(point({0, 0}, {255, 255, 255}), point({0, 1}, {0, 0, 200})),
                    new Conc(point({1, 0}, {0, 0, 0}), point({1, 1}, {90, 90, 90})));
  };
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
    PicturObject* program = perfect();
    EXPECT_DOUBLE_EQ(bench.run().getGoodness(evopic::testsupport::arrayOf(*program)), c.expected);
    deleteProgram(program);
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
    Point program(Position(2), Color(c.colourSlots));
    ASSERT_EQ(program.getTimeNeed(1000), 3 + c.colourSlots);
    bench.takeLog();
    const double goodness = bench.run().getGoodness(evopic::testsupport::arrayOf(program));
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
// fresh canvas compared cell by cell.
TEST(GetGoodness, AgreesWithAFreshCanvasOnRandomPrograms) {
  SeededRun bench([](Parameter& p) {
    p.setGreatnessWeight(0.25);
    p.setTimeNeedWeight(0.5);
  });
  Environment& run = bench.run();
  std::mt19937 gen(5);
  std::uniform_int_distribution<int> coordinate(-1, 2), colour(-300, 600), size(1, 12);
  const auto randomProgram = [&] {
    PicturObject* program = nullptr;
    for (int n = size(gen); n > 0; --n) {
      Point* p = point({coordinate(gen), coordinate(gen)}, {colour(gen), colour(gen), colour(gen)});
      program = program ? static_cast<PicturObject*>(new Conc(program, p)) : p;
    }
    return program;
  };
  for (int i = 0; i < 300; ++i) {
    PicturObject* program = randomProgram();
    PicturMatrix fresh(run.getTarget(), false);
    program->makeMatrix(&fresh);
    const double expected =
        1000000.0 / (static_cast<double>(run.getTarget().distanceToByWalk(fresh)) +
                     0.25 * program->getGreatness() + 0.5 * program->getTimeNeed(120));
    ASSERT_EQ(run.getGoodness(evopic::testsupport::arrayOf(*program)), expected)
        << evopic::testsupport::textOf(*program);
    deleteProgram(program);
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
  };
  const Case cases[] = {
      {"p((0,0),(255,255,255))", true},
      {"conc(p((0,1),(0,0,200)),p((7,7),(1,1,1)))", true},
      {"for(x1,{(0,1)},p((x1,x1),(90,90,90)))", true},
      {"fun(x1,{(1,1,1)},p((x1,0),(0,0,0)))", true},
      {"for(x1,{(0,99)},p((x1,0),(9,9,9)))", false},  // time need past 120
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    PicturObject* program = PicturObject::restoreProgram(in);
    ASSERT_NE(program, nullptr);
    const Score score = scorer.score(evopic::testsupport::arrayOf(*program));
    PicturMatrix fresh(scorer.target(), false);
    if (c.drawn) program->makeMatrix(&fresh);
    EXPECT_EQ(score.drawn, c.drawn);
    EXPECT_EQ(score.timeNeed, program->getTimeNeed(scorer.timeLimit()));
    EXPECT_EQ(score.greatness, program->getGreatness());
    EXPECT_EQ(score.distance, scorer.target().distanceToByWalk(fresh));
    EXPECT_EQ(scorer.target().distanceToByWalk(scorer.canvas()), score.distance);
    const double expected = c.drawn ? 1000000.0 / (static_cast<double>(score.distance) +
                                                   0.5 * score.greatness + 0.25 * score.timeNeed)
                                    : 1e-10;
    EXPECT_EQ(score.goodness, expected);
    deleteProgram(program);
  }
  EXPECT_EQ(scorer.clearCanvas(), kEmptyDistance);
}

}  // namespace
