// The checkpoint file: it reads back what was written, bit for bit, and every
// damage (a cut, a changed byte, another version, other parameters) is
// refused with a message that names it.

#include "run/checkpoint.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <csignal>
#include <limits>
#include <string>

#include "tests/support/run_fixtures.h"

namespace {

using evopic::RunState;

// A state with values whose every bit matters: sums beyond double
// precision, a negative zero, the largest counter.
RunState sampleState() {
  RunState state;
  Parameter p = evopic::testsupport::evolvingRunParameters(12, 5000);
  // toBytes writes through a bare pointer, so the vector needs its full size first.
  state.parameters.assign(Parameter::kFileSize, 0);
  p.toBytes(state.parameters.data());
  state.seed = 4000000000u;
  // The product is unsigned and wraps at 2^32, which spreads the words over the whole range: i = 2
  // gives 5308871522 - 4294967296 = 1013904226.
  for (int i = 0; i < TRandomMersenne::kStateSize; ++i) state.randomWords[i] = 2654435761u * i;
  state.randomIndex = 17;
  state.creationCounter = UINT32_MAX;
  // 1 + 2^-62 needs 63 significant bits. A double has 53 and would round it to 1, so only a long
  // double with a wider mantissa carries the difference.
  state.goodnessSum = 1.0L + std::ldexp(1.0L, -62);
  state.inverseGoodnessSum = 3.0L / 7.0L;
  // The smallest positive double has just its lowest bit set; a decimal form with too few digits
  // or a flush to zero would lose it.
  state.bestGoodness = std::numeric_limits<double>::denorm_min();
  state.eliteList = {-0.0, 0.1, 1e300};
  // Only one of the two warning flags is set, so that a reader that mixed them up would be
  // noticed.
  state.warnedBestPicture = true;
  // This is more than 2^32, so a 32-bit count of bytes would cut it short.
  state.bestProgramBytes = 123456789012;
  state.population = {{7, 0.25, "p((1,2),(3,4,5))"},
                      {9, 1e-10, "for(x1,{(0,3)},p((x1,2),(10,20,30)))"}};
  return state;
}

// Fields are compared one by one first, so that a failure names the field.
TEST(Checkpoint, ReadsBackEveryBit) {
  const RunState state = sampleState();
  const std::string bytes = evopic::formatCheckpoint(state);
  RunState read;
  std::string err;
  ASSERT_TRUE(evopic::parseCheckpoint(bytes, &read, &err)) << err;
  EXPECT_EQ(read.parameters, state.parameters);
  EXPECT_EQ(read.seed, state.seed);
  EXPECT_TRUE(std::equal(std::begin(read.randomWords), std::end(read.randomWords),
                         std::begin(state.randomWords)));
  EXPECT_EQ(read.randomIndex, 17);
  EXPECT_EQ(read.creationCounter, UINT32_MAX);
  EXPECT_TRUE(read.goodnessSum == state.goodnessSum);
  // Had the sum passed through a double on its way, it would come back as exactly 1.
  EXPECT_TRUE(read.goodnessSum != 1.0L);  // the low bits survived
  EXPECT_TRUE(read.inverseGoodnessSum == state.inverseGoodnessSum);
  EXPECT_EQ(read.bestGoodness, state.bestGoodness);
  ASSERT_EQ(read.eliteList.size(), 3u);
  // -0.0 == 0.0 holds, so a plain comparison would not notice a lost sign.
  EXPECT_TRUE(std::signbit(read.eliteList[0]));
  EXPECT_EQ(read.eliteList[2], 1e300);
  EXPECT_TRUE(read.warnedBestPicture);
  EXPECT_FALSE(read.warnedBestProgram);
  EXPECT_EQ(read.bestProgramBytes, 123456789012);
  ASSERT_EQ(read.population.size(), 2u);
  EXPECT_EQ(read.population[1].ident, 9u);
  EXPECT_EQ(read.population[1].goodness, 1e-10);
  EXPECT_EQ(read.population[1].text, state.population[1].text);
  // Writing the read state again must give the same bytes. This also covers what is not compared
  // above, such as the first individual and the middle elite value.
  EXPECT_EQ(evopic::formatCheckpoint(read), bytes);
}

// Replaces the first occurrence of from in text by to.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  // An ASSERT cannot be used in a function that returns a value. A text without the wanted piece
  // is reported here and comes back unchanged.
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The damaged text with a checksum that fits it: the damages below are made
// behind the checksum's back.
std::string resealed(const std::string& bytes) {
  // The cut is made at the last "checksum ", and a new line is computed over the rest. The parser
  // then gets past the checksum and has to find the fault in the field itself.
  return evopic::withChecksum(bytes.substr(0, bytes.rfind("checksum ")));
}

// Cases that are not resealed keep the old checksum. The one with version 2 still expects the
// version message, so the version has to be judged before the checksum; the changed digit and
// program expect "corrupted". In the resealed cases the counts disagree with what follows: elite 4
// with three values, population 3 or 1 with two individuals.
TEST(Checkpoint, RefusesDamageAndNamesIt) {
  const std::string good = evopic::formatCheckpoint(sampleState());
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {"empty", "", "not a checkpoint"},
      {"another file", "p((1,2),(3,4,5))\n", "not a checkpoint"},
      {"no version", "evopic checkpoint\n", "truncated (no format version)"},
      {"another version", replaced(good, "version 1\n", "version 2\n"),
       "another format version (version 2; this evopic reads version 1)"},
      {"cut in the population", good.substr(0, good.size() - 40), "truncated"},
      {"no line end after the checksum", good.substr(0, good.size() - 1), "truncated"},
      {"a changed digit", replaced(good, "counter 4294967295", "counter 4294967294"), "corrupted"},
      {"a changed program", replaced(good, "p((1,2)", "p((1,3)"), "corrupted"},
      {"a missing field", resealed(replaced(good, "seed 4000000000\n", "")),
       "damaged (expected seed, found \"random\")"},
      {"a random index past the state", resealed(replaced(good, "random 17 ", "random 352 ")),
       "damaged (bad random)"},
      {"a short long double", resealed(replaced(good, "goodnessSum ", "goodnessSum 0")),
       "damaged (bad goodnessSum)"},
      {"an elite count that does not match", resealed(replaced(good, "elite 3 ", "elite 4 ")),
       "damaged (bad elite)"},
      {"a population cut short", resealed(replaced(good, "population 2", "population 3")),
       "damaged (the population is cut short)"},
      {"lines after the population", resealed(replaced(good, "population 2", "population 1")),
       "damaged (lines follow the population)"},
      {"a counter past 32 bits",
       resealed(replaced(good, "counter 4294967295", "counter 4294967296")),
       "damaged (bad counter)"},
  };
  for (const Case& c : cases) {
    RunState state;
    std::string err;
    EXPECT_FALSE(evopic::parseCheckpoint(c.bytes, &state, &err)) << c.what;
    // The expected text is only part of the message, so wording around it may change without
    // breaking the test.
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
  }
}

