/*
 * Checks the Parameter record, its binary file form and the table that addresses its entries by
 * key. The file tests put bytes in a temporary file through writeFile, load them with loadBytes or
 * load, and compare the accessors, the log text and the error text; the layout test goes the other
 * way, through toBytes and fromBytes. The table tests write through one route, the table or a
 * named setter, and read through the other. Most tests are lists of cases run in a loop, with a
 * fresh Parameter per case so that no value carries over.
 */
#include "config/parameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "config/parameter_table.h"
#include "tests/support/string_log.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Returns the full path, which load needs and which also appears in its log and error texts. The
// name is the only thing that keeps files apart: a second call with the same name replaces the
// first file.
std::string writeFile(const std::string& name, const Bytes& bytes) {
  std::string path = ::testing::TempDir() + "parameter_test_" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // The stream is closed when the function returns, so the bytes are on file before a caller opens
  // the path.
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return path;
}

// Slots are 50 bytes wide and start at offset 1400, after 50 integers (200 bytes), 50 doubles
// (400) and 100 selection doubles (800). Slot 49 therefore starts at 3850. The field is copied as
// it is, without a NUL added, and bytes must already reach past its end.
void putName(Bytes& bytes, unsigned slot, const std::string& field) {
  std::memcpy(bytes.data() + 1400 + 50 * slot, field.data(), field.size());
}

// Loads bytes from a file and returns the record and what load logged.
bool loadBytes(const std::string& name, const Bytes& bytes, Parameter& p, std::string* log) {
  // The path is rebuilt from name on each call. The error text is dropped here, so tests that
  // check it call load themselves.
  std::string path = writeFile(name, bytes);
  evopic::testsupport::StringLog out;
  std::string err;
  bool ok = p.load(path.c_str(), out.log, &err);
  if (log != nullptr) *log = out.take();
  return ok;
}

