// The whole-picture seed is built with its object counts kept on the side;
// it must take exactly the shape that inserting each point into the program
// at the drawn object number gives, draw for draw. The reference below does
// that insertion directly on the array, with the same generator and seed as
// the run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "program/Program.h"
#include "program/growing_tree.h"
#include "program/structure_edits.h"
#include "random/mersenne.h"
#include "tests/support/run_fixtures.h"
#include "vector/Position.h"
#include "vector/numeric.h"

namespace {

using evopic::testsupport::Pixel;
using evopic::testsupport::SeededRun;

// The whole-picture program as the straightforward insertion builds it, with
// draw(x) standing for the run's getRandom(x).
template <typename Draw>
evopic::Program referenceProgram(const PicturMatrix& target, Draw draw) {
  uint32_t cell[4] = {0, 0, 0, 0};
  const auto pointAt = [&] {
    std::vector<evopic::Slot> entries{evopic::Slot::head(target.getNumberOfDimensions())};
    for (unsigned k = 0; k < target.getNumberOfDimensions(); ++k) {
      entries.push_back(evopic::Slot::value(cell[k]));
    }
    std::unique_ptr<Color> color(target.getColorOrBackground(cell));
    entries.push_back(evopic::Slot::head(color->getNumberOfSlots()));
    for (unsigned k = 0; k < color->getNumberOfSlots(); ++k) {
      entries.push_back(evopic::Slot::value(color->slot(k).constant));
    }
    evopic::Program point;
    point.append(evopic::NodeKind::kPoint, entries.data(), static_cast<uint32_t>(entries.size()),
                 2);
    return point;
  };
  evopic::Program program = pointAt();
  uint32_t objects = 1;
  for (cell[0] = 0; cell[0] < target.getLength(0); ++cell[0]) {
    for (cell[1] = 0; cell[1] < target.getLength(1); ++cell[1]) {
      const evopic::Program point = pointAt();
      const uint32_t n = evopic::truncToUint32(static_cast<double>(draw(objects)));
      const bool pointFirst = draw(2) != 0;
      if (!evopic::insertObjectInObject(program, n, point, pointFirst)) {
        program = evopic::join(program, point);
      }
      objects += 2;
    }
  }
  return program;
}

// A random target of the given size.
std::vector<Pixel> randomPixels(uint32_t height, uint32_t width, std::mt19937& gen) {
  std::vector<Pixel> pixels(height * width);
  for (Pixel& p : pixels) {
    p = {static_cast<uint8_t>(gen()), static_cast<uint8_t>(gen()), static_cast<uint8_t>(gen())};
  }
  return pixels;
}

TEST(WholePictureSeed, TakesTheShapeOfDirectInsertion) {
  struct Case {
    uint32_t height, width;
    int32_t seed;
  };
  const Case cases[] = {{1, 1, 1}, {1, 9, 2}, {7, 1, 3}, {5, 6, 4}, {12, 11, 5}, {16, 16, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " x " << c.width << " seed " << c.seed);
    std::mt19937 gen(c.seed);
    const std::vector<Pixel> pixels = randomPixels(c.height, c.width, gen);
    SeededRun bench(
        [&](Parameter& p) {
          evopic::testsupport::writeBmp24(p.targetPictureFile(), c.height, c.width, pixels);
          p.setWholePictureSeeds(1);
        },
        c.seed);
    bench.run().init();
    ASSERT_EQ(bench.run().getNumberOfIndividuals(), 1u);
    TRandomMersenne random;
    random.RandomInit(c.seed);
    const evopic::Program expected = referenceProgram(bench.run().getTarget(), [&](long double x) {
      return scaleRandomBits(x, random.BRandom());
    });
    EXPECT_EQ(evopic::testsupport::textOf(bench.run().getPopulation()[0]->program),
              evopic::testsupport::textOf(expected));
  }
}

// Drawn numbers mostly miss every element, which leaves a chain; scripted
// numbers aimed at both children of the elements on the way reach every
// branch of the walk (left and right child, inside either, and misses).
TEST(WholePictureSeed, TakesTheShapeOfDirectInsertionForAimedNumbers) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::mt19937 gen(seed);
    const std::vector<Pixel> pixels = randomPixels(6, 7, gen);
    // Per cell: the object number (low numbers reach deep on the left, high
    // ones the right side), then the side.
    std::deque<long double> fractions;
    uint32_t objects = 1;
    for (unsigned cell = 0; cell < 42; ++cell, objects += 2) {
      const uint32_t k =
          gen() % 3 == 0 ? objects - 1 - gen() % std::min(objects, 4u) : gen() % (objects + 1);
      fractions.push_back((k + 0.5L) / objects);
      fractions.push_back(gen() % 2 ? 0.75L : 0.0L);
    }
    SeededRun bench([&](Parameter& p) {
      evopic::testsupport::writeBmp24(p.targetPictureFile(), 6, 7, pixels);
      p.setWholePictureSeeds(1);
    });
    bench.run().scriptDraws(fractions);
    bench.run().init();
    ASSERT_EQ(bench.run().getNumberOfIndividuals(), 1u);
    std::deque<long double> replay = fractions;
    const evopic::Program expected = referenceProgram(bench.run().getTarget(), [&](long double x) {
      const long double f = replay.front();
      replay.pop_front();
      return static_cast<long double>(static_cast<double>(x * f));
    });
    const std::string text = evopic::testsupport::textOf(bench.run().getPopulation()[0]->program);
    EXPECT_EQ(text, evopic::testsupport::textOf(expected));
  }
}

// Long runs of insertions straight into the growing tree, at every object
// number, one and two past the last, on either side: the same program as
// inserting into the array itself, at every step.
TEST(WholePictureSeed, GrowingTreeMatchesDirectInsertionOverLongRuns) {
  for (uint32_t seed : {7u, 8u, 9u, 10u}) {
    SCOPED_TRACE(seed);
    std::mt19937 gen(seed);
    const auto pointNumber = [](int i) {
      return std::vector<evopic::Slot>{evopic::Slot::head(2),  evopic::Slot::value(i),
                                       evopic::Slot::value(0), evopic::Slot::head(3),
                                       evopic::Slot::value(0), evopic::Slot::value(0),
                                       evopic::Slot::value(0)};
    };
    const auto programOf = [](const std::vector<evopic::Slot>& entries) {
      evopic::Program point;
      point.append(evopic::NodeKind::kPoint, entries.data(), static_cast<uint32_t>(entries.size()),
                   2);
      return point;
    };
    evopic::GrowingTree tree(pointNumber(0));
    evopic::Program expected = programOf(pointNumber(0));
    for (int i = 1; i <= 500; ++i) {
      const uint32_t k = gen() % (tree.objects() + 3);
      const bool pointFirst = gen() % 2 != 0;
      if (!tree.insertObjectInObject(k, pointNumber(i), pointFirst)) tree.joinAtTop(pointNumber(i));
      const evopic::Program point = programOf(pointNumber(i));
      if (!evopic::insertObjectInObject(expected, k, point, pointFirst)) {
        expected = evopic::join(expected, point);
      }
      ASSERT_EQ(tree.objects(), expected.size()) << i;
    }
    EXPECT_EQ(evopic::testsupport::textOf(tree.release()), evopic::testsupport::textOf(expected));
  }
}

}  // namespace
