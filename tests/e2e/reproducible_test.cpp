// A run is determined by its seed, the start second unless the parameter
// file sets one: two runs under the same frozen clock write the same log and
// the same files, and the command that the seed line offers repeats a run.
// On a terminal the run adds its seed line and progress on standard error
// and leaves standard output as it was.
//
// The clock is set with faketime (Debian's faketime package); without it the
// tests are skipped.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>

#include "app/progress.h"
#include "config/parameter.h"
#include "run/Environment.h"
#include "tests/support/command_run.h"
#include "tests/support/run_fixtures.h"

namespace {

using evopic::testsupport::CommandResult;
using evopic::testsupport::faketimeStamp;
using evopic::testsupport::haveCommand;
using evopic::testsupport::preloadFriendly;
using evopic::testsupport::ScratchDir;

constexpr uint32_t kSeed = 1700000000;

// A small run with every operator and every trace, so that any drift between
// two runs shows in the log; seed 0 seeds it from the clock.
void prepareRun(const ScratchDir& dir, uint32_t seed = 0) {
  evopic::testsupport::writeGradedTarget(dir.file("target.bmp"));
  Parameter p = evopic::testsupport::evolvingRunParameters(15, 300);
  p.setWholePictureSeeds(1);
  for (unsigned k = 0; k < Parameter::kOperations; ++k) p.setOperationWeight(k, 1.0);
  evopic::testsupport::setEveryTrace(p);
  p.setAppendBestProgram(true);
  p.setSeed(seed);
  evopic::testsupport::writeParameterFile(dir, "run.par", p);
}

CommandResult runFrozen(const ScratchDir& dir, uint32_t second) {
  return evopic::testsupport::runIn(dir, "sh",
                                    "-c \"" + preloadFriendly() + "faketime -f '" +
                                        faketimeStamp(second) + "' '" + EVOPIC_BINARY +
                                        "' run.par\"");
}

class Reproducible : public testing::Test {
 protected:
  void SetUp() override {
    if (!haveCommand("faketime")) {
      GTEST_SKIP() << "faketime is not installed (apt-get install faketime); "
                      "the reproducibility of runs is not checked";
    }
  }
};

TEST_F(Reproducible, TheSameStartSecondGivesTheSameLogAndFiles) {
  ScratchDir first("repro_a"), second("repro_b"), later("repro_c");
  for (const ScratchDir* dir : {&first, &second, &later}) prepareRun(*dir);
  CommandResult a = runFrozen(first, kSeed);
  CommandResult b = runFrozen(second, kSeed);
  CommandResult c = runFrozen(later, kSeed + 1);
  for (const CommandResult* r : {&a, &b, &c}) ASSERT_EQ(r->status, 0) << r->err;
  ASSERT_NE(a.out.find("insertIndividual"), std::string::npos) << "the traces are missing";
  EXPECT_TRUE(a.out == b.out) << "the logs differ";
  for (const char* file : {"best.txt", "best.bmp"}) {
    SCOPED_TRACE(file);
    EXPECT_FALSE(first.read(file).empty());
    EXPECT_TRUE(first.read(file) == second.read(file));
  }
  EXPECT_FALSE(first.read("best.txt") == later.read("best.txt"))
      << "a run one second later bred the same programs: the clock does not seed the run";
}

TEST_F(Reproducible, TheSeedLineRepeatsTheRun) {
  std::string line = RunProgress::formatSeedLine(kSeed, EVOPIC_BINARY, "run.par");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(line, m, std::regex("^evopic: seed 1700000000 .*: (faketime .*)$")))
      << line;
  ScratchDir original("repro_orig"), repeated("repro_again");
  prepareRun(original);
  prepareRun(repeated);
  ASSERT_EQ(runFrozen(original, kSeed).status, 0);
  // The repeat lets the clock run from the start second, as a user's would.
  CommandResult again = evopic::testsupport::runIn(
      repeated, "sh", "-c \"" + preloadFriendly() + std::string(m[1]) + "\"");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(original.read("best.txt") == repeated.read("best.txt"));
  EXPECT_TRUE(original.read("best.bmp") == repeated.read("best.bmp"));
}