// Values are chosen so that a swapped byte order or a wrong offset shows: the four bytes of
// 0x01020304 all differ, and entries at the end of the integer, selection, name and switch arrays
// are set.
TEST(ParameterFile, LayoutOffsetsAndByteOrder) {
  Parameter p;
  p.setPopulationSize(0x01020304);
  p.setInt(49, 0xA1B2C3D4);
  p.setDistanceWeight(1.5);  // 0x3FF8000000000000
  p.setSelection(99, -2.0);  // 0xC000000000000000
  p.setNamesParameter(49, "best.bmp");
  p.setTraceInsert(true);
  p.setBool(49, true);

  uint8_t out[Parameter::kFileSize];
  p.toBytes(out);
  const struct {
    unsigned offset;
    Bytes bytes;
  } expected[] = {
      {0, {0x04, 0x03, 0x02, 0x01}},
      {196, {0xD4, 0xC3, 0xB2, 0xA1}},
      {200 + 8 * 11, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
      {600 + 8 * 99, {0, 0, 0, 0, 0, 0, 0, 0xC0}},
      {1400 + 50 * 49, {'b', 'e', 's', 't', '.', 'b', 'm', 'p', 0}},
      {3900, {1, 0}},
      {3949, {1}},
  };
  // The offsets are array start plus index times entry size: integer 49 is at 4 * 49 = 196, and
  // distanceWeight, double 11, at 200 + 88 = 288. The two bytes expected at 3900 are the first
  // switch, set, and its neighbour, still clear.
  for (const auto& e : expected) {
    Bytes got(out + e.offset, out + e.offset + e.bytes.size());
    EXPECT_EQ(got, e.bytes) << "at offset " << e.offset;
  }

  // The round trip compares whole images, so an entry that fromBytes misplaces shows even where no
  // accessor is checked below.
  Parameter back;
  back.fromBytes(out, Parameter::kFileSize);
  uint8_t again[Parameter::kFileSize];
  back.toBytes(again);
  EXPECT_EQ(0, std::memcmp(out, again, Parameter::kFileSize));
  EXPECT_EQ(back.populationSize(), 16909060u);
  EXPECT_EQ(back.distanceWeight(), 1.5);
  EXPECT_STREQ(back.getName(49), "best.bmp");
  EXPECT_TRUE(back.traceInsert());
}

TEST(ParameterFile, LoadReportsTheFileAndReadsLittleEndian) {
  Bytes bytes(Parameter::kFileSize, 0);
  bytes[0] = 0x04, bytes[1] = 0x03, bytes[2] = 0x02, bytes[3] = 0x01;
  // loadBytes writes the same file again; this call is here for the path that the log line must
  // contain.
  std::string path = writeFile("order.par", bytes);
  Parameter p;
  std::string log;
  ASSERT_TRUE(loadBytes("order.par", bytes, p, &log));
  EXPECT_EQ(p.populationSize(), 16909060u);
  EXPECT_EQ(log, "reading from file : " + path + "\n");
}

TEST(ParameterFile, MissingFileIsReported) {
  Parameter p;
  // A value set beforehand shows that a failed load leaves the record as it was: 7 must still be
  // there at the end.
  p.setPopulationSize(7);
  const std::string path = ::testing::TempDir() + "no/such/file.par";
  std::string err;
  evopic::testsupport::StringLog log;
  EXPECT_FALSE(p.load(path.c_str(), log.log, &err));
  EXPECT_EQ(log.take(), "File could not be opened\n");
  EXPECT_EQ(err, "cannot open the parameter file " + path + ": No such file or directory");
  EXPECT_EQ(p.populationSize(), 7u);
}

// Files that are no parameter file: a directory counts as not opened; a short
// file without a NUL byte is text, refused with the command that builds one.
TEST(ParameterFile, DirectoriesAndTextAreRefused) {
  const std::string dir = ::testing::TempDir();
  // The expected command is built from whole paths. An ending is replaced (long.par gives
  // long.toml and long.par), while a name without one, such as bare, gets both endings added.
  const std::string at = dir + "parameter_test_";  // where writeFile puts its files
  const std::string build = ", not a binary parameter file; build one with: evopic-param build ";
  const struct {
    std::string path;
    std::string out;
    std::string err;
  } cases[] = {
      {dir, "File could not be opened\n",
       "cannot open the parameter file " + dir + ": Is a directory"},
      {writeFile("run.toml", Bytes{'a', ' ', '=', ' ', '1', '\n'}), "",
       at + "run.toml is text" + build + at + "run.toml " + at + "run.par"},
      {writeFile("empty.par", Bytes{}), "",
       at + "empty.par is empty" + build + at + "empty.toml " + at + "empty.par"},
      {writeFile("bare", Bytes{'x'}), "",
       at + "bare is text" + build + at + "bare.toml " + at + "bare.par"},
      {writeFile("long.par", Bytes(Parameter::kFileSize - 1, 'x')), "",
       at + "long.par is text" + build + at + "long.toml " + at + "long.par"},
  };
  // An empty out in a case stands for the usual reading line, because that line contains the
  // case's own path.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Parameter p;
    std::string err;
    evopic::testsupport::StringLog log;
    EXPECT_FALSE(p.load(c.path.c_str(), log.log, &err));
    // A file that was opened is named in the log before it is refused.
    const std::string out = c.out.empty() ? "reading from file : " + c.path + "\n" : c.out;
    EXPECT_EQ(log.take(), out);
    EXPECT_EQ(err, c.err);
  }
  // A full-length file is read whatever it holds.
  Parameter p;
  // The same letters as in long.par, one byte more: at full length the missing NUL no longer
  // matters, and four bytes of 'x' (0x78) make up the integer.
  ASSERT_TRUE(loadBytes("full.par", Bytes(Parameter::kFileSize, 'x'), p, nullptr));
  EXPECT_EQ(p.populationSize(), 0x78787878u);
}

// Finite is the whole condition: 0 and -5 pass. Each refused case has one bad value, so the
// message must name the right one of the two.
TEST(ParameterChecks, StopConditionsMustBeFinite) {
  const struct {
    double maxIndividuals, targetGoodness;
    std::string refusal;
  } cases[] = {
      {1000, 1e9, ""},
      {0, -5, ""},
      {NAN, 1e9, "maxIndividuals is not a finite number"},
      {INFINITY, 1e9, "maxIndividuals is not a finite number"},
      {1000, NAN, "targetGoodness is not a finite number"},
      {1000, -INFINITY, "targetGoodness is not a finite number"},
  };
  for (const auto& c : cases) {
    Parameter p;
    p.setMaxIndividuals(c.maxIndividuals);
    p.setTargetGoodness(c.targetGoodness);
    EXPECT_EQ(p.checkStopConditions(), c.refusal) << c.maxIndividuals << " " << c.targetGoodness;
  }
}

