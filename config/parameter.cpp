#include "config/parameter.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "config/log.h"

namespace {

static_assert(Parameter::kBoolOffset + Parameter::kBools == Parameter::kFileSize, "file layout");

// The file is little-endian whatever the machine, so bytes are assembled by
// hand rather than copied.
uint64_t readLittle(const uint8_t* bytes, unsigned width) {
  uint64_t value = 0;
  for (unsigned k = width; k-- > 0;) value = (value << 8) | bytes[k];
  return value;
}

void writeLittle(uint8_t* out, unsigned width, uint64_t value) {
  for (unsigned k = 0; k < width; ++k) {
    out[k] = static_cast<uint8_t>(value & 0xFF);
    value >>= 8;
  }
}

double readDouble(const uint8_t* bytes) {
  uint64_t bits = readLittle(bytes, 8);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void writeDouble(uint8_t* out, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  writeLittle(out, 8, bits);
}

// Whether the file image holds every byte of the entry at offset.
bool reaches(unsigned n, unsigned offset, unsigned width) { return offset + width <= n; }

}  // namespace

Parameter::Parameter() {
  std::memset(intParameter, 0, sizeof intParameter);
  std::memset(doubleParameter, 0, sizeof doubleParameter);
  std::memset(selectionParameter, 0, sizeof selectionParameter);
  std::memset(boolParameter, 0, sizeof boolParameter);
  for (char*& name : namesParameter) name = new char[kNameBytes]();
}

Parameter::Parameter(const Parameter& other) {
  std::memcpy(intParameter, other.intParameter, sizeof intParameter);
  std::memcpy(doubleParameter, other.doubleParameter, sizeof doubleParameter);
  std::memcpy(selectionParameter, other.selectionParameter, sizeof selectionParameter);
  std::memcpy(boolParameter, other.boolParameter, sizeof boolParameter);
  for (unsigned i = 0; i < kNames; ++i) {
    namesParameter[i] = new char[kNameBytes]();
    setNamesParameter(i, other.namesParameter[i]);
  }
}

Parameter& Parameter::operator=(const Parameter& other) {
  if (this == &other) return *this;
  std::memcpy(intParameter, other.intParameter, sizeof intParameter);
  std::memcpy(doubleParameter, other.doubleParameter, sizeof doubleParameter);
  std::memcpy(selectionParameter, other.selectionParameter, sizeof selectionParameter);
  std::memcpy(boolParameter, other.boolParameter, sizeof boolParameter);
  for (unsigned i = 0; i < kNames; ++i) setNamesParameter(i, other.namesParameter[i]);
  return *this;
}

Parameter::~Parameter() {
  for (char* name : namesParameter) delete[] name;
}

bool Parameter::setNamesParameter(unsigned index, const char* name) {
  if (index >= kNames) return false;
  char* slot = namesParameter[index];
  // The source may be a raw 50-byte field of the file: it is read no further
  // than the first blank, NUL or its 50th byte. A name that fills all 50 bytes
  // has no room for its NUL and is dropped rather than cut.
  unsigned length = 0;
  if (name != nullptr) {
    while (length < kNameBytes && name[length] != '\0' && name[length] != ' ') ++length;
  }
  if (length == kNameBytes) length = 0;
  if (length > 0) std::memmove(slot, name, length);
  std::memset(slot + length, 0, kNameBytes - length);
  return true;
}

void Parameter::fromBytes(const uint8_t* bytes, unsigned n) {
  // An entry the image does not hold completely keeps its value (a fresh
  // record's 0, or an empty name).
  for (unsigned i = 0; i < kInts; ++i) {
    unsigned at = kIntOffset + 4 * i;
    if (reaches(n, at, 4)) intParameter[i] = static_cast<uint32_t>(readLittle(bytes + at, 4));
  }
  for (unsigned i = 0; i < kDoubles; ++i) {
    unsigned at = kDoubleOffset + 8 * i;
    if (reaches(n, at, 8)) doubleParameter[i] = readDouble(bytes + at);
  }
  for (unsigned i = 0; i < kSelections; ++i) {
    unsigned at = kSelectionOffset + 8 * i;
    if (reaches(n, at, 8)) selectionParameter[i] = readDouble(bytes + at);
  }
  for (unsigned i = 0; i < kNames; ++i) {
    unsigned at = kNameOffset + kNameBytes * i;
    if (reaches(n, at, kNameBytes)) {
      setNamesParameter(i, reinterpret_cast<const char*>(bytes + at));
    } else {
      setNamesParameter(i, "");
    }
  }
  for (unsigned i = 0; i < kBools; ++i) {
    unsigned at = kBoolOffset + i;
    if (reaches(n, at, 1)) boolParameter[i] = bytes[at];
  }
}

void Parameter::toBytes(uint8_t* out) const {
  std::memset(out, 0, kFileSize);
  for (unsigned i = 0; i < kInts; ++i) writeLittle(out + kIntOffset + 4 * i, 4, intParameter[i]);
  for (unsigned i = 0; i < kDoubles; ++i)
    writeDouble(out + kDoubleOffset + 8 * i, doubleParameter[i]);
  for (unsigned i = 0; i < kSelections; ++i) {
    writeDouble(out + kSelectionOffset + 8 * i, selectionParameter[i]);
  }
  for (unsigned i = 0; i < kNames; ++i) {
    std::memcpy(out + kNameOffset + kNameBytes * i, namesParameter[i], kNameBytes);
  }
  std::memcpy(out + kBoolOffset, boolParameter, kBools);
}

namespace {

// The command that builds a parameter file from the TOML beside path.
std::string buildCommandFor(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExtension ? path.substr(0, dot) : path;
  const std::string toml = hasExtension && path.substr(dot) == ".toml" ? path : stem + ".toml";
  return "evopic-param build " + toml + " " + stem + ".par";
}

// Whether the first n bytes of a file read are text rather than a parameter
// file: every parameter file holds NUL bytes (a name's end, a zero), and a
// short one is no use anyway.
bool looksLikeText(const uint8_t* bytes, size_t n) {
  return n < Parameter::kFileSize && std::memchr(bytes, 0, n) == nullptr;
}

}  // namespace

bool Parameter::load(const char* path, Log& log, std::string* err) {
  std::FILE* file = std::fopen(path, "rb");
  struct stat status {};
  if (file != nullptr && fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(file);
    file = nullptr;
    errno = EISDIR;
  }
  if (file == nullptr) {
    const int reason = errno;
    log << "File could not be opened" << std::endl;
    *err = std::string("cannot open the parameter file ") + path + ": " + std::strerror(reason);
    return false;
  }
  log << "reading from file : " << path << std::endl;
  uint8_t bytes[kFileSize];
  size_t n = std::fread(bytes, 1, kFileSize, file);
  std::fclose(file);
  if (looksLikeText(bytes, n)) {
    *err = std::string(path) + (n == 0 ? " is empty" : " is text") +
           ", not a binary parameter file; build one with: " + buildCommandFor(path);
    return false;
  }
  fromBytes(bytes, static_cast<unsigned>(n));
  return true;
}

std::string Parameter::checkStopConditions() const {
  if (!std::isfinite(maxIndividuals())) return "maxIndividuals is not a finite number";
  if (!std::isfinite(targetGoodness())) return "targetGoodness is not a finite number";
  return "";
}

std::string Parameter::checkFitnessWeights() const {
  struct Weight {
    const char* name;
    double value;
  };
  const Weight weights[] = {{"distanceWeight", distanceWeight()},
                            {"greatnessWeight", greatnessWeight()},
                            {"timeNeedWeight", timeNeedWeight()}};
  bool anyPositive = false;
  for (const Weight& w : weights) {
    if (!std::isfinite(w.value)) return std::string(w.name) + " is not a finite number";
    if (w.value < 0) return std::string(w.name) + " is negative";
    if (w.value > 0) anyPositive = true;
  }
  if (!anyPositive) return "distanceWeight, greatnessWeight and timeNeedWeight are all zero";
  return "";
}

bool Parameter::canChooseOperator() const {
  // Slot k covers the draws from S to S + w, S the sum of the weights before
  // it; a draw picks it only if that slot has width and meets [0, 1]. A NaN
  // makes every later remainder NaN, so no later slot can be picked.
  double before = 0;
  for (unsigned k = 0; k < kOperations; ++k) {
    const double weight = operationWeight(k);
    if (std::isnan(weight) || std::isnan(before)) return false;
    if (weight > 0 && before < 1 && before + weight > 0) return true;
    before += weight;
  }
  return false;
}
