// Crossover weighs the parts of a large program all at once; every weight
// must be exactly the goodness that copying the part and scoring it gives, as
// the straightforward path does it.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "program/Conc.h"
#include "program/Point.h"
#include "tests/support/list_fixtures.h"
#include "tests/support/run_fixtures.h"

namespace {

using evopic::testsupport::Pixel;
using evopic::testsupport::SeededRun;

// The straightforward weights: copy(i) of the program, scored as a program.
std::vector<double> weightsByCopies(Environment& run, PicturObject* program) {
  const unsigned n = program->getNumberOfObjectPoints();
  std::vector<double> weights(n + 1, 0.0);
  weights[0] = run.getGoodness(program);
  for (unsigned i = 1; i <= n; ++i) {
    if (PicturObject* part = program->copy(i)) {
      weights[i] = run.getGoodness(part);
      deleteProgram(part);
    }
  }
  return weights;
}

// A point of the 7 x 9 target or near it: coordinates outside (also negative
// and huge), colours of 2 to 4 slots with values out of range, and now and
// then a variable slot with no variable, which reads 0.
Point* randomPoint(std::mt19937& gen) {
  Position position(2);
  position.setValueToValue(1, static_cast<int>(gen() % 10) - 1);
  position.setValueToValue(2, gen() % 16 == 0 ? 2000000000 : static_cast<int>(gen() % 11));
  Color color(2 + gen() % 3);
  for (unsigned k = 1; k <= color.getNumberOfSlots(); ++k) {
    color.setValueToValue(k, static_cast<int>(gen() % 700) - 200);
  }
  if (gen() % 8 == 0) color.setValueToVariable(1, nullptr);
  return new Point(position, color);
}

// A program of `points` points and joins, its shape chosen by `split` (how
// many points go left).
PicturObject* randomTree(unsigned points, std::mt19937& gen,
                         const std::function<unsigned(unsigned, std::mt19937&)>& split) {
  if (points == 1) return randomPoint(gen);
  const unsigned left = split(points, gen);
  return new Conc(randomTree(left, gen, split), randomTree(points - left, gen, split));
}

TEST(PartWeights, EqualTheGoodnessOfEveryCopiedPart) {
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
  Environment& run = bench.run();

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
      PicturObject* program = randomTree(points, gen, shape.split);
      const std::vector<double> expected = weightsByCopies(run, program);
      const std::vector<double> weights = run.weighParts(program);
      ASSERT_EQ(weights.size(), expected.size());
      for (size_t i = 0; i < weights.size(); ++i) EXPECT_EQ(weights[i], expected[i]) << i;
      deleteProgram(program);
    }
  }
}

// Programs with loops and functions: the at-once weights (where they apply:
// the program within the time limit) equal the copies' scores, and so do the
// weights crossover takes. Few links to variables leave whole sub-trees that
// draw the same in every pass; many leave few such sub-trees.
TEST(PartWeights, WithLoopsAndFunctionsEqualTheGoodnessOfEveryCopiedPart) {
  std::mt19937 pixels(8);
  std::vector<Pixel> target(40 * 40);
  for (Pixel& p : target) {
    p = {static_cast<uint8_t>(pixels()), static_cast<uint8_t>(pixels()),
         static_cast<uint8_t>(pixels())};
  }
  SeededRun bench([&](Parameter& p) {
    evopic::testsupport::writeBmp24(p.targetPictureFile(), 40, 40, target);
    p.setGreatnessWeight(3.0);
    p.setTimeNeedWeight(0.5);
  });
  Environment& run = bench.run();

  std::mt19937 gen(23);
  unsigned atOnce = 0, programs = 0;
  for (unsigned linkOneIn : {2u, 3u, 12u}) {
    evopic::testsupport::ScopedProgramBuilder builder(gen, linkOneIn);
    for (int i = 0; i < 40; ++i) {
      const unsigned size = 20 + gen() % 280;
      evopic::testsupport::Program program(builder.build(size));
      SCOPED_TRACE(testing::Message() << "one link in " << linkOneIn << ": "
                                      << evopic::testsupport::textOf(program.get()));
      const std::vector<double> expected = weightsByCopies(run, program.get());
      std::vector<double> weights(expected.size(), 0.0);
      ++programs;
      if (run.weighPartsAtOnce(*program, &weights)) {
        ++atOnce;
        for (size_t k = 1; k < weights.size(); ++k) EXPECT_EQ(weights[k], expected[k]) << k;
      }
      EXPECT_EQ(run.weighParts(program.get()), expected);
      if (testing::Test::HasFailure()) return;
    }
  }
  // Most programs lie within the limit and are weighed at once.
  EXPECT_GT(atOnce, programs / 2);
}

// Hand-made cases the random programs miss: a point that draws the same in
// every pass under one that draws over it in the middle pass only (only the
// last pass of the first decides the cell), a range of more than 1000 numbers
// (drawn once, counted in full), a loop without ranges, a loop whose range
// follows an outer variable, and a function whose term does.
TEST(PartWeights, SpecialLoopsEqualTheGoodnessOfEveryCopiedPart) {
  SeededRun bench([](Parameter& p) {
    std::vector<Pixel> target(30 * 30);
    for (size_t i = 0; i < target.size(); ++i) {
      target[i] = {static_cast<uint8_t>(7 * i), static_cast<uint8_t>(i), 40};
    }
    evopic::testsupport::writeBmp24(p.targetPictureFile(), 30, 30, target);
  });
  Environment& run = bench.run();
  const std::string p1 = "p((1,2),(10,20,30))", p2 = "p((3,4),(40,50,60))";
  const std::string texts[] = {
      "for(x1,{(0,2)},conc(conc(p((1,2),(10,20,30)),p((x1,2),(200,0,0))),conc(" + p2 + "," + p1 +
          ")))",
      "for(x1,{(0,1500)},conc(p((x1,3),(1,2,3))," + p1 + "))",
      "conc(for(x1,_,conc(" + p1 + "," + p2 + ")),conc(" + p2 + ",p((5,x0),(9,9,9))))",
      "for(x1,{(1,4)},conc(for(x2,{(0,x1)},conc(p((x2,x1),(1,1,1))," + p1 +
          ")),conc(p((x1,x1),(200,0,0))," + p2 + ")))",
      "for(x1,{(2,5),(0,1)},fun(x2,{(x1,2,1)},conc(conc(p((x2,1),(x1,2,3))," + p2 +
          "),for(x3,{(x2,3)},conc(" + p1 + ",p((x3,x3),(5,6,7)))))))",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    evopic::testsupport::Program program = evopic::testsupport::readProgram(text);
    ASSERT_TRUE(program);
    const std::vector<double> expected = weightsByCopies(run, program.get());
    std::vector<double> weights(expected.size(), 0.0);
    ASSERT_TRUE(run.weighPartsAtOnce(*program, &weights));
    for (size_t k = 1; k < weights.size(); ++k) EXPECT_EQ(weights[k], expected[k]) << k;
  }
}

}  // namespace
