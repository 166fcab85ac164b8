// The initial population: programs from the seeding file, random points,
// points coloured from the target and programs that redraw the whole target;
// and insertObject, the one door through which programs enter the population.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "picture/named_file.h"
#include "program/Conc.h"
#include "program/Point.h"
#include "program/growing_tree.h"
#include "program/program_tree.h"
#include "run/Environment.h"
#include "run/best_line.h"
#include "vector/Color.h"
#include "vector/Position.h"
#include "vector/numeric.h"

namespace {

// A seeding text longer than this is dropped as malformed: the file is not
// trusted. (The reader bounds the nesting itself.) Nor is a file that never
// ends: reading stops, with a warning, where kMaxGap passes without the
// start of a program (a legible file holds at most a score line between
// two), or where a dropped text runs on past the longest program text
// evopic reads at all.
constexpr size_t kMaxProgramText = size_t{16} << 20;
constexpr size_t kMaxGap = size_t{16} << 20;

// How far past the programs it reads the seeding file is looked through to
// count the programs it holds: the count costs one pass over at most this
// many bytes, whatever the file's size.
constexpr uint64_t kCountedBytes = uint64_t{64} << 20;

// Fills a position with one drawn coordinate per target dimension and keeps
// the coordinates (dimensions without a drawn coordinate stay 0).
Position drawPosition(const Environment& run, uint32_t coordinates[4]) {
  const PicturMatrix& target = run.getTarget();
  const unsigned dimensions = target.getNumberOfDimensions();
  Position position(dimensions);
  std::fill(coordinates, coordinates + 4, 0u);
  for (unsigned k = 1; k <= dimensions; ++k) {
    const uint32_t coordinate = run.wholeDraw(k <= 4 ? target.getLength(k - 1) : 1);
    if (k <= 4) coordinates[k - 1] = coordinate;
    position.setValueToValue(k, evopic::truncToInt32(coordinate));
  }
  return position;
}

// Whether the file holds best-program lines, whose score text (";goodness :
// G distance ...") the reader takes for further programs. Only the first
// part of a large file is looked at.
bool looksLikeBestProgramFile(const char* fileName) {
  constexpr size_t kLooked = size_t{1} << 20;
  std::FILE* file = std::fopen(fileName, "rb");
  if (!file) return false;
  std::string text(kLooked, '\0');
  text.resize(std::fread(&text[0], 1, kLooked, file));
  std::fclose(file);
  return text.find(kBestLineScoreMark) != std::string::npos;
}

// Reads one program text, as cut out of the seeding file, into a program;
// null (and nothing left behind) when the text cannot be read.
PicturObject* programFromText(const std::string& text) {
  std::istringstream in(text);
  return PicturObject::restoreProgram(in);
}

// The programs that follow in file, delimited as the reader delimits them (a
// p, c or f, then up to the ")" that closes its first "("), without keeping
// their text. Stops after kCountedBytes; *all says whether it got to the end.
uint64_t countFurtherPrograms(std::FILE* file, bool* all) {
  enum class State { kBeforeProgram, kBeforeParenthesis, kInside } state = State::kBeforeProgram;
  uint64_t programs = 0, depth = 0, looked = 0;
  char block[1 << 16];
  size_t n;
  while (looked < kCountedBytes && (n = std::fread(block, 1, sizeof block, file)) > 0) {
    looked += n;
    for (size_t i = 0; i < n; ++i) {
      const char c = block[i];
      if (state == State::kBeforeProgram) {
        if (c == 'p' || c == 'c' || c == 'f') state = State::kBeforeParenthesis;
      } else if (c == '(') {
        depth = state == State::kInside ? depth + 1 : 1;
        state = State::kInside;
      } else if (state == State::kInside && c == ')' && --depth == 0) {
        ++programs;
        state = State::kBeforeProgram;
      }
    }
  }
  *all = std::feof(file) != 0;
  return programs;
}

}  // namespace

