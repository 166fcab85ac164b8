#include "tools/param/param_file.h"

#include <cmath>
#include <sstream>

#include "config/parameter_toml.h"
#include "picture/PicturMatrix.h"
#include "picture/named_file.h"
#include "run/operators.h"

namespace {

// run.par -> run.toml: a name for the TOML form of a parameter file, never
// the file's own (the shell would empty it before it is read).
std::string tomlNameFor(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  const bool suffixed = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = suffixed ? path.substr(0, dot) : path;
  return stem + ".toml" == path ? stem + "-shown.toml" : stem + ".toml";
}

std::string numberText(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string operatorText(unsigned k) {
  return "operator " + std::to_string(k) + " (" + kOperatorTable[k].description + ")";
}

// A breeding step draws x from [0, 1] and runs the operator whose slot of the
// running sum holds x: past 1 a slot is never reached, and one that reaches
// over 1 is cut there.
void addWeightWarnings(const Parameter& p, std::vector<std::string>* warnings) {
  double sum = 0;
  for (unsigned k = 0; k < Parameter::kOperations; ++k) sum += p.operationWeight(k);
  if (std::fabs(sum - 1) <= 1e-9) return;
  std::string total = "operationWeight sums to " + numberText(sum) + ", not 1";
  if (sum < 1) total += ": " + numberText(1 - sum) + " of the breeding steps run no operator";
  warnings->push_back(total);
  if (!(sum > 1)) return;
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

bool parameterFromTomlFile(const std::string& path, Parameter& p, std::string& error,
                           StarterOptions* starters) {
  std::string text, reason;
  if (!evopic::readWholeFile(path, &text, &reason, kLargestToml)) {
    error = "cannot read " + path + ": " + reason;
    return false;
  }
  // TOML is text; a NUL byte is most likely a binary parameter file given in
  // its place, which the TOML reader would only call a bad character.
  if (text.size() == Parameter::kFileSize && text.find('\0') != std::string::npos) {
    error = path + " is a binary parameter file, not TOML; evopic-param show " + path + " > " +
            tomlNameFor(path) + " turns it into TOML";
    return false;
  }
  if (text.find('\0') != std::string::npos) {
    error = path + " holds binary data (a NUL byte), not TOML text";
    return false;
  }
  return parameterFromTomlText(text, path, p, error, starters);
}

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
  if (!best.empty() && bestFormat == Format::kNone) {
    warnings.push_back(
        "bestPictureFile \"" + best +
        "\" does not end in .bmp, .btx, .png, .jpg or .jpeg; evopic will not write it");
  }
  // A bmp holds pixels of three 8-bit components; a btx target's pictures
  // have one component of two values.
  if (PicturMatrix::formatOf(target.c_str()) == Format::kBtx && bestFormat == Format::kBmp) {
    warnings.push_back("bestPictureFile \"" + best + "\" is a bmp, but the target \"" + target +
                       "\" is a two-colour btx picture: evopic writes its best pictures as a "
                       "54-byte bmp header without pixels; name the best picture .btx or .png");
  }
  return warnings;
}
