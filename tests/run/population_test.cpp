// The population: selection, the elite list, erasure, duplicates, the best
// files and the traces.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

#include "picture/PicturMatrix.h"
#include "tests/support/run_fixtures.h"

using evopic::testsupport::individual;
using evopic::testsupport::point;
using evopic::testsupport::readFile;
using evopic::testsupport::SeededRun;

namespace {

// Admits one distinct one-point program per goodness value, in order.
void admit(Environment& run, const std::vector<double>& goodness) {
  // Position and colour come from the current population size, so the programs stay distinct only
  // while nothing is erased between admissions. The first is p((0,0),(0,0,0)) with number 1, the
  // second p((1,0),(1,1,1)) with number 2.
  for (double g : goodness) {
    const int k = static_cast<int>(run.getPopulation().size());
    // A failed assertion returns from this helper alone: the remaining values are skipped, but the
    // calling test goes on.
    ASSERT_TRUE(run.insertIndividual(individual(point({k, 0}, {k, k, k}), g, k + 1)));
  }
}

std::vector<double> goodnessOf(const Environment& run) {
  std::vector<double> values;
  for (const Individual* i : run.getPopulation()) values.push_back(i->goodness);
  return values;
}

// The next draw the run would make, when a sentinel was queued last.
constexpr long double kSentinel = 0.314159L;
// Uses up one draw, so it can be asked only once per script. A run that drew too little hands out
// an earlier scripted number here, and one that drew too much has already taken the sentinel.
bool onlySentinelLeft(const Environment& run) {
  return static_cast<double>(run.getRandom(1)) == static_cast<double>(kSentinel);
}

// The draw is scaled by the goodness sum and each goodness is subtracted in turn until nothing
// positive is left. With goodness 1 and 3, a draw of 1 becomes 4 - 1 - 3 = 0 and ends on the
// second; 1.5 becomes 6 and still leaves 2, so the last individual has to be the fallback.
TEST(SelectIndividual, WalksTheGoodnessInAdmissionOrder) {
  struct Case {
    long double fraction;  // of the goodness sum 4
    size_t expected;
  };
  const Case cases[] = {
      {2.5L / 4, 1},                     // 2.5 - 1 = 1.5 > 0, 1.5 - 3 <= 0
      {1.0L / 4, 0},                     // reaches exactly 0 at the first
      {0, 0},        {1, 1}, {1.5L, 1},  // a draw beyond the sum (rounding drift) takes the last
  };
  SeededRun bench;
  Environment& run = bench.run();
  admit(run, {1, 3});
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.fraction));
    // One number for the selection and then the sentinel: a selection that draws twice, or not at
    // all, fails the check below.
    run.scriptDraws({c.fraction, kSentinel});
    EXPECT_EQ(run.selectIndividual(), run.getPopulation()[c.expected]);
    EXPECT_TRUE(onlySentinelLeft(run));
  }
}

// With nothing to choose from, the result is null and the random sequence stays where it was, so a
// call on an empty population does not shift later draws.
TEST(SelectIndividual, EmptyPopulationDrawsNothing) {
  SeededRun bench;
  bench.run().scriptDraws({kSentinel});
  EXPECT_EQ(bench.run().selectIndividual(), nullptr);
  EXPECT_TRUE(onlySentinelLeft(bench.run()));
}

TEST(EliteList, KeepsTheBestValuesAboveAThresholdThatNeverFalls) {
  SeededRun bench([](Parameter& p) { p.setEliteCount(1); });
  Environment& run = bench.run();
  // Row i is the list after the first i + 1 values, in ascending order whatever the order of
  // admission. The 6 is sorted in between 5 and 7, and the 8 pushes out the 5.
  const std::vector<std::vector<double>> expected = {{5}, {5, 7}, {5, 6, 7}, {6, 7, 8}};
  const double values[] = {5, 7, 6, 8};
  for (size_t i = 0; i < 4; ++i) {
    admit(run, {values[i]});
    EXPECT_EQ(run.getEliteList(), expected[i]) << "after " << values[i];
  }
  // A value at or below the threshold leaves the list alone.
  admit(run, {6});
  // The program itself did enter the population, as admit asserts; only the list ignores its
  // goodness, which equals the lowest entry.
  EXPECT_EQ(run.getEliteList(), expected[3]);
}

// An elite count of 0.5 switches the list off altogether; it is not rounded up to one protected
// individual.
TEST(EliteList, IsNotKeptBelowAnEliteCountOfOne) {
  SeededRun bench([](Parameter& p) { p.setEliteCount(0.5); });
  admit(bench.run(), {5, 7});
  EXPECT_TRUE(bench.run().getEliteList().empty());
}

