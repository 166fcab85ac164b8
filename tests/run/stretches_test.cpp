// What a run offers to whoever drives it in stretches and lets it meet other
// runs: breeding up to a count, its best programs as text, programs offered
// as text, and best files written under a folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run/Environment.h"
#include "tests/support/run_fixtures.h"

namespace {

using evopic::testsupport::SeededRun;

// Settings for a run that ends by count: the goodness target of 1e30 is far out of reach, so the
// limit of 90 individuals stops it. Every operation gets an equal share of the weight, so the
// comparison of runs leaves none out.
void evolving(Parameter& p) {
  p.setRandomPointSeeds(6);
  p.setMaxIndividuals(90);
  p.setTargetGoodness(1e30);
  p.setGreatnessWeight(0.01);
  p.setAppendBestProgram(true);
  for (unsigned k = 0; k < Parameter::kOperations; ++k) {
    p.setOperationWeight(k, 1.0 / Parameter::kOperations);
  }
  evopic::testsupport::setEveryTrace(p);
}

// What two runs must share to count as the same: the whole log, the text of the best program file
// and the number of individuals created.
struct Outcome {
  std::string log, bestProgram;
  unsigned created;
};

// A run driven by start(), or by init() and breedUntil() in stretches of
// the given length.
Outcome evolve(unsigned stretch) {
  SeededRun run(evolving);
  if (stretch == 0) {
    run.run().start();
  } else {
    run.run().init();
    while (run.run().canBreed()) {
      // breedUntil() takes an absolute count, not an increment, so each stretch is added to the
      // counter as it stands.
      const unsigned before = run.run().getCreationCounter();
      run.run().breedUntil(before + stretch);
      const unsigned after = run.run().getCreationCounter();
      // A stretch may fall short only when the run has ended. If the counter is 6 after init(),
      // stretches of 40 reach 46 and 86, and the third stops at 90 instead of 126.
      EXPECT_TRUE(after == before + stretch || !run.run().canBreed()) << before << " " << after;
    }
  }
  return {run.takeLog(), evopic::testsupport::readFile(run.dir().file("best.txt")),
          run.run().getCreationCounter()};
}

TEST(RunStretches, BreedingInStretchesIsTheSameRun) {
  const Outcome whole = evolve(0);
  EXPECT_EQ(whole.created, 90u);
  // The lengths cover single steps, stretches that end inside the run and one longer than the
  // whole run.
  for (unsigned stretch : {1u, 7u, 40u, 500u}) {
    SCOPED_TRACE(stretch);
    const Outcome stretched = evolve(stretch);
    // Compared as a bool, so a failure does not print both logs in full.
    EXPECT_TRUE(stretched.log == whole.log);
    EXPECT_EQ(stretched.bestProgram, whole.bestProgram);
    EXPECT_EQ(stretched.created, whole.created);
  }
}

TEST(RunStretches, CanBreedFollowsTheTerminalConditionAndTheParents) {
  struct Case {
    const char* name;
    unsigned seeds;
    double maxIndividuals;
    double operatorWeight;
    bool canBreed;
  };
  // Each later case changes one value of the first, so a wrong answer points to a single
  // condition.
  const Case cases[] = {
      {"breeds", 3, 100, 1, true},
      {"count reached", 3, 3, 1, false},
      {"no parent", 0, 100, 1, false},
      {"no operator", 3, 100, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeededRun run([&](Parameter& p) {
      p.setRandomPointSeeds(c.seeds);
      p.setMaxIndividuals(c.maxIndividuals);
      p.setTargetGoodness(1e30);
      p.setOperationWeight(0, c.operatorWeight);
    });
    run.run().init();
    EXPECT_EQ(run.run().canBreed(), c.canBreed);
  }
}

// Goodness 2, 5, 3, 5 must give the members at index 1, 3, 2: the two fives lead, and the lower
// ident goes first between them.
TEST(RunBestTexts, TheBestFirstAndTheOlderOfEquals) {
  SeededRun run;
  Environment& env = run.run();
  const struct {
    int row, red;
    double goodness;
  } members[] = {{0, 10, 2.0}, {1, 20, 5.0}, {0, 30, 3.0}, {1, 40, 5.0}};
  unsigned ident = 0;
  for (const auto& m : members) {
    // The checks below index the population by insertion order, so a refused member must end the
    // test here.
    ASSERT_TRUE(env.insertIndividual(evopic::testsupport::individual(
        evopic::testsupport::point({m.row, 0}, {m.red, 0, 0}), m.goodness, ++ident)));
  }
  const std::vector<std::string> best = env.bestTexts(3);
  ASSERT_EQ(best.size(), 3u);
  EXPECT_EQ(best[0], evopic::testsupport::textOf(env.getPopulation()[1]->program));
  EXPECT_EQ(best[1], evopic::testsupport::textOf(env.getPopulation()[3]->program));
  EXPECT_EQ(best[2], evopic::testsupport::textOf(env.getPopulation()[2]->program));
  // Asking for more than the population holds gives all of it, without padding.
  EXPECT_EQ(env.bestTexts(9).size(), 4u);
  EXPECT_TRUE(env.bestTexts(0).empty());
}

TEST(RunOfferTexts, ProgramsEnterAsFromASeedingFile) {
  SeededRun run;
  Environment& env = run.run();
  const std::string a = "p((0,1),(10,20,30))", b = "p((1,0),(40,50,60))";
  // The cases share one run and depend on their order: population is the running total after each,
  // and the second needs b from the first.
  struct Case {
    std::vector<std::string> texts;
    unsigned admitted;
    size_t population;
  };
  const Case cases[] = {
      {{a, "nonsense", b}, 2, 2},
      {{b, ""}, 0, 2},                    // a duplicate is refused
      {{"conc(p((0,0),(1,1,1))"}, 0, 2},  // cut off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.texts));
    EXPECT_EQ(env.offerTexts(c.texts), c.admitted);
    EXPECT_EQ(env.getPopulation().size(), c.population);
  }
  // Only the two admitted programs raise the counter; the refused texts leave it alone.
  EXPECT_EQ(env.getCreationCounter(), 2u);
  EXPECT_EQ(env.bestTexts(2).size(), 2u);
}

TEST(RunOutputFolder, RelativeBestFilesGoUnderIt) {
  evopic::testsupport::RunDir elsewhere;
  std::filesystem::create_directories(elsewhere.file("island"));
  for (bool relative : {true, false}) {
    SCOPED_TRACE(relative);
    SeededRun run([&](Parameter& p) {
      p.setBestPictureFile(relative ? "best.bmp" : elsewhere.file("absolute.bmp").c_str());
      p.setBestProgramFile(relative ? "best.txt" : elsewhere.file("absolute.txt").c_str());
    });
    // The folder must be set before the insertion, which is what writes the best files.
    run.run().setOutputFolder(elsewhere.file("island"));
    EXPECT_TRUE(run.run().insertObject(evopic::testsupport::point({0, 0}, {255, 255, 255})));
    // Both folders end in a separator because the file name is appended directly.
    const std::string folder = relative ? elsewhere.file("island/") : elsewhere.file("");
    const std::string stem = relative ? "best" : "absolute";
    EXPECT_TRUE(std::filesystem::exists(folder + stem + ".bmp"));
    EXPECT_NE(evopic::testsupport::readFile(folder + stem + ".txt").find("p((0,0)"),
              std::string::npos);
  }
  // The relative name must not also have been written to the working directory.
  EXPECT_FALSE(std::filesystem::exists("best.bmp"));
}

}  // namespace