Point* Environment::newRandomPoint() const {
  const PicturMatrix& target = getTarget();
  const unsigned components = target.getNumberOfComponents();
  Color color(components);
  for (unsigned k = 1; k <= components; ++k) {
    color.setValueToValue(
        k, evopic::truncToInt32(static_cast<double>(getRandom(target.getColorLimit(k - 1)))));
  }
  uint32_t coordinates[4];
  const Position position = drawPosition(*this, coordinates);
  return new Point(position, color);
}

Point* Environment::newTargetColouredPoint() const {
  uint32_t coordinates[4];
  const Position position = drawPosition(*this, coordinates);
  // A coordinate drawn at its full length lies outside the target: the point
  // then takes the background colour.
  const std::unique_ptr<Color> color(targetColorAt(coordinates));
  return new Point(position, *color);
}

namespace {

// Appends the vector's slots, headed by their count: the points made here
// hold constants, and a variable slot reads no variable.
void appendConstants(const Vector& v, std::vector<evopic::Slot>* entries) {
  entries->push_back(evopic::Slot::head(v.getNumberOfSlots()));
  for (unsigned k = 0; k < v.getNumberOfSlots(); ++k) {
    const VectorSlot& s = v.slot(k);
    entries->push_back(s.isValue ? evopic::Slot::value(s.constant)
                                 : evopic::Slot::variable(evopic::kNoVariable));
  }
}

// Appends a drawn position of the target's dimensions (as drawPosition draws
// it) and returns the coordinates that pick its cell.
void appendDrawnPosition(const Environment& run, uint32_t coordinates[4],
                         std::vector<evopic::Slot>* entries) {
  const PicturMatrix& target = run.getTarget();
  const unsigned dimensions = target.getNumberOfDimensions();
  std::fill(coordinates, coordinates + 4, 0u);
  entries->push_back(evopic::Slot::head(dimensions));
  for (unsigned k = 1; k <= dimensions; ++k) {
    const uint32_t coordinate = run.wholeDraw(k <= 4 ? target.getLength(k - 1) : 1);
    if (k <= 4) coordinates[k - 1] = coordinate;
    entries->push_back(evopic::Slot::value(evopic::truncToInt32(coordinate)));
  }
}

evopic::Program pointProgram(const std::vector<evopic::Slot>& entries) {
  evopic::Program program;
  program.append(evopic::NodeKind::kPoint, entries.data(), static_cast<uint32_t>(entries.size()),
                 2);
  return program;
}

}  // namespace

evopic::Program Environment::newRandomPointProgram() const {
  const PicturMatrix& target = getTarget();
  const unsigned components = target.getNumberOfComponents();
  // The colour is drawn first but written second.
  std::vector<evopic::Slot> color;
  color.reserve(components + 1);
  color.push_back(evopic::Slot::head(components));
  for (unsigned k = 1; k <= components; ++k) {
    color.push_back(evopic::Slot::value(
        evopic::truncToInt32(static_cast<double>(getRandom(target.getColorLimit(k - 1))))));
  }
  std::vector<evopic::Slot> entries;
  uint32_t coordinates[4];
  appendDrawnPosition(*this, coordinates, &entries);
  entries.insert(entries.end(), color.begin(), color.end());
  return pointProgram(entries);
}

evopic::Program Environment::newTargetColouredPointProgram() const {
  std::vector<evopic::Slot> entries;
  uint32_t coordinates[4];
  appendDrawnPosition(*this, coordinates, &entries);
  const std::unique_ptr<Color> color(targetColorAt(coordinates));
  appendConstants(*color, &entries);
  return pointProgram(entries);
}

