// BestFiles: the files a run writes for each new best: the best picture
// (its drawing, in the format its name selects) and the best-program file
// (one best line, run/best_line.h, replacing the file or appended to it),
// under the output folder when their names are relative; and, when a run is
// resumed, the best-program file cut back to its length at the checkpoint.
// The history of the bests (app/history) is written by an observer of the
// run, not here.
//
// Invariants: each kind of failure is warned of once per run (a file without
// a name, or one that cannot be written), and a best file that cannot be
// written never stops the run. Which warnings were given is part of a
// checkpoint, so a resumed run warns as the first would have.
//
// Ownership: owns nothing but its flags and the folder's name. It reads the
// run's parameters (the two names, appendBestProgram) through a reference
// that must outlive it, and warns through the run's warning function.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "config/parameter.h"
#include "picture/PicturMatrix.h"
#include "run/Individual.h"
#include "run/checkpoint.h"
#include "run/scorer.h"

class BestFiles {
 public:
  using Warn = std::function<void(const std::string&)>;

  BestFiles(const Parameter& parameters, Warn warn);
  BestFiles(const BestFiles&) = delete;
  BestFiles& operator=(const BestFiles&) = delete;

  // Relative names are written under folder (which must exist) instead of
  // the current folder; empty, the default, for the current folder.
  void setOutputFolder(const std::string& folder) { outputFolder_ = folder; }
  // name, or name under the output folder when it is relative.
  std::string outputPath(const char* name) const;

  // The warning, once at start, for a best picture name that selects no
  // format: the run goes on without the picture.
  void warnOfUnwrittenPicture();
  // Writes the best files for a new best whose score is score; drawing is
  // its picture (used only when score.drawn). Returns the program's text
  // form when it made one for the best-program file (it holds until the
  // next write), null when no best-program file is named.
  const std::string* write(const Individual& individual, const Score& score,
                           const PicturMatrix& drawing);
  // Whether best files were to be written and none of them could be.
  bool lostEveryBest() const { return lost_ && !written_; }

  // What a checkpoint keeps: the warnings given and the best-program file's
  // length (-1 when it is not appended to).
  void save(evopic::RunState* state) const;
  // Takes over the warnings of a saved state and cuts an appended
  // best-program file back to its length then: the lines after it belong to
  // a part of the run that is made again.
  void restore(const evopic::RunState& state);

 private:
  // Counts a write of a best file, done or failed.
  void noteWrite(bool written);
  void writePicture(const PicturMatrix& drawing);
  const std::string* writeProgram(const Individual& individual, const Score& score);
  int64_t programBytes() const;
  void cutProgramFile(int64_t bytes) const;

  const Parameter& parameters_;
  Warn warn_;
  std::string outputFolder_;
  std::string text_;  // the text form of the last best written
  bool warnedPicture_ = false;
  bool warnedProgram_ = false;
  bool written_ = false;
  bool lost_ = false;
};
