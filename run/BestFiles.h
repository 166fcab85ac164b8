// BestFiles: the files a run writes for its new bests: the best picture
// (its drawing, in the format its name selects) and the best-program file
// (one best line, run/best_line.h, replacing the file or appended to it),
// under the output folder when their names are relative; and, when a run is
// resumed, the best-program file cut back to its length at the checkpoint.
// The history of the bests (app/history) is written by an observer of the
// run, not here.
//
// Early in a run new bests come many times a second, and writing each one
// (encoding its picture, spelling its text) would cost more than breeding.
// So a new best is kept in memory and written at most once an interval
// (kBestFileSeconds): at once when the last write is that long ago,
// otherwise by writeIfDue at a later step boundary, and always by writeNow,
// which the run calls at its end, at an interruption and before a
// checkpoint. In between, the files may trail the run by that interval; at
// the end they are what writing every best at once would have left. In
// append mode every best's line is kept until it is written, in order.
//
// Invariants: a best that could not be written stays pending, and every
// later write tries it again; what is on disk is always a whole best (see
// picture/atomic_file.h). Each kind of failure is warned of once per run (a
// file without a name, or one that cannot be written), and a best file that
// cannot be written never stops the run. Which warnings were given is part
// of a checkpoint, so a resumed run warns as the first would have.
//
// Ownership: owns a copy of the newest best program while it is not on
// disk (or its text, where the best-program file needs the text of every
// best anyway) and the lines that wait, its flags and the folder's name. It reads
// the run's parameters (the two names, appendBestProgram) through a
// reference that must outlive it, warns through the run's warning function,
// and draws a pending picture through the run's drawing function.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/parameter.h"
#include "picture/PicturMatrix.h"
#include "run/Individual.h"
#include "run/checkpoint.h"
#include "run/scorer.h"

// The longest a new best waits in memory before it is written, in seconds.
inline constexpr double kBestFileSeconds = 0.25;

class BestFiles {
 public:
  using Warn = std::function<void(const std::string&)>;
  // Draws a program on the run's canvas: its drawing, or null when it is
  // over the time limit.
  using Draw = std::function<const PicturMatrix*(const evopic::Program&)>;

  BestFiles(const Parameter& parameters, Warn warn, Draw draw);
  BestFiles(const BestFiles&) = delete;
  BestFiles& operator=(const BestFiles&) = delete;

  // Relative names are written under folder (which must exist) instead of
  // the current folder; empty, the default, for the current folder.
  void setOutputFolder(const std::string& folder) { outputFolder_ = folder; }
  // name, or name under the output folder when it is relative.
  std::string outputPath(const char* name) const;
  // The longest a new best waits before it is written; 0 writes every new
  // best at once.
  void setInterval(double seconds) { interval_ = seconds; }

  // The warning, once at start, for a best picture name that selects no
  // format: the run goes on without the picture.
  void warnOfUnwrittenPicture();
  // Takes a new best whose score is score (its picture is written only when
  // score.drawn) and writes it when the interval since the last write has
  // passed. Returns the program's text form when it made one for the
  // best-program file (it holds until the next new best), null otherwise.
  const std::string* offer(const Individual& individual, const Score& score);
  // The copy of the newest best's program that offer made to write it
  // later; null when it made none. Unchanged until the next offer.
  const std::shared_ptr<const evopic::Program>& newestCopy() const { return newestCopy_; }
  // Whether a best waits to be written.
  bool pending() const {
    return pendingPicture_ != nullptr || pendingProgram_ != nullptr || !lines_.empty();
  }
  // Writes what waits when the interval since the last write has passed.
  void writeIfDue();
  // Writes what waits now. True when the newest best is on disk in every
  // file that is named (and can be written).
  bool writeNow();

  // Whether best files were to be written and none of them could be.
  bool lostEveryBest() const { return lost_ && !written_; }
  // For each best file that does not hold the run's newest best (after
  // writeNow), a sentence saying which best it holds and why the newest is
  // not there; empty when every best is on disk.
  std::vector<std::string> unwrittenBests() const;

  // What a checkpoint keeps: the warnings given and the best-program file's
  // length (-1 when it is not appended to). REQUIRES: nothing pending
  // (writeNow first), so that the length counts every line so far.
  void save(evopic::RunState* state) const;
  // Takes over the warnings of a saved state and cuts an appended
  // best-program file back to its length then: the lines after it belong to
  // a part of the run that is made again.
  void restore(const evopic::RunState& state);

 private:
  using Clock = std::chrono::steady_clock;
  // One of the two files: which best it holds and what waits for it.
  struct FileState {
    unsigned onDisk = 0;  // the identifier of the best it holds; 0: none of this run
    std::string failure;  // why the last write failed; empty when it did not
  };
  // A best kept for writing later: a copy of its program (shared by the two
  // files when both wait for the same best) or, where its text was made,
  // that text; and its measures.
  struct Pending {
    std::shared_ptr<const evopic::Program> program;
    Score score;
    double goodness = 0;
    unsigned ident = 0;
    std::string line;  // its best line, once made
    std::string text;  // its text form, where program is null
  };

  // Counts a write of a best file, done or failed.
  void noteWrite(bool written);
  void writePicture();
  void writeProgram();
  int64_t programBytes() const;
  void cutProgramFile(int64_t bytes) const;

  const Parameter& parameters_;
  Warn warn_;
  Draw draw_;
  std::string outputFolder_;
  double interval_ = kBestFileSeconds;
  Clock::time_point lastWrite_{};
  bool everWritten_ = false;  // lastWrite_ holds a time
  std::string text_;          // the text form of the newest best, in append mode
  std::string lines_;         // the lines not yet appended, in order
  unsigned linesNewest_ = 0;  // the identifier of the last of lines_
  std::unique_ptr<Pending> pendingPicture_, pendingProgram_;
  std::shared_ptr<const evopic::Program> newestCopy_;
  FileState picture_, program_;
  bool warnedPicture_ = false;
  bool warnedProgram_ = false;
  bool written_ = false;
  bool lost_ = false;
};
