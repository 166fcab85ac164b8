// Starter programs: they read back through a seeding file as the programs
// that draw their boxes, and score as those boxes drawn directly. Plane boxes
// fit exact planes exactly, draw them cell for cell, cost what they are
// counted to cost, and come closer to a gradient than boxes in one colour.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "picture/PicturMatrix.h"
#include "program/Program.h"
#include "run/scorer.h"
#include "starters/starters.h"
#include "tests/support/run_fixtures.h"
#include "vector/Color.h"

namespace {

using evopic::StarterBox;
using evopic::testsupport::Pixel;
using evopic::testsupport::RunDir;

// The picture the boxes draw: each box painted over the earlier ones.
std::unique_ptr<PicturMatrix> paint(const PicturMatrix& target,
                                    const std::vector<StarterBox>& boxes) {
  auto canvas = std::make_unique<PicturMatrix>(target, false);
  for (const StarterBox& box : boxes) {
    Color colour(static_cast<unsigned>(box.colour.size()));
    for (unsigned k = 0; k < box.colour.size(); ++k) colour.setValueToValue(k + 1, box.colour[k]);
    for (uint32_t r = box.top; r <= box.bottom; ++r) {
      for (uint32_t c = box.left; c <= box.right; ++c) {
        uint32_t at[4] = {r, c, 0, 0};
        canvas->setColorOnPosition(at, colour);
      }
    }
  }
  return canvas;
}

// Every cell lies in exactly one box.
void expectTiling(const PicturMatrix& target, const std::vector<StarterBox>& boxes) {
  std::vector<int> cover(uint64_t{target.getLength(0)} * target.getLength(1), 0);
  for (const StarterBox& box : boxes) {
    for (uint32_t r = box.top; r <= box.bottom; ++r) {
      for (uint32_t c = box.left; c <= box.right; ++c) ++cover[r * target.getLength(1) + c];
    }
  }
  for (size_t i = 0; i < cover.size(); ++i) EXPECT_EQ(cover[i], 1) << "cell " << i;
}

// Runs the programs through a seeding file and checks each one admitted
// draws its boxes: the same text, and the goodness of its boxes' distance.
void expectReadBack(const RunDir& dir, const std::string& targetName,
                    const std::vector<std::vector<StarterBox>>& programs) {
  PicturMatrix target;
  ASSERT_TRUE(target.load(dir.file(targetName).c_str()));
  std::vector<std::string> texts;
  std::ofstream seeds(dir.file("seeds.txt"));
  for (const auto& boxes : programs) {
    texts.push_back(evopic::textOf(evopic::boxesProgram(target, boxes)));
    seeds << texts.back() << '\n';
  }
  seeds.close();

  Parameter p = evopic::testsupport::runParameters(dir, targetName);
  p.setGreatnessWeight(1.0);  // so that a perfect copy scores finitely
  p.setStoredProgramSeeds(static_cast<uint32_t>(programs.size()));
  p.setSeedProgramFile(dir.file("seeds.txt").c_str());
  p.setPopulationSize(100);
  {
    Environment run(p, 5, evopic::testsupport::droppedLog());
    run.init();
    const auto& population = run.getPopulation();
    ASSERT_EQ(population.size(), programs.size());
    for (size_t i = 0; i < programs.size(); ++i) {
      SCOPED_TRACE(texts[i]);
      EXPECT_EQ(evopic::testsupport::textOf(population[i]->program), texts[i]);
      uint64_t distance = target.distanceTo(*paint(target, programs[i]));
      double greatness = population[i]->program.getGreatness();
      EXPECT_EQ(population[i]->goodness, 1000000.0 / (static_cast<double>(distance) + greatness));
    }
  }
}

TEST(Starters, EveryKindReadsBackAndScoresAsItsBoxes) {
  RunDir dir;
  std::vector<Pixel> pixels;
  for (uint8_t i = 0; i < 35; ++i) {
    pixels.push_back({static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i < 12 ? 200 : 30),
                      static_cast<uint8_t>((i % 5) * 50)});
  }
  evopic::testsupport::writeBmp24(dir.file("target.bmp"), 5, 7, pixels);
  PicturMatrix target;
  ASSERT_TRUE(target.load(dir.file("target.bmp").c_str()));

