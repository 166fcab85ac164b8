// HistoryWriter: writes a run's history (run/history_file.h) while the run
// goes on, as a RunObserver that passes every notice on to another (the
// terminal display), if any; its warnings go there too.
//
// The file never holds half an entry: a kept entry is appended with one
// write, and thinning replaces the whole file at once (picture/atomic_file),
// so a run killed at any moment leaves a history that reads.
//
// Ownership: keeps a copy of the newest best while it is no entry; next must
// outlive the writer.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "run/history_file.h"
#include "run/observer.h"

class PicturObject;

namespace evopic {

class HistoryWriter : public RunObserver {
 public:
  HistoryWriter(const std::string& path, RunObserver* next);
  ~HistoryWriter() override;
  HistoryWriter(const HistoryWriter&) = delete;
  HistoryWriter& operator=(const HistoryWriter&) = delete;

  // Starts an empty history, replacing any file at the path; false, with
  // *error set, when it cannot be written.
  bool startNew(std::string* error);
  // Goes on with the history at the path for a run resumed after ident
  // individuals: its entries past that are dropped, as the run makes them
  // again, and the clock goes on from the last entry kept. A missing file
  // starts a new history. False, with *error set, when the file cannot be
  // read, is damaged, or cannot be written.
  bool resumeAfter(unsigned ident, std::string* error);
  // Writes the newest best if it is no entry yet, and thins the history:
  // call once the run has ended.
  void finish();
  // Passes the notices on to next from now on (null: to none).
  void passTo(RunObserver* next) { next_ = next; }

  void breedingStarts() override;
  void step(unsigned created, double bestGoodness, size_t populationSize) override {
    if (next_ != nullptr) next_->step(created, bestGoodness, populationSize);
  }
  void warning(const std::string& text) override;
  void newBest(const NewBest& best) override;

  // The seconds the writer gives an entry made now (tests set the clock).
  using Clock = std::chrono::steady_clock;
  void setClock(Clock::time_point (*now)()) { now_ = now; }

 private:
  struct Kept {
    HistoryMark mark;
    uint64_t offset, length;
  };
  double secondsNow() const;
  void append(const HistoryEntry& entry);
  // Rewrites the file with the entries thinHistory keeps at second now.
  void thin(double now);
  void dropPending();
  void failed(const std::string& what);

  std::string path_;
  RunObserver* next_;
  Clock::time_point (*now_)() = &Clock::now;
  Clock::time_point start_;
  double offsetSeconds_ = 0;
  std::vector<Kept> kept_;
  uint64_t size_ = 0;      // of the file
  size_t thinAt_ = 0;      // thins when kept_ grows to this many
  double coarseness_ = 1;  // of the time-lapse rule, as the last thinning left it
  bool broken_ = false;    // a write failed: the history is given up
  // The newest best while it is no entry: its entry, with its text when the
  // run made one, otherwise a copy of the program to make it from (the run's
  // own copy, shared, where it made one).
  bool hasPending_ = false;
  std::shared_ptr<const PicturObject> pending_;
  HistoryEntry pendingEntry_;
};

}  // namespace evopic
