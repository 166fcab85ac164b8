#include "app/run_setup.h"

#include <sched.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <thread>

#include "picture/PicturMatrix.h"
#include "picture/atomic_file.h"
#include "run/Environment.h"

namespace evopic {

unsigned availableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? hardware : 1;
}

unsigned defaultBatch(unsigned threads) {
  if (threads <= 1) return 1;
  return threads >= kLargestDefaultBatch / kBatchPerThread ? kLargestDefaultBatch
                                                           : kBatchPerThread * threads;
}

namespace {

// Whether text starts as a btx picture does: two lengths, each ended by ";"
// (white space is allowed anywhere).
bool startsLikeBtx(const std::string& text) {
  size_t at = 0;
  for (int length = 0; length < 2; ++length) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    const size_t digits = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    if (at == digits) return false;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (at == text.size() || text[at++] != ';') return false;
  }
  return true;
}

// The kind of picture the file at path holds, judged by its first bytes, or
// "" when it may be a parameter file. A parameter file starts with
// populationSize, which may happen to begin with "BM": a bmp must also show
// the length of one of the information headers bmp files have.
std::string pictureKindOf(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::string head(64, '\0');
  head.resize(in ? static_cast<size_t>(in.read(&head[0], 64).gcount()) : 0);
  const std::string kind = PicturMatrix::kindOfData(head);
  if (kind == "BMP") {
    uint32_t header = 0;
    for (size_t i = 0; i < 4 && 14 + i < head.size(); ++i) {
      header |= uint32_t{static_cast<unsigned char>(head[14 + i])} << (8 * i);
    }
    for (uint32_t known : {12, 40, 52, 56, 64, 108, 124}) {
      if (header == known) return kind;
    }
    return "";
  }
  if (kind.empty() && startsLikeBtx(head)) return "btx";
  return kind;
}

}  // namespace

bool readRunParameters(const char* path, Parameter* parameters, Log& log, std::string* error) {
  // A picture given in place of the parameter file is refused before the
  // log begins: no run is read from it.
  const std::string picture = pictureKindOf(path);
  if (!picture.empty()) {
    const std::string name = path;
    *error = name + " is a " + picture +
             " picture, not a parameter file; to run on it, start evopic --target " + name +
             ", which makes the parameters itself; or make a parameter file that names it as "
             "the target: evopic-param template > run.toml, set targetPictureFile = \"" +
             name +
             "\" in run.toml, then evopic-param build run.toml run.par and start evopic run.par";
    return false;
  }
  if (!parameters->load(path, log, error)) return false;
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

namespace {

// "after N individuals (S s, C s of CPU time)"
std::string afterText(unsigned created, const RunBudget& budget) {
  return "after " + std::to_string(created) + (created == 1 ? " individual (" : " individuals (") +
         std::to_string(std::lround(budget.elapsed())) + " s, " +
         std::to_string(std::lround(budget.cpuUsed())) + " s of CPU time)";
}

// A number as the log writes it (six significant digits).
std::string shortNumber(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// A stop count as a whole number where it is one.
std::string countText(double value) {
  if (std::isfinite(value) && value >= 0 && value < 1e15 && value == std::floor(value)) {
    return std::to_string(static_cast<uint64_t>(value));
  }
  return shortNumber(value);
}

}  // namespace

std::string budgetNote(unsigned created, const RunBudget& budget) {
  return "time budget reached " + afterText(created, budget);
}

std::string endNote(const Environment& run, const RunBudget& budget, double stopAtRmse) {
  const unsigned created = run.getCreationCounter();
  if (run.endedByBudget()) return budgetNote(created, budget);
  if (run.endedByRmse()) {
    return "RMSE " + shortNumber(run.bestRmse()) + " reached (at most " + shortNumber(stopAtRmse) +
           ") after " + std::to_string(created) + (created == 1 ? " individual" : " individuals");
  }
  const Parameter& p = run.parameters();
  // In the order the run tests its end.
  if (static_cast<double>(created) >= p.maxIndividuals()) {
    return "maxIndividuals = " + countText(p.maxIndividuals()) + " reached " +
           afterText(created, budget);
  }
  if (run.getBestGoodness() >= p.targetGoodness()) {
    return "targetGoodness = " + shortNumber(p.targetGoodness()) + " reached " +
           afterText(created, budget) + ": the best goodness is " +
           shortNumber(run.getBestGoodness());
  }
  if (!p.canChooseOperator()) {
    return "the run bred nothing: its operationWeight values leave no operator to draw";
  }
  if (run.getPopulation().empty()) {
    return "the run bred nothing: its first population is empty (no seed program was admitted)";
  }
  return "the run ended " + afterText(created, budget);
}

}  // namespace evopic