// The name a field of the file yields, in the loaded record and in every copy.
TEST(ParameterFile, NameFields) {
  // Lengths are given explicitly because a string built from a plain literal would stop at the
  // first NUL. A name ends at the first NUL or blank in its 50 bytes, and what follows is ignored;
  // a field with neither yields an empty name.
  const struct {
    std::string field;
    std::string name;
  } cases[] = {
      {std::string("best.bmp\0", 9) + std::string(41, '\x7f'), "best.bmp"},
      {std::string("my file.bmp\0", 12), "my"},
      {std::string(50, 'x'), ""},                          // no NUL, no blank
      {std::string(49, 'x') + " ", std::string(49, 'x')},  // the blank ends it
      {std::string("\0abc", 4), ""},
  };
  for (const auto& c : cases) {
    Bytes bytes(Parameter::kFileSize, 0);
    putName(bytes, 2, c.field);
    Parameter loaded;
    ASSERT_TRUE(loadBytes("names.par", bytes, loaded, nullptr));
    Parameter copied(loaded);
    Parameter assigned;
    assigned = loaded;
    for (const Parameter* p : {&loaded, &copied, &assigned}) {
      EXPECT_EQ(std::string(p->bestProgramFile()), c.name) << "field " << c.field;
    }
  }
}

// A short file fills what it reaches; entries cut by its end keep their
// defaults. Bytes past the layout are ignored.
TEST(ParameterFile, ShortAndLongFiles) {
  // Lengths sit at the borders of the layout. With 1425 bytes the slot at 1400 is half there, and
  // its name is not taken although t.bmp and its NUL end at 1406. With 3949 bytes just the last
  // switch is missing.
  const struct {
    unsigned length;
    bool lastInt, firstDouble, firstName, lastName, lastBool;
  } cases[] = {
      {200, true, false, false, false, false},
      {204, true, false, false, false, false},  // half a double
      {1425, true, true, false, false, false},  // half a name
      {1450, true, true, true, false, false},
      {3949, true, true, true, true, false},
      {4100, true, true, true, true, true},
  };
  for (const auto& c : cases) {
    Bytes bytes(c.length, 0x11);
    bytes[0] = 0;  // a short file without any NUL byte is text, refused below
    // The limits keep putName inside the vector: slot 0 needs 1400 + 6 bytes, and slot 49 ends at
    // 3900. Without a name put there, a slot full of 0x11 has no NUL or blank and would read as
    // empty even when loaded.
    if (c.length >= 1406) putName(bytes, 0, std::string("t.bmp\0", 6));
    if (c.length >= 3900) putName(bytes, 49, std::string("l.bmp\0", 6));
    Parameter p;
    ASSERT_TRUE(loadBytes("short.par", bytes, p, nullptr));
    SCOPED_TRACE(c.length);
    EXPECT_EQ(p.getInt(49), c.lastInt ? 0x11111111u : 0u);
    // Eight bytes of 0x11 make a tiny double that is not zero, so comparing with the default 0 is
    // enough to tell whether the entry was read.
    EXPECT_EQ(p.maxIndividuals() != 0, c.firstDouble);
    EXPECT_EQ(std::string(p.targetPictureFile()), c.firstName ? "t.bmp" : "");
    EXPECT_EQ(std::string(p.getName(49)), c.lastName ? "l.bmp" : "");
    EXPECT_EQ(p.getBool(49), c.lastBool);
    // getBoolByte gives the byte as stored, 0x11 and not 1, while getBool takes any such byte as
    // true.
    EXPECT_EQ(p.getBoolByte(0), c.length > 3900 ? 0x11 : 0);
  }
}

