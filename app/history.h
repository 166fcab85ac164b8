// HistoryWriter: writes a run's history (run/history_file.h) while the run
// goes on, as a RunObserver that passes every notice on to another (the
// terminal display), if any; its warnings go there too.
//
// Every new best's figures become a row as it comes (thinned by time once
// there are very many); its program joins the row when it is the first of
// its program slice, and the newest best's program is written when the run
// ends. The file never holds half a row: a row is appended with one write,
// and thinning replaces the whole file at once (picture/atomic_file), so a
// run killed at any moment leaves a history that reads.
//
// Ownership: keeps a copy of the newest best while its program is not in the
// file; next must outlive the writer.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "run/history_file.h"
#include "run/observer.h"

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
  // individuals: its rows past that are dropped, as the run makes them
  // again, and the clock goes on from the last row kept. A missing file
  // starts a new history; one of an earlier version is written anew in the
  // version of now. False, with *error set, when the file cannot be read, is
  // damaged, or cannot be written.
  bool resumeAfter(unsigned ident, std::string* error);
  // Writes the newest best's program if the file does not hold it yet: call
  // once the run has ended.
  void finish();
  // Passes the notices on to next from now on (null: to none).
  void passTo(RunObserver* next) { next_ = next; }

  void breedingStarts() override;
  void step(unsigned created, double bestGoodness, size_t populationSize) override {
    if (next_ != nullptr) next_->step(created, bestGoodness, populationSize);
  }
  void warning(const std::string& text) override;
  void newBest(const NewBest& best) override;
  bool wantsPicture() const override { return next_ != nullptr && next_->wantsPicture(); }

  // The seconds the writer gives an entry made now (tests set the clock).
  using Clock = std::chrono::steady_clock;
  void setClock(Clock::time_point (*now)()) { now_ = now; }

 private:
  struct Row {
    HistoryEntry figures;             // without its text
    uint64_t offset = 0, length = 0;  // of its line in the file
    uint64_t figuresLength = 0;       // of its line without the program
  };
  double secondsNow() const;
  // Appends entry's row (its program, if its text is not empty).
  void append(const HistoryEntry& entry);
  // Whether the rows or the bytes have outgrown their bounds at second now.
  bool overgrown(double now) const;
  // Rewrites the file with what thinHistory keeps at the slices that bring
  // the rows, the programs and the bytes back within their bounds at second
  // now.
  void thin(double now);
  void dropPending();
  void failed(const std::string& what);

  std::string path_;
  RunObserver* next_;
  Clock::time_point (*now_)() = &Clock::now;
  Clock::time_point start_;
  double offsetSeconds_ = 0;
  std::vector<Row> rows_;
  size_t programs_ = 0;            // rows that hold their program
  double lastProgramSeconds_ = 0;  // of the newest of them
  uint64_t size_ = 0;              // of the file
  double figureSlice_ = 0;         // 0: every best is a row
  double programSlice_ = kFirstProgramSlice;
  bool broken_ = false;  // a write failed: the history is given up
  // The newest best while its program is not in the file: its entry, with
  // its text when the run made one, otherwise a copy of the program to make
  // it from (the run's own copy, shared, where it made one); and whether its
  // figures are the file's last row.
  bool hasPending_ = false;
  bool pendingHasRow_ = false;
  std::shared_ptr<const evopic::Program> pending_;
  HistoryEntry pendingEntry_;
};

}  // namespace evopic
