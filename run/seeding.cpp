// The initial population: programs from the seeding file, random points,
// points coloured from the target and programs that redraw the whole target;
// and insertObject, the one door through which programs enter the population.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "program/Conc.h"
#include "program/Point.h"
#include "program/growing_tree.h"
#include "run/Environment.h"
#include "vector/Color.h"
#include "vector/Position.h"
#include "vector/numeric.h"

namespace {

// A seeding text longer than this is dropped as malformed: the file is not
// trusted. (The reader bounds the nesting itself.)
constexpr size_t kMaxProgramText = size_t{16} << 20;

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
// ... distance ...") the reader takes for further programs. Only the first
// part of a large file is looked at.
bool looksLikeBestProgramFile(const char* fileName) {
  constexpr size_t kLooked = size_t{1} << 20;
  std::FILE* file = std::fopen(fileName, "rb");
  if (!file) return false;
  std::string text(kLooked, '\0');
  text.resize(std::fread(&text[0], 1, kLooked, file));
  std::fclose(file);
  return text.find(";goodness :") != std::string::npos;
}

// Reads one program text, as cut out of the seeding file, into a program;
// null (and nothing left behind) when the text cannot be read.
PicturObject* programFromText(const std::string& text) {
  std::istringstream in(text);
  return PicturObject::restoreProgram(in);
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
  if (!file) {
    *err = std::string("cannot open the seeding file ") + fileName;
    return false;
  }
  std::string text;
  for (unsigned i = 0; i < count; ++i) {
    // A program starts at the first p, c or f and ends at the ")" that closes
    // its first "("; nothing else is interpreted while it is cut out.
    text.clear();
    bool tooLong = false;
    long depth = 0;
    const auto append = [&](int c) {
      if (text.size() < kMaxProgramText) {
        text.push_back(static_cast<char>(c));
      } else {
        tooLong = true;
      }
    };
    int c;
    do {
      c = std::fgetc(file);
    } while (c != EOF && c != 'p' && c != 'c' && c != 'f');
    if (c == EOF) break;
    append(c);
    do {
      c = std::fgetc(file);
      if (c != EOF) append(c);
    } while (c != EOF && c != '(');
    if (c == EOF) break;
    depth = 1;
    while (depth > 0) {
      c = std::fgetc(file);
      if (c == EOF) break;
      append(c);
      if (c == '(') ++depth;
      if (c == ')') --depth;
    }
    // A program cut off by the end of the file is dropped, and so is the rest.
    if (c == EOF) break;
    if (tooLong) continue;
    if (PicturObject* program = programFromText(text)) insertObject(program);
  }
  std::fclose(file);
  return true;
}

bool Environment::insertObject(PicturObject* program) { return offer(program, nullptr, nullptr); }

unsigned Environment::offerTexts(const std::vector<std::string>& texts) {
  unsigned admitted = 0;
  for (const std::string& text : texts) {
    if (text.size() > kMaxProgramText) continue;
    if (PicturObject* program = programFromText(text)) admitted += insertObject(program) ? 1 : 0;
  }
  return admitted;
}

Individual* Environment::unchangedCopy(PicturObject* program, double goodness,
                                       const Individual* parent) const {
  auto* individual = new Individual{program, goodness, creationCounter};
  // It draws what its parent draws.
  if (parent) {
    individual->distance = parent->distance;
    individual->distanceKnown = parent->distanceKnown;
  }
  return individual;
}

bool Environment::offer(PicturObject* program, const double* knownGoodness,
                        const Individual* parent) {
  if (!program) return false;
  const Parameter& p = parameters_;
  // Scoring writes to the log only with these traces on.
  const bool scoreTraced = p.traceGoodness() || p.traceDistance();
  const bool known = knownGoodness && !scoreTraced;
  if (!scoreTraced && !p.traceInsert() && !p.traceCounter()) {
    // Nothing of a refused program reaches the log, so a duplicate is
    // refused before it is scored.
    if (isDuplicate(*program)) {
      deleteProgram(program);
      return false;
    }
    ++creationCounter;
    if (known) {
      admit(unchangedCopy(program, *knownGoodness, parent), nullptr);
    } else {
      const Score score = measure(*program, parent);
      admit(new Individual{program, score.goodness, creationCounter}, &score);
    }
    return true;
  }
  ++creationCounter;
  Score measured;
  const Score* fresh = nullptr;
  if (!known) {
    measured = measure(*program, parent);
    fresh = &measured;
  }
  Individual* individual = known ? unchangedCopy(program, *knownGoodness, parent)
                                 : new Individual{program, measured.goodness, creationCounter};
  if (insertMeasured(individual, fresh)) return true;
  // The next program takes the number back, so identifiers stay consecutive.
  --creationCounter;
  destroyIndividual(individual);
  return false;
}
