#include "app/run_setup.h"

#include <cmath>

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

std::string budgetNote(unsigned created, const RunBudget& budget) {
  return "time budget reached after " + std::to_string(created) + " individuals (" +
         std::to_string(std::lround(budget.elapsed())) + " s, " +
         std::to_string(std::lround(RunBudget::processCpuSeconds())) + " s of CPU time)";
}

}  // namespace evopic
