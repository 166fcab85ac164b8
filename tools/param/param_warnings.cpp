/*
 * Turns the parts of an accepted record that will not act as written into sentences for the user.
 * The operation weights are checked first, then the target's name, then the best picture's, and
 * each check appends to one list, so the warnings come out in that order. The record itself is
 * only read.
 */
#include "tools/param/param_warnings.h"

#include <cmath>
#include <sstream>

#include "config/parameter_toml.h"
#include "picture/PicturMatrix.h"

namespace {

std::string numberText(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string operatorText(unsigned k) {
  return "operator " + std::to_string(k) + " (" + operatorDescription(k) + ")";
}

// A breeding step draws x from [0, 1] and runs the operator whose slot of the
// running sum holds x: past 1 a slot is never reached, and one that reaches
// over 1 is cut there.
void addWeightWarnings(const Parameter& p, std::vector<std::string>* warnings) {
  double sum = 0;
  for (unsigned k = 0; k < Parameter::kOperations; ++k) sum += p.operationWeight(k);
  // Decimal weights are rarely exact in binary, so a sum within 1e-9 of 1 passes as 1.
  if (std::fabs(sum - 1) <= 1e-9) return;
  std::string total = "operationWeight sums to " + numberText(sum) + ", not 1";
  if (sum < 1) total += ": " + numberText(1 - sum) + " of the breeding steps run no operator";
  warnings->push_back(total);
  // Put this way round, the test also stops a NaN sum, after the total alone is reported.
  if (!(sum > 1)) return;
  // Weights 0.7, 0.5, 0.2: the second runs in 0.3 of the steps, not 0.5; the third starts at 1.2
  // and never runs.
  double before = 0;
  for (unsigned k = 0; k < Parameter::kOperations; ++k) {
    const double weight = p.operationWeight(k);
    if (weight > 0 && before >= 1) {
      warnings->push_back(operatorText(k) + " can never run");
    } else if (weight > 0 && before + weight > 1) {
      warnings->push_back(operatorText(k) + " runs in " + numberText(1 - before) +
                          " of the steps, not " + numberText(weight));
    }
    before += weight;
  }
}

}  // namespace

std::vector<std::string> parameterWarnings(const Parameter& p) {
  std::vector<std::string> warnings;
  addWeightWarnings(p, &warnings);
  using Format = PicturMatrix::FileFormat;
  const std::string target = p.targetPictureFile();
  if (PicturMatrix::formatOf(target.c_str()) == Format::kNone) {
    warnings.push_back(
        "targetPictureFile \"" + target +
        "\" does not end in .bmp, .btx, .png, .jpg or .jpeg; evopic will not read it");
  }
  const std::string best = p.bestPictureFile();
  const Format bestFormat = PicturMatrix::formatOf(best.c_str());
  // An empty name gives no warning; JPEG passes for the target but not here.
  if (!best.empty() && (bestFormat == Format::kNone || bestFormat == Format::kJpeg)) {
    warnings.push_back("bestPictureFile \"" + best +
                       "\" does not end in .bmp, .btx or .png; evopic will not write it");
  }
  return warnings;
}
