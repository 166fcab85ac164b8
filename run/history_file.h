// The history of a run: a time-lapse of its new bests that stays small
// however long the run goes on.
//
// A history file is text:
//   evopic history 1
//   SECONDS IDV GOODNESS DISTANCE GREATNESS TIMENEED RMSE TEXT
//   ...
// one line per entry, oldest first, fields separated by one space. SECONDS
// are seconds since the run started (a resumed run goes on from its last
// entry), IDV the individual's identifier (individuals created so far), RMSE
// that of its picture against the target on 0..255 levels, or "-" where it
// was not drawn, TEXT the program's text form (which holds no blank).
//
// Which bests become entries: the first; one whose time lies a second or more
// after the entry before it; one whose RMSE is 1% or more below that entry's;
// and, when the run ends, the newest best. Entries grow sparser with age:
// thinHistory drops old entries so that the gaps between those kept grow in
// proportion to their age, and the RMSE steps between them to a fixed share
// of the RMSE gained since the first entry. The count stays logarithmic in the
// run's length. Programs grow as a run goes on, so a count alone bounds no
// size: the whole history also keeps within historyBudget, the rule's gaps
// and steps made coarser (doubled, as often as needed) where it would not.
//
// This file reads and writes entries and decides which stay; app/history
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
  std::string text;
};

// The first line of every history file, with its line end.
inline constexpr char kHistoryHeader[] = "evopic history 1\n";

// The entry's line, with its line end.
std::string formatHistoryEntry(const HistoryEntry& entry);
// Reads one line (without its line end); false, with *error saying what is
// wrong, when it is not an entry.
bool parseHistoryEntry(const std::string& line, HistoryEntry* entry, std::string* error);

// Reads a history file one entry at a time, so that only one program text is
// held at once.
class HistoryReader {
 public:
  // Lines longer than maxLineBytes are refused rather than read: no program
  // a run keeps comes near the default, and a reader must not follow a file
  // without line ends into all of memory.
  explicit HistoryReader(size_t maxLineBytes = size_t{64} << 20) : maxLineBytes_(maxLineBytes) {}
  // False, with *error set, when path cannot be opened or does not start
  // with the header.
  bool open(const std::string& path, std::string* error);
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
  uint64_t offset_ = 0, length_ = 0, position_ = 0;
  double lastSeconds_ = 0;
  unsigned lastIdent_ = 0;
  bool any_ = false;
};

// When and how good an entry is: what the time-lapse rule looks at.
struct HistoryMark {
  double seconds = 0;
  double rmse = -1;  // below 0: not measured
};

// Whether a new best joins the history after the entry last kept: a second
// or more after it, or 1% or more below it in RMSE; at a coarseness c, c
// seconds or c% (about).
bool joinsHistory(const HistoryMark& lastKept, const HistoryMark& best, double coarseness = 1);
// Which of marks (oldest first) stay when the run is at second now: the
// first and the last always; any other when it lies far enough in time after
// the one kept before it (a second, or its age over kAgeSlots if that is
// more) or far enough below it in RMSE (1%, or the RMSE gained from the first
// to the last mark over kRmseSlots if that is more), both gaps times the
// coarseness.
std::vector<bool> thinHistory(const std::vector<HistoryMark>& marks, double now,
                              double coarseness = 1);
constexpr double kAgeSlots = 16;
constexpr double kRmseSlots = 48;
// The bytes a history may take at second now of its run: 4 MB up to an hour,
// then growing with the square root of the time (20 MB after a day).
double historyBudget(double now);

}  // namespace evopic
