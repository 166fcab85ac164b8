/*
 * Writes each new best as one line of the history file and mirrors the lines in rows_, with offset
 * and length, so that thin can copy a program's line without making its text again. newBest
 * appends a program at once or holds it back as pending; finish writes the one still pending.
 * startNew or resumeAfter comes first, since they set size_, the clock and the slices for the
 * later calls. A failed append or thinning sets broken_, after which newBest and finish leave the
 * file alone.
 */
#include "app/history.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "picture/atomic_file.h"
#include "program/Program.h"
#include "run/Environment.h"

namespace evopic {

namespace {

// Callers set errno before the call they report on, or from its result, so an older failure's
// reason is not named.
std::string systemReason() { return errno != 0 ? std::strerror(errno) : "unknown reason"; }

constexpr uint64_t kHeaderLength = sizeof kHistoryHeader - 1;

}  // namespace

HistoryWriter::HistoryWriter(const std::string& path, RunObserver* next)
    : path_(path), next_(next), start_(Clock::now()) {}

// A program still pending is dropped, not written, so finish() must have run before.
HistoryWriter::~HistoryWriter() { dropPending(); }

// A resumed run's seconds go on from its last row: a last row at 120 s and 5 s since start_ give
// 125.
double HistoryWriter::secondsNow() const {
  return offsetSeconds_ + std::chrono::duration<double>(now_() - start_).count();
}

bool HistoryWriter::startNew(std::string* error) {
  rows_.clear();
  // With no program counted, newBest writes the next best's program whatever lastProgramSeconds_
  // still holds.
  programs_ = 0;
  errno = 0;
  if (!replaceFile(path_, kHistoryHeader)) {
    *error = "cannot write the history " + path_ + " (" + systemReason() + ")";
    return false;
  }
  size_ = kHeaderLength;
  figureSlice_ = 0;
  programSlice_ = kFirstProgramSlice;
  start_ = now_();
  offsetSeconds_ = 0;
  return true;
}

bool HistoryWriter::resumeAfter(unsigned ident, std::string* error) {
  std::ifstream probe(path_);
  if (!probe) return startNew(error);
  probe.close();
  HistoryReader reader;
  if (!reader.open(path_, error)) return false;
  HistoryEntry entry;
  // The rows as they lie in the file, and as they lie in content, which
  // replaces the file when rows past ident are dropped or the file is of an
  // earlier version.
  std::vector<Row> inFile, inContent;
  std::string content = kHistoryHeader;
  bool rewrite = reader.version() != 2;
  programs_ = 0;
  while (reader.next(&entry, error)) {
    if (entry.ident > ident) {
      rewrite = true;
      continue;
    }
    const std::string line = formatHistoryEntry(entry);
    Row row;
    // The program counts as one byte here: a 300-byte line with a 250-byte text gives 51.
    row.figuresLength = line.size() - entry.text.size() + (entry.text.empty() ? 0 : 1);
    if (entry.hasProgram) {
      ++programs_;
      lastProgramSeconds_ = entry.seconds;
    }
    entry.text.clear();
    row.figures = entry;
    row.offset = reader.offset();
    row.length = reader.length();
    inFile.push_back(row);
    row.offset = content.size();
    row.length = line.size();
    inContent.push_back(row);
    content += line;
  }
  // The loop ends at the file's end and on damage alike; the text in *error tells them apart, so
  // it must come in empty.
  if (!error->empty()) {
    *error = "cannot go on with the history: " + *error;
    return false;
  }
  errno = 0;
  if (rewrite && !replaceFile(path_, content)) {
    *error = "cannot write the history " + path_ + " (" + systemReason() + ")";
    return false;
  }
  rows_ = rewrite ? std::move(inContent) : std::move(inFile);
  // append() takes the next row's offset from size_, so it must be where the last row ends.
  size_ = rows_.empty() ? kHeaderLength : rows_.back().offset + rows_.back().length;
  figureSlice_ = 0;
  programSlice_ = kFirstProgramSlice;
  start_ = now_();
  offsetSeconds_ = rows_.empty() ? 0 : rows_.back().figures.seconds;
  if (overgrown(offsetSeconds_)) thin(offsetSeconds_);
  if (broken_) *error = "cannot write the history " + path_ + " (" + systemReason() + ")";
  return !broken_;
}

void HistoryWriter::breedingStarts() {
  if (next_ != nullptr) next_->breedingStarts();
}

void HistoryWriter::warning(const std::string& text) {
  if (next_ != nullptr) next_->warning(text);
}

// Needs errno as the failed call left it. There is no way back: nothing here clears broken_ again.
void HistoryWriter::failed(const std::string& what) {
  broken_ = true;
  warning("cannot " + what + " the history " + path_ + " (" + systemReason() +
          "); the run goes on without it");
}

void HistoryWriter::dropPending() {
  pending_.reset();
  pendingEntry_.text.clear();
  hasPending_ = false;
  pendingHasRow_ = false;
}

void HistoryWriter::newBest(const NewBest& best) {
  // Passed on before broken_ is checked, so the display works on when the history is given up.
  if (next_ != nullptr) next_->newBest(best);
  if (broken_) return;
  HistoryEntry entry;
  entry.seconds = secondsNow();
  entry.ident = best.ident;
  entry.goodness = best.goodness;
  entry.distance = best.score.distance;
  entry.greatness = best.score.greatness;
  entry.timeNeed = best.score.timeNeed;
  entry.rmse = best.rmse;
  // A newer best takes the place of the pending one, whose program is then never written; its row,
  // if it has one, stays.
  dropPending();
  const bool withProgram =
      programs_ == 0 || inLaterSlice(lastProgramSeconds_, entry.seconds, programSlice_);
  if (withProgram) {
    entry.text = best.text != nullptr ? *best.text : evopic::textOf(best.program);
    append(entry);
  } else {
    // Kept as the run's text where it made one, otherwise as a copy, which
    // costs far less than making its text: its program is written if no
    // other best follows.
    pendingEntry_ = entry;
    if (best.text != nullptr) {
      pendingEntry_.text = *best.text;
    } else {
      pending_ = best.copy;
      if (!pending_) pending_ = std::make_shared<const evopic::Program>(best.program);
    }
    hasPending_ = true;
    pendingHasRow_ =
        rows_.empty() || inLaterSlice(rows_.back().figures.seconds, entry.seconds, figureSlice_);
    // entry has no text here, so the row holds figures alone until finish() writes it again whole.
    if (pendingHasRow_) append(entry);
  }
  if (!broken_ && overgrown(entry.seconds)) thin(entry.seconds);
}

void HistoryWriter::append(const HistoryEntry& entry) {
  const std::string line = formatHistoryEntry(entry);
  errno = 0;
  if (!appendLine(path_, line)) {
    failed("append to");
    return;
  }
  Row row;
  row.figures = entry;
  row.figures.text.clear();
  row.figures.hasProgram = !entry.text.empty();
  // size_ is still the length before this line, which is where the line begins.
  row.offset = size_;
  row.length = line.size();
  row.figuresLength = line.size() - entry.text.size() + (entry.text.empty() ? 0 : 1);
  rows_.push_back(std::move(row));
  size_ += line.size();
  if (!entry.text.empty()) {
    ++programs_;
    lastProgramSeconds_ = entry.seconds;
  }
}

bool HistoryWriter::overgrown(double now) const {
  return rows_.size() > kMostRows || programs_ > kMostPrograms || size_ > historyBudget(now);
}

// Picks the slices from rows_ alone, then builds the new file in content. rows_, size_ and the
// slices change only once the file is replaced, so the offsets never describe a file that was not
// written.
void HistoryWriter::thin(double now) {
  std::vector<HistoryRow> marks;
  for (const Row& r : rows_) marks.push_back({r.figures.seconds, r.figures.hasProgram});
  // What thinHistory keeps at two slices: rows, programs, bytes.
  struct Kept {
    HistoryKeep keep;
    size_t rows = 0, programs = 0;
    uint64_t bytes = kHeaderLength;
  };
  auto kept = [&](double figureSlice, double programSlice) {
    Kept k{thinHistory(marks, figureSlice, programSlice)};
    for (size_t i = 0; i < rows_.size(); ++i) {
      k.rows += k.keep.row[i];
      k.programs += k.keep.program[i];
      if (k.keep.row[i]) k.bytes += k.keep.program[i] ? rows_[i].length : rows_[i].figuresLength;
    }
    return k;
  };
  // A slice longer than twice the run keeps the first and the last only:
  // no coarser one keeps less.
  const double longest = 2 * std::max(now, 1.0);
  double figureSlice = figureSlice_, programSlice = programSlice_;
  if (rows_.size() > kMostRows) {
    figureSlice = std::max(kFirstFigureSlice, figureSlice);
    // Aiming at three quarters of the bound leaves room for new rows; a bound of 1000 would aim at
    // 750.
    while (kept(figureSlice, programSlice).rows > kMostRows / 4 * 3 && figureSlice < longest) {
      figureSlice *= 2;
    }
  }
  // The finest program slice whose programs fit, which leaves room for the
  // rows until the next thinning; the budget grows with time, so the slice
  // may become finer again.
  const double room = 0.75 * historyBudget(now);
  // A slice of 40 is tried at 20 first, if that is not below kFirstProgramSlice, then at 40 and
  // 80.
  programSlice = std::max(kFirstProgramSlice, programSlice / 2);
  Kept keep = kept(figureSlice, programSlice);
  while ((keep.bytes > room || keep.programs > kMostPrograms / 4 * 3) && programSlice < longest) {
    programSlice *= 2;
    keep = kept(figureSlice, programSlice);
  }
  std::ifstream in(path_, std::ios::binary);
  std::string content = kHistoryHeader;
  std::vector<Row> rows;
  size_t programs = 0;
  for (size_t k = 0; k < rows_.size() && in; ++k) {
    if (!keep.keep.row[k]) continue;
    Row row = rows_[k];
    std::string line;
    if (keep.keep.program[k]) {
      line.assign(row.length, '\0');
      in.seekg(static_cast<std::streamoff>(row.offset));
      in.read(&line[0], static_cast<std::streamsize>(line.size()));
      ++programs;
      lastProgramSeconds_ = row.figures.seconds;
    } else {
      row.figures.hasProgram = false;
      line = formatHistoryEntry(row.figures);
    }
    row.offset = content.size();
    row.length = line.size();
    rows.push_back(std::move(row));
    content += line;
  }
  errno = 0;
  // A failed read ends the loop early; replacing the file then would lose rows, so the old one
  // stays.
  if (!in || !replaceFile(path_, content)) {
    failed("thin");
    return;
  }
  rows_ = std::move(rows);
  programs_ = programs;
  size_ = content.size();
  figureSlice_ = figureSlice;
  programSlice_ = programSlice;
}

void HistoryWriter::finish() {
  if (broken_) return;
  if (hasPending_) {
    HistoryEntry entry = pendingEntry_;
    if (pending_ != nullptr) entry.text = evopic::textOf(*pending_);
    // Thinning may have rewritten the rows since, so the ident is checked before the last row is
    // cut off.
    if (pendingHasRow_ && !rows_.empty() && rows_.back().figures.ident == entry.ident) {
      // Its figures are the last row: the row is written again with its
      // program.
      std::error_code error;
      // The cut falls at a row's start, so the file still reads if the run is killed before the
      // append.
      std::filesystem::resize_file(path_, rows_.back().offset, error);
      if (error) {
        errno = error.value();
        dropPending();
        failed("append to");
        return;
      }
      size_ = rows_.back().offset;
      // programs_ stands, as the row taken off held no program.
      rows_.pop_back();
    }
    // entry is already a copy; with nothing left pending, a second finish() writes no second row.
    dropPending();
    append(entry);
  }
  const double now = secondsNow();
  if (!broken_ && overgrown(now)) thin(now);
}

}  // namespace evopic
