// The history file: which rows keep their figures and which their programs
// as the slices grow, rows that read back as written (in both versions), and
// files that are damaged or hostile refused with a message naming the line.

#include "run/history_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace {

using evopic::HistoryEntry;
using evopic::HistoryReader;
using evopic::HistoryRow;

// What counts is the number of the slice a time falls in, seconds divided by the slice and rounded
// down, not the gap between the two times. 0.2 and 0.9 lie 0.7 s apart in one slice of 1 s, while
// 0.9 and 1.0 lie 0.1 s apart in two.
TEST(HistoryRule, SlicesAreCountedFromTheStart) {
  struct Case {
    double before, seconds, slice;
    bool later;
  } cases[] = {
      {0.2, 0.9, 1, false},           // one slice
      {0.9, 1.0, 1, true},            // the next begins at 1
      {1.5, 3.2, 2, true},            // slices of 2 s: [0, 2), [2, 4)
      {2.5, 3.9, 2, false},           // both in [2, 4)
      {3.9, 3.9, 0, true},            // 0: each its own
      {0.1, 0.2, 1.0 / 64, true},     // 6 and 12 64ths
      {0.1, 0.105, 1.0 / 64, false},  // both in the sixth 64th
  };
  for (const Case& c : cases) {
    EXPECT_EQ(evopic::inLaterSlice(c.before, c.seconds, c.slice), c.later)
        << c.before << " -> " << c.seconds << " in slices of " << c.slice;
  }
}

// x keeps it, . drops it.
std::string pattern(const std::vector<bool>& keep) {
  std::string text;
  for (bool k : keep) text += k ? 'x' : '.';
  return text;
}

// One letter of programs belongs to each time, so the string must be as long as the list. Anything
// but p, the dash of the tables included, makes a row without a program.
std::vector<HistoryRow> rowsOf(const std::vector<double>& seconds, const std::string& programs) {
  std::vector<HistoryRow> rows;
  for (size_t k = 0; k < seconds.size(); ++k) rows.push_back({seconds[k], programs[k] == 'p'});
  return rows;
}

// The two slice widths act on their own, and the last row stays whatever slice it is in. In the
// last case figure slices of 2 s keep the rows at 0, 2, 4 and 6, program slices of 4 s keep the
// programs at 0 and 4, and the row at 7 keeps both as the last. The rows at 2 and 6 are left with
// figures alone.
TEST(HistoryRule, ProgramsStayOnePerSliceAndFiguresOnePerFigureSlice) {
  struct Case {
    const char* name;
    std::vector<double> seconds;
    std::string programs;  // p: the row holds its program
    double figureSlice, programSlice;
    std::string rows, kept;  // which keep their figures, which their programs
  } cases[] = {
      {"every row at figure slice 0; the first program of each second, and the last",
       {0, 0.2, 0.5, 1.1, 1.3, 2.5, 2.7},
       "ppppppp",
       0,
       1,
       "xxxxxxx",
       "x..x.xx"},
      {"figures one per slice, the first and the last always",
       {0, 0.3, 0.6, 1.2, 1.4, 2.1, 2.2},
       "p------",
       1,
       1,
       "x..x.xx",
       "x......"},
      {"a row that keeps its program keeps its figures, and fills its figure slice",
       {0, 1.1, 1.2, 1.5, 2.5, 2.6},
       "p-p---",
       1,
       1,
       "xxx.xx",
       "x.x..."},
      {"the first program in a slice stays even where the slice's first row has none",
       {0, 2.1, 2.4, 2.8, 3.5},
       "p-p-p",
       0,
       2,
       "xxxxx",
       "x.x.x"},
      {"coarser program slices, figures dropped with their programs",
       {0, 1, 2, 3, 4, 5, 6, 7},
       "pppppppp",
       2,
       4,
       "x.x.x.xx",
       "x...x..x"},
  };
  for (const Case& c : cases) {
    const evopic::HistoryKeep keep =
        evopic::thinHistory(rowsOf(c.seconds, c.programs), c.figureSlice, c.programSlice);
    // Compared as text, so a failure prints the whole pattern and shows which rows differ.
    EXPECT_EQ(pattern(keep.row), c.rows) << c.name;
    EXPECT_EQ(pattern(keep.program), c.kept) << c.name;
  }
}

