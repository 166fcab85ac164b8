// The named entries of the parameter record as a table: every entry the run
// reads, with its name, the array it lives in, its meaning and an example
// value, made from the one list EVOPIC_PARAMETERS. The parameter tool builds
// and shows parameter files through this table, so the names it accepts are
// exactly the names the program uses.
//
// The table is static and immutable; nothing here owns memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/parameter.h"

enum class ParameterKind {
  kCount,   // unsigned 32-bit whole number (intParameter)
  kReal,    // double (doubleParameter)
  kWeight,  // double (selectionParameter)
  kName,    // file name, at most 49 bytes, no blank (namesParameter)
  kSwitch,  // flag (boolParameter)
};

struct ParameterEntry {
  const char* name;
  ParameterKind kind;
  unsigned index;   // first index in its array
  unsigned length;  // number of values: 1, or Parameter::kOperations for operationWeight
  const char* meaning;
  const char* example;  // a sensible value as TOML text
};

// Every named entry, in file order.
const std::vector<ParameterEntry>& parameterEntries();
// The entry called name, or nullptr.
const ParameterEntry* findParameterEntry(const std::string& name);

// Typed access to value k of an entry (k below entry.length).
// REQUIRES: the entry's kind matches the accessor.
uint32_t entryCount(const Parameter& p, const ParameterEntry& e);
void setEntryCount(Parameter& p, const ParameterEntry& e, uint32_t value);
double entryReal(const Parameter& p, const ParameterEntry& e, unsigned k = 0);
void setEntryReal(Parameter& p, const ParameterEntry& e, unsigned k, double value);
const char* entryName(const Parameter& p, const ParameterEntry& e);
void setEntryName(Parameter& p, const ParameterEntry& e, const char* value);
bool entrySwitch(const Parameter& p, const ParameterEntry& e);
void setEntrySwitch(Parameter& p, const ParameterEntry& e, bool value);

// The entries outside the table that hold something other than 0 (or an empty
// name), as "intParameter[7]" and so on. The run never reads them.
std::vector<std::string> unnamedEntriesInUse(const Parameter& p);

// The first parameter in which the records a and b differ in their file
// form, named as the parameter file's keys name it ("populationSize",
// "operationWeight[3]") or by array and index where no name covers it
// ("intParameter[7]"); empty when they are the same.
std::string parameterDifference(const Parameter& a, const Parameter& b);
