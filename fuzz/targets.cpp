#include "fuzz/targets.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>

#include "app/island_set.h"
#include "config/log.h"
#include "config/parameter.h"
#include "picture/PicturMatrix.h"
#include "program/Program.h"
#include "run/Environment.h"
#include "run/checkpoint.h"

namespace evopic::fuzz {
namespace {

// Pictures larger than this (in cells, or in one length: a btx file of no
// columns may declare millions of empty rows, each a line when written) are
// read but not copied, written and compared: the reader's own limits are what
// is under test, not the speed of a copy.
constexpr uint64_t kLargestCheckedPicture = uint64_t{1} << 16;

bool tooLargeToCheck(const PicturMatrix& picture) {
  for (unsigned k = 0; k < 4; ++k) {
    if (picture.getLength(k) > kLargestCheckedPicture) return true;
  }
  return picture.getNumberOfCells() > kLargestCheckedPicture;
}

// Seeding files are read with this many programs asked for.
constexpr unsigned kSeedingCount = 64;

// A log that drops what the run writes to it, so that replaying thousands
// of inputs does not flood the output.
class QuietLog {
 public:
  QuietLog() = default;
  QuietLog(const QuietLog&) = delete;
  QuietLog& operator=(const QuietLog&) = delete;
  Log& log() { return log_; }

 private:
  struct Sink : std::streambuf {
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  };
  Sink sink_;
  std::ostream stream_{&sink_};
  Log log_{stream_};
};

// A file in memory-backed scratch space, distinct per process; removed when
// the object goes.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& name) {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    path_ = std::string(dir) + "/evopic-fuzz-" + std::to_string(getpid()) + "-" + name;
  }
  ~ScratchFile() { std::remove(path_.c_str()); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const char* path() const { return path_.c_str(); }
  void write(const uint8_t* data, size_t size) const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

 private:
  std::string path_;
};

std::istringstream bytesStream(const uint8_t* data, size_t size) {
  return std::istringstream(std::string(reinterpret_cast<const char*>(data), size),
                            std::ios::in | std::ios::binary);
}

bool sameShape(const PicturMatrix& a, const PicturMatrix& b) {
  for (unsigned k = 0; k < 4; ++k) {
    if (a.getLength(k) != b.getLength(k)) return false;
  }
  return a.getNumberOfComponents() == b.getNumberOfComponents() &&
         a.getColorLimits() == b.getColorLimits();
}

// What every picture a reader accepted must satisfy: the limits cover the
// components, and the distance takes the same value by every path, against a
// full copy and against an empty canvas of the same shape.
bool wellFormed(const PicturMatrix& picture) {
  if (picture.getColorLimits().size() < picture.getNumberOfComponents()) return false;
  if (tooLargeToCheck(picture)) return true;
  const PicturMatrix copy(picture, true);
  const PicturMatrix canvas(picture, false);
  return sameShape(picture, copy) && sameShape(picture, canvas) &&
         picture.distanceTo(copy) == picture.distanceToByWalk(copy) &&
         picture.distanceTo(canvas) == picture.distanceToByWalk(canvas);
}

// Writes picture with the file-based writer and reads it back.
bool survivesRoundTrip(const PicturMatrix& picture, const char* extension) {
  if (tooLargeToCheck(picture)) return true;
  ScratchFile file(std::string("picture.") + extension);
  if (!picture.store(file.path())) return false;
  PicturMatrix again;
  if (!again.load(file.path())) return false;
  return sameShape(picture, again) && picture.distanceTo(again) == 0;
}

// Whether text reads as a program.
bool readsBack(const std::string& text) {
  std::istringstream in(text);
  evopic::Program program;
  return program.restore(in);
}

}  // namespace