PicturObject* Environment::newWholePictureProgram() const {
  const PicturMatrix& target = getTarget();
  const unsigned dimensions = std::min(target.getNumberOfDimensions(), 4u);
  const uint32_t s0 = target.getLength(0), s1 = target.getLength(1);
  const uint32_t s2 = target.getLength(2), s3 = target.getLength(3);
  Position position(target.getNumberOfDimensions());
  uint32_t cell[4] = {0, 0, 0, 0};
  // Cell (0, 0, 0, 0) is drawn first and again by the walk; a target without
  // cells gives the background colour.
  std::unique_ptr<Color> color(targetColorAt(cell));
  evopic::GrowingTree program(new Point(position, *color));
  uint32_t objects = 1;  // each step adds one point and one Conc
  for (cell[0] = 0; cell[0] < s0; ++cell[0]) {
    for (cell[1] = 0; cell[1] < s1; ++cell[1]) {
      for (cell[2] = 0; cell[2] < s2; ++cell[2]) {
        for (cell[3] = 0; cell[3] < s3; ++cell[3]) {
          for (unsigned k = 1; k <= dimensions; ++k) {
            position.setValueToValue(k, evopic::truncToInt32(cell[k - 1]));
          }
          color.reset(targetColorAt(cell));
          Point* point = new Point(position, *color);
          const uint32_t n = wholeDraw(objects);
          const bool pointFirst = getRandom(2) != 0;
          if (!program.insertObjectInObject(n, point, pointFirst)) program.joinAtTop(point);
          objects += 2;
        }
      }
    }
  }
  return program.release();
}

void Environment::init() {
  bestFiles_.warnOfUnwrittenPicture();
  if (parameters_.storedProgramSeeds() != 0) {
    if (looksLikeBestProgramFile(parameters_.seedProgramFile())) {
      warn(std::string("the seeding file ") + parameters_.seedProgramFile() +
           " holds best-program lines: their score text starts false programs; "
           "evopic-report --seeds writes a clean seeding file");
    }
    std::string err;
    if (!load(parameters_.seedProgramFile(), parameters_.storedProgramSeeds(), &err)) {
      warn(err + "; going on without stored programs");
    }
    if (seedingBrokenOff_) return;
  }
  for (uint32_t i = 0; i < parameters_.randomPointSeeds(); ++i) insertObject(newRandomPoint());
  for (uint32_t i = 0; i < parameters_.targetPointSeeds(); ++i) {
    insertObject(newTargetColouredPoint());
  }
  for (uint32_t i = 0; i < parameters_.wholePictureSeeds(); ++i) {
    insertObject(newWholePictureProgram());
  }
}

bool Environment::load(const char* fileName, unsigned count, std::string* err) {
  std::FILE* file = std::fopen(fileName, "rb");
  // A folder opens, but reads as an empty file.
  struct stat status {};
  if (file && fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(file);
    file = nullptr;
    errno = EISDIR;
  }
  if (!file) {
    *err = std::string("cannot open the seeding file ") + fileName + ": " + std::strerror(errno);
    return false;
  }
  // Why reading stops before count programs, when it does.
  std::string cutShort;
  std::string text;
  unsigned cut = 0;   // programs cut out of the file
  size_t length = 0;  // of the program being cut out, kept or not
  bool tooLong = false;
  // Appends c to the program text; false once reading must stop: a dropped
  // text runs on without end, or a signal asks the run to end (looked at
  // after every MiB).
  const auto append = [&](int c) {
    if (text.size() < kMaxProgramText) {
      text.push_back(static_cast<char>(c));
    } else {
      tooLong = true;
    }
    if (++length > kLongestProgramText) {
      cutShort = "holds a program text longer than " + evopic::sizeText(kLongestProgramText);
    } else if (length % (size_t{1} << 20) == 0 && stopFlag_ != nullptr && *stopFlag_ != 0) {
      cutShort = "was not read to its end";
      seedingBrokenOff_ = true;
    }
    return cutShort.empty();
  };
  for (unsigned i = 0; i < count; ++i) {
    // A program starts at the first p, c or f and ends at the ")" that closes
    // its first "("; nothing else is interpreted while it is cut out.
    text.clear();
    length = 0;
    tooLong = false;
    long depth = 0;
    size_t skipped = 0;
    int c;
    do {
      c = getc_unlocked(file);
    } while (c != EOF && c != 'p' && c != 'c' && c != 'f' && ++skipped <= kMaxGap);
    if (skipped > kMaxGap) cutShort = "holds " + evopic::sizeText(kMaxGap) + " without a program";
    if (c == EOF || !cutShort.empty()) break;
    append(c);
    do {
      c = getc_unlocked(file);
    } while (c != EOF && append(c) && c != '(');
    if (c == EOF || !cutShort.empty()) break;
    depth = 1;
    while (depth > 0) {
      c = getc_unlocked(file);
      if (c == EOF || !append(c)) break;
      if (c == '(') ++depth;
      if (c == ')') --depth;
    }
    // A program cut off by the end of the file is dropped, and so is the rest.
    if (c == EOF || !cutShort.empty()) break;
    ++cut;
    if (tooLong) continue;
    if (PicturObject* program = programFromText(text)) insertObject(program);
  }
  if (cut == count && count > 0) warnOfUnreadPrograms(fileName, count, file);
  std::fclose(file);
  if (!cutShort.empty() && !seedingBrokenOff_) {
    warn(std::string("the seeding file ") + fileName + " " + cutShort +
         "; the rest of it is not read");
  }
  return true;
}

