// The run's lifecycle: construction, start and end lines, the terminal
// condition, the uniform draw and the clock format.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "picture/quality.h"
#include "run/Environment.h"
#include "run/observer.h"
#include "tests/support/command_run.h"
#include "tests/support/run_fixtures.h"

namespace {

using evopic::testsupport::RunDir;
using evopic::testsupport::SeededRun;
using evopic::testsupport::writeBmp24;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(RunDraw, ScaleReachesBothEnds) {
  const struct {
    long double x;
    uint32_t bits;
    long double expected;
  } cases[] = {
      {1, 0xFFFFFFFFu, 1},  // a divisor of 2^32 would fall short of x
      {0.1L, 0xFFFFFFFFu, static_cast<double>(0.1L)},
      {1e300, 0xFFFFFFFFu, 1e300},
      {-5, 0xFFFFFFFFu, -5},
      {7, 0, 0},
      {0, 0xFFFFFFFFu, 0},
      {1, 0x80000000u, static_cast<double>(2147483648.0L / 4294967295.0L)},
      {3, 1, static_cast<double>(3.0L / 4294967295.0L)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scaleRandomBits(c.x, c.bits), c.expected)
        << static_cast<double>(c.x) << " " << c.bits;
  }
}

TEST(RunDraw, GetRandomDrawsFromTheRunsGenerator) {
  SeededRun a(nullptr, 1);
  // The generator seeded with 1 first gives 2258625865.
  EXPECT_EQ(a.run().getRandom(1), scaleRandomBits(1, 2258625865u));
  for (int i = 0; i < 2000; ++i) {
    long double up = a.run().getRandom(3);
    EXPECT_TRUE(up >= 0 && up <= 3) << static_cast<double>(up);
    long double down = a.run().getRandom(-2);
    EXPECT_TRUE(down >= -2 && down <= 0) << static_cast<double>(down);
    EXPECT_EQ(a.run().getRandom(0), 0);
  }
}

// Scripted fractions stand in for draws without using up the generator's.
TEST(RunDraw, ScriptedDrawsBypassTheGenerator) {
  SeededRun scripted(nullptr, 5);
  SeededRun plain(nullptr, 5);
  scripted.run().scriptDraws({0, 1, 0.5L});
  EXPECT_EQ(scripted.run().getRandom(8), 0);
  EXPECT_EQ(scripted.run().getRandom(8), 8);
  EXPECT_EQ(scripted.run().getRandom(-8), -4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(scripted.run().getRandom(10), plain.run().getRandom(10));
}

TEST(RunLifecycle, PopulationSizeIsRaisedAboveTheElite) {
  const struct {
    double elite;
    uint32_t population;
    uint32_t expected;
  } cases[] = {
      {5, 3, 6},   {2.7, 2, 3},
      {0, 0, 1},   {3, 3, 4},
      {2.9, 3, 3}, {kNaN, 2, 2},
      {-1, 0, 0},  {1e12, 7, 4294967295u},  // the raise saturates instead of wrapping to 0
  };
  for (const auto& c : cases) {
    SeededRun run([&c](Parameter& p) {
      p.setEliteCount(c.elite);
      p.setPopulationSize(c.population);
    });
    EXPECT_EQ(run.run().parameters().populationSize(), c.expected)
        << c.elite << " / " << c.population;
  }
}

TEST(RunLifecycle, SetParameterRecomputesNothing) {
  SeededRun run;
  Parameter p = run.run().getParameter();
  p.setEliteCount(10);
  p.setPopulationSize(2);
  p.setBestProgramFile("other.txt");
  EXPECT_TRUE(run.run().setParameter(p));
  EXPECT_EQ(run.run().parameters().populationSize(), 2u);
  EXPECT_STREQ(run.run().getParameter().bestProgramFile(), "other.txt");
  EXPECT_NE(run.run().getParameter().bestProgramFile(), p.bestProgramFile());
}

TEST(RunLifecycle, TerminalCondition) {
  const struct {
    double maxIndividuals, targetGoodness;
    bool over;
  } cases[] = {
      {0, 1, true},        {1, 1, false},      {1, 0, true},        {1, -1, true},
      {kNaN, 1, false},    {1, kNaN, false},   {kNaN, kNaN, false}, {kNaN, 0, true},
      {-kInf, kNaN, true}, {1e-300, 1, false}, {kInf, kInf, false},
  };
  for (const auto& c : cases) {
    SeededRun run([&c](Parameter& p) {
      p.setMaxIndividuals(c.maxIndividuals);
      p.setTargetGoodness(c.targetGoodness);
    });
    EXPECT_EQ(run.run().reachTerminalCondition(), c.over)
        << c.maxIndividuals << " " << c.targetGoodness;
  }
}

TEST(RunLifecycle, TimeLimitFollowsTheTarget) {
  RunDir dir;
  writeBmp24(dir.file("wide.bmp"), 100, 80, std::vector<evopic::testsupport::Pixel>(8000));
  const struct {
    std::string target;
    bool loaded;
    unsigned timeLimit;
  } cases[] = {
      {dir.file("wide.bmp"), true, 240000},
      {dir.file("picture.png"), false, 30},  // no format: the default 1 x 1 target
  };
  for (const auto& c : cases) {
    Parameter p;
    p.setTargetPictureFile(c.target.c_str());
    evopic::testsupport::StringLog log;
    Environment run(p, 3, log.log);
    EXPECT_EQ(run.targetLoaded(), c.loaded) << c.target;
    EXPECT_EQ(run.getTimeLimit(), c.timeLimit) << c.target;
  }
}

// The time limit is s0 * s1 * s2 * s2 * factor in 64 bits, held at the
// largest 32-bit limit where it would not fit: a large three- or
// four-dimensional target must not wrap to a limit that refuses every program.
TEST(RunLifecycle, TimeLimitSaturatesInsteadOfWrapping) {
  const struct {
    uint32_t s0, s1, s2;
    unsigned factor;
    uint32_t limit;
  } cases[] = {
      {100, 80, 1, 30, 240000},
      {0, 80, 1, 30, 0},
      {2, 3, 0, 30, 0},
      {65536, 65536, 1, 30, UINT32_MAX},  // wraps to 0 in 32 bits
      {1024, 1024, 64, 30, UINT32_MAX},   // a 3-d target: 1024 * 1024 * 64 * 64 * 30
      {4096, 4096, 16, 10, UINT32_MAX},
      {143165576, 1, 1, 30, 4294967280u},  // the largest product that fits
      {143165577, 1, 1, 30, UINT32_MAX},
      {1, 1, 65536, 1, UINT32_MAX},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(timeLimitOf(c.s0, c.s1, c.s2, c.factor), c.limit)
        << c.s0 << " " << c.s1 << " " << c.s2 << " " << c.factor;
  }
  // Against the product taken in 128 bits, over random lengths below 2^24
  // (so that the exact product fits).
  std::mt19937 draw(7);
  for (int i = 0; i < 10000; ++i) {
    uint32_t s[3];
    for (uint32_t& length : s) length = draw() >> (8 + draw() % 24);
    const unsigned factor = draw() % 40;
    // The product in long double, exact for up to 64 significant bits, and
    // a product past 32 bits stays past them whatever it rounds to.
    const long double exact = static_cast<long double>(s[0]) * s[1] * s[2] * s[2] * factor;
    const uint32_t expected = exact > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(exact);
    ASSERT_EQ(timeLimitOf(s[0], s[1], s[2], factor), expected);
  }
}

// The parameterless run loads standart.bmp with a time factor of 10 and keeps
// the all-zero parameters as they are.
TEST(RunLifecycle, DefaultRunLoadsStandartBmp) {
  RunDir dir;
  writeBmp24(dir.file("standart.bmp"), 3, 2, std::vector<evopic::testsupport::Pixel>(6));
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.file("").c_str()), 0);
  evopic::testsupport::StringLog out;
  {
    Environment run(out.log);
    EXPECT_TRUE(run.targetLoaded());
    EXPECT_EQ(run.getTimeLimit(), 60u);
    EXPECT_EQ(run.parameters().populationSize(), 0u);
  }
  const std::string log = out.take();
  EXPECT_EQ(chdir(previous), 0);
  EXPECT_NE(log.find("standart.bmp"), std::string::npos) << log;
}

