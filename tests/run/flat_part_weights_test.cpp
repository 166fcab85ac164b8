// Crossover on the flat program weighs and chooses the parts of the donor as
// the tree does: every weight the same double, and the same part for the
// same draw.

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "program/program_tree.h"
#include "program/text_form.h"
#include "tests/support/list_fixtures.h"
#include "tests/support/random_programs.h"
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

// Compares the flat weighing and choice with the tree's on one program.
// Returns whether the weights came all at once.
bool expectLikeTheTree(Environment& run, PicturObject* tree) {
  evopic::Program flat;
  EXPECT_TRUE(evopic::programFromTree(*tree, &flat));
  const unsigned n = tree->getNumberOfObjectPoints();
  std::vector<double> fromTree(n + 1, 0.0), fromArray(n + 1, 0.0);
  const bool atOnce = run.weighPartsAtOnce(*tree, &fromTree);
  EXPECT_EQ(evopic::operators::weighPartsAtOnce(run.scorer(), flat, &fromArray), atOnce);
  // Bit for bit: the same doubles, not merely close ones.
  EXPECT_EQ(fromArray, fromTree);

  const std::vector<double> weights = run.weighParts(tree);
  evopic::operators::Breeding breeding = run.breeding();
  EXPECT_EQ(evopic::operators::weighParts(flat, breeding), weights);
  for (long double f : drawsAcross(weights)) {
    run.scriptDraws({f});
    PicturObject* chosen = run.selectPartObject(tree);
    run.scriptDraws({f});
    const std::optional<evopic::Program> part = evopic::operators::selectPart(flat, breeding);
    EXPECT_EQ(part.has_value(), chosen != nullptr) << "draw " << static_cast<double>(f);
    if (chosen && part) {
      EXPECT_EQ(evopic::textOf(*part), evopic::textOf(*chosen))
          << "draw " << static_cast<double>(f);
    }
    deleteProgram(chosen);
  }
  return atOnce;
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

// Random programs with loops and functions, past the size that is weighed
// at once: the programs of the flat checks (every corner of slots and
// ranges, slots that read no variable) and scoped ones with few and many
// links to the variables around.
TEST(FlatPartWeights, EqualTheTreesOnRandomProgramsWithLoopsAndFunctions) {
  SeededRun bench(noisyTarget(16, 5));
  Environment& run = bench.run();
  // Many of these are past the time limit or read no variable from a loop,
  // and weighed part by part; some are weighed at once.
  unsigned atOnce = 0;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    evopic::testsupport::RandomPrograms random(seed, 16);
    evopic::testsupport::Program tree(random.make(40 + seed * 6));
    SCOPED_TRACE(evopic::testsupport::textOf(tree.get()));
    atOnce += expectLikeTheTree(run, tree.get());
    if (testing::Test::HasFailure()) return;
  }
  EXPECT_GE(atOnce, 5u);
  // Most of these lie within the limit and are weighed at once.
  atOnce = 0;
  std::mt19937 gen(29);
  for (unsigned linkOneIn : {2u, 12u}) {
    evopic::testsupport::ScopedProgramBuilder builder(gen, linkOneIn);
    for (int i = 0; i < 10; ++i) {
      evopic::testsupport::Program tree(builder.build(60 + gen() % 200));
      SCOPED_TRACE(evopic::testsupport::textOf(tree.get()));
      atOnce += expectLikeTheTree(run, tree.get());
      if (testing::Test::HasFailure()) return;
    }
  }
  EXPECT_GT(atOnce, 10u);
}

// The loops random programs seldom reach within the limit: a point that
// draws the same in every pass under one that draws over it in the middle
// pass only, a range of more than 1000 numbers (drawn once, counted in
// full), a loop without ranges, a range that follows an outer variable, and
// a function whose term does; each under joins enough to be weighed at once.
TEST(FlatPartWeights, EqualTheTreesOnSpecialLoops) {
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
      evopic::testsupport::Program tree = evopic::testsupport::readProgram(text);
      ASSERT_TRUE(tree);
      EXPECT_TRUE(expectLikeTheTree(bench.run(), tree.get()));
    }
  }
}

// The late paint program, a long run's best on the rose (a deep chain of
// joins over thousands of points), in the run it came from.
TEST(FlatPartWeights, EqualTheTreesOnTheLatePaintProgram) {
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
  evopic::testsupport::Program tree(PicturObject::restoreProgram(text));
  ASSERT_TRUE(tree);
  ASSERT_GT(tree->getNumberOfObjectPoints(), 1000u);
  EXPECT_TRUE(expectLikeTheTree(bench.run(), tree.get()));
}

}  // namespace
