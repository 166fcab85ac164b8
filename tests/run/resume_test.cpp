// Exact resumption: a run broken off at random step boundaries, saved,
// destroyed and restored into a new run (once or several times, with work
// lost after a checkpoint as when the process is killed) ends with the same
// best picture, the same best-program file and the same whole state, byte
// for byte, as the same run without a break. For each of the nineteen
// operators, with seeding files and with whole-picture seeds.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "run/checkpoint.h"
#include "tests/support/run_fixtures.h"

namespace {

using evopic::testsupport::RunDir;

// Programs with loops and functions, so that the variable, function and area
// operators have something to work on from the first step.
constexpr const char* kSeedPrograms =
    "for(x1,{(0,3)},p((x1,2),(10,20,30)))\n"
    "fun(x1,{(2,3,1)},conc(p((x1,x1),(1,2,3)),p((1,1),(4,5,6))))\n"
    "for(x1,{(0,5)},for(x2,{(0,x1)},p((x1,x2),(90,90,x2))))\n"
    "conc(p((0,0),(255,0,0)),fun(x2,{(1,2,2)},p((x2,1),(0,x2,0))))\n";

// Changes the working directory for as long as it lives: a run names its
// files relative to where it runs, and two runs must share their parameters.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir) : previous_(getcwd(nullptr, 0)) {
    EXPECT_EQ(chdir(dir.c_str()), 0);
  }
  ~InDirectory() {
    EXPECT_EQ(chdir(previous_), 0);
    free(previous_);
  }

 private:
  char* previous_;
};

// Counts breeding steps over every piece of a run and raises the stop flag
// once the count reaches the next break.
struct StepCounter : RunObserver {
  volatile std::sig_atomic_t stop = 0;
  unsigned steps = 0;
  unsigned breakAt = 0;
  void step(unsigned, double, size_t) override {
    if (++steps >= breakAt) stop = 1;
  }
  void warning(const std::string&) override {}
};

// How a run breeds: the batch and the threads (1 and 1: one child at a time).
struct Batching {
  unsigned batch = 1;
  unsigned threads = 1;
};

std::unique_ptr<Environment> quietRun(const Parameter& p, int32_t seed, Batching b = {}) {
  auto run = std::make_unique<Environment>(p, seed, evopic::testsupport::droppedLog());
  run->setBatch(b.batch, b.threads);
  return run;
}

void quietEnd(std::unique_ptr<Environment>& run) { run.reset(); }

// Breeds until the counter's next break (or the run's end).
void breedTo(Environment& run, StepCounter& counter, unsigned breakAt, bool fresh) {
  counter.stop = counter.steps >= breakAt ? 1 : 0;
  counter.breakAt = breakAt;
  run.setObserver(&counter);
  run.setStopFlag(&counter.stop);
  if (fresh) {
    run.start();
  } else {
    run.resume();
  }
  run.setObserver(nullptr);
}

struct Outcome {
  std::string bestPicture, bestProgram, state;
};

Outcome outcomeOf(Environment& run, const RunDir& dir) {
  return {dir.read("best.bmp"), dir.read("best.txt"), evopic::formatCheckpoint(run.saveState())};
}

// The run in dir without a break, for steps breeding steps.
Outcome uninterrupted(const RunDir& dir, const Parameter& p, unsigned steps, Batching b = {}) {
  InDirectory here(dir.path());
  auto run = quietRun(p, 5, b);
  StepCounter counter;
  breedTo(*run, counter, steps, true);
  Outcome outcome = outcomeOf(*run, dir);
  quietEnd(run);
  return outcome;
}

// The same run broken off at each of breaks: saved, bred on for lost steps
// that a kill throws away, destroyed, and restored into a run of another seed.
Outcome interrupted(const RunDir& dir, const Parameter& p, unsigned steps,
                    const std::vector<unsigned>& breaks, unsigned lost, Batching b = {}) {
  InDirectory here(dir.path());
  auto run = quietRun(p, 5, b);
  StepCounter counter;
  bool fresh = true;
  for (unsigned at : breaks) {
    breedTo(*run, counter, at, fresh);
    fresh = false;
    const std::string checkpoint = evopic::formatCheckpoint(run->saveState());
    const unsigned saved = counter.steps;
    // A killed run never gets past the end the whole run reaches.
    breedTo(*run, counter, std::min(counter.steps + lost, steps), false);
    quietEnd(run);
    counter.steps = saved;
    // Restored onto other threads, which breed the same batches.
    b.threads = b.threads % 3 + 1;
    run = quietRun(p, 99, b);
    evopic::RunState state;
    std::string err;
    EXPECT_TRUE(evopic::parseCheckpoint(checkpoint, &state, &err)) << err;
    EXPECT_TRUE(run->restoreState(state, &err)) << err;
  }
  breedTo(*run, counter, steps, fresh);
  Outcome outcome = outcomeOf(*run, dir);
  quietEnd(run);
  return outcome;
}

