// The history of a run: the figures of every new best, and the programs of
// some of them spread evenly over the run's time, in a file that stays small
// however long the run goes on.
//
// A history file is text:
//   evopic history 2
//   SECONDS IDV GOODNESS DISTANCE GREATNESS TIMENEED RMSE TEXT
//   ...
// one row per new best, oldest first, fields separated by one space. SECONDS
// are seconds since the run started (a resumed run goes on from its last
// row), IDV the individual's identifier (individuals created so far), RMSE
// that of its picture against the target on 0..255 levels, or "-" where it
// was not drawn, TEXT the program's text form (which holds no blank), or "-"
// for a row whose program was not kept. Files of version 1, whose rows all
// hold their programs, read as well.
//
// A row is a few dozen bytes and a program up to hundreds of kilobytes, so
// the two are thinned apart. Figures: every new best is a row until there
// are more than kMostRows; from then on one row is kept per time slice (the
// first best in it), the slice doubled as often as needed. Programs: one is
// kept per program slice (the first best in it that has one), the slice
// doubled as often as the byte budget (historyBudget) or kMostPrograms asks.
// Slices are counted from the run's start and only ever halved or doubled,
// so the programs that stay are spread evenly in time. A row that keeps its
// program keeps its figures; the first and the last row keep both.
//
// This file reads and writes rows and decides which stay; app/history
// writes the file while a run goes on.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace evopic {

struct HistoryEntry {
  double seconds = 0;
  unsigned ident = 0;
  double goodness = 0;
  uint64_t distance = 0;
  unsigned greatness = 0;
  unsigned timeNeed = 0;
  double rmse = -1;  // below 0: not drawn
  std::string text;  // empty: the row's program was not kept
  // Set by the reader: the row held its program (text is left empty when the
  // reader is asked for the figures only).
  bool hasProgram = false;
};

// The first line of the history files written now, with its line end.
inline constexpr char kHistoryHeader[] = "evopic history 2\n";
// The first line of histories of version 1, which read as well.
inline constexpr char kHistoryHeaderVersion1[] = "evopic history 1\n";

// The entry's line, with its line end; an empty text is written as "-".
std::string formatHistoryEntry(const HistoryEntry& entry);
// Reads one line (without its line end); false, with *error saying what is
// wrong, when it is not an entry. A text of "-" is no program where
// programsMayLack (version 2), and a program text otherwise.
bool parseHistoryEntry(const std::string& line, HistoryEntry* entry, std::string* error,
                       bool programsMayLack = true);

// Reads a history file one entry at a time, so that only one program text is
// held at once.
class HistoryReader {
 public:
  // Lines longer than maxLineBytes are refused rather than read: no program
  // a run keeps comes near the default, and a reader must not follow a file
  // without line ends into all of memory.
  explicit HistoryReader(size_t maxLineBytes = size_t{64} << 20) : maxLineBytes_(maxLineBytes) {}
  // False, with *error set, when path cannot be opened or does not start
  // with the header of a version this reader knows.
  bool open(const std::string& path, std::string* error);
  // The version of the file open: 1 or 2.
  int version() const { return version_; }
  // The next entry into *entry (without its text when withText is false);
  // false at the end, with *error empty, or at the first line that is no
  // entry, is cut short or breaks the order (identifiers rise, seconds do not
  // fall), with *error naming the line.
  bool next(HistoryEntry* entry, std::string* error, bool withText = true);
  // Where the entry next() read last starts in the file, and its length
  // with the line end.
  uint64_t offset() const { return offset_; }
  uint64_t length() const { return length_; }

 private:
  size_t maxLineBytes_;
  std::ifstream in_;
  std::string path_;
  std::string line_;
  unsigned lineNumber_ = 0;
  int version_ = 0;
  uint64_t offset_ = 0, length_ = 0, position_ = 0;
  double lastSeconds_ = 0;
  unsigned lastIdent_ = 0;
  bool any_ = false;
};

// Whether a best at seconds lies in a later slice than one at before: slices
// of the given length counted from the run's start; a length of 0 puts
// every best in a slice of its own.
bool inLaterSlice(double before, double seconds, double slice);

// A row as the thinning sees it.
struct HistoryRow {
  double seconds = 0;
  bool hasProgram = false;
};
// Which rows keep their figures, and which of those that hold a program keep
// it.
struct HistoryKeep {
  std::vector<bool> row, program;
};
// What stays of rows (oldest first) at the given slices. A program stays
// when its row is the first or the last, or lies in a later program slice
// than the last program kept before it; a row stays when it keeps its
// program, is the first or the last, or lies in a later figure slice than the
// last row kept before it.
HistoryKeep thinHistory(const std::vector<HistoryRow>& rows, double figureSlice,
                        double programSlice);

// Every best is a row up to this many rows; thinning leaves at most three
// quarters of it, or of kMostPrograms, or of the byte budget.
constexpr size_t kMostRows = 4096;
constexpr size_t kMostPrograms = 1024;
// The slices the thinning starts from (and the program slice a history
// starts with): powers of two, so that doubling keeps them whole.
constexpr double kFirstFigureSlice = 1.0 / 1024;
constexpr double kFirstProgramSlice = 1.0 / 64;
// Where island r of an islands run keeps its history when asked to keep it
// at path: island 0 at path, island r at path-r.
std::string historyOfIsland(const std::string& path, int island);

// The bytes a history may take at second now of its run: 4 MB up to an hour,
// then growing with the square root of the time (20 MB after a day).
double historyBudget(double now);

}  // namespace evopic