  std::vector<std::vector<StarterBox>> programs = {
      evopic::flatBoxes(target, evopic::ColourStatistic::kMean),
      evopic::flatBoxes(target, evopic::ColourStatistic::kMedian),
      evopic::mosaicBoxes(target, 3),
      evopic::partitionBoxes(target, 6),
      evopic::partitionBoxes(target, 35),
  };
  EXPECT_EQ(programs[2].size(), 6u);  // 3 columns, 2 rows in proportion
  EXPECT_EQ(programs[3].size(), 6u);
  EXPECT_EQ(programs[4].size(), 35u);
  for (const auto& boxes : programs) expectTiling(target, boxes);
  // The layers draw the partitions on the way to the last, coarse to fine:
  // 1, 2, 3 and 6 boxes for 6; the same picture in the end.
  std::vector<StarterBox> layers = evopic::layeredBoxes(target, 6);
  EXPECT_EQ(layers.size(), 12u);
  EXPECT_EQ(layers[0].bottom, 4u);
  EXPECT_EQ(layers[0].right, 6u);
  EXPECT_EQ(target.distanceTo(*paint(target, layers)),
            target.distanceTo(*paint(target, programs[3])));
  programs.push_back(layers);
  // A box for every cell draws the target itself.
  EXPECT_EQ(target.distanceTo(*paint(target, programs[4])), 0u);
  // More boxes never fit worse.
  EXPECT_LE(target.distanceTo(*paint(target, evopic::partitionBoxes(target, 12))),
            target.distanceTo(*paint(target, programs[3])));
  expectReadBack(dir, "target.bmp", programs);
}

TEST(Starters, BoxColourStatistics) {
  RunDir dir;
  // One row: component 1 runs 0, 10, 20, 100.
  evopic::testsupport::writeBmp24(dir.file("target.bmp"), 1, 4,
                                  {{0, 1, 2}, {10, 1, 2}, {20, 1, 2}, {100, 1, 3}});
  PicturMatrix target;
  ASSERT_TRUE(target.load(dir.file("target.bmp").c_str()));
  StarterBox all;
  all.right = 3;
  EXPECT_EQ(evopic::boxColour(target, all, evopic::ColourStatistic::kMean),
            (std::vector<int>{33, 1, 2}));
  EXPECT_EQ(evopic::boxColour(target, all, evopic::ColourStatistic::kMedian),
            (std::vector<int>{10, 1, 2}));
}

// A side longer than one loop draws in full is covered by several ranges;
// a two-colour btx target gets one-entry colours.
TEST(Starters, LongSidesAndOtherComponentCounts) {
  RunDir dir;
  evopic::testsupport::writeBmp24(dir.file("wide.bmp"), 1, 2500,
                                  std::vector<Pixel>(2500, {9, 8, 7}));
  PicturMatrix wide;
  ASSERT_TRUE(wide.load(dir.file("wide.bmp").c_str()));
  auto flat = evopic::flatBoxes(wide, evopic::ColourStatistic::kMean);
  EXPECT_EQ(evopic::textOf(evopic::boxesProgram(wide, flat)),
            "for(x1,{(0,0)},for(x2,{(0,999),(1000,1999),(2000,2499)},p((x1,x2),(9,8,7))))");
  expectReadBack(dir, "wide.bmp", {flat});

  std::ofstream(dir.file("target.btx")) << "3;4;\n0110\n1001\n1111\n";
  PicturMatrix btx;
  ASSERT_TRUE(btx.load(dir.file("target.btx").c_str()));
  auto mean = evopic::flatBoxes(btx, evopic::ColourStatistic::kMean);
  EXPECT_EQ(evopic::textOf(evopic::boxesProgram(btx, mean)),
            "for(x1,{(0,2)},for(x2,{(0,3)},p((x1,x2),(1))))");
  expectReadBack(dir, "target.btx", {mean, evopic::partitionBoxes(btx, 4)});
}

// A 24-bit target in the test's folder, loaded.
std::unique_ptr<PicturMatrix> loadTarget(const RunDir& dir, const std::string& name,
                                         uint32_t height, uint32_t width,
                                         const std::vector<Pixel>& pixels) {
  evopic::testsupport::writeBmp24(dir.file(name), height, width, pixels);
  auto target = std::make_unique<PicturMatrix>();
  const bool loaded = target->load(dir.file(name).c_str());
  EXPECT_TRUE(loaded);
  return target;
}