// The programs and rows a coarser slice keeps are some of those a finer one
// keeps, and what a thinning keeps stays when thinned again at the same
// slices: thinned again and again as a run goes on, the programs stay spread
// evenly in time.
TEST(HistoryRule, CoarserSlicesKeepSomeOfWhatFinerOnesKeep) {
  std::mt19937 rng(9);
  // The mean gap is 1/20 s, so 300 rows span some 15 s: the small slices split a run finely, and
  // the widest usually hold all of it.
  std::exponential_distribution<double> gap(20);
  std::bernoulli_distribution program(0.6);
  for (int trial = 0; trial < 100; ++trial) {
    std::vector<HistoryRow> rows;
    double t = 0;
    // The first row is given a program without a draw. The gap is added after the row is stored,
    // so times start at 0 and do not fall.
    for (int k = 0; k < 300; ++k, t += gap(rng)) rows.push_back({t, k == 0 || program(rng)});
    // Doubling is what makes the nesting hold: each edge of a slice of twice the width is an edge
    // of the finer slices too, so the first row in the wide slice is also first in a finer one.
    // With widths 2 and 3 it would fail: of rows at 2.5 and 3.5, the second comes first in [3, 6)
    // but not in [2, 4).
    for (double slice = evopic::kFirstProgramSlice; slice < 64; slice *= 2) {
      const evopic::HistoryKeep fine = evopic::thinHistory(rows, slice / 2, slice);
      const evopic::HistoryKeep coarse = evopic::thinHistory(rows, slice, 2 * slice);
      std::vector<HistoryRow> kept;
      for (size_t k = 0; k < rows.size(); ++k) {
        // Read as an implication: what the coarse thinning keeps, the fine one must have kept.
        ASSERT_TRUE(!coarse.program[k] || fine.program[k]) << "row " << k << " slice " << slice;
        ASSERT_TRUE(!coarse.row[k] || fine.row[k]) << "row " << k << " slice " << slice;
        // The survivors carry the program flag the thinning left them, not the one they began
        // with, as a history already thinned once would.
        if (fine.row[k]) kept.push_back({rows[k].seconds, fine.program[k]});
      }
      const evopic::HistoryKeep again = evopic::thinHistory(kept, slice / 2, slice);
      // Thinning the survivors at the same slices must drop no row, and below no program either.
      ASSERT_EQ(pattern(again.row), std::string(kept.size(), 'x')) << "slice " << slice;
      for (size_t k = 0; k < kept.size(); ++k) {
        ASSERT_EQ(again.program[k], kept[k].hasProgram) << "row " << k << " slice " << slice;
      }
    }
  }
}

// The budget stays at 4 * 2^20 through the first hour and then grows with the root of the hours: a
// day gives 4 * sqrt(24), about 19.6 times 2^20. The root is not a whole number, hence the
// tolerance of 1.
TEST(HistoryRule, TheBudgetGrowsWithTheSquareRootOfTheTime) {
  EXPECT_EQ(evopic::historyBudget(0), 4 << 20);
  EXPECT_EQ(evopic::historyBudget(1800), 4 << 20);
  EXPECT_EQ(evopic::historyBudget(3600), 4 << 20);
  EXPECT_NEAR(evopic::historyBudget(86400), 4 * std::sqrt(24.0) * (1 << 20), 1);
}

// The figures are chosen to show a loss on the way through text: a distance past 32 bits, a time
// need past the signed 32-bit range, and a goodness with more digits than a short print keeps.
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

// Rows read back as written, a row without its program among them; a file
// of version 1, whose rows all hold their programs, reads as well.
TEST(HistoryFile, RowsReadBackAsWrittenInEitherVersion) {
  evopic::testsupport::ScratchDir dir("history_file_round_trip");
  for (const int version : {1, 2}) {
    SCOPED_TRACE(version);
    // Identifiers and times must rise from row to row, or the reader refuses the file. The RMSE of
    // -1 stands for none and is written as a dash.
    std::vector<HistoryEntry> written = {sampleEntry(1, 0, 41.25), sampleEntry(7, 0.25, -1),
                                         sampleEntry(4000000000u, 86399.5, 0)};
    // Clearing the text is all that marks a row as having no program; it is then written as a
    // second dash.
    if (version == 2) written[1].text.clear();
    std::string content = version == 2 ? evopic::kHistoryHeader : evopic::kHistoryHeaderVersion1;
    for (const HistoryEntry& e : written) content += evopic::formatHistoryEntry(e);
    dir.write("history", content);
    if (version == 2) {
      EXPECT_NE(content.find(" - -\n"), std::string::npos) << content;
    }

    HistoryReader reader;
    std::string error;
    ASSERT_TRUE(reader.open(dir.file("history"), &error)) << error;
    EXPECT_EQ(reader.version(), version);
    HistoryEntry e;
    // The 1 taken off is the closing null of the header array. The same start serves both
    // versions, so their headers must be equally long.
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
      EXPECT_EQ(e.hasProgram, !w.text.empty());
      // After next, offset and length describe the row just read, its line end included, so each
      // row starts where the one before it stopped.
      EXPECT_EQ(reader.offset(), at);
      EXPECT_EQ(content.substr(at, reader.length()), evopic::formatHistoryEntry(w));
      at += reader.length();
    }
    // next returns false at the end of the file as well as on damage; only the error text tells
    // them apart.
    EXPECT_FALSE(reader.next(&e, &error));
    EXPECT_EQ(error, "") << "a clean end";
  }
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
      {"evopic history 3\n" + good,
       "is a history of version 3, written by a newer evopic; this one reads versions 1 and 2"},
      {"evopic history x\n" + good, "is no evopic history"},
      {"evopic history", "is no evopic history"},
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
    // A bad header already fails in open, a bad row in next, and both leave their message in
    // error. A file read to its end without complaint leaves it empty, which fails the checks
    // below.
    bool read = reader.open(dir.file("history"), &error);
    while (read) read = reader.next(&e, &error);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_NE(error.find(dir.file("history")), std::string::npos) << "names the file: " << error;
  }
}

}  // namespace
