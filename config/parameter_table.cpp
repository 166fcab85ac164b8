#include "config/parameter_table.h"

#include <cstring>

namespace {

using K = ParameterKind;

#define EVOPIC_ONE_ENTRY(name, Name, kind, index, meaning, example) \
  {#name, K::k##kind, index, 1, meaning, example},
#define EVOPIC_LIST_ENTRY(name, Name, kind, index, length, meaning, example) \
  {#name, K::k##kind, index, length, meaning, example},
const std::vector<ParameterEntry> kEntries = {
    EVOPIC_PARAMETERS(EVOPIC_ONE_ENTRY, EVOPIC_LIST_ENTRY)};
#undef EVOPIC_ONE_ENTRY
#undef EVOPIC_LIST_ENTRY

// Whether index i of the array of kind lies in some named entry.
bool named(ParameterKind kind, unsigned i) {
  for (const ParameterEntry& e : kEntries) {
    if (e.kind == kind && i >= e.index && i < e.index + e.length) return true;
  }
  return false;
}

}  // namespace

const std::vector<ParameterEntry>& parameterEntries() { return kEntries; }

const ParameterEntry* findParameterEntry(const std::string& name) {
  for (const ParameterEntry& e : kEntries) {
    if (name == e.name) return &e;
  }
  return nullptr;
}

uint32_t entryCount(const Parameter& p, const ParameterEntry& e) { return p.getInt(e.index); }

void setEntryCount(Parameter& p, const ParameterEntry& e, uint32_t value) {
  p.setInt(e.index, value);
}

double entryReal(const Parameter& p, const ParameterEntry& e, unsigned k) {
  return e.kind == K::kReal ? p.getDouble(e.index + k) : p.getSelection(e.index + k);
}

void setEntryReal(Parameter& p, const ParameterEntry& e, unsigned k, double value) {
  if (e.kind == K::kReal) {
    p.setDouble(e.index + k, value);
  } else {
    p.setSelection(e.index + k, value);
  }
}

const char* entryName(const Parameter& p, const ParameterEntry& e) { return p.getName(e.index); }

void setEntryName(Parameter& p, const ParameterEntry& e, const char* value) {
  p.setNamesParameter(e.index, value);
}

bool entrySwitch(const Parameter& p, const ParameterEntry& e) { return p.getBool(e.index); }

void setEntrySwitch(Parameter& p, const ParameterEntry& e, bool value) {
  p.setBool(e.index, value);
}

std::vector<std::string> unnamedEntriesInUse(const Parameter& p) {
  std::vector<std::string> found;
  auto note = [&found](const char* array, unsigned i) {
    found.push_back(std::string(array) + "[" + std::to_string(i) + "]");
  };
  for (unsigned i = 0; i < Parameter::kInts; ++i) {
    if (!named(K::kCount, i) && p.getInt(i) != 0) note("intParameter", i);
  }
  // Compared by bits so that -0.0 and NaN count as set.
  auto nonZero = [](double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits != 0;
  };
  for (unsigned i = 0; i < Parameter::kDoubles; ++i) {
    if (!named(K::kReal, i) && nonZero(p.getDouble(i))) note("doubleParameter", i);
  }
  for (unsigned i = 0; i < Parameter::kSelections; ++i) {
    if (!named(K::kWeight, i) && nonZero(p.getSelection(i))) note("selectionParameter", i);
  }
  for (unsigned i = 0; i < Parameter::kNames; ++i) {
    if (!named(K::kName, i) && p.getName(i)[0] != '\0') note("namesParameter", i);
  }
  for (unsigned i = 0; i < Parameter::kBools; ++i) {
    if (!named(K::kSwitch, i) && p.getBoolByte(i) != 0) note("boolParameter", i);
  }
  return found;
}
