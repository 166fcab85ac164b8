// Parameter: every setting of a run, in five arrays, read from a 3950-byte
// little-endian binary file:
//   offset    0: intParameter[50]        unsigned 32-bit
//   offset  200: doubleParameter[50]     IEEE-754 double
//   offset  600: selectionParameter[100] IEEE-754 double
//   offset 1400: namesParameter[50]      50 bytes each, name then NUL
//   offset 3900: boolParameter[50]       1 byte each, 0 = false
// A shorter file is accepted: entries it does not reach keep their defaults.
//
// The record owns 50 name buffers of 50 bytes; every buffer always holds a
// NUL-terminated name of at most 49 characters without blanks. Copies never
// share buffers.
//
// The named entries are listed once, in EVOPIC_PARAMETERS below; the record's
// accessors and setters, the parameter tool's table (parameter_table.h) and
// the tests' settings all come from that list. Only this file and
// parameter.cpp index the arrays; everyone else uses the named accessors.
#pragma once

#include <cstdint>
#include <string>

// Every named entry of the record, in file order:
//   ONE(name, Name, kind, index, meaning, example)          a single value
//   LIST(name, Name, kind, index, length, meaning, example)  values index..index+length-1
// kind names the array: Count (intParameter), Real (doubleParameter), Weight
// (selectionParameter), Name (namesParameter), Switch (boolParameter). Each
// entry has an accessor name() (name(k) for a list) and a setter setName.
// example is a sensible value as TOML text.
#define EVOPIC_PARAMETERS(ONE, LIST)                                                               \
  ONE(populationSize, PopulationSize, Count, 0,                                                    \
      "Individuals kept after every breeding step (raised above eliteCount).", "20")               \
  ONE(randomPointSeeds, RandomPointSeeds, Count, 1,                                                \
      "One-point programs with random position and colour in the first population.", "0")          \
  ONE(targetPointSeeds, TargetPointSeeds, Count, 2,                                                \
      "One-point programs coloured from the target in the first population.", "10")                \
  ONE(wholePictureSeeds, WholePictureSeeds, Count, 3,                                              \
      "Programs that redraw the whole target point by point in the first population.", "0")        \
  ONE(storedProgramSeeds, StoredProgramSeeds, Count, 4,                                            \
      "Programs read from seedProgramFile; 0 reads no file. The 2 here are the programs of "       \
      "the starters below (evopic-seed TARGET --preset THIS_FILE.toml -o seeds.txt).",             \
      "2")                                                                                         \
  ONE(seed, Seed, Count, 5,                                                                        \
      "Seed of the random source; 0 takes the start time in seconds, so each run differs.", "0")   \
  ONE(maxIndividuals, MaxIndividuals, Real, 0,                                                     \
      "The run ends once this many individuals have been admitted.", "200000.0")                   \
  ONE(targetGoodness, TargetGoodness, Real, 1,                                                     \
      "The run ends once the best goodness reaches this value.", "1e9")                            \
  ONE(distanceWeight, DistanceWeight, Real, 11,                                                    \
      "Weight of the distance to the target in the goodness.", "1.0")                              \
  ONE(greatnessWeight, GreatnessWeight, Real, 12, "Weight of the program's size in the goodness.", \
      "0.5")                                                                                       \
  ONE(timeNeedWeight, TimeNeedWeight, Real, 13,                                                    \
      "Weight of the program's drawing cost in the goodness.", "0.1")                              \
  ONE(eliteCount, EliteCount, Weight, 0,                                                           \
      "Number of best goodness values protected from erasure; below 1 protects none.", "18.0")     \
  LIST(operationWeight, OperationWeight, Weight, 10, Parameter::kOperations,                       \
       "Weights of the operators 0 to 18. A step draws x from [0, 1] and runs the operator "       \
       "whose share of the running sum holds x, so the weights should add up to 1.",               \
       "[0.005, 0.005, 0.005, 0.005, 0.04, 0.12, 0.005, 0.005, 0.005, 0.0, 0.005, 0.005, 0.0, "    \
       "0.005, 0.005, 0.05, 0.02, 0.02, 0.695]")                                                   \
  ONE(targetPictureFile, TargetPictureFile, Name, 0, "Target picture (.bmp, .btx, .png, .jpg).",   \
      "\"target.bmp\"")                                                                            \
  ONE(bestPictureFile, BestPictureFile, Name, 1,                                                   \
      "Picture of every new best program is written here (.bmp, .btx, .png).", "\"best.bmp\"")     \
  ONE(bestProgramFile, BestProgramFile, Name, 2,                                                   \
      "Text form and scores of every new best program are written here.", "\"best.txt\"")          \
  ONE(seedProgramFile, SeedProgramFile, Name, 3,                                                   \
      "Text file of stored programs for the first population, as evopic-seed writes them (see "    \
      "storedProgramSeeds).",                                                                      \
      "\"seeds.txt\"")                                                                             \
  ONE(traceInsert, TraceInsert, Switch, 0, "Print every individual offered to the population.",    \
      "false")                                                                                     \
  ONE(traceOperation, TraceOperation, Switch, 1, "Print the name of every operator that runs.",    \
      "false")                                                                                     \
  ONE(traceErase, TraceErase, Switch, 2, "Print every erasure step.", "false")                     \
  ONE(traceDistance, TraceDistance, Switch, 3, "Print the distance of every scored program.",      \
      "false")                                                                                     \
  ONE(traceCounter, TraceCounter, Switch, 4,                                                       \
      "Print the creation counter for every individual offered.", "false")                         \
  ONE(traceGoodness, TraceGoodness, Switch, 5, "Print the text form of every scored program.",     \
      "false")                                                                                     \
  ONE(appendBestProgram, AppendBestProgram, Switch, 6,                                             \
      "true: append to bestProgramFile; false: rewrite it for every new best.", "false")