// Elite values (6, 7, 8) protect 7 and 8. The population size is lowered
// after the start, so that the protected individuals alone exceed it: the
// erasure must then stop without drawing again.
TEST(EraseIndividual, SparesTheEliteAndStopsWhenOnlyTheEliteIsLeft) {
  SeededRun bench([](Parameter& p) { p.setEliteCount(1); });
  Environment& run = bench.run();
  admit(run, {5, 7, 6, 8});
  // The limit changes on the live run, after all four are in. Two protected individuals then face
  // a limit of 1, which erasure cannot reach.
  bench.adjust([](Parameter& p) { p.setPopulationSize(1); });
  // 0 takes the first (5); then 0 takes 7 (spared), the whole sum takes the
  // last, 8 (spared), and half of 1/7 + 1/6 + 1/8 lands on 6.
  run.scriptDraws({0, 0, 1, 0.5L, kSentinel});
  run.eraseIndividual();
  // The survivors keep their order of admission, on which the walk of a later selection depends.
  EXPECT_EQ(goodnessOf(run), (std::vector<double>{7, 8}));
  EXPECT_TRUE(onlySentinelLeft(run));
  // Both running sums must follow each erasure, because the draws are scaled by them; a stale sum
  // would shift the odds.
  EXPECT_EQ(run.getGoodnessSum(), 15);
  EXPECT_NEAR(static_cast<double>(run.getInverseGoodnessSum()), 1.0 / 7 + 1.0 / 8, 1e-15);
}

// Uses the run's own generator instead of scripted draws, and counts how often the weaker of two
// individuals goes. Each trial starts with both present and erases down to the limit of 1.
TEST(EraseIndividual, ErasesInInverseProportionToGoodness) {
  SeededRun bench([](Parameter& p) { p.setPopulationSize(1); });
  Environment& run = bench.run();
  constexpr int kTrials = 4000;
  int weakErased = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    // Put back whichever of the two was erased last time.
    const bool weakPresent =
        run.getPopulation().size() == 1 && run.getPopulation()[0]->goodness == 1;
    // In the first trial the population is empty, so both flags are false and both programs are
    // inserted. Later just one is missing, and it joins behind the survivor, so the pair occurs in
    // either order.
    const bool strongPresent =
        run.getPopulation().size() == 1 && run.getPopulation()[0]->goodness == 3;
    if (!weakPresent) run.insertIndividual(individual(point({0, 0}, {1, 1, 1}), 1, 1));
    if (!strongPresent) run.insertIndividual(individual(point({1, 1}, {3, 3, 3}), 3, 2));
    // The return values of the insertions are not looked at, so this check catches a refused one
    // before it can distort the count.
    ASSERT_EQ(run.getNumberOfIndividuals(), 2u);
    run.eraseIndividual();
    ASSERT_EQ(run.getNumberOfIndividuals(), 1u);
    // If the individual with goodness 3 is left, the one with goodness 1 was erased.
    if (run.getPopulation()[0]->goodness == 3) ++weakErased;
  }
  // (1/1) / (1/1 + 1/3) = 0.75; five standard deviations are about 0.034.
  EXPECT_NEAR(weakErased / static_cast<double>(kTrials), 0.75, 0.035);
}

// A refused program must leave no mark on the run apart from its trace: the counter, both sums and
// the best-program file are compared with their values from before the attempt.
TEST(InsertObject, RefusesDuplicatesAndStepsTheCounterBack) {
  SeededRun bench([](Parameter& p) {
    p.setTraceInsert(true);
    p.setTraceCounter(true);
  });
  Environment& run = bench.run();
  EXPECT_TRUE(run.insertObject(point({0, 0}, {255, 255, 255})));
  EXPECT_TRUE(run.insertObject(point({1, 1}, {1, 2, 3})));
  const long double sum = run.getGoodnessSum(), inverse = run.getInverseGoodnessSum();
  const std::string bestLines = readFile(bench.dir().file("best.txt"));

  // Drops the traces of the two accepted programs, so that the next log holds only the refused
  // one.
  bench.takeLog();
  EXPECT_FALSE(run.insertObject(point({0, 0}, {255, 255, 255})));
  const std::string log = bench.takeLog();
  // The traces of the refused program come first, with the number it held.
  EXPECT_EQ(log, "insertIndividual  3 good: 2127.66 idv : p((0,0),(255,255,255))\n3\n");
  // The refused program was traced as number 3, but the counter is back at 2, so the number is
  // free again.
  EXPECT_EQ(run.getCreationCounter(), 2u);
  EXPECT_EQ(run.getGoodnessSum(), sum);
  EXPECT_EQ(run.getInverseGoodnessSum(), inverse);
  EXPECT_EQ(readFile(bench.dir().file("best.txt")), bestLines);

  // The next accepted program gets the freed number 3, which keeps the identifiers without a gap.
  EXPECT_TRUE(run.insertObject(point({1, 0}, {7, 7, 7})));
  std::vector<unsigned> idents;
  for (const Individual* i : run.getPopulation()) idents.push_back(i->ident);
  EXPECT_EQ(idents, (std::vector<unsigned>{1, 2, 3}));
}