void Environment::warnOfUnreadPrograms(const char* fileName, unsigned count, std::FILE* file) {
  bool all = false;
  const uint64_t further = countFurtherPrograms(file, &all);
  if (further == 0) return;
  const std::string held = std::to_string(count + further);
  warn(std::string("the seeding file ") + fileName + " holds " + (all ? "" : "at least ") + held +
       " programs, but storedProgramSeeds = " + std::to_string(count) + " reads only the first " +
       std::to_string(count) + "; set storedProgramSeeds = " + held + " to start from " +
       (all ? "all of them" : "more of them"));
}

bool Environment::insertObject(PicturObject* program) { return offer(program, nullptr); }

unsigned Environment::offerTexts(const std::vector<std::string>& texts) {
  unsigned admitted = 0;
  for (const std::string& text : texts) {
    if (text.size() > kMaxProgramText) continue;
    if (PicturObject* program = programFromText(text)) admitted += insertObject(program) ? 1 : 0;
  }
  return admitted;
}

bool Environment::offer(PicturObject* program, const double* knownGoodness) {
  if (!program) return false;
  // The population keeps programs as arrays.
  evopic::Program flat;
  const bool converted = evopic::programFromTree(*program, &flat);
  deleteProgram(program);
  return converted && offerProgram(std::move(flat), knownGoodness);
}

bool Environment::offerProgram(evopic::Program program, const double* knownGoodness) {
  const Parameter& p = parameters_;
  // Scoring writes to the log only with these traces on.
  const bool scoreTraced = p.traceGoodness() || p.traceDistance();
  const bool known = knownGoodness && !scoreTraced;
  if (!scoreTraced && !p.traceInsert() && !p.traceCounter()) {
    // Nothing of a refused program reaches the log, so a duplicate is
    // refused before it is scored.
    if (population_.isDuplicate(program)) return false;
    ++creationCounter;
    if (known) {
      admit(new Individual{std::move(program), *knownGoodness, creationCounter}, nullptr);
    } else {
      const Score score = measureOffered(program);
      admit(new Individual{std::move(program), score.goodness, creationCounter}, &score);
    }
    return true;
  }
  ++creationCounter;
  Score measured;
  const Score* fresh = nullptr;
  if (!known) {
    measured = measureOffered(program);
    fresh = &measured;
  }
  Individual* individual = new Individual{
      std::move(program), known ? *knownGoodness : measured.goodness, creationCounter};
  if (insertMeasured(individual, fresh)) return true;
  // The next program takes the number back, so identifiers stay consecutive.
  --creationCounter;
  destroyIndividual(individual);
  return false;
}