TEST(RunLifecycle, StartAndEndLines) {
  RunDir dir;
  writeBmp24(dir.file("t.bmp"), 1, 1, {{1, 2, 3}});
  Parameter p;
  p.setTargetPictureFile(dir.file("t.bmp").c_str());
  evopic::testsupport::StringLog out;
  { Environment run(p, 3, out.log); }
  const std::string log = out.take();
  std::string start = evopic::testsupport::textAfter(log, "start time : ");
  std::string end = evopic::testsupport::textAfter(log, "end time :");
  EXPECT_TRUE(evopic::testsupport::isClockText(start)) << start;
  EXPECT_TRUE(evopic::testsupport::isClockText(end)) << end;
  EXPECT_EQ(log, "start time : " + start + "\n" + dir.file("t.bmp") + "end time :" + end +
                     "\nBest Individual : 0\n");
}

// The whole log, every trace and the target's name included, goes to the
// run's Log and nothing to standard output: a caller that binds the log
// elsewhere (a test, an island's file) gets all of it.
TEST(RunLifecycle, LogGoesOnlyToItsSink) {
  RunDir dir;
  writeBmp24(dir.file("target.bmp"), 2, 2, evopic::testsupport::smallTargetPixels());
  Parameter p = evopic::testsupport::runParameters(dir);
  evopic::testsupport::setEveryTrace(p);
  p.setRandomPointSeeds(3);
  p.setMaxIndividuals(20);
  p.setTargetGoodness(1e30);
  p.setPopulationSize(2);
  for (unsigned k = 0; k < Parameter::kOperations; ++k) p.setOperationWeight(k, 1.0 / 19);
  evopic::testsupport::StringLog out;
  testing::internal::CaptureStdout();
  {
    Environment run(p, 3, out.log);
    run.start();
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  const std::string log = out.take();
  for (const char* line : {"start time : ", "target.bmp", "insertIndividual  ", "goodness of : ",
                           "erase individual  ", "Operation", "end time :", "Best Individual : "}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
}

// A run without individuals cannot breed; start returns instead of looping.
TEST(RunLifecycle, StartReturnsWhenThePopulationIsEmpty) {
  SeededRun run([](Parameter& p) {
    p.setMaxIndividuals(1e9);
    p.setTargetGoodness(1e9);
  });
  run.run().start();
  EXPECT_TRUE(run.run().getPopulation().empty());
  EXPECT_EQ(run.run().getCreationCounter(), 0u);
}

// An observer hears breeding begin once, after seeding, and then every step
// with the run's own counters; watching a run changes nothing in it.
TEST(RunLifecycle, AnObserverSeesEveryStepAndChangesNothing) {
  struct Recorder : RunObserver {
    const Environment* run = nullptr;
    std::vector<std::string> events;
    void breedingStarts() override {
      events.push_back("starts with " + std::to_string(run->getPopulation().size()));
    }
    void warning(const std::string& text) override { events.push_back("warning " + text); }
    void step(unsigned created, double bestGoodness, size_t populationSize) override {
      EXPECT_EQ(created, run->getCreationCounter());
      EXPECT_EQ(bestGoodness, run->getBestGoodness());
      EXPECT_EQ(populationSize, run->getPopulation().size());
      events.push_back("step");
    }
  };
  struct Outcome {
    std::string log, bestProgram;
    unsigned created;
  };
  auto evolve = [](Recorder* recorder) {
    SeededRun run([](Parameter& p) {
      p.setRandomPointSeeds(6);
      p.setMaxIndividuals(60);
      p.setTargetGoodness(1e30);
      p.setGreatnessWeight(0.01);
      for (unsigned k = 0; k < Parameter::kOperations; ++k) {
        p.setOperationWeight(k, 1.0 / Parameter::kOperations);
      }
    });
    if (recorder != nullptr) recorder->run = &run.run();
    run.run().setObserver(recorder);
    run.run().start();
    Outcome outcome{run.takeLog(), evopic::testsupport::readFile(run.dir().file("best.txt")),
                    run.run().getCreationCounter()};
    return outcome;
  };
  Recorder recorder;
  const Outcome watched = evolve(&recorder);
  const Outcome unwatched = evolve(nullptr);
  EXPECT_EQ(watched.log, unwatched.log);
  EXPECT_EQ(watched.bestProgram, unwatched.bestProgram);
  EXPECT_EQ(watched.created, unwatched.created);
  ASSERT_FALSE(recorder.events.empty());
  EXPECT_EQ(recorder.events.front(), "starts with 6");
  EXPECT_GE(recorder.events.size(), 2u);
  EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "step"),
            static_cast<long>(recorder.events.size() - 1));
}