class Log;

class Parameter {
 public:
  static constexpr unsigned kInts = 50;
  static constexpr unsigned kDoubles = 50;
  static constexpr unsigned kSelections = 100;
  static constexpr unsigned kNames = 50;
  static constexpr unsigned kNameBytes = 50;
  static constexpr unsigned kBools = 50;
  static constexpr unsigned kFileSize = 3950;
  static constexpr unsigned kOperations = 19;
  // Where each array starts in the file (the layout above); entries are 4
  // bytes in intParameter, 8 in the two double arrays, kNameBytes in
  // namesParameter and 1 in boolParameter.
  static constexpr unsigned kIntOffset = 0;
  static constexpr unsigned kDoubleOffset = kIntOffset + 4 * kInts;
  static constexpr unsigned kSelectionOffset = kDoubleOffset + 8 * kDoubles;
  static constexpr unsigned kNameOffset = kSelectionOffset + 8 * kSelections;
  static constexpr unsigned kBoolOffset = kNameOffset + kNameBytes * kNames;

  Parameter();
  Parameter(const Parameter& other);
  Parameter& operator=(const Parameter& other);
  ~Parameter();

  // Reads the parameter file; writes "reading from file : PATH" to log, or
  // "File could not be opened", sets *err (the file and the reason) and
  // returns false. A directory counts as not opened. A file shorter than
  // kFileSize without a NUL byte is text (most likely the TOML a parameter file
  // is built from): it is refused after the log line, with *err naming the
  // command that builds the binary file.
  bool load(const char* path, Log& log, std::string* err);
  // Copies name into slot index up to a blank or its end; false when index is
  // above 49. A name with neither within its first 50 bytes leaves the slot
  // empty, so a slot always holds its NUL.
  bool setNamesParameter(unsigned index, const char* name);