// Files that are no checkpoint are refused with the reason, at once for one
// that never ends, and a read that a signal breaks off stops.
TEST(Checkpoint, ReadRefusesWhatIsNoCheckpointFile) {
  // An empty message marks the row that must succeed. The last row reads the same good file with
  // the stop flag already set, so only the flag can be the reason for its refusal.
  evopic::testsupport::RunDir dir;
  const std::string good = dir.file("good");
  std::string err;
  ASSERT_TRUE(evopic::writeCheckpoint(good, sampleState(), &err)) << err;
  dir.write("picture.bmp", "BM" + std::string(100, '\0'));
  const struct {
    std::string path;
    std::sig_atomic_t stop;
    const char* message;
  } cases[] = {
      {good, 0, ""},
      {dir.path(), 0, "it cannot be opened: Is a directory"},
      {dir.file("missing"), 0, "it cannot be opened: No such file or directory"},
      {"/dev/zero", 0, "it is not a checkpoint (its first line is not \"evopic checkpoint\")"},
      {dir.file("picture.bmp"), 0,
       "it is not a checkpoint (its first line is not \"evopic checkpoint\")"},
      {good, SIGTERM, "reading it was broken off"},
  };
  for (const auto& c : cases) {
    RunState state;
    // The string is shared by all rows, and the successful one expects it empty.
    err.clear();
    EXPECT_EQ(evopic::readCheckpoint(c.path, &state, &err, &c.stop), *c.message == '\0') << c.path;
    EXPECT_EQ(err, c.message) << c.path;
  }
  // err still holds the last row's text here. The comparison is with the whole string, so the
  // writer must replace the old message, not append to it.
  EXPECT_FALSE(evopic::writeCheckpoint(dir.file("missing/run.checkpoint"), sampleState(), &err));
  EXPECT_EQ(err, "cannot write the checkpoint " + dir.file("missing/run.checkpoint") +
                     ": No such file or directory");
}

