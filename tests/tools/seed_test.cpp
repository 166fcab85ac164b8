// Starter programs: they read back through a seeding file as the programs
// that draw their boxes, and score as those boxes drawn directly.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "picture/PicturMatrix.h"
#include "program/starters.h"
#include "tests/support/run_fixtures.h"
#include "vector/Color.h"

namespace {

using evopic::StarterBox;
using testsupport::Pixel;
using testsupport::RunDir;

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
  testing::internal::CaptureStdout();
  ASSERT_TRUE(target.load(dir.file(targetName).c_str()));
  testing::internal::GetCapturedStdout();
  std::vector<std::string> texts;
  std::ofstream seeds(dir.file("seeds.txt"));
  for (const auto& boxes : programs) {
    texts.push_back(evopic::boxesProgram(target, boxes));
    seeds << texts.back() << '\n';
  }
  seeds.close();

  Parameter p = testsupport::runParameters(dir, targetName);
  p.setGreatnessWeight(1.0);  // so that a perfect copy scores finitely
  p.setStoredProgramSeeds(static_cast<uint32_t>(programs.size()));
  p.setSeedProgramFile(dir.file("seeds.txt").c_str());
  p.setPopulationSize(100);
  testing::internal::CaptureStdout();
  {
    Environment run(p, 5);
    run.init();
    const auto& population = run.getPopulation();
    ASSERT_EQ(population.size(), programs.size());
    for (size_t i = 0; i < programs.size(); ++i) {
      SCOPED_TRACE(texts[i]);
      EXPECT_EQ(testsupport::textOf(*population[i]->program), texts[i]);
      uint64_t distance = target.distanceTo(*paint(target, programs[i]));
      double greatness = population[i]->program->getGreatness();
      EXPECT_EQ(population[i]->goodness, 1000000.0 / (static_cast<double>(distance) + greatness));
    }
  }
  testing::internal::GetCapturedStdout();
}

TEST(Starters, EveryKindReadsBackAndScoresAsItsBoxes) {
  RunDir dir;
  std::vector<Pixel> pixels;
  for (uint8_t i = 0; i < 35; ++i) {
    pixels.push_back({static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i < 12 ? 200 : 30),
                      static_cast<uint8_t>((i % 5) * 50)});
  }
  testsupport::writeBmp24(dir.file("target.bmp"), 5, 7, pixels);
  PicturMatrix target;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(target.load(dir.file("target.bmp").c_str()));
  testing::internal::GetCapturedStdout();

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
  testsupport::writeBmp24(dir.file("target.bmp"), 1, 4,
                              {{0, 1, 2}, {10, 1, 2}, {20, 1, 2}, {100, 1, 3}});
  PicturMatrix target;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(target.load(dir.file("target.bmp").c_str()));
  testing::internal::GetCapturedStdout();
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
  testsupport::writeBmp24(dir.file("wide.bmp"), 1, 2500,
                              std::vector<Pixel>(2500, {9, 8, 7}));
  PicturMatrix wide;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(wide.load(dir.file("wide.bmp").c_str()));
  testing::internal::GetCapturedStdout();
  auto flat = evopic::flatBoxes(wide, evopic::ColourStatistic::kMean);
  EXPECT_EQ(evopic::boxesProgram(wide, flat),
            "for(x1,{(0,0)},for(x2,{(0,999),(1000,1999),(2000,2499)},p((x1,x2),(9,8,7))))");
  expectReadBack(dir, "wide.bmp", {flat});

  std::ofstream(dir.file("target.btx")) << "3;4;\n0110\n1001\n1111\n";
  PicturMatrix btx;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(btx.load(dir.file("target.btx").c_str()));
  testing::internal::GetCapturedStdout();
  auto mean = evopic::flatBoxes(btx, evopic::ColourStatistic::kMean);
  EXPECT_EQ(evopic::boxesProgram(btx, mean), "for(x1,{(0,2)},for(x2,{(0,3)},p((x1,x2),(1))))");
  expectReadBack(dir, "target.btx", {mean, evopic::partitionBoxes(btx, 4)});
}

}  // namespace