// A seed in the parameter file takes the clock's place: whatever second the
// run starts in, it breeds what a run seeded from that second breeds.
TEST_F(Reproducible, TheSeedEntryFixesTheRunWhateverTheClock) {
  ScratchDir clock("repro_clock"), early("repro_early"), late("repro_late");
  prepareRun(clock);
  prepareRun(early, kSeed);
  prepareRun(late, kSeed);
  CommandResult reference = runFrozen(clock, kSeed);
  CommandResult a = runFrozen(early, kSeed - 3600);
  CommandResult b = runFrozen(late, kSeed + 86400);
  for (const CommandResult* r : {&reference, &a, &b}) ASSERT_EQ(r->status, 0) << r->err;
  for (const ScratchDir* dir : {&early, &late}) {
    EXPECT_FALSE(dir->read("best.txt").empty());
    EXPECT_TRUE(dir->read("best.txt") == clock.read("best.txt"));
    EXPECT_TRUE(dir->read("best.bmp") == clock.read("best.bmp"));
  }
  // The log differs from the reference only in its clock lines.
  const auto withoutClock = [](const std::string& log) {
    return std::regex_replace(log, std::regex("(start|end) time :[^\n]*"), "");
  };
  EXPECT_TRUE(withoutClock(a.out) == withoutClock(reference.out));
  EXPECT_NE(RunProgress::formatSeedLine(kSeed, "evopic", "run.par", true)
                .find("(set in the parameter file); to repeat the run: evopic run.par"),
            std::string::npos);
}

TEST_F(Reproducible, ATerminalGetsTheSeedAndProgressButTheLogStaysTheSame) {
  if (!haveCommand("script")) GTEST_SKIP() << "script (util-linux) is not installed";
  ScratchDir plain("repro_plain"), terminal("repro_tty");
  prepareRun(plain);
  prepareRun(terminal);
  CommandResult reference = runFrozen(plain, kSeed);
  ASSERT_EQ(reference.status, 0);
  EXPECT_EQ(evopic::testsupport::withoutEndNote(reference.err), "")
      << "no terminal, nothing on standard error but why the run ended";
  // script gives the run a terminal; its log still goes to a file. The
  // steady clock runs, so that progress can be drawn.
  std::string inner = preloadFriendly() + "FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f '" +
                      faketimeStamp(kSeed) + "' '" + EVOPIC_BINARY + "' run.par >log.txt";
  CommandResult shown =
      evopic::testsupport::runIn(terminal, "script", "-qec \"" + inner + "\" /dev/null");
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_TRUE(terminal.read("log.txt") == reference.out) << "the log changed on a terminal";
  EXPECT_NE(shown.out.find("evopic: seed " + std::to_string(kSeed) + " "), std::string::npos)
      << shown.out;
  // Whatever progress was drawn has been wiped by the end.
  size_t lastProgress = shown.out.rfind("/s  best ");
  if (lastProgress != std::string::npos) {
    EXPECT_NE(shown.out.find("\r\033[K", lastProgress), std::string::npos);
  }
}

}  // namespace

// A run in batches depends on its seed and its batch, never on the threads
// that breed it: the same log, traces and all, and the same files with one,
// two and eight threads. One thread without --batch, or --threads 1, is the
// one-at-a-time run that a run without either option is.
TEST(Batches, TheSeedAndTheBatchDecideTheRunNotTheThreads) {
  const auto withoutClock = [](const std::string& log) {
    return std::regex_replace(log, std::regex("(start|end) time :[^\n]*"), "");
  };
  struct Outcome {
    std::string log, program, picture;
  };
  const auto run = [&](const std::string& options) {
    ScratchDir dir("batch_run");
    prepareRun(dir, kSeed);
    const CommandResult r = evopic::testsupport::runIn(dir, EVOPIC_BINARY, "run.par " + options);
    EXPECT_EQ(r.status, 0) << options << ": " << r.err;
    return Outcome{withoutClock(r.out), dir.read("best.txt"), dir.read("best.bmp")};
  };
  const Outcome plain = run("");
  ASSERT_NE(plain.log.find("insertIndividual"), std::string::npos) << "the traces are missing";
  const Outcome one = run("--threads 1");
  EXPECT_TRUE(one.log == plain.log);
  EXPECT_TRUE(one.program == plain.program && one.picture == plain.picture);
  const Outcome batched = run("--batch 8 --threads 1");
  EXPECT_FALSE(batched.log == plain.log) << "--batch 8 bred as the one-at-a-time run does";
  for (const char* threads : {"2", "8"}) {
    SCOPED_TRACE(threads);
    const Outcome other = run(std::string("--batch 8 --threads ") + threads);
    EXPECT_TRUE(other.log == batched.log);
    EXPECT_TRUE(other.program == batched.program);
    EXPECT_TRUE(other.picture == batched.picture);
  }
}