  // Raw access by array and index, for the parameter table and for tests of
  // the entries no name covers.
  uint32_t getInt(unsigned i) const { return intParameter[i]; }
  double getDouble(unsigned i) const { return doubleParameter[i]; }
  double getSelection(unsigned i) const { return selectionParameter[i]; }
  const char* getName(unsigned i) const { return namesParameter[i]; }
  bool getBool(unsigned i) const { return boolParameter[i] != 0; }
  uint8_t getBoolByte(unsigned i) const { return boolParameter[i]; }
  void setInt(unsigned i, uint32_t v) { intParameter[i] = v; }
  void setDouble(unsigned i, double v) { doubleParameter[i] = v; }
  void setSelection(unsigned i, double v) { selectionParameter[i] = v; }
  void setBool(unsigned i, bool v) { boolParameter[i] = v ? 1 : 0; }

  // The 3950 bytes of the file form of this record.
  void toBytes(uint8_t* out) const;
  // Fills the record from the first n bytes of a file image (n may be short).
  void fromBytes(const uint8_t* bytes, unsigned n);

  // Why the fitness weights cannot score a program (one of them negative or
  // not finite, or all three zero), or an empty string when they can.
  std::string checkFitnessWeights() const;
  // Why the stop conditions cannot end a run (maxIndividuals or targetGoodness
  // not a finite number), or an empty string when they can.
  std::string checkStopConditions() const;
  // Whether a breeding step's draw on [0, 1] can land in some operator's slot
  // of the cumulated operationWeight values. When it cannot (every weight 0,
  // negative or NaN, or NaN before the first usable one), no breeding step can
  // ever make a program.
  bool canChooseOperator() const;

  // Named entries: name() and setName(value), or name(k) and setName(k, value)
  // for a list, for every entry of EVOPIC_PARAMETERS.
#define EVOPIC_ONE_ACCESSORS(name, Name, kind, index, meaning, example) \
  EVOPIC_ACCESS_##kind(name, Name, index)
#define EVOPIC_LIST_ACCESSORS(name, Name, kind, index, length, meaning, example) \
  EVOPIC_ACCESS_LIST_##kind(name, Name, index)
#define EVOPIC_ACCESS_Count(name, Name, i)          \
  uint32_t name() const { return intParameter[i]; } \
  void set##Name(uint32_t v) { intParameter[i] = v; }
#define EVOPIC_ACCESS_Real(name, Name, i)            \
  double name() const { return doubleParameter[i]; } \
  void set##Name(double v) { doubleParameter[i] = v; }
#define EVOPIC_ACCESS_Weight(name, Name, i)             \
  double name() const { return selectionParameter[i]; } \
  void set##Name(double v) { selectionParameter[i] = v; }
#define EVOPIC_ACCESS_LIST_Weight(name, Name, i)                      \
  double name(unsigned k) const { return selectionParameter[i + k]; } \
  void set##Name(unsigned k, double v) { selectionParameter[i + k] = v; }
#define EVOPIC_ACCESS_Name(name, Name, i)                \
  const char* name() const { return namesParameter[i]; } \
  void set##Name(const char* v) { setNamesParameter(i, v); }
#define EVOPIC_ACCESS_Switch(name, Name, i)           \
  bool name() const { return boolParameter[i] != 0; } \
  void set##Name(bool v) { boolParameter[i] = v ? 1 : 0; }
  EVOPIC_PARAMETERS(EVOPIC_ONE_ACCESSORS, EVOPIC_LIST_ACCESSORS)
#undef EVOPIC_ONE_ACCESSORS
#undef EVOPIC_LIST_ACCESSORS
#undef EVOPIC_ACCESS_Count
#undef EVOPIC_ACCESS_Real
#undef EVOPIC_ACCESS_Weight
#undef EVOPIC_ACCESS_LIST_Weight
#undef EVOPIC_ACCESS_Name
#undef EVOPIC_ACCESS_Switch

 private:
  uint32_t intParameter[kInts];
  double doubleParameter[kDoubles];
  double selectionParameter[kSelections];
  char* namesParameter[kNames];
  uint8_t boolParameter[kBools];
};
