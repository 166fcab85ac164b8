/*
 * Turns history entries into lines of text and back, reads a history file one entry at a time, and
 * decides which rows and programs a thinned history keeps. A reader's open() must succeed before
 * next(), which gathers a line, has parseHistoryEntry check its fields, and then checks its order
 * against the entry before. The parser gives only the reason for a refusal; the reader puts path
 * and line number in front. The thinning works on times and flags alone and touches no file.
 */
#include "run/history_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace evopic {

namespace {

// strtod stops at the first character it cannot use, so "12x" is refused by the test on end. It
// accepts "inf" and "nan" without an error, hence isfinite. *value is written even on failure.
bool readWhole(const std::string& field, double* value) {
  if (field.empty()) return false;
  char* end = nullptr;
  errno = 0;
  *value = std::strtod(field.c_str(), &end);
  return *end == '\0' && errno == 0 && std::isfinite(*value);
}

// The digits test comes first because strtoull takes a sign and would turn "-1" into a huge count.
// The limit makes the parser's later casts to unsigned lossless.
bool readCount(const std::string& field, uint64_t limit, uint64_t* value) {
  if (field.empty() || field.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  *value = std::strtoull(field.c_str(), nullptr, 10);
  return errno == 0 && *value <= limit;
}

std::string systemReason() { return errno != 0 ? std::strerror(errno) : "unknown reason"; }

}  // namespace

std::string formatHistoryEntry(const HistoryEntry& entry) {
  char numbers[160];
  char rmse[32] = "-";
  if (entry.rmse >= 0) std::snprintf(rmse, sizeof rmse, "%.4f", entry.rmse);
  // Seventeen significant digits bring goodness back as the same double; seconds are rounded to
  // milliseconds.
  std::snprintf(numbers, sizeof numbers, "%.3f %u %.17g %llu %u %u %s ", entry.seconds, entry.ident,
                entry.goodness, static_cast<unsigned long long>(entry.distance), entry.greatness,
                entry.timeNeed, rmse);
  return numbers + (entry.text.empty() ? std::string("-") : entry.text) + "\n";
}

// The first seven spaces end the figures and the rest is the text. Two spaces in a row give an
// empty field, which the checks refuse. *entry is written only once every check has passed.
bool parseHistoryEntry(const std::string& line, HistoryEntry* entry, std::string* error,
                       bool programsMayLack) {
  std::string fields[7];
  size_t at = 0;
  for (std::string& field : fields) {
    const size_t blank = line.find(' ', at);
    if (blank == std::string::npos) {
      *error = "it has fewer than eight fields";
      return false;
    }
    field = line.substr(at, blank - at);
    at = blank + 1;
  }
  uint64_t ident = 0, distance = 0, greatness = 0, timeNeed = 0;
  double seconds = 0, goodness = 0, rmse = -1;
  if (!readWhole(fields[0], &seconds) || seconds < 0) {
    *error = "its seconds \"" + fields[0] + "\" are no time";
  } else if (!readCount(fields[1], UINT32_MAX, &ident)) {
    *error = "its identifier \"" + fields[1] + "\" is no count";
  } else if (!readWhole(fields[2], &goodness) || !(goodness > 0)) {
    *error = "its goodness \"" + fields[2] + "\" is not above 0";
  } else if (!readCount(fields[3], UINT64_MAX, &distance) ||
             !readCount(fields[4], UINT32_MAX, &greatness) ||
             !readCount(fields[5], UINT32_MAX, &timeNeed)) {
    *error = "its distance, greatness or time need is no count";
  } else if (fields[6] != "-" && (!readWhole(fields[6], &rmse) || rmse < 0 || rmse > 255)) {
    *error = "its RMSE \"" + fields[6] + "\" is neither \"-\" nor 0 to 255";
  } else if (at == line.size() || line.find_first_of(" \t\r", at) != std::string::npos) {
    *error = "its program text is empty or holds a blank";
  } else {
    entry->seconds = seconds;
    entry->ident = static_cast<unsigned>(ident);
    entry->goodness = goodness;
    entry->distance = distance;
    entry->greatness = static_cast<unsigned>(greatness);
    entry->timeNeed = static_cast<unsigned>(timeNeed);
    entry->rmse = fields[6] == "-" ? -1 : rmse;
    entry->text = line.substr(at);
    // In version 1 a "-" is itself a program text, so it stays.
    entry->hasProgram = !programsMayLack || entry->text != "-";
    if (!entry->hasProgram) entry->text.clear();
    return true;
  }
  return false;
}

bool HistoryReader::open(const std::string& path, std::string* error) {
  path_ = path;
  // Binary mode leaves line ends untranslated, so the lengths next() adds up are true byte
  // positions.
  in_.open(path, std::ios::binary);
  if (!in_) {
    *error = "cannot open the history " + path + " (" + systemReason() + ")";
    return false;
  }
  // Both headers have one length.
  static_assert(sizeof kHistoryHeader == sizeof kHistoryHeaderVersion1);
  std::string header(sizeof kHistoryHeader - 1, '\0');
  in_.read(&header[0], static_cast<std::streamsize>(header.size()));
  header.resize(static_cast<size_t>(in_.gcount()));
  version_ = header == kHistoryHeader ? 2 : header == kHistoryHeaderVersion1 ? 1 : 0;
  if (version_ == 0) {
    const std::string family = "evopic history ";
    // The family must match before back() and the digit are looked at, so a short or empty file is
    // never indexed past its end.
    const bool newer = header.compare(0, family.size(), family) == 0 && header.back() == '\n' &&
                       header[family.size()] > '2' && header[family.size()] <= '9';
    *error = newer ? path + " is a history of version " + header.substr(family.size(), 1) +
                         ", written by a newer evopic; this one reads versions 1 and 2"
                   : path + " is no evopic history (its first line is not \"evopic history 2\")";
    return false;
  }
  position_ = header.size();
  lineNumber_ = 1;
  return true;
}

bool HistoryReader::next(HistoryEntry* entry, std::string* error, bool withText) {
  error->clear();
  line_.clear();
  const std::string where = path_ + ":" + std::to_string(lineNumber_ + 1) + ": ";
  // Read in pieces, so that an overlong line is refused before it is held.
  char piece[65536];
  bool ended = false;
  while (!ended) {
    in_.getline(piece, sizeof piece);
    const std::streamsize got = in_.gcount();
    if (in_.eof() && got == 0) break;
    // getline sets the fail bit when the piece fills up before a line end. A line of 70000 bytes
    // comes as 65535 bytes, then as 4466 counted with the line end, of which 4465 are appended.
    if (in_.fail() && !in_.eof() && got == static_cast<std::streamsize>(sizeof piece - 1)) {
      in_.clear();  // a full piece, and the line goes on
      line_.append(piece, static_cast<size_t>(got));
    } else {
      // getline counts the line end it took out.
      ended = !in_.eof();
      line_.append(piece, static_cast<size_t>(ended ? got - 1 : got));
      if (!ended) break;
    }
    if (line_.size() > maxLineBytes_) {
      *error = where + "a line longer than " + std::to_string(maxLineBytes_ >> 20) + " MB";
      return false;
    }
  }
  // With nothing gathered this is the regular end, and *error stays empty.
  if (!ended) {
    if (!line_.empty()) *error = where + "the last entry is cut short (it has no line end)";
    return false;
  }
  ++lineNumber_;
  // Moved on before parsing, so offset() and length() also describe a refused line. After the
  // 17-byte header, a first row of 40 bytes has offset 17 and length 41, and the next starts at
  // 58.
  offset_ = position_;
  length_ = line_.size() + 1;
  position_ += length_;
  std::string why;
  if (!parseHistoryEntry(line_, entry, &why, version_ >= 2)) {
    *error = where + "not a history entry: " + why;
    return false;
  }
  // Equal seconds pass, but a repeated identifier does not.
  if (any_ && (entry->ident <= lastIdent_ || entry->seconds < lastSeconds_)) {
    *error = where + "its identifier or its time lies before the entry above it";
    return false;
  }
  any_ = true;
  lastIdent_ = entry->ident;
  lastSeconds_ = entry->seconds;
  // The swap gives the text's storage back, which clear() need not do; hasProgram stays as parsed.
  if (!withText) std::string().swap(entry->text);
  return true;
}

// Slice numbers are compared, not the time between: with slice 1, 0.9 and 1.1 lie in different
// slices, 1.1 and 1.9 in the same.
bool inLaterSlice(double before, double seconds, double slice) {
  return !(slice > 0) || std::floor(seconds / slice) > std::floor(before / slice);
}

std::string historyOfIsland(const std::string& path, int island) {
  return island == 0 ? path : path + "-" + std::to_string(island);
}

double historyBudget(double now) {
  constexpr double kMegabyte = 1 << 20;
  // At 14400 seconds the root is 2, which gives 8 MB.
  return 4 * kMegabyte * std::max(1.0, std::sqrt(now / 3600));
}

HistoryKeep thinHistory(const std::vector<HistoryRow>& rows, double figureSlice,
                        double programSlice) {
  HistoryKeep keep;
  keep.row.assign(rows.size(), false);
  keep.program.assign(rows.size(), false);
  bool anyProgram = false, anyRow = false;
  double lastProgram = 0, lastRow = 0;
  for (size_t k = 0; k < rows.size(); ++k) {
    const double seconds = rows[k].seconds;
    const bool end = k == 0 || k + 1 == rows.size();
    // With slice 1 and programs at 0.2, 0.7, 1.6 and 1.9, those at 0.2 and 1.6 stay as the first
    // in their slices, and 1.9 as the last row. anyProgram is needed because lastProgram is 0
    // before a program is kept, which would look like one in slice 0.
    keep.program[k] = rows[k].hasProgram &&
                      (end || !anyProgram || inLaterSlice(lastProgram, seconds, programSlice));
    // Decided after the program, since a kept program forces its row to stay.
    keep.row[k] = keep.program[k] || end || !anyRow || inLaterSlice(lastRow, seconds, figureSlice);
    if (keep.program[k]) {
      anyProgram = true;
      lastProgram = seconds;
    }
    if (keep.row[k]) {
      anyRow = true;
      lastRow = seconds;
    }
  }
  return keep;
}

}  // namespace evopic
