// Crossover weighs the parts of the donor as the straightforward computation
// does, each part copied out and scored as a program of its own: every
// weight the same double, whether weighed at once or part by part, and the
// part chosen for a draw the one the weights point at. On random programs of
// points in every shape, random programs with loops and functions, the loops
// they seldom reach, and the late paint program.

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "program/Program.h"
#include "program/numbering.h"
#include "tests/support/random_arrays.h"
#include "tests/support/run_fixtures.h"

namespace {

using evopic::testsupport::Pixel;
using evopic::testsupport::SeededRun;

// Draw fractions that land inside the spans of some twenty weights spread
// over the list, on the ends of those spans, and at both ends of the whole.
std::vector<long double> drawsAcross(const std::vector<double>& weights) {
  long double total = 0;
  for (double w : weights) total += w;
  std::vector<long double> draws{0.0L, 1.0L};
  if (total <= 0) return draws;
  const size_t stride = weights.size() / 20 + 1;
  long double before = 0;
  for (size_t i = 0; i < weights.size(); ++i) {
    if (i % stride == 0 || i + 1 == weights.size()) {
      draws.push_back((before + weights[i] / 2) / total);
      draws.push_back((before + weights[i]) / total);
    }
    before += weights[i];
  }
  return draws;
}

// The straightforward weights: the whole program and then the part at every
// object point copied out (0 where the number names none), each scored as a
// program.
std::vector<double> weightsByCopies(Environment& run, const evopic::Program& program) {
  const uint32_t n = 2 * program.node(program.root()).counts.concs;
  std::vector<double> weights(n + 1, 0.0);
  weights[0] = run.getGoodness(program);
  for (uint32_t i = 1; i <= n; ++i) {
    const evopic::PartAt part = evopic::partAt(program, i);
    if (part.node == evopic::Program::kNone) continue;
    weights[i] = run.getGoodness(program.copyPart(part.node, part.around));
  }
  return weights;
}

// Checks the weighing and the choice on one program against the copies.
// Returns whether the weights came all at once.
bool expectLikeTheCopies(Environment& run, const evopic::Program& program) {
  const std::vector<double> expected = weightsByCopies(run, program);
  // Each way of taking the parts' distances, and the choice between them.
  Scorer scorer(run.scorer());
  bool atOnce = false;
  for (const auto how :
       {evopic::operators::PartTerms::kFromStrokes, evopic::operators::PartTerms::kFromBoxes,
        evopic::operators::PartTerms::kCheaper}) {
    SCOPED_TRACE(testing::Message() << "part terms " << static_cast<int>(how));
    std::vector<double> atOnceWeights(expected.size(), 0.0);
    atOnceWeights[0] = expected[0];
    atOnce = evopic::operators::weighPartsAtOnce(scorer, program, nullptr, &atOnceWeights, how);
    // Bit for bit: the same doubles, not merely close ones.
    if (atOnce) {
      EXPECT_EQ(atOnceWeights, expected);
    }
  }
  evopic::operators::Breeding breeding = run.breeding();
  const std::vector<double> weights = evopic::operators::weighParts(program, breeding);
  EXPECT_EQ(weights, expected);
  long double total = 0;
  for (double w : weights) total += w;
  for (long double f : drawsAcross(weights)) {
    run.scriptDraws({f});
    const std::optional<evopic::Program> part = evopic::operators::selectPart(program, breeding);
    // The first weight whose span holds the draw (a scripted draw comes as a
    // double).
    long double x = static_cast<double>(f * total);
    size_t chosen = weights.size();
    for (size_t i = 0; i < weights.size(); ++i) {
      if (x <= weights[i]) {
        chosen = i;
        break;
      }
      x -= weights[i];
    }
    std::optional<evopic::Program> expectedPart;
    if (chosen == 0) {
      expectedPart = program;
    } else if (chosen < weights.size()) {
      const evopic::PartAt at = evopic::partAt(program, static_cast<uint32_t>(chosen));
      if (at.node != evopic::Program::kNone) expectedPart = program.copyPart(at.node, at.around);
    }
    EXPECT_EQ(part.has_value(), expectedPart.has_value()) << "draw " << static_cast<double>(f);
    if (part && expectedPart) {
      EXPECT_EQ(evopic::textOf(*part), evopic::textOf(*expectedPart))
          << "draw " << static_cast<double>(f);
    }
  }
  return atOnce;
}

// A point of the 7 x 9 target or near it: coordinates outside (also negative
// and huge), colours of 2 to 4 slots with values out of range, and now and
// then a variable slot with no variable, which reads 0.
void appendRandomPoint(evopic::Program* program, std::mt19937& gen) {
  std::vector<evopic::Slot> entries{evopic::Slot::head(2)};
  entries.push_back(evopic::Slot::value(static_cast<int>(gen() % 10) - 1));
  entries.push_back(
      evopic::Slot::value(gen() % 16 == 0 ? 2000000000 : static_cast<int>(gen() % 11)));
  const uint32_t colours = 2 + gen() % 3;
  entries.push_back(evopic::Slot::head(colours));
  for (uint32_t k = 0; k < colours; ++k) {
    entries.push_back(evopic::Slot::value(static_cast<int>(gen() % 700) - 200));
  }
  if (gen() % 8 == 0) entries[4] = evopic::Slot::variable(evopic::kNoVariable);
  program->append(evopic::NodeKind::kPoint, entries.data(), static_cast<uint32_t>(entries.size()),
                  2);
}

// A program of `points` points and joins, its shape chosen by `split` (how
// many points go left).
void appendRandomTree(evopic::Program* program, unsigned points, std::mt19937& gen,
                      const std::function<unsigned(unsigned, std::mt19937&)>& split) {
  if (points == 1) {
    appendRandomPoint(program, gen);
    return;
  }
  const unsigned left = split(points, gen);
  appendRandomTree(program, left, gen, split);
  appendRandomTree(program, points - left, gen, split);
  program->append(evopic::NodeKind::kConc, nullptr, 0, 0);
}

SeededRun::Adjust noisyTarget(int side, uint32_t seed) {
  return [side, seed](Parameter& p) {
    std::mt19937 pixels(seed);
    std::vector<Pixel> target(static_cast<size_t>(side) * side);
    for (Pixel& px : target) {
      px = {static_cast<uint8_t>(pixels()), static_cast<uint8_t>(pixels()),
            static_cast<uint8_t>(pixels())};
    }
    evopic::testsupport::writeBmp24(p.targetPictureFile(), side, side, target);
    p.setGreatnessWeight(3.0);
    p.setTimeNeedWeight(0.5);
  };
}

TEST(FlatPartWeights, EqualTheCopiesOnPointsInEveryShape) {
  std::mt19937 pixels(3);
  std::vector<Pixel> target(7 * 9);
  for (Pixel& p : target) {
    p = {static_cast<uint8_t>(pixels()), static_cast<uint8_t>(pixels()),
         static_cast<uint8_t>(pixels())};
  }
  SeededRun bench([&](Parameter& p) {
    evopic::testsupport::writeBmp24(p.targetPictureFile(), 7, 9, target);
    p.setGreatnessWeight(3.0);
    p.setTimeNeedWeight(0.5);
  });
  const struct {
    const char* shape;
    std::function<unsigned(unsigned, std::mt19937&)> split;
  } shapes[] = {
      {"random", [](unsigned n, std::mt19937& g) { return 1 + g() % (n - 1); }},
      {"left chain", [](unsigned n, std::mt19937&) { return n - 1; }},
      {"right chain", [](unsigned, std::mt19937&) { return 1u; }},
      {"balanced", [](unsigned n, std::mt19937&) { return n / 2; }},
  };
  std::mt19937 gen(17);
  for (const auto& shape : shapes) {
    // 40 to 300 points: past the size where the parts are weighed at once,
    // and past the time limit (refused) for the larger parts.
    for (unsigned points : {40u, 97u, 300u}) {
      SCOPED_TRACE(testing::Message() << shape.shape << ", " << points << " points");
      evopic::Program program;
      appendRandomTree(&program, points, gen, shape.split);
      expectLikeTheCopies(bench.run(), program);
      if (testing::Test::HasFailure()) return;
    }
  }
}

// Random programs with loops and functions, past the size that is weighed
// at once: the programs of the flat checks (every corner of slots and
// ranges, slots that read no variable) and scoped ones with few and many
// links to the variables around.
TEST(FlatPartWeights, EqualTheCopiesOnRandomProgramsWithLoopsAndFunctions) {
  SeededRun bench(noisyTarget(16, 5));
  Environment& run = bench.run();
  // Many of these are past the time limit or read no variable from a loop,
  // and weighed part by part; some are weighed at once.
  unsigned atOnce = 0;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    evopic::testsupport::RandomArrays random(seed, 16);
    const evopic::Program program = random.make(40 + seed * 6);
    SCOPED_TRACE(evopic::textOf(program));
    atOnce += expectLikeTheCopies(run, program);
    if (testing::Test::HasFailure()) return;
  }
  EXPECT_GE(atOnce, 5u);
  // Most of these lie within the limit and are weighed at once.
  atOnce = 0;
  std::mt19937 gen(29);
  for (unsigned linkOneIn : {2u, 12u}) {
    evopic::testsupport::ScopedArrays builder(gen, linkOneIn);
    for (int i = 0; i < 10; ++i) {
      const evopic::Program program = builder.build(60 + gen() % 200);
      SCOPED_TRACE(evopic::textOf(program));
      atOnce += expectLikeTheCopies(run, program);
      if (testing::Test::HasFailure()) return;
    }
  }
  EXPECT_GT(atOnce, 10u);
}

