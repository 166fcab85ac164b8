// Saving and restoring a run's whole state at a step boundary, and the
// periodic checkpoints. A restored run draws the same numbers, admits and
// erases the same programs and writes the same best files as the run it was
// saved from would have.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sstream>

#include "config/parameter_table.h"
#include "run/Environment.h"

evopic::RunState Environment::saveState() const {
  evopic::RunState state;
  state.parameters.assign(Parameter::kFileSize, 0);
  parameters_.toBytes(state.parameters.data());
  state.seed = seed_;
  for (int i = 0; i < TRandomMersenne::kStateSize; ++i) state.randomWords[i] = random.stateWord(i);
  state.randomIndex = random.stateIndex();
  state.creationCounter = creationCounter;
  state.goodnessSum = goodnessSum;
  state.inverseGoodnessSum = inverseGoodnessSum;
  state.bestGoodness = bestGoodness;
  state.eliteList = eliteList;
  state.warnedBestPicture = warnedBestPicture_;
  state.warnedBestProgram = warnedBestProgram_;
  state.bestProgramBytes = bestProgramBytes();
  // Writing a program's text sets its variables, which every drawing sets
  // again before it reads them: the run goes on as if it had not been saved.
  for (const Individual* individual : population) {
    state.population.push_back(
        {individual->ident, individual->goodness, textOf(*individual->program)});
  }
  return state;
}

bool Environment::writeCheckpoint(const std::string& path) {
  std::string err;
  if (evopic::writeCheckpoint(path, saveState(), &err)) return true;
  if (!warnedCheckpoint_) {
    warn(err + "; the run goes on");
    warnedCheckpoint_ = true;
  }
  return false;
}

void Environment::setCheckpoints(const std::string& path, double everySeconds) {
  checkpointPath_ = path;
  checkpointSeconds_ = everySeconds;
  nextCheckpoint_ = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(everySeconds));
}

void Environment::checkpointIfDue() {
  if (checkpointPath_.empty()) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < nextCheckpoint_) return;
  writeCheckpoint(checkpointPath_);
  setCheckpoints(checkpointPath_, checkpointSeconds_);
}

bool Environment::restoreState(const evopic::RunState& state, std::string* err) {
  Parameter saved;
  saved.fromBytes(state.parameters.data(), static_cast<unsigned>(state.parameters.size()));
  const std::string difference = parameterDifference(parameters_, saved);
  if (!difference.empty()) {
    *err = "it was made with other parameters (" + difference + " differs)";
    return false;
  }
  // A run's sums are always finite; selection and erasure cannot draw from
  // others.
  if (!std::isfinite(state.goodnessSum) || !std::isfinite(state.inverseGoodnessSum) ||
      !std::isfinite(state.bestGoodness) ||
      !std::all_of(state.eliteList.begin(), state.eliteList.end(),
                   [](double g) { return std::isfinite(g); })) {
    *err = "it is damaged (its sums are not finite)";
    return false;
  }
  if (!restorePopulation(state, err)) return false;
  random.setState(state.randomWords, state.randomIndex);
  seed_ = state.seed;
  creationCounter = state.creationCounter;
  goodnessSum = state.goodnessSum;
  inverseGoodnessSum = state.inverseGoodnessSum;
  bestGoodness = state.bestGoodness;
  eliteList = state.eliteList;
  warnedBestPicture_ = state.warnedBestPicture;
  warnedBestProgram_ = state.warnedBestProgram;
  cutBestProgramFile(state.bestProgramBytes);
  return true;
}

bool Environment::restorePopulation(const evopic::RunState& state, std::string* err) {
  std::vector<Individual*> restored;
  for (const evopic::SavedIndividual& saved : state.population) {
    std::istringstream text(saved.text);
    PicturObject* program = PicturObject::restoreProgram(text);
    // Goodness is positive and finite for every program a run scores.
    const bool usable = std::isfinite(saved.goodness) && saved.goodness > 0;
    if (program == nullptr || !usable) {
      if (program != nullptr) deleteProgram(program);
      for (Individual* individual : restored) destroyIndividual(individual);
      *err = "it is damaged (individual " + std::to_string(saved.ident) +
             (usable ? " holds a program that cannot be read)" : " has no usable goodness)");
      return false;
    }
    Individual* individual = new Individual{program, saved.goodness, saved.ident};
    individual->digest = program->getCounts().digest;
    restored.push_back(individual);
  }
  population = std::move(restored);
  return true;
}

int64_t Environment::bestProgramBytes() const {
  if (!parameters_.appendBestProgram() || *parameters_.bestProgramFile() == '\0') return -1;
  const std::string file = outputPath(parameters_.bestProgramFile());
  // A file not written yet has nothing to keep.
  struct stat status {};
  return ::stat(file.c_str(), &status) == 0 ? static_cast<int64_t>(status.st_size) : 0;
}

void Environment::cutBestProgramFile(int64_t bytes) const {
  // Lines appended after the checkpoint belong to a part of the run that is
  // made again now; without the cut they would be written twice.
  if (bytes < 0 || *parameters_.bestProgramFile() == '\0') return;
  const std::string file = outputPath(parameters_.bestProgramFile());
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return;
  if (static_cast<int64_t>(status.st_size) > bytes && ::truncate(file.c_str(), bytes) != 0) {
    warn("cannot cut the best program file " + file +
         " back to its length at the checkpoint: " + std::strerror(errno));
  }
}

void Environment::resume() { breed(); }
