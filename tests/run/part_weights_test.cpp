// Crossover weighs the parts of a large program of points and joins all at
// once; every weight must be exactly the goodness that copying the part and
// scoring it gives, as the straightforward path does it.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "program/Conc.h"
#include "program/Point.h"
#include "tests/support/run_fixtures.h"

namespace {

using testsupport::Pixel;
using testsupport::SeededRun;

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
    testsupport::writeBmp24(p.targetPictureFile(), 7, 9, target);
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

}  // namespace
