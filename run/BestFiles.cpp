// The best picture and the best-program file, written at most once an
// interval, and the best-program file's cut-back when a run is resumed.
#include "run/BestFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <utility>

#include "picture/atomic_file.h"
#include "program/Program.h"
#include "run/best_line.h"

namespace {

// The system's reason for a write that failed, read from errno, which the
// writer cleared before it began; a failure of no system call (a picture
// that could not be encoded) leaves it 0.
std::string writeFailure() { return errno != 0 ? std::strerror(errno) : "it could not be encoded"; }

// What a best file holds when the newest best could not be written to it:
// the best written last, or, when nothing was written since the start (a
// resumed run's file may hold a best from before its checkpoint), an older
// best or none.
std::string heldBest(unsigned ident, const char* what) {
  if (ident == 0) return std::string("it holds an older ") + what + ", or none";
  return std::string("it holds the ") + what + " of individual " + std::to_string(ident);
}

}  // namespace

BestFiles::BestFiles(const Parameter& parameters, Warn warn, Draw draw)
    : parameters_(parameters), warn_(std::move(warn)), draw_(std::move(draw)) {}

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

const std::string* BestFiles::offer(const Individual& individual, const Score& score) {
  const bool programNamed = *parameters_.bestProgramFile() != '\0';
  const bool append = parameters_.appendBestProgram();
  const std::string* text = nullptr;
  if (programNamed && append) {
    // Every line reaches the file, so each is made now; only its write
    // waits.
    text_ = evopic::textOf(individual.program);
    lines_ += formatBestLine(text_, individual.goodness, score, individual.ident);
    linesNewest_ = individual.ident;
    text = &text_;
  }
  // What a file needs to write this best later: its text where it was made
  // (read back into a program when the picture is drawn), otherwise a copy
  // of the program, made once for both files. The individual itself may be
  // erased before its best is written.
  newestCopy_.reset();
  const auto kept = [&]() {
    auto pending = std::make_unique<Pending>(
        Pending{nullptr, score, individual.goodness, individual.ident, "", ""});
    if (text != nullptr) {
      pending->text = *text;
      return pending;
    }
    if (!newestCopy_) newestCopy_ = std::make_shared<const evopic::Program>(individual.program);
    pending->program = newestCopy_;
    return pending;
  };
  // A program over the time limit was not drawn, and its picture is not
  // written; nor is a picture whose name selects no format (said at start).
  const char* pictureName = parameters_.bestPictureFile();
  if (score.drawn && *pictureName == '\0' && !warnedPicture_) {
    warn_("no best picture file is named; best pictures are not written");
    warnedPicture_ = true;
  } else if (score.drawn && *pictureName != '\0' &&
             PicturMatrix::formatOf(pictureName) != PicturMatrix::FileFormat::kNone) {
    pendingPicture_ = kept();
  }
  if (!programNamed && !warnedProgram_) {
    warn_("no best program file is named; best programs are not written");
    warnedProgram_ = true;
  } else if (programNamed && !append) {
    pendingProgram_ = kept();
  }
  if (interval_ <= 0 || !everWritten_ ||
      Clock::now() - lastWrite_ >= std::chrono::duration<double>(interval_)) {
    writeNow();
  }
  return text;
}

void BestFiles::writeIfDue() {
  if (pending() && Clock::now() - lastWrite_ >= std::chrono::duration<double>(interval_)) {
    writeNow();
  }
}

bool BestFiles::writeNow() {
  lastWrite_ = Clock::now();
  everWritten_ = true;
  if (pendingPicture_) writePicture();
  if (pendingProgram_ || !lines_.empty()) writeProgram();
  return !pending();
}

void BestFiles::writePicture() {
  const std::string path = outputPath(parameters_.bestPictureFile());
  // Drawn again now: the canvas has held other drawings since.
  std::shared_ptr<const evopic::Program> program = pendingPicture_->program;
  if (!program) {
    std::istringstream in(pendingPicture_->text);
    auto restored = std::make_shared<evopic::Program>();
    if (restored->restore(in)) program = std::move(restored);
  }
  const PicturMatrix* drawing = program ? draw_(*program) : nullptr;
  if (drawing == nullptr) {
    pendingPicture_.reset();
    return;
  }
  errno = 0;
  const bool written = drawing->store(path.c_str());
  noteWrite(written);
  if (written) {
    picture_ = {pendingPicture_->ident, ""};
    pendingPicture_.reset();
    return;
  }
  picture_.failure = writeFailure();
  if (!warnedPicture_) {
    warn_("cannot write the best picture file " + path + ": " + picture_.failure);
    warnedPicture_ = true;
  }
}

void BestFiles::writeProgram() {
  const std::string path = outputPath(parameters_.bestProgramFile());
  // The line is built whole first: appended with one write, or put in place
  // of the old file at once, so a reader never meets half a line. Lines
  // that wait are appended together, in order, with one write. What waits
  // decides the write: parameters changed between two bests (a test's) may
  // leave both, and the lines then go at the next write.
  unsigned ident = linesNewest_;
  bool written = false;
  errno = 0;
  if (pendingProgram_) {
    Pending& best = *pendingProgram_;
    if (best.line.empty()) {
      best.line =
          formatBestLine(evopic::textOf(*best.program), best.goodness, best.score, best.ident);
    }
    ident = best.ident;
    written = evopic::replaceFile(path.c_str(), best.line);
  } else {
    written = evopic::appendLine(path.c_str(), lines_);
  }
  noteWrite(written);
  if (written) {
    program_ = {ident, ""};
    if (pendingProgram_) {
      pendingProgram_.reset();
    } else {
      lines_.clear();
    }
    return;
  }
  program_.failure = writeFailure();
  if (!warnedProgram_) {
    warn_("cannot write the best program file " + path + ": " + program_.failure);
    warnedProgram_ = true;
  }
}

std::vector<std::string> BestFiles::unwrittenBests() const {
  std::vector<std::string> notes;
  if (pendingPicture_) {
    notes.push_back("the best picture file " + outputPath(parameters_.bestPictureFile()) +
                    " could not be written with the picture of individual " +
                    std::to_string(pendingPicture_->ident) + " (" + picture_.failure + "); " +
                    heldBest(picture_.onDisk, "picture"));
  }
  if (pendingProgram_ || !lines_.empty()) {
    const unsigned ident = pendingProgram_ ? pendingProgram_->ident : linesNewest_;
    notes.push_back("the best program file " + outputPath(parameters_.bestProgramFile()) +
                    " could not be written with the program of individual " +
                    std::to_string(ident) + " (" + program_.failure + "); " +
                    heldBest(program_.onDisk, "program"));
  }
  return notes;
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
