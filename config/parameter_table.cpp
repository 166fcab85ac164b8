#include "config/parameter_table.h"

#include <cstring>

namespace {

using K = ParameterKind;

const std::vector<ParameterEntry> kEntries = {
    {"populationSize", K::kCount, 0, 1,
     "Individuals kept after every breeding step (raised above eliteCount).", "200"},
    {"randomPointSeeds", K::kCount, 1, 1,
     "One-point programs with random position and colour in the first population.", "50"},
    {"targetPointSeeds", K::kCount, 2, 1,
     "One-point programs coloured from the target in the first population.", "50"},
    {"wholePictureSeeds", K::kCount, 3, 1,
     "Programs that redraw the whole target point by point in the first population.", "0"},
    {"storedProgramSeeds", K::kCount, 4, 1, "Programs read from seedProgramFile; 0 reads no file.",
     "0"},
    {"maxIndividuals", K::kReal, 0, 1,
     "The run ends once this many individuals have been admitted.", "5000.0"},
    {"targetGoodness", K::kReal, 1, 1, "The run ends once the best goodness reaches this value.",
     "1e9"},
    {"distanceWeight", K::kReal, 11, 1, "Weight of the distance to the target in the goodness.",
     "1.0"},
    {"greatnessWeight", K::kReal, 12, 1, "Weight of the program's size in the goodness.", "1.0"},
    {"timeNeedWeight", K::kReal, 13, 1, "Weight of the program's drawing cost in the goodness.",
     "0.1"},
    {"eliteCount", K::kWeight, 0, 1,
     "Number of best goodness values protected from erasure; below 1 protects none.", "5.0"},
    {"operationWeight", K::kWeight, 10, Parameter::kOperations,
     "Weights of the operators 0 to 18. A step draws x from [0, 1] and runs the operator whose "
     "share of the running sum holds x, so the weights should add up to 1.",
     "[0.1, 0.1, 0.05, 0.05, 0.05, 0.15, 0.03, 0.03, 0.03, 0.03, 0.03, 0.03, 0.03, 0.03, 0.03, "
     "0.03, 0.05, 0.075, 0.075]"},
    {"targetPictureFile", K::kName, 0, 1, "Target picture (.bmp or .btx).", "\"target.bmp\""},
    {"bestPictureFile", K::kName, 1, 1,
     "Picture of every new best program is written here (.bmp or .btx).", "\"best.bmp\""},
    {"bestProgramFile", K::kName, 2, 1,
     "Text form and scores of every new best program are written here.", "\"best.txt\""},
    {"seedProgramFile", K::kName, 3, 1, "Text file of stored programs for the first population.",
     "\"\""},
    {"traceInsert", K::kSwitch, 0, 1, "Print every individual offered to the population.", "false"},
    {"traceOperation", K::kSwitch, 1, 1, "Print the name of every operator that runs.", "false"},
    {"traceErase", K::kSwitch, 2, 1, "Print every erasure step.", "false"},
    {"traceDistance", K::kSwitch, 3, 1, "Print the distance of every scored program.", "false"},
    {"traceCounter", K::kSwitch, 4, 1, "Print the creation counter for every individual offered.",
     "false"},
    {"traceGoodness", K::kSwitch, 5, 1, "Print the text form of every scored program.", "false"},
    {"appendBestProgram", K::kSwitch, 6, 1,
     "true: append to bestProgramFile; false: rewrite it for every new best.", "false"},
};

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
