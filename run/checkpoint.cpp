/*
 * Turns a RunState into checkpoint text and back. formatCheckpoint writes keyed lines in a fixed
 * order and closes them with a checksum line; parseCheckpoint checks the header, then the
 * checksum, and then lets the read functions take the lines in that same order through one
 * FieldReader. Floating-point values and the random words travel as the hex of their bytes in
 * memory, so they come back bit for bit, provided the reading machine lays them out alike.
 * writeCheckpoint and readCheckpoint add the size limits and the file access.
 */
#include "run/checkpoint.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cstring>
#include <sstream>

#include "picture/atomic_file.h"
#include "picture/named_file.h"

namespace evopic {
namespace {

constexpr const char* kMagic = "evopic checkpoint";
// The bytes of a long double that hold its value: the 80-bit extended format
// keeps 10, the rest of its storage is padding.
constexpr size_t kLongDoubleBytes = LDBL_MANT_DIG == 64 ? 10 : sizeof(long double);
constexpr const char* kHexDigits = "0123456789abcdef";

// 64-bit FNV-1a: each byte is xored in before the multiplication, which wraps modulo 2^64. The
// constants and this order belong to the file format; with others, checkpoints already written
// would read as corrupted.
uint64_t fnv1a(const char* data, size_t size) {
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < size; ++i) {
    // The cast keeps a negative char from being sign-extended into the upper bits, so the hash
    // does not depend on whether char is signed.
    hash ^= static_cast<uint8_t>(data[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

// Two digits per byte, high half first, bytes in memory order: on a little-endian machine the
// 32-bit value 1 becomes 01000000.
std::string hexOfBytes(const void* data, size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  std::string hex;
  hex.reserve(2 * size);
  for (size_t i = 0; i < size; ++i) {
    hex.push_back(kHexDigits[bytes[i] >> 4]);
    hex.push_back(kHexDigits[bytes[i] & 15]);
  }
  return hex;
}

// Gives -1 for anything but 0-9 and a-f; uppercase is refused, so a byte has one accepted
// spelling.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Exactly 2 * size lowercase hex digits into size bytes.
bool bytesOfHex(const std::string& hex, void* data, size_t size) {
  // With the length checked first, the loop cannot read past hex. A bad digit further on leaves
  // data partly overwritten.
  if (hex.size() != 2 * size) return false;
  uint8_t* bytes = static_cast<uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) {
    const int high = hexDigit(hex[2 * i]), low = hexDigit(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return true;
}

std::string hexOfLongDouble(long double value) { return hexOfBytes(&value, kLongDoubleBytes); }

bool longDoubleOfHex(const std::string& hex, long double* value) {
  long double read;
  // bytesOfHex fills just the first kLongDoubleBytes; clearing the whole object first leaves no
  // indeterminate padding behind them.
  std::memset(&read, 0, sizeof read);
  if (!bytesOfHex(hex, &read, kLongDoubleBytes)) return false;
  *value = read;
  return true;
}

// Writes straight into *value, so T must be a type that may be copied byte by byte, and a failure
// can leave it half written.
template <typename T>
bool valueOfHex(const std::string& hex, T* value) {
  return bytesOfHex(hex, value, sizeof(T));
}

// Splits the checkpoint into its lines (without line ends).
std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < bytes.size()) {
    size_t end = bytes.find('\n', from);
    // A last line without a line end still counts: both "a\nb" and "a\nb\n" give two lines.
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

// A decimal whole number within [low, high], the whole word.
bool wholeOf(const std::string& word, long long low, long long high, long long* value) {
  // The longest 64-bit value takes 20 characters, a sign and 19 digits, so a longer word is
  // refused before it is converted.
  if (word.empty() || word.size() > 20) return false;
  size_t used = 0;
  long long read = 0;
  try {
    read = std::stoll(word, &used);
  } catch (...) {
    return false;
  }
  // stoll stops at the first character it cannot use: "12x" leaves used at 2 of 3 and is refused.
  if (used != word.size() || read < low || read > high) return false;
  *value = read;
  return true;
}

// Reads the fields of a checkpoint line by line; each reader takes the next
// line, which must start with its key, and fails on anything else.
class FieldReader {
 public:
  // Holds lines by reference, so they must outlive the reader. It reads from first up to, but not
  // including, end.
  FieldReader(const std::vector<std::string>& lines, size_t first, size_t end)
      : lines_(lines), next_(first), end_(end) {}

  // The words after key on the next line.
  bool words(const std::string& key, std::vector<std::string>* out) {
    if (next_ >= end_) return fail(key + " is missing");
    // The line is consumed even when its key turns out wrong; nextIs is the way to look ahead
    // without consuming.
    std::istringstream in(lines_[next_++]);
    std::string word;
    in >> word;
    if (word != key) return fail("expected " + key + ", found \"" + word + "\"");
    out->clear();
    while (in >> word) out->push_back(word);
    return true;
  }
  // Exactly one word must follow key, and *value is set only when that word lies within [low,
  // high].
  bool whole(const std::string& key, long long low, long long high, long long* value) {
    std::vector<std::string> w;
    if (!words(key, &w)) return false;
    if (w.size() != 1 || !wholeOf(w[0], low, high, value)) return fail("bad " + key);
    return true;
  }
  // The next line as it is (a population line).
  bool line(std::string* out) {
    if (next_ >= end_) return fail("the population is cut short");
    *out = lines_[next_++];
    return true;
  }
  bool atEnd() const { return next_ == end_; }
  // Whether the next line starts with key (a field that may be left out).
  bool nextIs(const std::string& key) const {
    if (next_ >= end_) return false;
    const std::string& line = lines_[next_];
    // The blank after key is compared too, so a longer word that merely begins with key does not
    // match.
    return line.compare(0, key.size() + 1, key + " ") == 0;
  }
  // The first reason is kept if this is called again. The constant false lets a caller report and
  // return in one statement.
  bool fail(const std::string& why) {
    if (error_.empty()) error_ = why;
    return false;
  }
  const std::string& error() const { return error_; }

 private:
  const std::vector<std::string>& lines_;
  size_t next_;
  size_t end_;
  std::string error_;
};

bool readParameters(FieldReader& in, RunState* state) {
  std::vector<std::string> w;
  if (!in.words("parameters", &w)) return false;
  // The buffer gets its full size before bytesOfHex writes into it through data().
  state->parameters.assign(Parameter::kFileSize, 0);
  if (w.size() != 1 || !bytesOfHex(w[0], state->parameters.data(), Parameter::kFileSize)) {
    return in.fail("bad parameters");
  }
  // Read into the wider type and narrowed after the range check, so the cast loses nothing.
  long long seed = 0;
  if (!in.whole("seed", 0, UINT32_MAX, &seed)) return false;
  state->seed = static_cast<uint32_t>(seed);
  return true;
}

bool readRandom(FieldReader& in, RunState* state) {
  std::vector<std::string> w;
  if (!in.words("random", &w)) return false;
  long long index = 0;
  // The index may equal kStateSize itself, and the hex has to fill randomWords exactly.
  if (w.size() != 2 || !wholeOf(w[0], 0, TRandomMersenne::kStateSize, &index) ||
      !bytesOfHex(w[1], state->randomWords, sizeof state->randomWords)) {
    return in.fail("bad random");
  }
  state->randomIndex = static_cast<int32_t>(index);
  return true;
}

bool readSums(FieldReader& in, RunState* state) {
  long long counter = 0;
  if (!in.whole("counter", 0, UINT32_MAX, &counter)) return false;
  state->creationCounter = static_cast<uint32_t>(counter);
  std::vector<std::string> w;
  // The batch line is written only for a batch above 1. Without it, batch and childrenBred stay as
  // the caller's *state had them; a written batch of 0 or 1 is refused.
  if (in.nextIs("batch")) {
    long long batch = 0, bred = 0;
    if (!in.words("batch", &w)) return false;
    if (w.size() != 2 || !wholeOf(w[0], 2, UINT32_MAX, &batch) ||
        !wholeOf(w[1], 0, INT64_MAX, &bred)) {
      return in.fail("bad batch");
    }
    state->batch = static_cast<uint32_t>(batch);
    state->childrenBred = static_cast<uint64_t>(bred);
  }
  if (!in.words("goodnessSum", &w)) return false;
  // The expected number of digits follows this platform's long double, so a sum written with
  // another width is refused.
  if (w.size() != 1 || !longDoubleOfHex(w[0], &state->goodnessSum)) {
    return in.fail("bad goodnessSum");
  }
  if (!in.words("inverseGoodnessSum", &w)) return false;
  if (w.size() != 1 || !longDoubleOfHex(w[0], &state->inverseGoodnessSum)) {
    return in.fail("bad inverseGoodnessSum");
  }
  if (!in.words("bestGoodness", &w)) return false;
  if (w.size() != 1 || !valueOfHex(w[0], &state->bestGoodness)) {
    return in.fail("bad bestGoodness");
  }
  return true;
}

bool readElite(FieldReader& in, RunState* state) {
  std::vector<std::string> w;
  if (!in.words("elite", &w)) return false;
  long long n = 0;
  // The count must agree with the words on the line: "2" needs two values, hence three words.
  // Checking this before the assign keeps a huge count from claiming memory for values that are
  // not there.
  if (w.empty() || !wholeOf(w[0], 0, UINT32_MAX, &n) || w.size() != static_cast<size_t>(n) + 1) {
    return in.fail("bad elite");
  }
  state->eliteList.assign(static_cast<size_t>(n), 0.0);
  for (size_t i = 0; i < state->eliteList.size(); ++i) {
    if (!valueOfHex(w[i + 1], &state->eliteList[i])) return in.fail("bad elite");
  }
  return true;
}

bool readFileState(FieldReader& in, RunState* state) {
  std::vector<std::string> w;
  if (!in.words("warned", &w)) return false;
  if (w.size() != 2 || (w[0] != "0" && w[0] != "1") || (w[1] != "0" && w[1] != "1")) {
    return in.fail("bad warned");
  }
  state->warnedBestPicture = w[0] == "1";
  state->warnedBestProgram = w[1] == "1";
  long long bytes = 0;
  if (!in.whole("bestProgramBytes", -1, INT64_MAX, &bytes)) return false;
  state->bestProgramBytes = bytes;
  return true;
}

bool readIndividual(FieldReader& in, SavedIndividual* individual) {
  std::string line;
  if (!in.line(&line)) return false;
  const size_t first = line.find(' ');
  // When there is no first blank, second becomes npos as well, so the one test below covers both
  // missing blanks.
  const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
  long long ident = 0;
  if (second == std::string::npos || !wholeOf(line.substr(0, first), 0, UINT32_MAX, &ident) ||
      !valueOfHex(line.substr(first + 1, second - first - 1), &individual->goodness)) {
    return in.fail("bad individual line");
  }
  individual->ident = static_cast<unsigned>(ident);
  // Everything after the second blank is the program's text, further blanks included.
  individual->text = line.substr(second + 1);
  return true;
}

bool readPopulation(FieldReader& in, RunState* state) {
  long long n = 0;
  if (!in.whole("population", 0, UINT32_MAX, &n)) return false;
  state->population.clear();
  // Nothing is reserved for n up front: a count too large for the file fails at the first absent
  // line.
  for (long long i = 0; i < n; ++i) {
    SavedIndividual individual;
    if (!readIndividual(in, &individual)) return false;
    state->population.push_back(std::move(individual));
  }
  // The reader's end leaves out the checksum line, so a line still unread here is one the count
  // did not announce.
  return in.atEnd() || in.fail("lines follow the population");
}

// The header: the magic line and this format's version.
bool checkHeader(const std::vector<std::string>& lines, std::string* err) {
  if (lines.empty() || lines[0] != kMagic) {
    *err = "not a checkpoint (its first line is not \"" + std::string(kMagic) + "\")";
    return false;
  }
  const std::string expected = "version " + std::to_string(kCheckpointVersion);
  if (lines.size() < 2 || lines[1].compare(0, 8, "version ") != 0) {
    *err = "truncated (no format version)";
    return false;
  }
  // The whole line must match, so even a trailing blank makes it another version.
  if (lines[1] != expected) {
    *err = "made by another format version (" + lines[1] + "; this evopic reads " + expected + ")";
    return false;
  }
  return true;
}

// The checksum line is the last; it covers every byte before it.
bool checkSum(const std::string& bytes, std::string* err) {
  switch (checkChecksumLine(bytes)) {
    case ChecksumLine::kMatches:
      return true;
    case ChecksumLine::kMissing:
      *err = "truncated (it does not end with its checksum line)";
      return false;
    case ChecksumLine::kWrong:
      break;
  }
  *err = "corrupted (its checksum does not match its contents)";
  return false;
}

constexpr const char* kChecksumKey = "checksum ";
// Must stay the length of kChecksumKey, its blank included: finding the line and cutting out its
// digits both rely on it.
constexpr size_t kChecksumKeyBytes = 9;

// Where the last line of bytes (its line end aside) starts when it is a
// checksum line; npos when it is none.
size_t checksumLineStart(const std::string& bytes) {
  size_t end = bytes.size();
  // Drops one line end at most, so bytes that end in an empty line have no checksum line.
  if (end > 0 && bytes[end - 1] == '\n') --end;
  if (end == 0) return std::string::npos;
  // end is above 0 here, so end - 1 cannot wrap, and the search starts before the closing line
  // end.
  const size_t lineEnd = bytes.rfind('\n', end - 1);
  const size_t start = lineEnd == std::string::npos ? 0 : lineEnd + 1;
  if (end - start < kChecksumKeyBytes ||
      bytes.compare(start, kChecksumKeyBytes, kChecksumKey) != 0) {
    return std::string::npos;
  }
  return start;
}

std::string checksumLineFor(const char* body, size_t size) {
  return kChecksumKey + checksumDigits(fnv1a(body, size)) + '\n';
}

}  // namespace

// The lines stand in the order in which parseCheckpoint reads them; one moved, added or renamed
// here needs the same change in the read functions.
std::string formatCheckpoint(const RunState& state) {
  std::ostringstream out;
  out << kMagic << '\n' << "version " << kCheckpointVersion << '\n';
  out << "parameters " << hexOfBytes(state.parameters.data(), state.parameters.size()) << '\n';
  out << "seed " << state.seed << '\n';
  out << "random " << state.randomIndex << ' '
      << hexOfBytes(state.randomWords, sizeof state.randomWords) << '\n';
  out << "counter " << state.creationCounter << '\n';
  if (state.batch > 1) out << "batch " << state.batch << ' ' << state.childrenBred << '\n';
  out << "goodnessSum " << hexOfLongDouble(state.goodnessSum) << '\n';
  out << "inverseGoodnessSum " << hexOfLongDouble(state.inverseGoodnessSum) << '\n';
  out << "bestGoodness " << hexOfBytes(&state.bestGoodness, sizeof(double)) << '\n';
  out << "elite " << state.eliteList.size();
  for (double g : state.eliteList) out << ' ' << hexOfBytes(&g, sizeof g);
  out << '\n';
  out << "warned " << state.warnedBestPicture << ' ' << state.warnedBestProgram << '\n';
  out << "bestProgramBytes " << state.bestProgramBytes << '\n';
  out << "population " << state.population.size() << '\n';
  // The text goes last and unescaped: a line end inside it would split the individual over two
  // lines and upset the population's count.
  for (const SavedIndividual& individual : state.population) {
    out << individual.ident << ' ' << hexOfBytes(&individual.goodness, sizeof(double)) << ' '
        << individual.text << '\n';
  }
  return withChecksum(out.str());
}

// A body that is not empty must end with a line end; otherwise the checksum would not start a line
// of its own and would not be found again.
std::string withChecksum(const std::string& body) {
  return body + checksumLineFor(body.data(), body.size());
}

ChecksumLine checkChecksumLine(const std::string& bytes) {
  const size_t start = checksumLineStart(bytes);
  // A file cut by just its final line end counts as missing its checksum, even with all digits
  // present. Once start is found, bytes is not empty, so back() is valid.
  if (start == std::string::npos || bytes.back() != '\n') return ChecksumLine::kMissing;
  // Compared in place: a checkpoint may be gigabytes long.
  return bytes.compare(start, std::string::npos, checksumLineFor(bytes.data(), start)) == 0
             ? ChecksumLine::kMatches
             : ChecksumLine::kWrong;
}

// Recognises the line by its key alone, whether or not its digits match; bytes without such a line
// come back whole.
std::string withoutChecksum(const std::string& bytes) {
  const size_t start = checksumLineStart(bytes);
  return start == std::string::npos ? bytes : bytes.substr(0, start);
}

std::string checksumOf(const std::string& bytes) {
  const size_t start = checksumLineStart(bytes);
  if (start == std::string::npos) return "";
  // A missing final line end is accepted here, unlike in checkChecksumLine.
  const size_t end = bytes.back() == '\n' ? bytes.size() - 1 : bytes.size();
  return bytes.substr(start + kChecksumKeyBytes, end - start - kChecksumKeyBytes);
}

// Undoes checksumDigits on a machine of the same byte order; needs exactly 16 digits.
bool checksumValue(const std::string& digits, uint64_t* value) {
  return bytesOfHex(digits, value, sizeof *value);
}

// The digits are the value's bytes in memory order, not the number written in hex: on a
// little-endian machine 1 gives 0100000000000000.
std::string checksumDigits(uint64_t value) { return hexOfBytes(&value, sizeof value); }

bool parseCheckpoint(const std::string& bytes, RunState* state, std::string* err) {
  const std::vector<std::string> lines = linesOf(bytes);
  // The header goes first, so that a foreign file or another version is reported as such and not
  // as corrupted.
  if (!checkHeader(lines, err) || !checkSum(bytes, err)) return false;
  // Fields start after the two header lines and stop before the checksum. Both checks have passed,
  // so there are at least three lines and the end is no less than 2.
  FieldReader in(lines, 2, lines.size() - 1);
  // The chain fixes the reading order and stops at the first failure; *state then holds a mixture
  // of read and old fields and must not be used.
  const bool read = readParameters(in, state) && readRandom(in, state) && readSums(in, state) &&
                    readElite(in, state) && readFileState(in, state) && readPopulation(in, state);
  if (!read) *err = "damaged (" + in.error() + ")";
  return read;
}

bool writeCheckpoint(const std::string& path, const RunState& state, std::string* err) {
  // The identifier and goodness before a program's text take under 64 bytes.
  for (const SavedIndividual& individual : state.population) {
    // With a 32-bit identifier and an 8-byte double the prefix takes at most 10 + 1 + 16 + 1 = 28
    // bytes, well within the 64 allowed for.
    if (individual.text.size() + 64 > kMaxCheckpointLine) {
      *err = "cannot write the checkpoint " + path + ": a program's text is longer than the " +
             sizeText(kMaxCheckpointLine) + " a checkpoint line may hold";
      return false;
    }
  }
  const std::string bytes = formatCheckpoint(state);
  // checkpointReadLimits sets the same two limits, so a file too large to be read back is refused
  // before it replaces the one at path.
  if (bytes.size() > kMaxCheckpointBytes) {
    *err = "cannot write the checkpoint " + path + ": it would be larger than the " +
           sizeText(kMaxCheckpointBytes) + " a checkpoint may hold";
    return false;
  }
  if (replaceFile(path, bytes)) return true;
  *err = "cannot write the checkpoint " + path + ": " + std::strerror(errno);
  return false;
}

ReadLimits checkpointReadLimits() {
  ReadLimits limits;
  limits.maxBytes = kMaxCheckpointBytes;
  limits.maxLine = kMaxCheckpointLine;
  return limits;
}

bool readCheckpoint(const std::string& path, RunState* state, std::string* err,
                    const volatile std::sig_atomic_t* stop) {
  ReadLimits limits = checkpointReadLimits();
  limits.stop = stop;
  // Anything else (a picture, a device that never ends) is refused at its
  // first bytes.
  const std::string head = std::string(kMagic) + '\n';
  // The lambda holds head by reference, so limits must not be used after this function returns.
  limits.vet = [&head](const std::string& read) -> std::string {
    // Compares no more than has been read: a first piece "evo" still passes, while "GIF" is
    // refused at once.
    if (read.compare(0, head.size(), head, 0, std::min(read.size(), head.size())) == 0) return "";
    return "it is not a checkpoint (its first line is not \"" + std::string(kMagic) + "\")";
  };
  std::string bytes;
  if (!readWholeFile(path, limits, &bytes, err)) return false;
  // parseCheckpoint words its reasons to follow "it is", as in "it is truncated (no format
  // version)"; a new reason has to fit that too.
  if (parseCheckpoint(bytes, state, err)) return true;
  *err = "it is " + *err;
  return false;
}

}  // namespace evopic