// The result tells whether the index exists, not whether the name fitted: 50 characters leave no
// room for the NUL in a slot, so the stored name is empty, yet the call returns true. 49
// characters are the longest that fit.
TEST(ParameterNames, SetNamesParameter) {
  const struct {
    unsigned index;
    std::string name;
    bool result;
    std::string stored;
  } cases[] = {
      {0, "best.bmp", true, "best.bmp"},
      {1, "my file.bmp", true, "my"},
      {2, " lead", true, ""},
      {3, std::string(49, 'a'), true, std::string(49, 'a')},
      {4, std::string(50, 'a'), true, ""},
      {5, std::string(80, 'a'), true, ""},
      {49, "last", true, "last"},
      {50, "none", false, ""},
  };
  for (const auto& c : cases) {
    Parameter p;
    EXPECT_EQ(p.setNamesParameter(c.index, c.name.c_str()), c.result) << c.index;
    // Index 50 is past the last name, so there is nothing to read back for it.
    if (c.index < Parameter::kNames) {
      EXPECT_EQ(std::string(p.getName(c.index)), c.stored);
    }
  }
}

TEST(ParameterNames, CopiesOwnTheirBuffers) {
  Parameter original;
  original.setTargetPictureFile("a.bmp");
  original.setWholePictureSeeds(9);
  original.setOperationWeight(0, 0.25);
  original.setAppendBestProgram(true);
  Parameter copied(original);
  Parameter assigned;
  assigned = original;
  // Changing the original after both copies were made is what would expose a shared buffer.
  original.setTargetPictureFile("changed.bmp");
  for (const Parameter* p : {&copied, &assigned}) {
    EXPECT_STREQ(p->targetPictureFile(), "a.bmp");
    // Compares the two pointers, not the texts: a copy must have its name at an address of its
    // own.
    EXPECT_NE(p->targetPictureFile(), original.targetPictureFile());
    EXPECT_EQ(p->wholePictureSeeds(), 9u);
    EXPECT_EQ(p->operationWeight(0), 0.25);
    EXPECT_TRUE(p->appendBestProgram());
  }
  // Self-assignment must keep the name; an assignment that released its buffer before copying
  // would lose it.
  assigned = assigned;
  EXPECT_STREQ(assigned.targetPictureFile(), "a.bmp");
}

// One nonzero weight is enough, whichever it is. Negative zero passes, since -0.0 compares equal
// to 0 and is not below it.
TEST(ParameterWeights, CheckFitnessWeights) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double distance, greatness, timeNeed;
    std::string problem;
  } cases[] = {
      {1, 0, 0, ""},
      {0, 0, 0.5, ""},
      {0, 0, 0, "all zero"},
      {-1, 1, 1, "distanceWeight is negative"},
      {1, nan, 1, "greatnessWeight is not a finite number"},
      {1, 1, inf, "timeNeedWeight is not a finite number"},
      {1, 1, -0.0, ""},
  };
  for (const auto& c : cases) {
    Parameter p;
    p.setDistanceWeight(c.distance);
    p.setGreatnessWeight(c.greatness);
    p.setTimeNeedWeight(c.timeNeed);
    std::string problem = p.checkFitnessWeights();
    // An empty expectation needs its own branch, because find("") succeeds in any string and would
    // accept a real problem.
    if (c.problem.empty()) {
      EXPECT_EQ(problem, "") << c.distance << " " << c.greatness << " " << c.timeNeed;
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
  }
}

// The table the parameter tool works from must address the same entries as
// the named accessors the run reads.
// One entry of the list, checked both ways: a value written through the
// table shows in the named accessor, a value set by the named setter shows in
// the table, and neither touches an entry outside the table.
template <typename T>
void checkEntry(const char* name, ParameterKind kind, T (Parameter::*get)() const,
                void (Parameter::*set)(T), T first, T second,
                void (*write)(Parameter&, const ParameterEntry&, T),
                T (*read)(const Parameter&, const ParameterEntry&)) {
  SCOPED_TRACE(name);
  const ParameterEntry* e = findParameterEntry(name);
  // A failed ASSERT leaves just this function, so the calling test goes on to the next entry.
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->kind, kind);
  EXPECT_EQ(e->length, 1u);
  Parameter p;
  write(p, *e, first);
  EXPECT_EQ((p.*get)(), first);
  EXPECT_TRUE(unnamedEntriesInUse(p).empty());
  Parameter q;
  (q.*set)(second);
  EXPECT_EQ(read(q, *e), second);
}