// A 6 x 8 target of graded colours.
void writeTarget(const RunDir& dir) {
  evopic::testsupport::writeGradedTarget(dir.file("target.bmp"));
  dir.write("seeds.txt", kSeedPrograms);
}

// Operator k mostly, with a little of the operators that add points,
// functions and areas, so that every operator finds material.
Parameter operatorParameters(unsigned k) {
  Parameter p = evopic::testsupport::evolvingRunParameters(12, 1e9);
  p.setStoredProgramSeeds(4);
  p.setSeedProgramFile("seeds.txt");
  p.setAppendBestProgram(true);
  for (unsigned i = 0; i < Parameter::kOperations; ++i) p.setOperationWeight(i, 0);
  p.setOperationWeight(k, 0.7);
  p.setOperationWeight(9, p.operationWeight(9) + 0.1);
  p.setOperationWeight(10, p.operationWeight(10) + 0.1);
  p.setOperationWeight(17, p.operationWeight(17) + 0.1);
  return p;
}

struct ResumeCase {
  std::string name;
  Parameter parameters;
  unsigned steps;
};

std::vector<ResumeCase> resumeCases() {
  std::vector<ResumeCase> cases;
  for (unsigned k = 0; k < Parameter::kOperations; ++k) {
    cases.push_back({"Operation" + std::to_string(k), operatorParameters(k), 250});
  }
  Parameter whole = operatorParameters(5);
  whole.setWholePictureSeeds(2);
  whole.setStoredProgramSeeds(0);
  for (unsigned i = 0; i < Parameter::kOperations; ++i) whole.setOperationWeight(i, 1.0 / 19);
  cases.push_back({"WholePictureSeeds", whole, 250});
  Parameter rewritten = whole;
  rewritten.setStoredProgramSeeds(4);
  rewritten.setAppendBestProgram(false);
  rewritten.setEliteCount(0);
  cases.push_back({"AllOperatorsRewrittenBestFile", rewritten, 250});
  return cases;
}

TEST(Resume, BrokenOffAtRandomStepsEndsAsWithoutBreak) {
  std::mt19937 draw(20261215);
  for (const ResumeCase& c : resumeCases()) {
    SCOPED_TRACE(c.name);
    RunDir straight, broken;
    writeTarget(straight);
    writeTarget(broken);
    const Outcome expected = uninterrupted(straight, c.parameters, c.steps);
    ASSERT_FALSE(expected.bestProgram.empty());
    // One to three breaks at random steps, the first possibly before any.
    std::vector<unsigned> breaks;
    unsigned at = 0;
    for (int n = std::uniform_int_distribution<int>(1, 3)(draw); n > 0; --n) {
      at = std::uniform_int_distribution<unsigned>(at, c.steps - 1)(draw);
      breaks.push_back(at);
    }
    const unsigned lost = std::uniform_int_distribution<unsigned>(0, 40)(draw);
    const Outcome got = interrupted(broken, c.parameters, c.steps, breaks, lost);
    EXPECT_EQ(got.bestProgram, expected.bestProgram);
    EXPECT_TRUE(got.bestPicture == expected.bestPicture);
    EXPECT_EQ(got.state, expected.state);
  }
}

// A run in batches breaks off only between batches and goes on from there
// exactly, on any number of threads: the same files and state as the run
// without a break on one thread. Its checkpoint holds the batch, and a run
// in other batches refuses it.
TEST(Resume, InBatchesBrokenOffBetweenBatchesEndsAsWithoutBreak) {
  std::mt19937 draw(20261218);
  const std::vector<ResumeCase> all = resumeCases();
  for (const ResumeCase& c : {all[2], all[9], all[19], all[20]}) {
    SCOPED_TRACE(c.name);
    RunDir straight, broken;
    writeTarget(straight);
    writeTarget(broken);
    const Outcome expected = uninterrupted(straight, c.parameters, c.steps, {8, 1});
    ASSERT_NE(expected.state.find("\nbatch 8 "), std::string::npos);
    std::vector<unsigned> breaks;
    unsigned at = 0;
    for (int n = 0; n < 2; ++n) {
      at = std::uniform_int_distribution<unsigned>(at, c.steps - 1)(draw);
      breaks.push_back(at);
    }
    const unsigned lost = std::uniform_int_distribution<unsigned>(0, 40)(draw);
    const Outcome got = interrupted(broken, c.parameters, c.steps, breaks, lost, {8, 2});
    EXPECT_EQ(got.bestProgram, expected.bestProgram);
    EXPECT_TRUE(got.bestPicture == expected.bestPicture);
    EXPECT_EQ(got.state, expected.state);

    evopic::RunState state;
    std::string err;
    ASSERT_TRUE(evopic::parseCheckpoint(expected.state, &state, &err)) << err;
    InDirectory here(straight.path());
    for (const Batching other : {Batching{1, 1}, Batching{4, 2}}) {
      auto run = quietRun(c.parameters, 5, other);
      EXPECT_FALSE(run->restoreState(state, &err));
      EXPECT_NE(err.find("resume it with --batch 8"), std::string::npos) << err;
      quietEnd(run);
    }
  }
}

