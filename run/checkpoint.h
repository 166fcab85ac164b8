// Checkpoints: a run's whole state in a file, so that a run broken off at a
// step boundary and resumed from it ends exactly as it would have ended
// without the break.
//
// RunState is the state as plain data (Environment::saveState makes one,
// Environment::restoreState takes one): everything the run's future depends
// on. The file is text, one field a line, numbers whose bits matter in hex
// (the long double sums as their exact bytes), each program in its text form
// on a line of its own, then a checksum line over everything before it:
//
//   evopic checkpoint
//   version 1
//   parameters HEX            the 3950-byte parameter record the run used
//   seed N
//   random INDEX HEX          the generator's index and its 351 state words
//   counter N
//   batch K N                 only for a run in batches of K > 1: K and the children bred
//   goodnessSum HEX           long double bytes
//   inverseGoodnessSum HEX
//   bestGoodness HEX          double bits
//   elite N HEX...            ascending
//   warned B B                best picture, best program
//   bestProgramBytes N        the best-program file's length (-1: none)
//   population N
//   IDENT HEX TEXT            N lines, oldest first: identifier, goodness, program
//   checksum HEX              64-bit FNV-1a of every byte above this line
//
// Nothing here owns anything beyond its own values.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "config/parameter.h"
#include "picture/named_file.h"
#include "program/text_form.h"
#include "random/mersenne.h"

namespace evopic {

inline constexpr int kCheckpointVersion = 1;

struct SavedIndividual {
  unsigned ident = 0;
  double goodness = 0;
  std::string text;  // the program's text form
};

struct RunState {
  std::vector<uint8_t> parameters;  // Parameter::kFileSize bytes
  uint32_t seed = 0;
  uint32_t randomWords[TRandomMersenne::kStateSize] = {};
  int32_t randomIndex = 0;
  uint32_t creationCounter = 0;
  // A run in batches: the batch size (1: the one-at-a-time run, which writes
  // no batch line) and the children bred so far, the next child's number.
  uint32_t batch = 1;
  uint64_t childrenBred = 0;
  long double goodnessSum = 0;
  long double inverseGoodnessSum = 0;
  double bestGoodness = 0;
  std::vector<double> eliteList;
  bool warnedBestPicture = false;
  bool warnedBestProgram = false;
  // The best-program file's length when the state was taken; a resumed run
  // that appends cuts off what a later, lost part of the run appended.
  int64_t bestProgramBytes = -1;
  std::vector<SavedIndividual> population;
};

// The file's bytes for state.
std::string formatCheckpoint(const RunState& state);

// The checksum line ends a checkpoint and the islands' set file: "checksum ",
// 16 hex digits (the bytes of the 64-bit FNV-1a of every byte before the
// line) and a line end. It is written and read here alone.
//
// body followed by its checksum line.
std::string withChecksum(const std::string& body);
// What the last line of bytes says of the bytes before it.
enum class ChecksumLine {
  kMatches,  // a checksum line that fits them
  kMissing,  // no checksum line, or one without its line end: the file is cut short
  kWrong,    // a checksum line that does not fit them: the file was changed
};
ChecksumLine checkChecksumLine(const std::string& bytes);
// The bytes before the checksum line; all of them when their last line is
// no checksum line.
std::string withoutChecksum(const std::string& bytes);
// The 16 hex digits of the checksum line bytes end with (what a checkpoint
// is known by); empty when their last line is no checksum line.
std::string checksumOf(const std::string& bytes);
// Those digits as a number, to pass them on where only numbers go, and
// back; false when digits are not 16 lowercase hex digits.
bool checksumValue(const std::string& digits, uint64_t* value);
std::string checksumDigits(uint64_t value);

// Reads a checkpoint's bytes; false, with *err naming the damage (truncated,
// corrupted, another format version, a field that cannot be read), when they
// do not hold a whole checkpoint of this version.
bool parseCheckpoint(const std::string& bytes, RunState* state, std::string* err);

// The largest line and the largest file a checkpoint may have: a line holds
// a program's text (up to kLongestProgramText, less the identifier and
// goodness before it). The reader takes in no more, so a file that never
// ends is refused rather than read until memory runs out; the writer refuses
// to write a larger checkpoint, so every checkpoint a run writes can be
// resumed.
inline constexpr uint64_t kMaxCheckpointLine = kLongestProgramText;
inline constexpr uint64_t kMaxCheckpointBytes = uint64_t{16} << 30;
// Those two as the limits of a whole-file read.
ReadLimits checkpointReadLimits();

// Writes the checkpoint atomically (the old file stays whole until the new
// one replaces it); false with *err when it could not be written ("cannot
// write the checkpoint PATH: " and the system's reason).
bool writeCheckpoint(const std::string& path, const RunState& state, std::string* err);
// Reads and parses the file at path; false with *err ("it is " and the
// damage parseCheckpoint names, "it cannot be opened: " and the system's
// reason, or a limit above broken). Reading stops early, with *err "reading
// it was broken off", once *stop (when not null) is not 0.
bool readCheckpoint(const std::string& path, RunState* state, std::string* err,
                    const volatile std::sig_atomic_t* stop = nullptr);

}  // namespace evopic