bool parameterFile(const uint8_t* data, size_t size) {
  Parameter read;
  read.fromBytes(data, static_cast<unsigned>(std::min<size_t>(size, Parameter::kFileSize)));
  for (unsigned i = 0; i < Parameter::kNames; ++i) {
    const char* name = read.getName(i);
    const size_t length = strnlen(name, Parameter::kNameBytes);
    if (length >= Parameter::kNameBytes || std::memchr(name, ' ', length) != nullptr) return false;
  }
  read.checkFitnessWeights();

  // A copy, and the record read back from its own file image, are the same
  // record byte for byte.
  uint8_t image[Parameter::kFileSize];
  read.toBytes(image);
  const Parameter copy(read);
  Parameter reread;
  reread.fromBytes(image, Parameter::kFileSize);
  uint8_t copyImage[Parameter::kFileSize], rereadImage[Parameter::kFileSize];
  copy.toBytes(copyImage);
  reread.toBytes(rereadImage);
  return std::memcmp(image, copyImage, sizeof image) == 0 &&
         std::memcmp(image, rereadImage, sizeof image) == 0;
}

bool bitmapFile(const uint8_t* data, size_t size) {
  std::istringstream in = bytesStream(data, size);
  PicturMatrix picture;
  // Read with a log, as the run reads its target: the palette is logged.
  QuietLog quiet;
  if (!picture.loadBitmap(in, nullptr, &quiet.log())) return true;
  if (!wellFormed(picture)) return false;
  const bool trueColor = picture.getColorLimits() == std::vector<unsigned>{256, 256, 256};
  return !trueColor || survivesRoundTrip(picture, "bmp");
}

bool btxFile(const uint8_t* data, size_t size) {
  std::istringstream in = bytesStream(data, size);
  PicturMatrix picture;
  if (!picture.load_btx(in)) return true;
  return wellFormed(picture) && survivesRoundTrip(picture, "btx");
}

namespace {

// A picture file of the given name read as the run reads its target: by its
// name, which the data must match. A picture it accepts is well formed and
// survives a round trip through a writer that keeps its colours (PNG for a
// PNG, bmp for a JPEG's 24-bit picture, so neither needs the other library).
bool namedPictureFile(const uint8_t* data, size_t size, const char* name, const char* roundTrip) {
  ScratchFile file(name);
  file.write(data, size);
  PicturMatrix picture;
  std::string err;
  QuietLog quiet;
  if (!picture.load(file.path(), quiet.log(), &err)) return !err.empty();
  return wellFormed(picture) && survivesRoundTrip(picture, roundTrip);
}

}  // namespace

bool pngFile(const uint8_t* data, size_t size) {
  return namedPictureFile(data, size, "picture.png", "png");
}

bool jpegFile(const uint8_t* data, size_t size) {
  return namedPictureFile(data, size, "picture.jpg", "bmp");
}

bool programText(const uint8_t* data, size_t size) {
  std::istringstream in = bytesStream(data, size);
  evopic::Program program;
  if (!program.restore(in)) return true;

  // What the run asks of every program it scores.
  constexpr unsigned kLimit = 8 * 8 * 30;
  program.getGreatness();
  if (program.getTimeNeed(kLimit) <= kLimit) {
    const uint32_t size8[4] = {8, 8, 1, 1};
    const unsigned limits[3] = {256, 256, 256};
    PicturMatrix canvas(size8, 3, limits);
    program.makeMatrix(&canvas);
  }

  // Writing, reading the text back and writing again gives the same text;
  // so does writing a copy, whose kept counts are the program's.
  const std::string text = evopic::textOf(program);
  std::istringstream again(text);
  evopic::Program reread;
  if (!reread.restore(again) || evopic::textOf(reread) != text) return false;
  const evopic::Program copy(program);
  return evopic::textOf(copy) == text &&
         copy.node(copy.root()).counts == program.countAfresh(program.root());
}

