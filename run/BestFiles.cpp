// The best picture and the best-program file, and the best-program file's
// cut-back when a run is resumed.
#include "run/BestFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "picture/atomic_file.h"
#include "program/text_form.h"
#include "run/Environment.h"
#include "run/best_line.h"

namespace {

// The system's reason for a write that failed, read from errno, which the
// writer cleared before it began; a failure of no system call (a picture
// that could not be encoded) leaves it 0.
std::string writeFailure() { return errno != 0 ? std::strerror(errno) : "it could not be encoded"; }

}  // namespace

BestFiles::BestFiles(const Parameter& parameters, Warn warn)
    : parameters_(parameters), warn_(std::move(warn)) {}

std::string BestFiles::outputPath(const char* name) const {
  if (outputFolder_.empty() || *name == '/') return name;
  return outputFolder_ + "/" + name;
}

void BestFiles::noteWrite(bool written) {
  if (written) {
    written_ = true;
  } else {
    lost_ = true;
  }
}

void BestFiles::warnOfUnwrittenPicture() {
  const char* name = parameters_.bestPictureFile();
  if (*name == '\0' || PicturMatrix::formatOf(name) != PicturMatrix::FileFormat::kNone) return;
  warn_(std::string("the best picture file ") + name +
        " is not written: its name ends in none of .bmp, .btx, .png, .jpg and .jpeg");
  warnedPicture_ = true;
}

const std::string* BestFiles::write(const Individual& individual, const Score& score,
                                    const PicturMatrix& drawing) {
  // A program over the time limit was not drawn, and its picture is not
  // written; nor is a picture whose name selects no format (said at start).
  if (score.drawn) writePicture(drawing);
  return writeProgram(individual, score);
}

void BestFiles::writePicture(const PicturMatrix& drawing) {
  if (*parameters_.bestPictureFile() == '\0') {
    if (!warnedPicture_) {
      warn_("no best picture file is named; best pictures are not written");
      warnedPicture_ = true;
    }
    return;
  }
  const std::string path = outputPath(parameters_.bestPictureFile());
  if (PicturMatrix::formatOf(path.c_str()) == PicturMatrix::FileFormat::kNone) return;
  errno = 0;
  const bool written = drawing.store(path.c_str());
  noteWrite(written);
  if (!written && !warnedPicture_) {
    warn_("cannot write the best picture file " + path + ": " + writeFailure());
    warnedPicture_ = true;
  }
}

const std::string* BestFiles::writeProgram(const Individual& individual, const Score& score) {
  if (*parameters_.bestProgramFile() == '\0') {
    if (!warnedProgram_) {
      warn_("no best program file is named; best programs are not written");
      warnedProgram_ = true;
    }
    return nullptr;
  }
  const std::string path = outputPath(parameters_.bestProgramFile());
  // The line is built whole first: appended with one write, or put in place
  // of the old file at once, so a reader never meets half a line.
  text_ = evopic::textOf(*individual.program);
  const std::string line = formatBestLine(text_, individual.goodness, score, individual.ident);
  errno = 0;
  const bool written = parameters_.appendBestProgram() ? evopic::appendLine(path.c_str(), line)
                                                       : evopic::replaceFile(path.c_str(), line);
  noteWrite(written);
  if (!written && !warnedProgram_) {
    warn_("cannot write the best program file " + path + ": " + writeFailure());
    warnedProgram_ = true;
  }
  return &text_;
}

void BestFiles::save(evopic::RunState* state) const {
  state->warnedBestPicture = warnedPicture_;
  state->warnedBestProgram = warnedProgram_;
  state->bestProgramBytes = programBytes();
}

void BestFiles::restore(const evopic::RunState& state) {
  warnedPicture_ = state.warnedBestPicture;
  warnedProgram_ = state.warnedBestProgram;
  cutProgramFile(state.bestProgramBytes);
}

int64_t BestFiles::programBytes() const {
  if (!parameters_.appendBestProgram() || *parameters_.bestProgramFile() == '\0') return -1;
  const std::string file = outputPath(parameters_.bestProgramFile());
  // A file not written yet has nothing to keep.
  struct stat status {};
  return ::stat(file.c_str(), &status) == 0 ? static_cast<int64_t>(status.st_size) : 0;
}

void BestFiles::cutProgramFile(int64_t bytes) const {
  // Lines appended after the checkpoint belong to a part of the run that is
  // made again now; without the cut they would be written twice.
  if (bytes < 0 || *parameters_.bestProgramFile() == '\0') return;
  const std::string file = outputPath(parameters_.bestProgramFile());
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return;
  if (static_cast<int64_t>(status.st_size) > bytes && ::truncate(file.c_str(), bytes) != 0) {
    warn_("cannot cut the best program file " + file +
          " back to its length at the checkpoint: " + std::strerror(errno));
  }
}