TEST(BestFiles, WriteTheRenderingAndTheExactProgramLine) {
  SeededRun bench;
  Environment& run = bench.run();
  EXPECT_TRUE(run.insertObject(point({0, 0}, {255, 255, 255})));
  // The white point matches one target cell. The cells (0,0,200) and (90,90,90) stay uncovered and
  // the fourth is black anyway, so the distance is 200 + 3 * 90 = 470.
  EXPECT_EQ(readFile(bench.dir().file("best.txt")),
            "p((0,0),(255,255,255));goodness : 2127.66 distance to original : 470"
            " time need : 6 greatness : 6 idv : 1\n");

  PicturMatrix best(bench.dir().file("best.bmp").c_str());
  // Reads one cell of the saved picture. The returned Color belongs to the caller, hence the
  // unique_ptr, and its components are numbered from 1.
  const auto colourAt = [&best](uint32_t row, uint32_t column) {
    uint32_t at[4] = {row, column, 0, 0};
    std::unique_ptr<Color> colour(best.getColorOrBackground(at));
    return std::vector<int>{colour->getValue(1), colour->getValue(2), colour->getValue(3)};
  };
  const std::vector<int> white = {255, 255, 255}, black = {0, 0, 0};
  EXPECT_EQ(colourAt(0, 0), white);
  EXPECT_EQ(colourAt(0, 1), black);
  // The target is grey here, so black shows that the file holds the program's own drawing and not
  // the target.
  EXPECT_EQ(colourAt(1, 1), black);
}

TEST(BestFiles, AppendOrRewriteOnlyForStrictlyBetterPrograms) {
  struct Case {
    bool append;
    std::vector<double> goodness;
    unsigned lines;
  };
  const Case cases[] = {
      {false, {1, 2, 3}, 1},
      {true, {1, 2, 3}, 3},
      {true, {2, 1, 2}, 1},  // lower or equal goodness is not a new best
  };
  for (const Case& c : cases) {
    SeededRun bench([&c](Parameter& p) { p.setAppendBestProgram(c.append); });
    admit(bench.run(), c.goodness);
    bench.run().writeBestFiles();
    const std::string lines = readFile(bench.dir().file("best.txt"));
    EXPECT_EQ(static_cast<unsigned>(std::count(lines.begin(), lines.end(), '\n')), c.lines);
    // Appending keeps the first best, number 1, in the file. Rewriting leaves only the latest
    // best, number 3 of the three rising values.
    EXPECT_NE(lines.find(" idv : " + std::to_string(c.append ? 1 : 3) + "\n"), std::string::npos)
        << lines;
  }
}

// A program over the time limit is admitted and may even be the best, but it is not drawn, so
// there is a program line and no picture.
TEST(BestFiles, ATooCostlyBestWritesOnlyItsLine) {
  SeededRun bench;
  std::vector<evopic::Slot> entries{evopic::Slot::head(2), {}, {}, evopic::Slot::head(118)};
  // The second vector gets 118 default slots, 122 slots in all. An ordinary point has seven slots
  // and a time need of 6; in the same way this one needs 121.
  entries.resize(4 + 118);
  evopic::Program costly;  // time need 121 > 120
  costly.append(evopic::NodeKind::kPoint, entries.data(), static_cast<uint32_t>(entries.size()), 2);
  ASSERT_TRUE(bench.run().insertObject(std::move(costly)));
  EXPECT_FALSE(std::filesystem::exists(bench.dir().file("best.bmp")));
  const std::string line = readFile(bench.dir().file("best.txt"));
  EXPECT_NE(
      line.find(";goodness : 1e-10 distance to original : 1235 time need : 121 greatness : 121"
                " idv : 1\n"),
      std::string::npos)
      << line;
}