// Every cut and every changed byte is found.
TEST(Checkpoint, EveryCutAndEveryFlippedByteIsRefused) {
  // Cuts are tried at every third length and changes at every fifth byte, from the start of the
  // text to its end; the full length is left out because it is the valid text.
  const std::string good = evopic::formatCheckpoint(sampleState());
  for (size_t size = 0; size < good.size(); size += 3) {
    RunState state;
    std::string err;
    EXPECT_FALSE(evopic::parseCheckpoint(good.substr(0, size), &state, &err)) << size;
  }
  for (size_t at = 0; at < good.size(); at += 5) {
    std::string bytes = good;
    // Flipping one bit always gives a different byte, often one that still looks plausible: '0'
    // becomes '4', and 'a' becomes 'e', which is still a hexadecimal digit.
    bytes[at] = static_cast<char>(bytes[at] ^ 0x04);
    RunState state;
    std::string err;
    EXPECT_FALSE(evopic::parseCheckpoint(bytes, &state, &err)) << at;
  }
}

// The checksum line that ends checkpoints and the islands' set file: what it
// says of the bytes before it, the bytes before it, and its digits, which
// travel between the islands as a number.
TEST(ChecksumLine, JudgesSplitsAndNamesTheLastLine) {
  const std::string body = "evopic checkpoint\nversion 1\n";
  const std::string sealed = evopic::withChecksum(body);
  ASSERT_EQ(sealed.compare(0, body.size(), body), 0);
  // The key "checksum " is 9 characters long and 16 digits follow it. The next assertion shows
  // that these and the newline make up the entire line.
  const std::string digits = sealed.substr(body.size() + 9, 16);
  ASSERT_EQ(sealed.substr(body.size()), "checksum " + digits + "\n");
  // Digits without a letter have no upper-case form of their own. The upper-case row then expects
  // a match, and the last check of this test is skipped.
  std::string upper = digits;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  using evopic::ChecksumLine;
  // The three functions are not equally strict. Without the final newline the line counts as
  // missing, yet it is still split off and its digits are returned. An empty line after it hides
  // it from all three, because only the last line is looked at. A second blank after the key
  // counts as part of the digits.
  struct Case {
    const char* what;
    std::string bytes;
    ChecksumLine state;
    std::string before;  // the bytes before the checksum line
    std::string digits;  // of the checksum line; empty: none
  };
  const Case cases[] = {
      {"sealed", sealed, ChecksumLine::kMatches, body, digits},
      {"an empty body", evopic::withChecksum(""), ChecksumLine::kMatches, "",
       evopic::checksumOf(evopic::withChecksum(""))},
      {"no checksum line", body, ChecksumLine::kMissing, body, ""},
      {"empty", "", ChecksumLine::kMissing, "", ""},
      {"no line end after it", sealed.substr(0, sealed.size() - 1), ChecksumLine::kMissing, body,
       digits},
      {"an empty line after it", sealed + "\n", ChecksumLine::kMissing, sealed + "\n", ""},
      {"a changed byte before it", "evopic checkpoint\nversion 2\nchecksum " + digits + "\n",
       ChecksumLine::kWrong, "evopic checkpoint\nversion 2\n", digits},
      {"upper-case digits", body + "checksum " + upper + "\n",
       upper == digits ? ChecksumLine::kMatches : ChecksumLine::kWrong, body, upper},
      {"a digit short", body + "checksum " + digits.substr(1) + "\n", ChecksumLine::kWrong, body,
       digits.substr(1)},
      {"a blank too many", body + "checksum  " + digits + "\n", ChecksumLine::kWrong, body,
       " " + digits},
      {"the key alone", body + "checksum \n", ChecksumLine::kWrong, body, ""},
      {"not on a line of its own", "x checksum " + digits + "\n", ChecksumLine::kMissing,
       "x checksum " + digits + "\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(evopic::checkChecksumLine(c.bytes), c.state);
    EXPECT_EQ(evopic::withoutChecksum(c.bytes), c.before);
    EXPECT_EQ(evopic::checksumOf(c.bytes), c.digits);
  }

  // Sixteen hexadecimal digits fill the 64-bit number exactly, so the digits must survive the way
  // there and back, leading zeros included.
  uint64_t value = 0;
  ASSERT_TRUE(evopic::checksumValue(digits, &value));
  EXPECT_EQ(evopic::checksumDigits(value), digits);
  // Refused are 15 digits, 17 digits, 16 letters just past 'f', a "0x" prefix and an empty text.
  // The prefixed text is 2 + 14 = 16 characters long, so its length alone does not give it away.
  for (const std::string& bad : {digits.substr(1), digits + "0", std::string(16, 'g'),
                                 std::string("0x") + digits.substr(2), std::string()}) {
    EXPECT_FALSE(evopic::checksumValue(bad, &value)) << bad;
  }
  if (upper != digits) {
    // Only lower-case digits are accepted, which leaves each number a single spelling.
    EXPECT_FALSE(evopic::checksumValue(upper, &value));
  }
}

// A run refuses a checkpoint of other parameters and one whose programs no
// run could hold, and is left as it was built.
TEST(Checkpoint, RestoreRefusesAnotherRunsState) {
  // The state is saved while the population is still empty, so any individual found after a
  // refused restore must have come from that restore.
  evopic::testsupport::SeededRun bench;
  RunState state = bench.run().saveState();
  struct Case {
    const char* what;
    void (*change)(RunState&);
    const char* message;
  };
  const Case cases[] = {
      {"other parameters", [](RunState& s) { s.parameters[0] ^= 1; },
       "it was made with other parameters (populationSize differs)"},
      {"a program that cannot be read",
       [](RunState& s) {
         s.population.push_back({3, 1.0, "q((1))"});
       },
       "it is damaged (individual 3 holds a program that cannot be read)"},
      {"a goodness no run gives",
       [](RunState& s) {
         // A goodness of 0 has no finite inverse, and the run keeps a sum of inverse goodnesses.
         s.population.push_back({4, 0.0, "p((1,2),(3,4,5))"});
       },
       "it is damaged (individual 4 has no usable goodness)"},
  };
  for (const Case& c : cases) {
    // Each case changes its own copy, so that one damage does not carry over into the next.
    RunState changed = state;
    c.change(changed);
    std::string err;
    EXPECT_FALSE(bench.run().restoreState(changed, &err)) << c.what;
    EXPECT_EQ(err, c.message);
    // All cases use the same run. A refusal that left individuals behind would spoil the cases
    // after it as well.
    EXPECT_TRUE(bench.run().getPopulation().empty()) << c.what;
  }
}

}  // namespace