namespace {

// A 2 x 3 btx target in scratch space, written once.
const char* smallTarget() {
  static const ScratchFile target("target.btx");
  static const bool targetWritten = [] {
    std::ofstream(target.path(), std::ios::trunc) << "2;3;\n010\n001\n";
    return true;
  }();
  (void)targetWritten;
  return target.path();
}

// What a restored run holds is what the state gave it.
bool holdsState(Environment& run, const evopic::RunState& state) {
  const evopic::RunState saved = run.saveState();
  if (saved.creationCounter != state.creationCounter ||
      saved.population.size() != state.population.size() || saved.eliteList != state.eliteList ||
      !(saved.goodnessSum == state.goodnessSum)) {
    return false;
  }
  for (size_t i = 0; i < saved.population.size(); ++i) {
    if (saved.population[i].ident != state.population[i].ident) return false;
    if (!readsBack(saved.population[i].text)) return false;
  }
  return true;
}

bool checkpointBytes(const std::string& bytes) {
  evopic::RunState state;
  std::string err;
  if (!evopic::parseCheckpoint(bytes, &state, &err)) return !err.empty();
  // Written again, it reads back to the same bytes.
  const std::string written = evopic::formatCheckpoint(state);
  evopic::RunState again;
  if (!evopic::parseCheckpoint(written, &again, &err) ||
      evopic::formatCheckpoint(again) != written) {
    return false;
  }
  // Restored into a run on the small target (its own parameters, with the
  // target replaced and no best files, so that nothing outside is read or
  // written).
  Parameter parameters;
  parameters.fromBytes(state.parameters.data(), Parameter::kFileSize);
  parameters.setTargetPictureFile(smallTarget());
  parameters.setBestPictureFile("");
  parameters.setBestProgramFile("");
  parameters.setSeedProgramFile("");
  state.parameters.assign(Parameter::kFileSize, 0);
  parameters.toBytes(state.parameters.data());
  QuietLog quiet;
  Environment run(parameters, 1, quiet.log());
  if (!run.restoreState(state, &err)) return !err.empty() && run.getPopulation().empty();
  return holdsState(run, state);
}

// The input as it is, and with a checksum line that fits it, so that changes
// to its fields reach the reader behind the checksum.
bool withAndWithoutItsChecksum(const uint8_t* data, size_t size,
                               bool (*check)(const std::string& bytes)) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  return check(bytes) && check(evopic::withChecksum(evopic::withoutChecksum(bytes)));
}

}  // namespace

bool checkpointFile(const uint8_t* data, size_t size) {
  return withAndWithoutItsChecksum(data, size, checkpointBytes);
}

bool seedingFile(const uint8_t* data, size_t size) {
  const char* target = smallTarget();

  ScratchFile seeds("seeds.txt");
  seeds.write(data, size);
  Parameter parameters;
  parameters.setPopulationSize(kSeedingCount);
  parameters.setStoredProgramSeeds(kSeedingCount);  // stored programs to read
  parameters.setMaxIndividuals(1e9);                // the run is never started
  parameters.setDistanceWeight(1);
  parameters.setGreatnessWeight(1);
  parameters.setTimeNeedWeight(1);
  parameters.setTargetPictureFile(target);
  parameters.setSeedProgramFile(seeds.path());

  QuietLog quiet;
  Environment run(parameters, 1, quiet.log());
  if (!run.targetLoaded()) return false;
  std::string err;
  if (!run.load(seeds.path(), kSeedingCount, &err)) return false;
  if (run.getPopulation().size() > kSeedingCount) return false;
  for (const Individual* individual : run.getPopulation()) {
    if (!(individual->goodness > 0)) return false;
    if (!readsBack(evopic::textOf(individual->program))) return false;
  }
  return true;
}

namespace {

bool islandSetBytes(const std::string& bytes) {
  evopic::IslandSet set;
  std::string err;
  if (!evopic::parseIslandSet(bytes, &set, &err)) return !err.empty();
  // Written again, it reads back to the same set and the same bytes.
  const std::string written = evopic::formatIslandSet(set);
  evopic::IslandSet again;
  return evopic::parseIslandSet(written, &again, &err) &&
         evopic::formatIslandSet(again) == written && again.islands.size() == set.islands.size();
}

}  // namespace

bool islandSetFile(const uint8_t* data, size_t size) {
  return withAndWithoutItsChecksum(data, size, islandSetBytes);
}

}  // namespace evopic::fuzz