// The log of a piece of a run between the target's name, which construction
// writes, and the end lines, which destruction writes.
std::string middleOfLog(const std::string& log) {
  const size_t from = log.find("target.bmp") + std::string("target.bmp").size();
  const size_t to = log.rfind("end time :");
  EXPECT_NE(to, std::string::npos);
  return log.substr(from, to - from);
}

// With every trace on, the log of a run broken off and resumed differs from
// the log of the run without a break only in the start and end lines.
TEST(Resume, LogDiffersOnlyInTheLinesOfTheBreak) {
  RunDir straight, broken;
  writeTarget(straight);
  writeTarget(broken);
  Parameter p = resumeCases()[19].parameters;
  p.setStoredProgramSeeds(4);
  evopic::testsupport::setEveryTrace(p);
  const unsigned steps = 120;
  std::string expected;
  {
    InDirectory here(straight.path());
    evopic::testsupport::StringLog log;
    auto run = std::make_unique<Environment>(p, 5, log.log);
    StepCounter counter;
    breedTo(*run, counter, steps, true);
    run.reset();
    expected = middleOfLog(log.take());
  }
  InDirectory here(broken.path());
  std::string pieces;
  StepCounter counter;
  evopic::RunState state;
  for (unsigned at : {0u, 37u, 90u, steps}) {
    evopic::testsupport::StringLog log;
    auto run = std::make_unique<Environment>(p, at == 0 ? 5 : 77, log.log);
    std::string err;
    if (at != 0) {
      EXPECT_TRUE(run->restoreState(state, &err)) << err;
    }
    breedTo(*run, counter, at, at == 0);
    state = run->saveState();
    run.reset();
    pieces += middleOfLog(log.take());
  }
  EXPECT_GT(expected.size(), 1000u);
  EXPECT_TRUE(pieces == expected);
}

// Saving writes the programs' texts, which sets their variables: a run saved
// at every step must still be the run that is never saved.
TEST(Resume, SavingLeavesTheRunAsItWas) {
  RunDir straight, saved;
  writeTarget(straight);
  writeTarget(saved);
  const Parameter p = resumeCases()[19].parameters;
  const Outcome expected = uninterrupted(straight, p, 200);
  InDirectory here(saved.path());
  auto run = quietRun(p, 5);
  StepCounter counter;
  for (unsigned at = 1; at <= 200; ++at) {
    breedTo(*run, counter, at, at == 1);
    run->saveState();
  }
  const Outcome got = outcomeOf(*run, saved);
  quietEnd(run);
  EXPECT_EQ(got.bestProgram, expected.bestProgram);
  EXPECT_EQ(got.state, expected.state);
}

// How the programs of a population compare: equalValue of every pair, of
// each program with itself and with its copy, and each text. (A program is
// one array, so a copy can share no variable with its source.)
std::vector<std::string> comparisons(const Environment& run) {
  const std::vector<Individual*>& population = run.getPopulation();
  std::vector<std::string> rows;
  for (const Individual* individual : population) {
    const evopic::Program& program = individual->program;
    const evopic::Program copy = program;
    std::string row = evopic::textOf(program) + " ";
    for (const Individual* other : population)
      row += other->program.equalValue(program) ? '1' : '0';
    row += copy.equalValue(program) ? " copy-equal" : " copy-differs";
    rows.push_back(row);
  }
  return rows;
}

// A restored population keeps the copy rule and equalValue by identity: its
// programs compare with each other, with themselves and with their copies
// exactly as the saved ones did, and no copy shares a variable with its
// source.
TEST(Resume, RestoredProgramsCompareAsBefore) {
  RunDir dir;
  writeTarget(dir);
  InDirectory here(dir.path());
  for (unsigned k : {6u, 7u, 9u, 10u, 15u}) {
    SCOPED_TRACE(k);
    const Parameter p = operatorParameters(k);
    auto run = quietRun(p, 5);
    StepCounter counter;
    breedTo(*run, counter, 150, true);
    const std::vector<std::string> before = comparisons(*run);
    const evopic::RunState state = run->saveState();
    quietEnd(run);
    run = quietRun(p, 1);
    std::string err;
    ASSERT_TRUE(run->restoreState(state, &err)) << err;
    const std::vector<std::string> after = comparisons(*run);
    EXPECT_EQ(after, before);
    const auto withVariables =
        std::count_if(before.begin(), before.end(),
                      [](const std::string& row) { return row.find("x") != std::string::npos; });
    EXPECT_GT(withVariables, 0);
    for (const std::string& row : after) EXPECT_EQ(row.find("shares"), std::string::npos) << row;
    quietEnd(run);
  }
}

}  // namespace