// The program of boxes read back from its text as the run reads a seeding
// file's programs, checked to write the same text again.
std::unique_ptr<evopic::Program> readBack(const PicturMatrix& target,
                                          const std::vector<StarterBox>& boxes) {
  const std::string text = evopic::textOf(evopic::boxesProgram(target, boxes));
  std::istringstream in(text);
  auto program = std::make_unique<evopic::Program>();
  EXPECT_TRUE(program->restore(in)) << text;
  if (program->empty()) return nullptr;
  EXPECT_EQ(evopic::textOf(*program), text);
  return program;
}

// What the program draws on an empty canvas of the target's shape.
std::unique_ptr<PicturMatrix> draw(const PicturMatrix& target, const evopic::Program& program) {
  auto canvas = std::make_unique<PicturMatrix>(target, false);
  program.makeMatrix(canvas.get());
  return canvas;
}

// Every component's value of the target at (r, c) is c0 + a * r + b * c; a
// plane box over box fits those coefficients exactly and draws the target
// there cell for cell, whichever loop goes outside; the rest stays empty.
TEST(Starters, PlaneFitRecoversExactPlanes) {
  struct Plane {
    int c0, a, b;  // value at row and column 0, change per row, per column
  };
  const struct {
    const char* name;
    uint32_t height, width;
    StarterBox box;
    Plane planes[3];
  } cases[] = {
      {"all slopes, whole picture",
       6,
       9,
       {0, 5, 0, 8, {}, {}, {}, {}},
       {{10, 2, 3}, {200, -5, 1}, {100, 0, -4}}},
      {"a box inside the picture",
       8,
       10,
       {2, 5, 3, 8, {}, {}, {}, {}},
       {{0, 7, 9}, {250, -9, -11}, {60, 1, 0}}},
      {"one row: no slope per row",
       1,
       12,
       {0, 0, 0, 11, {}, {}, {}, {}},
       {{3, 0, 7}, {240, 0, -19}, {50, 0, 0}}},
      {"one column: no slope per column",
       12,
       1,
       {0, 11, 0, 0, {}, {}, {}, {}},
       {{3, 7, 0}, {240, -19, 0}, {50, 0, 0}}},
      {"one cell", 3, 3, {1, 1, 1, 1, {}, {}, {}, {}}, {{1, 20, 30}, {2, 10, 10}, {3, 0, 5}}},
      // The columns' loop outside: cheaper when only columns change colour.
      {"tall box changing across",
       20,
       3,
       {0, 19, 0, 2, {}, {}, {}, {}},
       {{5, 0, 60}, {250, 0, -70}, {9, 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunDir dir;
    std::vector<Pixel> pixels;
    auto value = [&](unsigned k, double r, double col) {
      return c.planes[k].c0 + c.planes[k].a * r + c.planes[k].b * col;
    };
    for (uint32_t r = 0; r < c.height; ++r) {
      for (uint32_t col = 0; col < c.width; ++col) {
        pixels.push_back({static_cast<uint8_t>(value(0, r, col)),
                          static_cast<uint8_t>(value(1, r, col)),
                          static_cast<uint8_t>(value(2, r, col))});
      }
    }
    auto target = loadTarget(dir, "target.bmp", c.height, c.width, pixels);
    StarterBox box = c.box;
    evopic::fitPlane(*target, &box);
    ASSERT_TRUE(box.isPlane());
    const double rowCentre = (box.top + box.bottom) / 2.0;
    const double columnCentre = (box.left + box.right) / 2.0;
    for (unsigned k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      EXPECT_NEAR(box.perRow[k], c.box.top == c.box.bottom ? 0 : c.planes[k].a, 1e-9);
      EXPECT_NEAR(box.perColumn[k], c.box.left == c.box.right ? 0 : c.planes[k].b, 1e-9);
      EXPECT_NEAR(box.mean[k], value(k, rowCentre, columnCentre), 1e-9);
    }
    SCOPED_TRACE(evopic::textOf(evopic::boxesProgram(*target, {box})));
    auto program = readBack(*target, {box});
    ASSERT_TRUE(program);
    EXPECT_EQ(program->getTimeNeed(UINT_MAX), evopic::boxTimeNeed(*target, box));
    auto drawn = draw(*target, *program);
    for (uint32_t r = 0; r < c.height; ++r) {
      for (uint32_t col = 0; col < c.width; ++col) {
        const uint32_t at[4] = {r, col, 0, 0};
        unsigned n = 0;
        const int32_t* values = drawn->colorValuesAt(at, &n);
        const bool inside = r >= box.top && r <= box.bottom && col >= box.left && col <= box.right;
        if (!inside) {
          EXPECT_EQ(values[0] + values[1] + values[2], 0) << r << "," << col;  // background
          continue;
        }
        ASSERT_EQ(n, 3u);
        for (unsigned k = 0; k < 3; ++k) {
          EXPECT_EQ(values[k], value(k, r, col)) << r << "," << col << " component " << k;
        }
      }
    }
  }
}

// A target of smooth gradients with a sharp edge: as many plane boxes as
// boxes in one colour draw it closer, each box within its time need per
// cell, and the whole program well within what a run accepts.
TEST(Starters, PlaneBoxesComeCloserToAGradientThanBoxesInOneColour) {
  RunDir dir;
  const uint32_t height = 16, width = 24;
  std::vector<Pixel> pixels;
  for (uint32_t r = 0; r < height; ++r) {
    for (uint32_t c = 0; c < width; ++c) {
      const double blue = 20 + 9 * r + 0.3 * c * c;
      const double green = 128 + 100 * std::sin(c / 5.0 + r / 9.0);
      const double red = r < 7 ? 30 + 5 * c : 220 - 4.5 * c + r;
      pixels.push_back({static_cast<uint8_t>(std::min(blue, 255.0)), static_cast<uint8_t>(green),
                        static_cast<uint8_t>(red)});
    }
  }
  auto target = loadTarget(dir, "target.bmp", height, width, pixels);
  const uint64_t limit = timeLimitOf(height, width, 1, kRunTimeFactor);
  for (unsigned count : {1u, 4u, 12u}) {
    SCOPED_TRACE(count);
    const std::vector<StarterBox> planes = evopic::planeBoxes(*target, count);
    ASSERT_EQ(planes.size(), count);
    expectTiling(*target, planes);
    for (const StarterBox& box : planes) {
      const uint64_t cells = (uint64_t{box.bottom} - box.top + 1) * (box.right - box.left + 1);
      EXPECT_LE(evopic::boxTimeNeed(*target, box), cells * evopic::kPlaneTimeNeedPerCell);
    }
    auto planeProgram = readBack(*target, planes);
    auto flatProgram = readBack(*target, evopic::partitionBoxes(*target, count));
    ASSERT_TRUE(planeProgram && flatProgram);
    EXPECT_LE(planeProgram->getTimeNeed(UINT_MAX),
              uint64_t{height} * width * evopic::kPlaneTimeNeedPerCell + count);
    EXPECT_LT(planeProgram->getTimeNeed(UINT_MAX), limit);
    EXPECT_LT(target->distanceTo(*draw(*target, *planeProgram)),
              target->distanceTo(*draw(*target, *flatProgram)));
  }
}

// Noise leaves every slope worth little against its cost: small boxes drop
// slopes until they cost no more than kPlaneTimeNeedPerCell a cell.
TEST(Starters, PlaneBoxesKeepTheirCostOnNoise) {
  RunDir dir;
  std::vector<Pixel> pixels;
  uint32_t state = 12345;
  auto next = [&state]() {
    state = state * 1103515245u + 12345u;
    return static_cast<uint8_t>(state >> 24);
  };
  for (int i = 0; i < 12 * 12; ++i) pixels.push_back({next(), next(), next()});
  auto target = loadTarget(dir, "noise.bmp", 12, 12, pixels);
  const std::vector<StarterBox> planes = evopic::planeBoxes(*target, 40);
  ASSERT_EQ(planes.size(), 40u);
  expectTiling(*target, planes);
  for (const StarterBox& box : planes) {
    const uint64_t cells = (uint64_t{box.bottom} - box.top + 1) * (box.right - box.left + 1);
    EXPECT_LE(evopic::boxTimeNeed(*target, box), cells * evopic::kPlaneTimeNeedPerCell);
  }
  auto program = readBack(*target, planes);
  ASSERT_TRUE(program);
  EXPECT_LE(program->getTimeNeed(UINT_MAX), 12u * 12 * evopic::kPlaneTimeNeedPerCell + 40);
}

// Pixels of a height x width picture: a gradient per component under noise
// of the given strength (0 to 255) from a fixed generator.
std::vector<Pixel> noisyGradient(uint32_t height, uint32_t width, int noise, uint32_t seed) {
  std::vector<Pixel> pixels;
  uint32_t state = seed;
  auto next = [&state, noise]() {
    state = state * 1103515245u + 12345u;
    return noise == 0 ? 0 : static_cast<int>((state >> 16) % static_cast<uint32_t>(noise + 1));
  };
  auto level = [](double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); };
  for (uint32_t r = 0; r < height; ++r) {
    for (uint32_t c = 0; c < width; ++c) {
      pixels.push_back({level(40 + 3.5 * r + next() - noise / 2.0),
                        level(200 - 1.5 * c + 0.7 * r + next() - noise / 2.0),
                        level(128 + next() - noise / 2.0)});
    }
  }
  return pixels;
}

// A box drawn in its fitted plane, all slopes kept or pruned as the plane
// and ramp starters prune them, is never further from a target than the same box in
// its mean colour, however little of a plane the target holds.
TEST(Starters, APlaneBoxIsNoFurtherThanItsMeanColour) {
  const struct {
    uint32_t height, width;
    int noise;
    StarterBox box;
  } cases[] = {
      {12, 16, 0, {0, 11, 0, 15, {}, {}, {}, {}}},     // a gradient alone
      {12, 16, 60, {0, 11, 0, 15, {}, {}, {}, {}}},    // the gradient under noise
      {12, 16, 255, {0, 11, 0, 15, {}, {}, {}, {}}},   // noise above all
      {20, 9, 255, {3, 17, 2, 7, {}, {}, {}, {}}},     // a box inside the picture
      {20, 9, 120, {5, 5, 0, 8, {}, {}, {}, {}}},      // one row
      {30, 30, 255, {0, 29, 10, 11, {}, {}, {}, {}}},  // a narrow column pair
  };
  uint32_t seed = 7;
  for (const auto& c : cases) {
    for (int repeat = 0; repeat < 3; ++repeat, ++seed) {
      SCOPED_TRACE("noise " + std::to_string(c.noise) + ", seed " + std::to_string(seed));
      RunDir dir;
      auto target = loadTarget(dir, "target.bmp", c.height, c.width,
                               noisyGradient(c.height, c.width, c.noise, seed));
      StarterBox flat = c.box;
      flat.colour = evopic::boxColour(*target, flat, evopic::ColourStatistic::kMean);
      StarterBox plane = c.box;
      evopic::fitPlane(*target, &plane);
      auto flatProgram = readBack(*target, {flat});
      auto planeProgram = readBack(*target, {plane});
      ASSERT_TRUE(flatProgram && planeProgram);
      const uint64_t flatDistance = target->distanceTo(*draw(*target, *flatProgram));
      EXPECT_LE(target->distanceTo(*draw(*target, *planeProgram)), flatDistance);
      if (c.box.top == 0 && c.box.left == 0 && c.box.bottom + 1 == c.height &&
          c.box.right + 1 == c.width) {
        for (auto boxes : {evopic::planeBoxes, evopic::rampBoxes}) {
          auto pruned = readBack(*target, boxes(*target, 1));
          ASSERT_TRUE(pruned);
          EXPECT_LE(target->distanceTo(*draw(*target, *pruned)), flatDistance);
        }
      }
    }
  }
}

// The cuts follow the detail: on a picture that is smooth except for noise
// in its top left quarter (one colour around it for boxes in one colour, a
// gradient for plane and ramp boxes), most boxes lie in that quarter, and they are
// smaller than the rest.
TEST(Starters, BoxesAreSmallerWhereTheDetailIs) {
  const uint32_t height = 32, width = 32;
  const std::vector<Pixel> noise = noisyGradient(height, width, 255, 3);
  auto cornerTarget = [&](const RunDir& dir, std::vector<Pixel> pixels) {
    for (uint32_t r = 0; r < height / 2; ++r) {
      for (uint32_t c = 0; c < width / 2; ++c) pixels[r * width + c] = noise[r * width + c];
    }
    return loadTarget(dir, "corner.bmp", height, width, pixels);
  };
  const struct {
    const char* kind;
    std::vector<Pixel> around;
    std::vector<StarterBox> (*boxes)(const PicturMatrix&, unsigned);
  } kinds[] = {
      {"partition", std::vector<Pixel>(height * width, {90, 160, 30}), evopic::partitionBoxes},
      {"plane", noisyGradient(height, width, 0, 1), evopic::planeBoxes},
      {"ramp", noisyGradient(height, width, 0, 1), evopic::rampBoxes},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    RunDir dir;
    auto target = cornerTarget(dir, k.around);
    const std::vector<StarterBox> boxes = k.boxes(*target, 24);
    ASSERT_EQ(boxes.size(), 24u);
    expectTiling(*target, boxes);
    uint64_t cornerBoxes = 0, cornerCells = 0, otherBoxes = 0, otherCells = 0;
    for (const StarterBox& box : boxes) {
      const uint64_t cells = (uint64_t{box.bottom} - box.top + 1) * (box.right - box.left + 1);
      if (box.bottom < height / 2 && box.right < width / 2) {
        ++cornerBoxes;
        cornerCells += cells;
      } else {
        ++otherBoxes;
        otherCells += cells;
      }
    }
    EXPECT_GT(cornerBoxes, 2 * otherBoxes);
    ASSERT_GT(otherBoxes, 0u);
    EXPECT_LT(cornerCells * otherBoxes, otherCells * cornerBoxes);  // smaller on average
  }
}

// A ramp box's colour changes along one direction only, its loop outside, so
// it draws its cells as a box in one colour does: on a gradient down the rows
// and one across the columns it draws the target exactly in one box, and on
// any picture each box costs a box in one colour plus a function a component
// for each number of its outer loop.
TEST(Starters, RampBoxesChangeAlongOneDirection) {
  const uint32_t height = 14, width = 11;
  const struct {
    const char* name;
    std::vector<Pixel> pixels;
    bool exact;
  } cases[] = {
      {"down the rows", {}, true},
      {"across the columns", {}, true},
      {"a gradient under noise", noisyGradient(height, width, 90, 5), false},
      {"noise", noisyGradient(height, width, 255, 9), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Pixel> pixels = c.pixels;
    for (uint32_t r = 0; c.exact && r < height; ++r) {
      for (uint32_t col = 0; col < width; ++col) {
        const uint32_t t = c.name[0] == 'd' ? r : col;
        pixels.push_back({static_cast<uint8_t>(10 + 17 * t), static_cast<uint8_t>(250 - 9 * t),
                          static_cast<uint8_t>(77)});
      }
    }
    RunDir dir;
    auto target = loadTarget(dir, "target.bmp", height, width, pixels);
    const std::vector<StarterBox> boxes = evopic::rampBoxes(*target, c.exact ? 1 : 12);
    expectTiling(*target, boxes);
    for (const StarterBox& box : boxes) {
      ASSERT_TRUE(box.isPlane());
      bool alongRows = false, alongColumns = false;
      for (size_t k = 0; k < box.colour.size(); ++k) {
        alongRows = alongRows || box.perRow[k] != 0;
        alongColumns = alongColumns || box.perColumn[k] != 0;
      }
      EXPECT_FALSE(alongRows && alongColumns);
      StarterBox flat = box;
      flat.perRow.clear();
      flat.perColumn.clear();
      const uint64_t rows = box.bottom - box.top + 1, columns = box.right - box.left + 1;
      const uint64_t outer = alongRows ? rows : columns;
      // The loops may go the other way round: one more or less a number.
      EXPECT_LE(evopic::boxTimeNeed(*target, box), evopic::boxTimeNeed(*target, flat) +
                                                       std::max(rows, columns) +
                                                       box.colour.size() * (4 + 7 * outer));
    }
    auto program = readBack(*target, boxes);
    ASSERT_TRUE(program);
    if (c.exact) {
      EXPECT_EQ(boxes.size(), 1u);
      EXPECT_EQ(target->distanceTo(*draw(*target, *program)), 0u);
    }
  }
}

}  // namespace
