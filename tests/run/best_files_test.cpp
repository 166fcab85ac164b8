// New bests wait in memory before their files are written: at most an
// interval, always written at the end, never lost with their individual,
// and tried again when a write failed. The files a run ends with are those
// of writing every best at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run/Environment.h"
#include "tests/support/run_fixtures.h"

using evopic::testsupport::individual;
using evopic::testsupport::point;
using evopic::testsupport::SeededRun;

namespace {

// The two best files as one text; empty where a file is missing.
std::string bestFiles(const SeededRun& bench) {
  std::string files;
  for (const char* name : {"best.txt", "best.bmp"}) {
    const std::string path = bench.dir().file(name);
    files += (std::filesystem::exists(path) ? evopic::testsupport::readFile(path) : "") + "|";
  }
  return files;
}

// Three drawn bests of different pictures (a point, a loop, a function),
// then one over the time limit (time need 121 > 120 on the 2 x 2 target),
// which has a line but no picture.
void admitBests(Environment& run) {
  const char* const texts[] = {
      "p((0,0),(255,255,255))",
      "for(x1,{(0,1)},conc(p((x1,1),(0,0,200)),p((1,x1),(90,90,90))))",
      "fun(x1,{(1,1,1)},p((x1,x1),(3,x1,5)))",
      "for(x1,{(0,99)},p((x1,0),(9,9,9)))",
  };
  unsigned ident = 0;
  for (const char* text : texts) {
    ++ident;
    ASSERT_TRUE(
        run.insertIndividual(individual(evopic::testsupport::programOf(text), ident, ident)));
  }
}

// The identifier in the last line of a best-program file.
std::string lastIdent(const std::string& lines) {
  const size_t at = lines.rfind(" idv : ");
  return at == std::string::npos ? "" : lines.substr(at + 7, lines.find('\n', at) - at - 7);
}

TEST(LazyBestFiles, TheEndWritesWhatWritingEveryBestAtOnceWrites) {
  for (const bool append : {false, true}) {
    SCOPED_TRACE(append);
    const auto adjust = [append](Parameter& p) { p.setAppendBestProgram(append); };
    SeededRun eager(adjust), lazy(adjust);
    eager.run().setBestFileInterval(0);
    lazy.run().setBestFileInterval(3600);
    admitBests(eager.run());
    admitBests(lazy.run());
    // The first best is written at once; the others wait.
    const std::string waiting = evopic::testsupport::readFile(lazy.dir().file("best.txt"));
    EXPECT_EQ(lastIdent(waiting), "1");
    EXPECT_EQ(std::count(waiting.begin(), waiting.end(), '\n'), 1);
    EXPECT_TRUE(lazy.run().writeBestFiles());
    EXPECT_EQ(bestFiles(lazy), bestFiles(eager));
    const std::string lines = evopic::testsupport::readFile(lazy.dir().file("best.txt"));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), append ? 4 : 1) << lines;
    EXPECT_EQ(lastIdent(lines), "4");
    // Nothing waits any more.
    const std::string written = bestFiles(lazy);
    EXPECT_TRUE(lazy.run().writeBestFiles());
    EXPECT_EQ(bestFiles(lazy), written);
  }
}

TEST(LazyBestFiles, AWaitingBestIsWrittenAtTheFirstStepBoundaryPastTheInterval) {
  SeededRun bench([](Parameter& p) {
    p.setOperationWeight(0, 1);
    p.setMaxIndividuals(100);
    p.setTargetGoodness(1e9);
  });
  Environment& run = bench.run();
  run.setBestFileInterval(0.3);
  ASSERT_TRUE(run.insertIndividual(individual(point({0, 0}, {1, 2, 3}), 1, 1)));
  ASSERT_TRUE(run.insertIndividual(individual(point({1, 0}, {1, 2, 3}), 2, 2)));
  // A stretch of no steps ends at a step boundary of a run that goes on.
  run.breedUntil(run.getCreationCounter());
  EXPECT_EQ(lastIdent(evopic::testsupport::readFile(bench.dir().file("best.txt"))), "1");
  std::this_thread::sleep_for(std::chrono::milliseconds(350));
  run.breedUntil(run.getCreationCounter());
  EXPECT_EQ(lastIdent(evopic::testsupport::readFile(bench.dir().file("best.txt"))), "2");
}

// Without an elite the newest best may be erased before it is written.
TEST(LazyBestFiles, AWaitingBestOutlivesItsIndividual) {
  SeededRun bench([](Parameter& p) {
    p.setPopulationSize(1);
    p.setEliteCount(0);
  });
  Environment& run = bench.run();
  run.setBestFileInterval(3600);
  ASSERT_TRUE(run.insertIndividual(individual(point({0, 0}, {1, 2, 3}), 1, 1)));
  ASSERT_TRUE(run.insertIndividual(individual(point({1, 1}, {7, 8, 9}), 2, 2)));
  // The inverse goodness sum is 1.5: a draw of 1.35 passes the first.
  run.scriptDraws({0.9L});
  run.eraseIndividual();
  ASSERT_EQ(run.getNumberOfIndividuals(), 1u);
  ASSERT_EQ(run.getPopulation()[0]->ident, 1u);
  EXPECT_TRUE(run.writeBestFiles());
  const std::string line = evopic::testsupport::readFile(bench.dir().file("best.txt"));
  EXPECT_EQ(line.rfind("p((1,1),(7,8,9));goodness : 2 ", 0), 0u) << line;
}

// A best that cannot be written waits, and every later write tries it again;
// until one succeeds, the run says which best each file holds.
TEST(LazyBestFiles, ABestThatCannotBeWrittenIsTriedAgain) {
  // The best files go into a folder that is not there yet.
  SeededRun bench([](Parameter& p) {
    const std::string later =
        std::filesystem::path(p.targetPictureFile()).parent_path().string() + "/later";
    p.setBestPictureFile((later + "/best.bmp").c_str());
    p.setBestProgramFile((later + "/best.txt").c_str());
  });
  const std::string folder = bench.dir().file("later");
  Environment& run = bench.run();
  evopic::testsupport::WarningRecorder warnings;
  run.setObserver(&warnings);
  run.setBestFileInterval(3600);
  ASSERT_TRUE(run.insertIndividual(individual(point({0, 0}, {1, 2, 3}), 1, 1)));
  ASSERT_TRUE(run.insertIndividual(individual(point({1, 0}, {4, 5, 6}), 2, 2)));
  EXPECT_FALSE(run.writeBestFiles());
  EXPECT_FALSE(run.writeBestFiles());
  const std::string reason = " (No such file or directory); it holds an older ";
  EXPECT_EQ(run.unwrittenBests(),
            (std::vector<std::string>{
                "the best picture file " + folder +
                    "/best.bmp could not be written with the picture of individual 2" + reason +
                    "picture, or none",
                "the best program file " + folder +
                    "/best.txt could not be written with the program of individual 2" + reason +
                    "program, or none"}));
  EXPECT_EQ(warnings.warnings, "cannot write the best picture file " + folder +
                                   "/best.bmp: No such file or directory\n"
                                   "cannot write the best program file " +
                                   folder + "/best.txt: No such file or directory\n");
  std::filesystem::create_directory(folder);
  EXPECT_TRUE(run.writeBestFiles());
  EXPECT_TRUE(run.unwrittenBests().empty());
  EXPECT_FALSE(run.lostEveryBest());
  EXPECT_EQ(lastIdent(evopic::testsupport::readFile(folder + "/best.txt")), "2");
  EXPECT_TRUE(std::filesystem::exists(folder + "/best.bmp"));
  run.setObserver(nullptr);
}

}  // namespace
