#include "app/history.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "picture/atomic_file.h"
#include "program/PicturObject.h"
#include "program/text_form.h"
#include "run/Environment.h"

namespace evopic {

namespace {

// The entries kept last time the history was thinned, and how many more may
// come before it is thinned again.
size_t nextThinning(size_t kept) { return kept + std::max<size_t>(16, kept / 4); }

std::string systemReason() { return errno != 0 ? std::strerror(errno) : "unknown reason"; }

}  // namespace

HistoryWriter::HistoryWriter(const std::string& path, RunObserver* next)
    : path_(path), next_(next), start_(Clock::now()) {}

HistoryWriter::~HistoryWriter() { dropPending(); }

double HistoryWriter::secondsNow() const {
  return offsetSeconds_ + std::chrono::duration<double>(now_() - start_).count();
}

bool HistoryWriter::startNew(std::string* error) {
  kept_.clear();
  errno = 0;
  if (!replaceFile(path_, kHistoryHeader)) {
    *error = "cannot write the history " + path_ + " (" + systemReason() + ")";
    return false;
  }
  size_ = sizeof kHistoryHeader - 1;
  thinAt_ = nextThinning(0);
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
  // The entries as they lie in the file, and as they lie in content, which
  // replaces the file when entries past ident are dropped.
  std::vector<Kept> inFile, inContent;
  std::string content = kHistoryHeader;
  bool cut = false;
  while (reader.next(&entry, error)) {
    if (entry.ident > ident) {
      cut = true;
      continue;
    }
    const std::string line = formatHistoryEntry(entry);
    inFile.push_back({{entry.seconds, entry.rmse}, reader.offset(), reader.length()});
    inContent.push_back({{entry.seconds, entry.rmse}, content.size(), line.size()});
    content += line;
  }
  if (!error->empty()) {
    *error = "cannot go on with the history: " + *error;
    return false;
  }
  errno = 0;
  if (cut && !replaceFile(path_, content)) {
    *error = "cannot write the history " + path_ + " (" + systemReason() + ")";
    return false;
  }
  kept_ = cut ? std::move(inContent) : std::move(inFile);
  size_ = kept_.empty() ? sizeof kHistoryHeader - 1 : kept_.back().offset + kept_.back().length;
  thinAt_ = nextThinning(kept_.size());
  start_ = now_();
  offsetSeconds_ = kept_.empty() ? 0 : kept_.back().mark.seconds;
  return true;
}

void HistoryWriter::breedingStarts() {
  if (next_ != nullptr) next_->breedingStarts();
}

void HistoryWriter::warning(const std::string& text) {
  if (next_ != nullptr) next_->warning(text);
}

void HistoryWriter::failed(const std::string& what) {
  broken_ = true;
  warning("cannot " + what + " the history " + path_ + " (" + systemReason() +
          "); the run goes on without it");
}

void HistoryWriter::dropPending() {
  pending_.reset();
  pendingEntry_.text.clear();
  hasPending_ = false;
}

void HistoryWriter::newBest(const NewBest& best) {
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
  const HistoryMark mark{entry.seconds, entry.rmse};
  if (!kept_.empty() && !joinsHistory(kept_.back().mark, mark, coarseness_)) {
    // Kept as the run's text where it made one, otherwise as a copy, which
    // costs far less than making its text: it becomes the last entry if no
    // other best follows.
    dropPending();
    pendingEntry_ = entry;
    if (best.text != nullptr) {
      pendingEntry_.text = *best.text;
    } else {
      pending_ = best.copy;
      if (!pending_) pending_.reset(best.program.copy(), &deleteProgram);
    }
    hasPending_ = true;
    return;
  }
  dropPending();
  entry.text = best.text != nullptr ? *best.text : evopic::textOf(best.program);
  append(entry);
  if (!broken_ && (kept_.size() >= thinAt_ || size_ > historyBudget(entry.seconds))) {
    thin(entry.seconds);
  }
}

void HistoryWriter::append(const HistoryEntry& entry) {
  const std::string line = formatHistoryEntry(entry);
  errno = 0;
  if (!appendLine(path_, line)) {
    failed("append to");
    return;
  }
  kept_.push_back({{entry.seconds, entry.rmse}, size_, line.size()});
  size_ += line.size();
}

void HistoryWriter::thin(double now) {
  std::vector<HistoryMark> marks;
  for (const Kept& k : kept_) marks.push_back(k.mark);
  // The finest rule whose entries take at most three quarters of the
  // budget, which leaves room for the entries until the next thinning; the
  // budget grows with time, so the rule may become finer again.
  constexpr double kCoarsest = 1 << 16;
  const double room = 0.75 * historyBudget(now);
  double coarseness = std::max(1.0, coarseness_ / 2);
  std::vector<bool> keep;
  for (;;) {
    keep = thinHistory(marks, now, coarseness);
    uint64_t bytes = sizeof kHistoryHeader - 1;
    for (size_t k = 0; k < kept_.size(); ++k) bytes += keep[k] ? kept_[k].length : 0;
    if (bytes <= room || coarseness >= kCoarsest) break;
    coarseness *= 2;
  }
  coarseness_ = coarseness;
  std::ifstream in(path_, std::ios::binary);
  std::string content = kHistoryHeader;
  std::vector<Kept> kept;
  for (size_t k = 0; k < kept_.size() && in; ++k) {
    if (!keep[k]) continue;
    std::string line(kept_[k].length, '\0');
    in.seekg(static_cast<std::streamoff>(kept_[k].offset));
    in.read(&line[0], static_cast<std::streamsize>(line.size()));
    kept.push_back({kept_[k].mark, content.size(), line.size()});
    content += line;
  }
  errno = 0;
  if (!in || !replaceFile(path_, content)) {
    failed("thin");
    return;
  }
  kept_ = std::move(kept);
  size_ = content.size();
  thinAt_ = nextThinning(kept_.size());
}

void HistoryWriter::finish() {
  if (broken_) return;
  if (hasPending_) {
    if (pending_ != nullptr) pendingEntry_.text = evopic::textOf(*pending_);
    const HistoryEntry entry = pendingEntry_;
    dropPending();
    append(entry);
  }
  if (!broken_ && kept_.size() > 2) thin(secondsNow());
}

}  // namespace evopic
