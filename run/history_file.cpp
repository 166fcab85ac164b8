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

// The RMSE gain (as a factor) and the time gap that make a new best an entry.
constexpr double kRmseStep = 0.99;
constexpr double kSecondsStep = 1;

bool readWhole(const std::string& field, double* value) {
  if (field.empty()) return false;
  char* end = nullptr;
  errno = 0;
  *value = std::strtod(field.c_str(), &end);
  return *end == '\0' && errno == 0 && std::isfinite(*value);
}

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
  std::snprintf(numbers, sizeof numbers, "%.3f %u %.17g %llu %u %u %s ", entry.seconds, entry.ident,
                entry.goodness, static_cast<unsigned long long>(entry.distance), entry.greatness,
                entry.timeNeed, rmse);
  return numbers + entry.text + "\n";
}

bool parseHistoryEntry(const std::string& line, HistoryEntry* entry, std::string* error) {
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
    return true;
  }
  return false;
}

bool HistoryReader::open(const std::string& path, std::string* error) {
  path_ = path;
  in_.open(path, std::ios::binary);
  if (!in_) {
    *error = "cannot open the history " + path + " (" + systemReason() + ")";
    return false;
  }
  std::string header(sizeof kHistoryHeader - 1, '\0');
  in_.read(&header[0], static_cast<std::streamsize>(header.size()));
  if (in_.gcount() != static_cast<std::streamsize>(header.size()) || header != kHistoryHeader) {
    *error = path + " is no evopic history (its first line is not \"evopic history 1\")";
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
  if (!ended) {
    if (!line_.empty()) *error = where + "the last entry is cut short (it has no line end)";
    return false;
  }
  ++lineNumber_;
  offset_ = position_;
  length_ = line_.size() + 1;
  position_ += length_;
  std::string why;
  if (!parseHistoryEntry(line_, entry, &why)) {
    *error = where + "not a history entry: " + why;
    return false;
  }
  if (any_ && (entry->ident <= lastIdent_ || entry->seconds < lastSeconds_)) {
    *error = where + "its identifier or its time lies before the entry above it";
    return false;
  }
  any_ = true;
  lastIdent_ = entry->ident;
  lastSeconds_ = entry->seconds;
  if (!withText) std::string().swap(entry->text);
  return true;
}

bool joinsHistory(const HistoryMark& lastKept, const HistoryMark& best, double coarseness) {
  if (best.seconds - lastKept.seconds >= kSecondsStep * coarseness) return true;
  return best.rmse >= 0 && lastKept.rmse >= 0 &&
         best.rmse <= lastKept.rmse * std::pow(kRmseStep, coarseness);
}

double historyBudget(double now) {
  constexpr double kMegabyte = 1 << 20;
  return 4 * kMegabyte * std::max(1.0, std::sqrt(now / 3600));
}

std::vector<bool> thinHistory(const std::vector<HistoryMark>& marks, double now,
                              double coarseness) {
  std::vector<bool> keep(marks.size(), true);
  if (marks.size() <= 2) return keep;
  // The RMSE step grows with the gain, so that the steps stay few.
  double step = -std::log(kRmseStep);
  const double first = marks.front().rmse, last = marks.back().rmse;
  if (first > 0 && last > 0 && first > last)
    step = std::max(step, std::log(first / last) / kRmseSlots);
  step *= coarseness;
  size_t kept = 0;
  for (size_t k = 1; k + 1 < marks.size(); ++k) {
    const HistoryMark& before = marks[kept];
    const HistoryMark& mark = marks[k];
    const double gap = coarseness * std::max(kSecondsStep, (now - mark.seconds) / kAgeSlots);
    const bool farInTime = mark.seconds - before.seconds >= gap;
    const bool farInRmse =
        mark.rmse > 0 && before.rmse > 0 && std::log(before.rmse / mark.rmse) >= step;
    keep[k] = farInTime || farInRmse;
    if (keep[k]) kept = k;
  }
  return keep;
}

}  // namespace evopic