// The four-argument overloads let the macro in EntriesMatchTheNamedAccessors write one call for
// any type: the accessor's return type picks the overload, which supplies the test values and the
// table functions.
void checkEntry(const char* name, ParameterKind kind, uint32_t (Parameter::*get)() const,
                void (Parameter::*set)(uint32_t)) {
  checkEntry<uint32_t>(name, kind, get, set, 77, 78, setEntryCount, entryCount);
}

void checkEntry(const char* name, ParameterKind kind, double (Parameter::*get)() const,
                void (Parameter::*set)(double)) {
  // The lambdas fix the index at 0 and give both functions the shape checkEntry expects. T is
  // written out because it could not be deduced from a lambda; once T is known, the lambdas
  // convert to function pointers. Both values are exact in binary, so they can be compared with
  // ==.
  checkEntry<double>(
      name, kind, get, set, 2.5, -3.25,
      [](Parameter& p, const ParameterEntry& e, double v) { setEntryReal(p, e, 0, v); },
      [](const Parameter& p, const ParameterEntry& e) { return entryReal(p, e); });
}

void checkEntry(const char* name, ParameterKind kind, bool (Parameter::*get)() const,
                void (Parameter::*set)(bool)) {
  // Both values are true because switches start out off: a false that never arrived would look the
  // same as one that did.
  checkEntry<bool>(name, kind, get, set, true, true, setEntrySwitch, entrySwitch);
}

// Names need a version of their own, since the template's EXPECT_EQ would compare addresses
// instead of text.
void checkEntry(const char* name, ParameterKind kind, const char* (Parameter::*get)() const,
                void (Parameter::*set)(const char*)) {
  SCOPED_TRACE(name);
  const ParameterEntry* e = findParameterEntry(name);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->kind, kind);
  Parameter p;
  setEntryName(p, *e, "x.btx");
  EXPECT_STREQ((p.*get)(), "x.btx");
  EXPECT_TRUE(unnamedEntriesInUse(p).empty());
  Parameter q;
  (q.*set)("y.bmp");
  EXPECT_STREQ(entryName(q, *e), "y.bmp");
}