// The loops random programs seldom reach within the limit: a point that
// draws the same in every pass under one that draws over it in the middle
// pass only, a range of more than 1000 numbers (drawn once, counted in
// full), a loop without ranges, a range that follows an outer variable, a
// function whose term does, and rectangles over the edges; each under joins
// enough to be weighed at once.
TEST(FlatPartWeights, EqualTheCopiesOnSpecialLoops) {
  SeededRun bench(noisyTarget(30, 9));
  const std::string p1 = "p((1,2),(10,20,30))", p2 = "p((3,4),(40,50,60))";
  const std::string loops[] = {
      "for(x1,{(0,2)},conc(conc(p((1,2),(10,20,30)),p((x1,2),(200,0,0))),conc(" + p2 + "," + p1 +
          ")))",
      "for(x1,{(0,1500)},conc(p((x1,3),(1,2,3))," + p1 + "))",
      "for(x1,{(-5,2000)},p((3,x1),(7,8,9)))",
      "conc(for(x1,_,conc(" + p1 + "," + p2 + ")),conc(" + p2 + ",p((5,x0),(9,9,9))))",
      "for(x1,{(1,4)},conc(for(x2,{(0,x1)},conc(p((x2,x1),(1,1,1))," + p1 +
          ")),conc(p((x1,x1),(200,0,0))," + p2 + ")))",
      "for(x1,{(2,5),(0,1)},fun(x2,{(x1,2,1)},conc(conc(p((x2,1),(x1,2,3))," + p2 +
          "),for(x3,{(x2,3)},conc(" + p1 + ",p((x3,x3),(5,6,7)))))))",
      // Rectangles over the picture's edges that overlap one another and
      // the points around.
      "conc(conc(for(x1,{(-3,12)},for(x2,{(20,40)},p((x1,x2),(90,20,30)))),"
      "for(x3,{(10,35)},for(x4,{(-2,29)},p((x4,x3),(5,200,9))))),"
      "for(x5,{(0,29)},for(x6,{(28,31)},p((x6,x5),(x5,7,250)))))",
  };
  // Forty points around, so that the whole is past the size weighed at once.
  std::string points = "p((0,0),(1,1,1))";
  for (int k = 1; k < 40; ++k) {
    points = "conc(" + points + ",p((" + std::to_string(k % 30) + "," + std::to_string(k % 7) +
             "),(" + std::to_string(6 * k) + ",9,9)))";
  }
  for (const std::string& loop : loops) {
    for (const std::string& text :
         {"conc(" + loop + "," + points + ")", "conc(" + points + "," + loop + ")"}) {
      SCOPED_TRACE(text);
      std::istringstream in(text);
      evopic::Program program;
      ASSERT_TRUE(program.restore(in));
      EXPECT_TRUE(expectLikeTheCopies(bench.run(), program));
    }
  }
}

// The late paint program, a long run's best on the rose (a deep chain of
// joins over thousands of points), in the run it came from.
TEST(FlatPartWeights, EqualTheCopiesOnTheLatePaintProgram) {
  SeededRun bench([](Parameter& p) {
    std::ifstream from(std::string(EVOPIC_SOURCE_DIR) + "/examples/rose.bmp", std::ios::binary);
    std::ofstream(p.targetPictureFile(), std::ios::binary) << from.rdbuf();
    p.setGreatnessWeight(0.5);
    p.setTimeNeedWeight(0.1);
  });
  std::ifstream in(std::string(EVOPIC_SOURCE_DIR) + "/bench/late_paint.txt");
  std::string line, longest;
  while (std::getline(in, line)) {
    if (line.size() > longest.size()) longest = line;
  }
  std::istringstream text(longest);
  evopic::Program program;
  ASSERT_TRUE(program.restore(text));
  ASSERT_GT(2 * program.node(program.root()).counts.concs, 1000u);
  EXPECT_TRUE(expectLikeTheCopies(bench.run(), program));
}

}  // namespace