// The RMSE stop ends breeding at the first step boundary after a best that
// reaches it; one that is never reached changes nothing in the run. Each
// measured RMSE is that of the best picture file the run wrote.
TEST(RunLifecycle, RmseStop) {
  struct Outcome {
    std::string log, bestProgram;
    unsigned created;
    bool ended;
    double rmse;
  };
  auto evolve = [](double stop) {
    SeededRun run([](Parameter& p) {
      p.setAppendBestProgram(true);
      p.setRandomPointSeeds(6);
      p.setMaxIndividuals(60);  // this run first draws the target exactly at 73
      p.setTargetGoodness(1e30);
      p.setGreatnessWeight(0.01);
      for (unsigned k = 0; k < Parameter::kOperations; ++k) {
        p.setOperationWeight(k, 1.0 / Parameter::kOperations);
      }
    });
    run.run().setRmseStop(stop);
    run.run().start();
    Outcome outcome{run.takeLog(), evopic::testsupport::readFile(run.dir().file("best.txt")),
                    run.run().getCreationCounter(), run.run().endedByRmse(), run.run().bestRmse()};
    if (stop >= 0) {
      PicturMatrix best(run.dir().file("best.bmp").c_str());
      EXPECT_DOUBLE_EQ(outcome.rmse, rmseOf(run.run().getTarget(), best));
    }
    return outcome;
  };
  const Outcome plain = evolve(-1);
  const Outcome unreached = evolve(0);
  EXPECT_EQ(unreached.log, plain.log);
  EXPECT_EQ(unreached.bestProgram, plain.bestProgram);
  EXPECT_EQ(unreached.created, plain.created);
  EXPECT_FALSE(plain.ended);
  EXPECT_FALSE(unreached.ended);
  EXPECT_EQ(plain.rmse, -1) << "nothing is measured without a stop";
  ASSERT_GT(unreached.rmse, 0);

  // A stop just above what the whole run reaches ends it early, at the step
  // that reached it: the same programs up to there.
  const Outcome reached = evolve(unreached.rmse);
  EXPECT_TRUE(reached.ended);
  EXPECT_LE(reached.rmse, unreached.rmse);
  EXPECT_LE(reached.created, unreached.created);
  EXPECT_EQ(unreached.bestProgram.substr(0, reached.bestProgram.size()), reached.bestProgram);
  const Outcome atOnce = evolve(255);
  EXPECT_TRUE(atOnce.ended);
  EXPECT_EQ(atOnce.created, 6u) << "the seeds' best already reaches it";
}

TEST(RunClock, FormatTime) {
  const struct {
    int day, month, year, hour, minute, second;
    std::string text;
  } cases[] = {
      {3, 3, 2004, 9, 5, 7, "3.3.2004   9:5:7"},
      {31, 12, 2003, 23, 59, 5, "31.12.2003   23:59:5"},
      {1, 1, 2000, 0, 0, 60, "1.1.2000   0:0:0"},  // a leap second
  };
  for (const auto& c : cases) {
    std::tm t{};
    t.tm_mday = c.day;
    t.tm_mon = c.month - 1;
    t.tm_year = c.year - 1900;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    EXPECT_EQ(formatTime(t), c.text);
  }
}

}  // namespace