// A program offered by insertObject was just scored and its drawing is still
// on the canvas; one handed to insertIndividual is measured again. Both write
// the same files.
TEST(BestFiles, AFreshScoreWritesWhatMeasuringAgainWrites) {
  const char* const programs[] = {
      "p((0,0),(255,255,255))", "for(x1,{(0,1)},conc(p((x1,1),(0,0,200)),p((1,x1),(90,90,90))))",
      "fun(x1,{(1,1,1)},p((x1,x1),(3,x1,5)))",
      "for(x1,{(0,99)},p((x1,0),(9,9,9)))",  // over the time limit: not drawn
  };
  for (const char* text : programs) {
    SCOPED_TRACE(text);
    std::string files[2];
    // Pass 0 hands over a program with its goodness, pass 1 offers it unscored. Each pass has a
    // new run, so neither sees the other's canvas or files.
    for (int fresh = 0; fresh < 2; ++fresh) {
      SeededRun bench;
      Environment& run = bench.run();
      evopic::Program program = evopic::testsupport::programOf(text);
      if (fresh == 1) {
        EXPECT_TRUE(run.insertObject(std::move(program)));
      } else {
        const double goodness = run.getGoodness(program);
        // Another drawing on the canvas, so a stale canvas would show.
        run.getGoodness(point({1, 1}, {1, 2, 3}));
        // The number 1 is what insertObject gives the first program of a new run; with another one
        // the program lines would differ.
        EXPECT_TRUE(run.insertIndividual(individual(std::move(program), goodness, 1)));
      }
      files[fresh] =
          readFile(bench.dir().file("best.txt")) + "|" + readFile(bench.dir().file("best.bmp"));
    }
    EXPECT_EQ(files[1], files[0]);
    // The bar separates the two files, so a match also proves that the program file ends after
    // this one line.
    EXPECT_NE(files[1].find(" idv : 1\n|"), std::string::npos) << files[1];
  }
}

TEST(BestFiles, UnwritableOrUnnamedFilesWarnOnceAndTheRunGoesOn) {
  struct Case {
    const char* picture;
    const char* program;
    const char* warnings;
    // True only when named files cannot be written. Leaving the names empty is a choice and does
    // not count as a loss.
    bool lost;  // nothing could be saved
  };
  const Case cases[] = {
      {"/nonexistent-evopic/best.bmp", "/nonexistent-evopic/best.txt",
       "cannot write the best picture file /nonexistent-evopic/best.bmp: No such file or "
       "directory\n"
       "cannot write the best program file /nonexistent-evopic/best.txt: No such file or "
       "directory\n",
       true},
      {"", "",
       "no best picture file is named; best pictures are not written\n"
       "no best program file is named; best programs are not written\n",
       false},
  };
  for (const Case& c : cases) {
    SeededRun bench([&c](Parameter& p) {
      p.setBestPictureFile(c.picture);
      p.setBestProgramFile(c.program);
    });
    evopic::testsupport::WarningRecorder recorder;
    // Attached before the first admission, because the warnings come with the first attempt to
    // write and are not repeated.
    bench.run().setObserver(&recorder);
    testing::internal::CaptureStderr();
    // Three rising values make three new bests, yet each file may be warned of only once.
    admit(bench.run(), {1, 2, 3});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the run prints nothing itself";
    EXPECT_EQ(recorder.warnings, c.warnings);
    EXPECT_EQ(bench.run().lostEveryBest(), c.lost);
    EXPECT_EQ(bench.run().getNumberOfIndividuals(), 3u);
    EXPECT_EQ(bench.run().getBestGoodness(), 3);
  }
}

TEST(EraseIndividual, TracesEachCallAndEachErasure) {
  SeededRun bench([](Parameter& p) {
    p.setTraceErase(true);
    p.setPopulationSize(1);
  });
  Environment& run = bench.run();
  admit(run, {2, 4});
  // One draw is enough: 0 takes the first individual, goodness 2 and number 1. The second call
  // finds a population of 1 that is not above the limit, so it writes its trace line and erases
  // nothing.
  run.scriptDraws({0});
  bench.takeLog();
  run.eraseIndividual();
  run.eraseIndividual();
  EXPECT_EQ(bench.takeLog(),
            "erase individual  best good : 4 noi: 2 >? 1\n"
            " idv : p((0,0),(0,0,0))\n"
            " idv ident : 1\n"
            "erase individual  best good : 4 noi: 1 >? 1\n");
}

}  // namespace
