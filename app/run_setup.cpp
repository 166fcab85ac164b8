#include "app/run_setup.h"

#include <cmath>

#include "picture/PicturMatrix.h"
#include "picture/atomic_file.h"

namespace evopic {

bool readRunParameters(const char* path, Parameter* parameters, std::string* error) {
  if (!parameters->load(path, error)) return false;
  // A zero or negative weighted sum would give programs an infinite, negative
  // or undefined goodness, which selection and erasure cannot work with.
  std::string refusal = parameters->checkFitnessWeights();
  if (!refusal.empty()) {
    *error = std::string(path) + ": " + refusal +
             "; the weights must be finite, not negative, and not all zero";
    return false;
  }
  // A stop condition that is not a number never holds: the run would not end.
  refusal = parameters->checkStopConditions();
  if (!refusal.empty()) {
    *error = std::string(path) + ": " + refusal + "; the run would never end";
    return false;
  }
  return true;
}

std::string checkBestFiles(const Parameter& parameters) {
  struct BestFile {
    const char* what;
    const char* key;
    const char* name;
    bool appended;
  };
  const BestFile files[] = {
      {"best picture file", "bestPictureFile", parameters.bestPictureFile(), false},
      {"best program file", "bestProgramFile", parameters.bestProgramFile(),
       parameters.appendBestProgram()},
  };
  for (const BestFile& file : files) {
    // No name, or a picture name that selects no format: the run says so and
    // goes on without the file.
    if (*file.name == '\0' ||
        (!file.appended && file.name == parameters.bestPictureFile() &&
         PicturMatrix::formatOf(file.name) == PicturMatrix::FileFormat::kNone)) {
      continue;
    }
    const std::string why =
        file.appended ? whyCannotAppend(file.name) : whyCannotReplace(file.name);
    if (!why.empty()) {
      return std::string("cannot write the ") + file.what + " " + file.name + ": " + why +
             "; change " + file.key + " or its folder";
    }
  }
  return "";
}

std::string budgetNote(unsigned created, const RunBudget& budget) {
  return "time budget reached after " + std::to_string(created) + " individuals (" +
         std::to_string(std::lround(budget.elapsed())) + " s, " +
         std::to_string(std::lround(RunBudget::processCpuSeconds())) + " s of CPU time)";
}

}  // namespace evopic
