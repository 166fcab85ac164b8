// The history a run keeps with --history: every new best is a row, the
// slices decide which keep their programs, the newest best's program is
// written when the run ends, a long run keeps its figures all along within
// its budget, a run with a history is the same run as one without, and a
// resumed run goes on with the history it left (of either version), without
// the rows it makes again.

#include "app/history.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "config/parameter.h"
#include "program/Program.h"
#include "program/structure_edits.h"
#include "run/Environment.h"
#include "run/best_line.h"
#include "run/history_file.h"
#include "tests/support/command_run.h"
#include "tests/support/random_arrays.h"
#include "tests/support/run_fixtures.h"

namespace {

using evopic::HistoryEntry;
using evopic::HistoryWriter;
using evopic::testsupport::ScratchDir;

// The writer's clock in tests: set by hand, or going on by a step at every
// reading.
double clockSeconds = 0;
double clockStep = 0;
HistoryWriter::Clock::time_point testClock() {
  const double now = clockSeconds;
  clockSeconds += clockStep;
  return HistoryWriter::Clock::time_point(
      std::chrono::duration_cast<HistoryWriter::Clock::duration>(
          std::chrono::duration<double>(now)));
}

// Puts writer on the test clock, set to second at and going on by step.
void useTestClock(HistoryWriter* writer, double at, double step) {
  clockSeconds = at;
  clockStep = step;
  writer->setClock(&testClock);
}

std::vector<HistoryEntry> entriesOf(const std::string& path) {
  evopic::HistoryReader reader;
  std::string error;
  std::vector<HistoryEntry> entries;
  EXPECT_TRUE(reader.open(path, &error)) << error;
  HistoryEntry entry;
  while (reader.next(&entry, &error)) entries.push_back(entry);
  EXPECT_EQ(error, "");
  return entries;
}

std::vector<unsigned> identsOf(const std::vector<HistoryEntry>& entries) {
  std::vector<unsigned> idents;
  for (const HistoryEntry& e : entries) idents.push_back(e.ident);
  return idents;
}

// Every best is a row; its program joins it when it is the first of its
// program slice (a 64th of a second at first), and the last best's program
// is written when the run ends. The same bests make the same history whether
// the run hands on the text it made for the best-program file or the writer
// makes it itself.
TEST(HistoryWriter, EveryBestIsARowAndItsProgramJoinsOncePerSlice) {
  const double seconds[] = {
      0,      // 1: the first
      0.005,  // 2: the same slice
      0.01,   // 3: the same slice
      0.02,   // 4: the next slice begins at 1/64
      0.03,   // 5: the same slice as 4
      0.031,  // 6: the same slice, but the last
  };
  for (const bool runText : {false, true}) {
    SCOPED_TRACE(runText ? "with the run's text" : "without a text");
    ScratchDir dir("history_writer_rule");
    HistoryWriter writer(dir.file("history"), nullptr);
    useTestClock(&writer, 0, 0);
    std::string error;
    ASSERT_TRUE(writer.startNew(&error)) << error;
    unsigned ident = 0;
    for (const double at : seconds) {
      ++ident;
      const evopic::Program program = evopic::testsupport::point({int(ident), 0}, {1, 2, 3});
      const std::string text = evopic::textOf(program);
      Score score;
      score.distance = 1000 - ident;
      score.greatness = 1;
      score.drawn = true;
      clockSeconds = at;
      writer.newBest(
          {program, score, 0.5 + ident, ident, 50.0 - ident, nullptr, runText ? &text : nullptr});
    }
    const std::string before = dir.read("history");
    writer.finish();
    const std::vector<HistoryEntry> entries = entriesOf(dir.file("history"));
    EXPECT_EQ(identsOf(entries), (std::vector<unsigned>{1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(entries.size(), 6u);
    std::string programs;
    for (const HistoryEntry& e : entries) programs += e.text.empty() ? '-' : 'p';
    EXPECT_EQ(programs, "p--p-p");
    EXPECT_EQ(entries[3].text, "p((4,0),(1,2,3))");
    EXPECT_EQ(entries.back().text, "p((6,0),(1,2,3))") << "the last best's own program";
    EXPECT_EQ(entries.back().seconds, 0.031);
    EXPECT_EQ(entries.back().rmse, 44);
    EXPECT_EQ(entries.back().distance, 994u);
    EXPECT_EQ(entries.back().goodness, 6.5);
    EXPECT_EQ(dir.read("history").rfind(before.substr(0, before.rfind('\n', before.size() - 2)), 0),
              0u)
        << "the rows before the last stay as they were written";
  }
}

Parameter historyRun(double maxIndividuals) {
  Parameter p = evopic::testsupport::evolvingRunParameters(15, maxIndividuals);
  for (unsigned k = 0; k < Parameter::kOperations; ++k) p.setOperationWeight(k, 1.0 / 19);
  p.setAppendBestProgram(true);
  return p;
}

// Runs body with dir as the current folder; returns what body wrote to the
// log it is handed.
std::string inFolder(const ScratchDir& dir, const std::function<void(Log&)>& body) {
  char* previous = getcwd(nullptr, 0);
  EXPECT_EQ(chdir(dir.path().c_str()), 0);
  evopic::testsupport::StringLog out;
  body(out.log);
  std::string log = out.take();
  EXPECT_EQ(chdir(previous), 0);
  free(previous);
  return log;
}

// The log without its start and end time.
std::string withoutTimes(const std::string& log) {
  static const std::regex clock("(start|end) time :[^\n]*\n");
  return std::regex_replace(log, clock, "");
}

std::vector<BestProgramLine> bestLinesOf(const std::string& content) {
  std::vector<BestProgramLine> lines;
  size_t at = 0;
  while (at < content.size()) {
    const size_t end = content.find('\n', at);
    BestProgramLine line;
    if (parseBestLine(content.substr(at, end - at), &line)) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// The history's entries are best lines of the run, from its first to its
// last, and the run's log and best files are those of a run without one.
TEST(HistoryWriter, ARunWithAHistoryIsTheSameRunAndItsEntriesAreItsBests) {
  ScratchDir with("history_with"), without("history_without");
  std::string logs[2];
  for (int k = 0; k < 2; ++k) {
    const ScratchDir& dir = k == 0 ? with : without;
    evopic::testsupport::writeGradedTarget(dir.file("target.bmp"));
    logs[k] = inFolder(dir, [&](Log& log) {
      Environment run(historyRun(3000), 7, log);
      HistoryWriter writer("history", nullptr);
      useTestClock(&writer, 0, 0.005);
      std::string error;
      if (k == 0) {
        ASSERT_TRUE(writer.startNew(&error)) << error;
        run.measureBestRmse();
        run.setObserver(&writer);
      }
      run.start();
      writer.finish();
      run.setObserver(nullptr);
    });
  }
  EXPECT_EQ(withoutTimes(logs[0]), withoutTimes(logs[1]));
  EXPECT_EQ(with.read("best.txt"), without.read("best.txt"));
  EXPECT_TRUE(with.read("best.bmp") == without.read("best.bmp"));

  const std::vector<BestProgramLine> lines = bestLinesOf(with.read("best.txt"));
  const std::vector<HistoryEntry> entries = entriesOf(with.file("history"));
  ASSERT_GE(lines.size(), 3u);
  ASSERT_EQ(entries.size(), lines.size()) << "every best is a row";
  size_t programs = 0;
  for (size_t k = 0; k < entries.size(); ++k) {
    const HistoryEntry& entry = entries[k];
    SCOPED_TRACE("idv " + std::to_string(entry.ident));
    EXPECT_EQ(std::to_string(entry.ident), lines[k].ident);
    EXPECT_EQ(std::to_string(entry.distance), lines[k].distance);
    EXPECT_EQ(std::to_string(entry.greatness), lines[k].greatness);
    EXPECT_EQ(std::to_string(entry.timeNeed), lines[k].timeNeed);
    EXPECT_GE(entry.rmse, 0);
    if (entry.hasProgram) {
      ++programs;
      EXPECT_EQ(entry.text, lines[k].text);
    }
  }
  EXPECT_TRUE(entries.front().hasProgram && entries.back().hasProgram);
  EXPECT_LT(programs, entries.size()) << "not every best keeps its program";
}

// A run broken off after its checkpoint (its history holding entries past
// it) and resumed: the entries past the checkpoint go, the clock goes on from
// the last entry kept, and the history ends with the run's last best.
TEST(HistoryWriter, AResumedRunGoesOnWithItsHistory) {
  ScratchDir dir("history_resume");
  evopic::testsupport::writeGradedTarget(dir.file("target.bmp"));
  const unsigned saved = 800;
  evopic::RunState state;
  std::vector<HistoryEntry> before;
  inFolder(dir, [&](Log& log) {
    Environment run(historyRun(3000), 11, log);
    HistoryWriter writer("history", nullptr);
    useTestClock(&writer, 0, 1);
    std::string error;
    ASSERT_TRUE(writer.startNew(&error)) << error;
    run.measureBestRmse();
    run.setObserver(&writer);
    run.init();
    run.breedUntil(saved);
    state = run.saveState();
    run.breedUntil(2000);  // broken off here: no finish
    run.setObserver(nullptr);
  });
  before = entriesOf(dir.file("history"));
  ASSERT_GT(before.back().ident, saved) << "entries past the checkpoint to drop";

  inFolder(dir, [&](Log& log) {
    Environment run(historyRun(3000), 11, log);
    std::string error;
    ASSERT_TRUE(run.restoreState(state, &error)) << error;
    HistoryWriter writer("history", nullptr);
    useTestClock(&writer, 1000, 1);
    ASSERT_TRUE(writer.resumeAfter(run.getCreationCounter(), &error)) << error;
    run.measureBestRmse();
    run.setObserver(&writer);
    run.resume();
    writer.finish();
    run.setObserver(nullptr);
  });
  // Read without error, the identifiers rise: the entries past the
  // checkpoint were dropped before the run made them again.
  const std::vector<HistoryEntry> after = entriesOf(dir.file("history"));
  size_t kept = 0;
  for (; kept < after.size() && after[kept].ident <= saved; ++kept) {
    const HistoryEntry& entry = after[kept];
    bool found = false;
    for (const HistoryEntry& old : before)
      found = found || (old.ident == entry.ident && old.text == entry.text);
    EXPECT_TRUE(found) << "entry " << entry.ident << " is one of the broken-off run's";
  }
  ASSERT_GT(kept, 0u);
  ASSERT_LT(kept, after.size());
  EXPECT_GE(after[kept].seconds, after[kept - 1].seconds) << "the clock goes on";
  EXPECT_LT(after[kept].seconds, after[kept - 1].seconds + 100) << "not from the new clock";
  const std::vector<BestProgramLine> lines = bestLinesOf(dir.read("best.txt"));
  EXPECT_EQ(std::to_string(after.back().ident), lines.back().ident);

  // A damaged history is not gone on with.
  dir.write("history", dir.read("history") + "cut");
  HistoryWriter writer(dir.file("history"), nullptr);
  std::string error;
  EXPECT_FALSE(writer.resumeAfter(saved, &error));
  EXPECT_NE(error.find("cannot go on with the history: "), std::string::npos) << error;
  EXPECT_NE(error.find("cut short"), std::string::npos) << error;
}

// A history an earlier evopic wrote (version 1, every row with its
// program) is gone on with in the version of now: its rows stay, with their
// programs, and the rows that follow without one read as such.
TEST(HistoryWriter, AHistoryOfTheFirstVersionIsGoneOnWith) {
  ScratchDir dir("history_version_1");
  std::string old = evopic::kHistoryHeaderVersion1;
  for (unsigned ident : {1u, 5u, 9u}) {
    HistoryEntry e;
    e.seconds = ident;
    e.ident = ident;
    e.goodness = ident;
    e.rmse = 30 - ident;
    e.text = "p((" + std::to_string(ident) + ",0),(1,2,3))";
    old += evopic::formatHistoryEntry(e);
  }
  dir.write("history", old);
  HistoryWriter writer(dir.file("history"), nullptr);
  useTestClock(&writer, 0, 0);
  std::string error;
  ASSERT_TRUE(writer.resumeAfter(5, &error)) << error;
  const evopic::Program program = evopic::testsupport::point({7, 0}, {1, 2, 3});
  Score score;
  for (unsigned ident : {6u, 7u}) {
    clockSeconds = 0.005 * ident - 0.01;  // 6: a program slice after the last row; 7: the same
    writer.newBest({program, score, 10.0 + ident, ident, 20, nullptr});
  }
  const std::vector<HistoryEntry> rows = entriesOf(dir.file("history"));
  EXPECT_EQ(dir.read("history").rfind(evopic::kHistoryHeader, 0), 0u);
  EXPECT_EQ(identsOf(rows), (std::vector<unsigned>{1, 5, 6, 7}));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].text, "p((5,0),(1,2,3))");
  EXPECT_TRUE(rows[2].hasProgram) << "a best in a later slice";
  EXPECT_FALSE(rows[3].hasProgram);
  EXPECT_EQ(rows[3].seconds, 5.025) << "the clock goes on from the last row";
}

}  // namespace

// Programs grow as a run goes on; the history keeps within its budget all
// the same: a simulated hour (and day) of bests whose programs grow to about
// 300 KB (1 MB) of text stays under 5 MB (50 MB) at every moment, and still
// holds a time-lapse.
TEST(HistoryWriter, StaysSmallWhileItsProgramsGrow) {
  struct Case {
    double length, every;  // seconds of the run, and between bests
    unsigned pointsPerBest;
    size_t bound, lastProgram;  // bytes
  } cases[] = {{3600, 30, 90, 5u << 20, 250u << 10}, {86400, 1200, 440, 50u << 20, 900u << 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    ScratchDir dir("history_growing");
    std::mt19937 rng(3);
    HistoryWriter writer(dir.file("history"), nullptr);
    useTestClock(&writer, 0, 0);
    std::string error;
    ASSERT_TRUE(writer.startNew(&error)) << error;
    evopic::Program program = evopic::testsupport::randomJoins(rng, c.pointsPerBest, 0, 255, false);
    size_t largest = 0;
    unsigned ident = 0;
    for (double t = 0; t < c.length; t += c.every) {
      program = evopic::join(program,
                             evopic::testsupport::randomJoins(rng, c.pointsPerBest, 0, 255, false));
      Score score;
      score.greatness = ++ident;
      clockSeconds = t;
      writer.newBest({program, score, 1.0 + ident, ident, 60 / std::sqrt(1 + t), nullptr});
      largest = std::max<size_t>(largest, std::filesystem::file_size(dir.file("history")));
    }
    writer.finish();
    EXPECT_LT(largest, c.bound);
    EXPECT_GT(evopic::testsupport::textOf(program).size(), c.lastProgram) << "programs grew large";
    const std::vector<HistoryEntry> entries = entriesOf(dir.file("history"));
    EXPECT_GE(entries.size(), 10u) << "still a time-lapse";
    EXPECT_EQ(entries.back().ident, ident);
  }
}

// A long run whose programs grow large: the history keeps the figures of its
// bests with no long gap between them, stays within its budget at every
// moment, and spreads the programs it keeps over the whole run. A minute of
// bests every hundredth of a second (more figures than are kept) and an hour
// of bests every second whose programs grow to 350 KB of text.
TEST(HistoryWriter, ALongRunKeepsItsFiguresAndSpreadsItsPrograms) {
  struct Case {
    double length, every;  // seconds of the run, and between bests
    size_t lastProgram;    // bytes of text
  } cases[] = {{60, 0.01, 20u << 10}, {3600, 1, 350u << 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    ScratchDir dir("history_long");
    HistoryWriter writer(dir.file("history"), nullptr);
    useTestClock(&writer, 0, 0);
    std::string error;
    ASSERT_TRUE(writer.startNew(&error)) << error;
    const evopic::Program program = evopic::testsupport::point({1, 1}, {1, 2, 3});
    const size_t bests = static_cast<size_t>(c.length / c.every);
    const std::string point = "p((1,1),(1,2,3))";
    std::string text = point;
    size_t largest = 0;
    for (unsigned ident = 1; ident <= bests; ++ident) {
      // The text grows evenly to its last length.
      const size_t length = point.size() + (c.lastProgram * ident) / bests;
      while (text.size() + point.size() + 6 < length) text = "conc(" + text + "," + point + ")";
      Score score;
      score.distance = 1000000 - ident;
      score.greatness = ident;
      score.timeNeed = 2 * ident;
      clockSeconds = (ident - 1) * c.every;
      writer.newBest(
          {program, score, 1.0 + ident, ident, 60 / std::sqrt(1 + clockSeconds), nullptr, &text});
      if (ident % 16 == 0) {
        largest = std::max<size_t>(largest, std::filesystem::file_size(dir.file("history")));
      }
    }
    writer.finish();
    largest = std::max<size_t>(largest, std::filesystem::file_size(dir.file("history")));
    EXPECT_LT(largest, 5u << 20);

    const std::vector<HistoryEntry> rows = entriesOf(dir.file("history"));
    EXPECT_GE(rows.size(), 50u);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().ident, 1u);
    EXPECT_EQ(rows.back().ident, bests);
    EXPECT_EQ(rows.back().text, text) << "the newest best with its program";
    double rowGap = 0, programGap = 0, lastProgram = 0;
    size_t programs = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
      const HistoryEntry& row = rows[k];
      EXPECT_EQ(row.goodness, 1.0 + row.ident);
      EXPECT_EQ(row.distance, 1000000u - row.ident);
      EXPECT_EQ(row.greatness, row.ident);
      EXPECT_EQ(row.timeNeed, 2 * row.ident);
      if (k > 0) rowGap = std::max(rowGap, row.seconds - rows[k - 1].seconds);
      if (row.text.empty()) continue;
      ++programs;
      programGap = std::max(programGap, row.seconds - lastProgram);
      lastProgram = row.seconds;
    }
    EXPECT_LE(rowGap, c.length / 100) << "figures all along";
    EXPECT_GE(programs, 8u);
    EXPECT_LE(programGap, c.length / 8) << programs << " programs spread over the run";
  }
}

// A history that cannot be written keeps the run from starting, with the
// system's reason.
TEST(HistoryWriter, AHistoryThatCannotBeWrittenIsRefusedBeforeTheRun) {
  ScratchDir dir("history_refused");
  evopic::testsupport::writeGradedTarget(dir.file("target.bmp"));
  evopic::testsupport::writeParameterFile(dir, "run.par", historyRun(100));
  const evopic::testsupport::CommandResult r =
      evopic::testsupport::runIn(dir, EVOPIC_BINARY, "run.par --history missing/history");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "evopic: cannot write the history missing/history (No such file or directory)\n");
  EXPECT_FALSE(dir.exists("best.txt")) << "no run";
}

// Replays a best-program file recorded with appendBestProgram = true (named
// by EVOPIC_HISTORY_REPLAY, the run's length in seconds by
// EVOPIC_HISTORY_REPLAY_SECONDS) through the writer, stretched to an hour and
// to a day, and prints how large the history grew. Skipped without a file.
TEST(HistoryReplay, ARecordedRunStretchedToAnHourAndADay) {
  const char* file = std::getenv("EVOPIC_HISTORY_REPLAY");
  const char* seconds = std::getenv("EVOPIC_HISTORY_REPLAY_SECONDS");
  if (file == nullptr || seconds == nullptr) GTEST_SKIP() << "no recorded run named";
  const std::vector<BestProgramLine> lines = bestLinesOf(evopic::testsupport::readFile(file));
  ASSERT_FALSE(lines.empty());
  const double recorded = std::stod(seconds);
  ScratchDir dir("history_replay");
  for (const double length : {3600.0, 86400.0}) {
    std::string error;
    HistoryWriter writer(dir.file("history"), nullptr);
    useTestClock(&writer, 0, 0);
    ASSERT_TRUE(writer.startNew(&error)) << error;
    size_t largest = 0, longest = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
      std::istringstream text(lines[k].text);
      evopic::Program program;
      ASSERT_TRUE(program.restore(text));
      Score score;
      score.distance = std::stoull(lines[k].distance);
      score.greatness = static_cast<unsigned>(std::stoul(lines[k].greatness));
      // Individuals come at an even pace, so a best's time is in proportion
      // to its identifier; the mean difference per colour component of a
      // 100 x 66 target stands in for the RMSE (the rule compares ratios).
      const unsigned ident = static_cast<unsigned>(std::stoul(lines[k].ident));
      clockSeconds = length * ident / std::stod(lines.back().ident);
      writer.newBest({program, score, std::stod(lines[k].goodness), ident,
                      static_cast<double>(score.distance) / (100 * 66 * 3), nullptr});
      largest = std::max<size_t>(largest, std::filesystem::file_size(dir.file("history")));
      longest = std::max(longest, lines[k].text.size());
    }
    writer.finish();
    const std::vector<HistoryEntry> rows = entriesOf(dir.file("history"));
    size_t programs = 0;
    double gap = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
      programs += rows[k].hasProgram;
      if (k > 0) gap = std::max(gap, rows[k].seconds - rows[k - 1].seconds);
    }
    std::printf(
        "%.0f s: %zu bests, %zu rows (%zu with their programs) at the end, largest gap %.1f s, "
        "largest file %zu bytes, longest program %zu bytes (recorded over %.0f s)\n",
        length, lines.size(), rows.size(), programs, gap, largest, longest, recorded);
    EXPECT_LT(largest, length <= 3600 ? 5u << 20 : 50u << 20);
  }
}
