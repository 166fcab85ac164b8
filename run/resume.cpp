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
#include <string>

#include "config/parameter_table.h"
#include "run/Environment.h"

evopic::RunState Environment::saveState() {
  bestFiles_.writeNow();
  evopic::RunState state;
  state.parameters.assign(Parameter::kFileSize, 0);
  parameters_.toBytes(state.parameters.data());
  state.seed = seed_;
  for (int i = 0; i < TRandomMersenne::kStateSize; ++i) state.randomWords[i] = random.stateWord(i);
  state.randomIndex = random.stateIndex();
  state.creationCounter = creationCounter;
  state.batch = batch_;
  state.childrenBred = bred_;
  population_.save(&state);
  bestFiles_.save(&state);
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
  if (writeCheckpoint(checkpointPath_) && checkpointWritten_) checkpointWritten_(creationCounter);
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
  if (state.batch != batch_) {
    *err = "it was made by a run in batches of " + std::to_string(state.batch) +
           ", and this run breeds " + std::to_string(batch_) +
           " at a time; resume it with --batch " + std::to_string(state.batch);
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
  if (!population_.restore(state, err)) return false;
  // The drawings the restored individuals keep, for scoring their children
  // by difference (scoring changes nothing of the run's state).
  for (Individual* individual : population_.individuals()) {
    individual->drawing = scorer_.score(individual->program, nullptr).drawing;
  }
  random.setState(state.randomWords, state.randomIndex);
  seed_ = state.seed;
  creationCounter = state.creationCounter;
  bred_ = state.childrenBred;
  bestFiles_.restore(state);
  return true;
}

void Environment::resume() { breed(); }