// Holds the table against the EVOPIC_PARAMETERS list in both directions: the list's single entries
// must be found by name, and the counts must agree, so the table can't hold an entry the list
// lacks.
TEST(ParameterTable, EntriesMatchTheNamedAccessors) {
  std::set<std::string> seen;
  for (const ParameterEntry& e : parameterEntries()) {
    EXPECT_TRUE(seen.insert(e.name).second) << "duplicate " << e.name;
    EXPECT_EQ(findParameterEntry(e.name), &e);
  }
  EXPECT_EQ(findParameterEntry("nonsense"), nullptr);

  size_t listed = 0;
// For populationSize this makes the key "populationSize", the getter &Parameter::populationSize
// and the setter &Parameter::setPopulationSize, so the three spellings have to match.
#define CHECK_ONE(name, Name, kind, index, meaning, example) \
  ++listed;                                                  \
  checkEntry(#name, ParameterKind::k##kind, &Parameter::name, &Parameter::set##Name);
// Entries with a length are just counted here, as checkEntry expects a length of 1;
// operationWeight is checked element by element below.
#define CHECK_LIST(name, Name, kind, index, length, meaning, example) ++listed;
  EVOPIC_PARAMETERS(CHECK_ONE, CHECK_LIST)
#undef CHECK_ONE
#undef CHECK_LIST
  EXPECT_EQ(seen.size(), listed);

  const ParameterEntry& weights = *findParameterEntry("operationWeight");
  ASSERT_EQ(weights.length, Parameter::kOperations);
  Parameter p;
  // The value depends on k, so an element written one place off would show. The second half uses k
  // + 0.25 and goes from the named setter to the table.
  for (unsigned k = 0; k < Parameter::kOperations; ++k) setEntryReal(p, weights, k, k + 0.5);
  for (unsigned k = 0; k < Parameter::kOperations; ++k) EXPECT_EQ(p.operationWeight(k), k + 0.5);
  EXPECT_TRUE(unnamedEntriesInUse(p).empty());
  Parameter q;
  for (unsigned k = 0; k < Parameter::kOperations; ++k) q.setOperationWeight(k, k + 0.25);
  for (unsigned k = 0; k < Parameter::kOperations; ++k) {
    EXPECT_EQ(entryReal(q, weights, k), k + 0.25);
  }
}

TEST(ParameterTable, UnnamedEntriesInUse) {
  Parameter p;
  p.setInt(6, 1);
  // Negative zero equals 0 as a number but differs in its sign bit, and it must still be reported
  // as in use.
  p.setDouble(2, -0.0);
  p.setSelection(9, 1.0);
  p.setSelection(29, std::nan(""));
  p.setNamesParameter(4, "x");
  p.setBool(7, true);
  // The order is that of the arrays in the file, and by index within an array, whatever the order
  // of the setters.
  EXPECT_EQ(unnamedEntriesInUse(p),
            (std::vector<std::string>{"intParameter[6]", "doubleParameter[2]",
                                      "selectionParameter[9]", "selectionParameter[29]",
                                      "namesParameter[4]", "boolParameter[7]"}));
}

// A resume names the first parameter a checkpoint's record differs in, by
// its key where one covers it; each array's first and last byte are checked.
TEST(ParameterTable, DifferenceNamesTheFirstEntryThatDiffers) {
  Parameter base;
  base.setPopulationSize(12);
  base.setMaxIndividuals(5000);
  base.setDistanceWeight(1);
  base.setOperationWeight(18, 0.25);
  base.setTargetPictureFile("target.bmp");
  struct Case {
    void (*change)(Parameter&);
    const char* name;
  };
  // Several changes reach the last byte of an array: 1u << 31 sets the top byte of integer 49
  // (offset 199), and -0.0 sets just the sign byte of double 49 (offset 599). An element of a list
  // is named with its index, a single entry by its key alone.
  const Case cases[] = {
      {[](Parameter&) {}, ""},
      {[](Parameter& p) { p.setPopulationSize(13); }, "populationSize"},
      {[](Parameter& p) { p.setInt(49, 1u << 31); }, "intParameter[49]"},
      {[](Parameter& p) { p.setMaxIndividuals(1); }, "maxIndividuals"},
      {[](Parameter& p) { p.setDouble(49, -0.0); }, "doubleParameter[49]"},
      {[](Parameter& p) { p.setEliteCount(3); }, "eliteCount"},
      {[](Parameter& p) { p.setOperationWeight(3, 0.5); }, "operationWeight[3]"},
      {[](Parameter& p) { p.setOperationWeight(18, 0.5); }, "operationWeight[18]"},
      {[](Parameter& p) { p.setSelection(99, 1); }, "selectionParameter[99]"},
      {[](Parameter& p) { p.setTargetPictureFile("target.bmq"); }, "targetPictureFile"},
      {[](Parameter& p) { p.setBestPictureFile("other.bmp"); }, "bestPictureFile"},
      {[](Parameter& p) { p.setNamesParameter(49, "x"); }, "namesParameter[49]"},
      {[](Parameter& p) { p.setTraceInsert(true); }, "traceInsert"},
      {[](Parameter& p) { p.setAppendBestProgram(true); }, "appendBestProgram"},
      {[](Parameter& p) { p.setBool(49, true); }, "boolParameter[49]"},
      // Both differ; the one earlier in the file is named.
      {[](Parameter& p) {
         // The switch is set first but lies in the last array of the file, so it must not be the
         // one named.
         p.setTraceErase(true);
         p.setSeed(7);
       },
       "seed"},
  };
  for (const Case& c : cases) {
    // Starting from base again keeps a case's change out of the next one.
    Parameter other = base;
    c.change(other);
    EXPECT_EQ(parameterDifference(base, other), c.name);
    // Swapping the arguments must give the same name, also where the entry is unset on one side.
    EXPECT_EQ(parameterDifference(other, base), c.name);
  }
}

}  // namespace
