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
// Only this file and parameter.cpp index the arrays; everyone else uses the
// named accessors below.
#pragma once

#include <cstdint>
#include <string>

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

  Parameter();
  Parameter(const Parameter& other);
  Parameter& operator=(const Parameter& other);
  ~Parameter();

  // Reads the parameter file; prints "reading from file : PATH", or
  // "File could not be opened" and returns false.
  bool load(const char* path);
  // Copies name into slot index up to a blank or its end; false when index is
  // above 49. A name with neither within its first 50 bytes leaves the slot
  // empty, so a slot always holds its NUL.
  bool setNamesParameter(unsigned index, const char* name);

  // Raw access by array and index (used by the parameter tool and tests).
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
  // Whether a breeding step's draw on [0, 1] can land in some operator's slot
  // of the cumulated operationWeight values. When it cannot (every weight 0,
  // negative or NaN, or NaN before the first usable one), no breeding step can
  // ever make a program.
  bool canChooseOperator() const;

  // Named entries.
  uint32_t populationSize() const { return intParameter[0]; }
  void setPopulationSize(uint32_t v) { intParameter[0] = v; }
  uint32_t randomPointSeeds() const { return intParameter[1]; }
  uint32_t targetPointSeeds() const { return intParameter[2]; }
  uint32_t wholePictureSeeds() const { return intParameter[3]; }
  uint32_t storedProgramSeeds() const { return intParameter[4]; }
  double maxIndividuals() const { return doubleParameter[0]; }
  double targetGoodness() const { return doubleParameter[1]; }
  double distanceWeight() const { return doubleParameter[11]; }
  double greatnessWeight() const { return doubleParameter[12]; }
  double timeNeedWeight() const { return doubleParameter[13]; }
  double eliteCount() const { return selectionParameter[0]; }
  double operationWeight(unsigned k) const { return selectionParameter[10 + k]; }
  const char* targetPictureFile() const { return namesParameter[0]; }
  const char* bestPictureFile() const { return namesParameter[1]; }
  const char* bestProgramFile() const { return namesParameter[2]; }
  const char* seedProgramFile() const { return namesParameter[3]; }
  bool traceInsert() const { return boolParameter[0] != 0; }
  bool traceOperation() const { return boolParameter[1] != 0; }
  bool traceErase() const { return boolParameter[2] != 0; }
  bool traceDistance() const { return boolParameter[3] != 0; }
  bool traceCounter() const { return boolParameter[4] != 0; }
  bool traceGoodness() const { return boolParameter[5] != 0; }
  bool appendBestProgram() const { return boolParameter[6] != 0; }

 private:
  uint32_t intParameter[kInts];
  double doubleParameter[kDoubles];
  double selectionParameter[kSelections];
  char* namesParameter[kNames];
  uint8_t boolParameter[kBools];
};
