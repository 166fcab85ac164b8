// The history file: which bests become entries and which stay as they age,
// entries that read back as written, and files that are damaged or hostile
// refused with a message naming the line.

#include "run/history_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace {

using evopic::HistoryEntry;
using evopic::HistoryMark;
using evopic::HistoryReader;

TEST(HistoryRule, ABestJoinsASecondLaterOrOnePercentBetter) {
  struct Case {
    HistoryMark last, best;
    bool joins;
    double coarseness = 1;
  } cases[] = {
      {{10, 20}, {10.5, 19.9}, false},   // half a second, half a percent
      {{10, 20}, {11, 20}, true},        // a second later
      {{10, 20}, {10.1, 19.8}, true},    // 1% better at once
      {{10, 20}, {10.1, 19.81}, false},  // a little less than 1%
      {{10, -1}, {10.1, 5}, false},      // no RMSE to compare with
      {{10, 20}, {10.9, -1}, false},     // the new best was not drawn
      {{10, 20}, {11, 20}, false, 2},    // coarser: two seconds
      {{10, 20}, {12, 20}, true, 2},     {{10, 20}, {10.1, 19.7}, false, 2},  // and about 2%
      {{10, 20}, {10.1, 19.6}, true, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(evopic::joinsHistory(c.last, c.best, c.coarseness), c.joins)
        << c.last.seconds << "/" << c.last.rmse << " -> " << c.best.seconds << "/" << c.best.rmse;
  }
}

std::vector<HistoryMark> everySecond(unsigned count, double rmse, double factor) {
  std::vector<HistoryMark> marks;
  for (unsigned k = 0; k < count; ++k, rmse *= factor) marks.push_back({double(k), rmse});
  return marks;
}

std::string pattern(const std::vector<bool>& keep) {
  std::string text;
  for (bool k : keep) text += k ? 'x' : '.';
  return text;
}

TEST(HistoryRule, OldEntriesThinOutInTimeAndInRmse) {
  struct Case {
    const char* name;
    std::vector<HistoryMark> marks;
    double now;
    std::string kept;  // x stays, . goes
    double coarseness = 1;
  } cases[] = {
      {"young entries a second apart all stay", everySecond(8, 30, 1), 8, "xxxxxxxx"},
      {"first and last always stay", {{0, 30}, {0.2, 30}, {0.4, 30}}, 1000, "x.x"},
      // At second 160 an entry of second 0..16 needs a gap of its age / 16,
      // about 9 to 10 s; younger ones less, down to 1 s at the end.
      {"gaps grow with age", everySecond(20, 30, 1), 160, "x.........x........x"},
      {"1% steps in RMSE stay while the gain is small",
       {{0, 30}, {0.1, 29.8}, {0.2, 29.6}, {0.3, 29.5}, {0.4, 29}},
       0.5,
       "x.x.x"},
      // From 100 to 1 the gain is ln 100 = 4.6; over 48 slots a step needs
      // about 9.6% of RMSE: 5% steps stay every other one.
      {"RMSE steps grow with the whole gain",
       {{0, 100}, {0, 95}, {0, 90}, {0, 85}, {0, 80}, {0, 1}},
       0,
       "x.x.xx"},
      {"entries not drawn stay by time only",
       {{0, -1}, {0.5, -1}, {1, -1}, {1.5, 20}, {2, 10}},
       2,
       "x.x.x"},
      {"coarser, every other second", everySecond(8, 30, 1), 8, "x.x.x.xx", 2},
      {"coarser in RMSE too", {{0, 30}, {0.1, 29.6}, {0.2, 29.5}, {0.3, 29}}, 0.5, "x..x", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pattern(evopic::thinHistory(c.marks, c.now, c.coarseness)), c.kept) << c.name;
  }
}

TEST(HistoryRule, TheBudgetGrowsWithTheSquareRootOfTheTime) {
  EXPECT_EQ(evopic::historyBudget(0), 4 << 20);
  EXPECT_EQ(evopic::historyBudget(1800), 4 << 20);
  EXPECT_EQ(evopic::historyBudget(3600), 4 << 20);
  EXPECT_NEAR(evopic::historyBudget(86400), 4 * std::sqrt(24.0) * (1 << 20), 1);
}

// Bests every tenth of a second for a day, each 0.01% better: what stays
// grows with the logarithm of the run's length.
TEST(HistoryRule, AThinnedHistoryGrowsWithTheLogarithmOfTheRunsLength) {
  std::vector<HistoryMark> marks;
  double rmse = 60;
  size_t hour = 0;
  for (double t = 0; t < 86400; t += 0.1, rmse *= 0.9999) {
    const HistoryMark best{t, rmse};
    if (marks.empty() || evopic::joinsHistory(marks.back(), best)) marks.push_back(best);
    if (marks.size() % 64 == 0) {
      const std::vector<bool> keep = evopic::thinHistory(marks, t);
      std::vector<HistoryMark> kept;
      for (size_t k = 0; k < marks.size(); ++k) {
        if (keep[k]) kept.push_back(marks[k]);
      }
      marks = kept;
    }
    if (hour == 0 && t >= 3600) hour = marks.size();
  }
  EXPECT_LT(hour, 200u);
  EXPECT_LT(marks.size(), 300u);
}

HistoryEntry sampleEntry(unsigned ident, double seconds, double rmse) {
  HistoryEntry e;
  e.seconds = seconds;
  e.ident = ident;
  e.goodness = 0.123456789012345678 * ident;
  e.distance = 12345678901234ull;
  e.greatness = 17;
  e.timeNeed = 4000000000u;
  e.rmse = rmse;
  e.text = "conc(p((1,2),(3,4,5)),for(x2,{(0,9)},p((x2,1),(0,0,0))))";
  return e;
}

TEST(HistoryFile, EntriesReadBackAsWritten) {
  evopic::testsupport::ScratchDir dir("history_file_round_trip");
  const std::vector<HistoryEntry> written = {sampleEntry(1, 0, 41.25), sampleEntry(7, 0.25, -1),
                                             sampleEntry(4000000000u, 86399.5, 0)};
  std::string content = evopic::kHistoryHeader;
  for (const HistoryEntry& e : written) content += evopic::formatHistoryEntry(e);
  dir.write("history", content);

  HistoryReader reader;
  std::string error;
  ASSERT_TRUE(reader.open(dir.file("history"), &error)) << error;
  HistoryEntry e;
  uint64_t at = sizeof evopic::kHistoryHeader - 1;
  for (const HistoryEntry& w : written) {
    ASSERT_TRUE(reader.next(&e, &error)) << error;
    EXPECT_EQ(e.seconds, w.seconds);
    EXPECT_EQ(e.ident, w.ident);
    EXPECT_EQ(e.goodness, w.goodness) << "goodness keeps every digit";
    EXPECT_EQ(e.distance, w.distance);
    EXPECT_EQ(e.greatness, w.greatness);
    EXPECT_EQ(e.timeNeed, w.timeNeed);
    EXPECT_EQ(e.rmse, w.rmse);
    EXPECT_EQ(e.text, w.text);
    EXPECT_EQ(reader.offset(), at);
    EXPECT_EQ(content.substr(at, reader.length()), evopic::formatHistoryEntry(w));
    at += reader.length();
  }
  EXPECT_FALSE(reader.next(&e, &error));
  EXPECT_EQ(error, "") << "a clean end";
}

TEST(HistoryFile, DamagedOrHostileFilesAreRefusedWithTheLine) {
  const std::string header = evopic::kHistoryHeader;
  const std::string good = evopic::formatHistoryEntry(sampleEntry(3, 1, 20));
  const std::string later = evopic::formatHistoryEntry(sampleEntry(9, 2, 19));
  struct Case {
    std::string content;
    std::string message;
  } cases[] = {
      {"", "is no evopic history"},
      {"evopic history 2\n" + good, "is no evopic history"},
      {"TEXT;goodness : 1 distance to original : 1\n", "is no evopic history"},
      {header + good + later.substr(0, 30), ":3: the last entry is cut short"},
      {header + later + good, ":3: its identifier or its time lies before"},
      {header + "1 2 3\n", ":2: not a history entry: it has fewer than eight fields"},
      {header + "-1 2 3 4 5 6 - p((1,1),(1,1,1))\n", "its seconds \"-1\" are no time"},
      {header + "nan 2 3 4 5 6 - p((1,1),(1,1,1))\n", "its seconds \"nan\" are no time"},
      {header + "1 -2 3 4 5 6 - p((1,1),(1,1,1))\n", "its identifier \"-2\" is no count"},
      {header + "1 99999999999 3 4 5 6 - p((1,1),(1,1,1))\n", "is no count"},
      {header + "1 2 0 4 5 6 - p((1,1),(1,1,1))\n", "its goodness \"0\" is not above 0"},
      {header + "1 2 inf 4 5 6 - p((1,1),(1,1,1))\n", "its goodness \"inf\""},
      {header + "1 2 3 4x 5 6 - p((1,1),(1,1,1))\n", "distance, greatness or time need"},
      {header + "1 2 3 4 5 6 256 p((1,1),(1,1,1))\n", "its RMSE \"256\""},
      {header + "1 2 3 4 5 6 - \n", "its program text is empty"},
      {header + "1 2 3 4 5 6 - p((1,1), (1,1,1))\n", "holds a blank"},
      {header + "1 2 3 4 5 6 - p((1,1),(1,1,1))\r\n", "holds a blank"},
      // A reader that takes lines of at most 1 MB.
      {header + "1 2 3 4 5 6 - " + std::string(3 << 20, 'p') + "\n", "longer than 1 MB"},
  };
  evopic::testsupport::ScratchDir dir("history_file_hostile");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    dir.write("history", c.content);
    HistoryReader reader(1 << 20);
    HistoryEntry e;
    std::string error;
    bool read = reader.open(dir.file("history"), &error);
    while (read) read = reader.next(&e, &error);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_NE(error.find(dir.file("history")), std::string::npos) << "names the file: " << error;
  }
}

}  // namespace
