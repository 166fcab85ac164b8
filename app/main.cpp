// The program entry: reads the parameter file named on the command line, builds
// the run from it and runs it to its end.
//
// Exit status: 0 for a run that ended normally, 1 when the run could not start
// (parameter file unreadable, fitness weights unusable, target picture
// unreadable, checkpoint refused), 2 for a usage error, 130 and 143 for a run
// ended by SIGINT and SIGTERM (after writing its checkpoint).

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "app/interruption.h"
#include "app/large_stack.h"
#include "app/progress.h"
#include "config/parameter.h"
#include "program/PicturObject.h"
#include "run/Environment.h"
#include "run/budget.h"
#include "run/checkpoint.h"

namespace {

constexpr const char* kUsage =
    "usage: evopic PARAMETER_FILE [--max-seconds S] [--max-cpu-seconds S]";

constexpr int kExitNormal = 0;
constexpr int kExitCannotStart = 1;
constexpr int kExitUsage = 2;

struct Options {
  const char* parameterFile = nullptr;
  double maxSeconds = 0;
  double maxCpuSeconds = 0;
  double checkpointSeconds = 0;  // 0: no periodic checkpoints
  const char* checkpointFile = nullptr;
  const char* resumeFile = nullptr;
};

// Seconds between checkpoints when --checkpoint names no period.
constexpr double kCheckpointSeconds = 600;

// A positive, finite number of seconds; false for anything else.
bool parseSeconds(const char* text, double* seconds) {
  char* end = nullptr;
  errno = 0;
  double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || errno != 0 || !std::isfinite(value) || value <= 0) {
    return false;
  }
  *seconds = value;
  return true;
}

// Reads the command line; on a usage error returns false with the reason.
bool parseOptions(int argc, char** argv, Options* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    double* seconds = word == "--max-seconds"        ? &options->maxSeconds
                      : word == "--max-cpu-seconds"  ? &options->maxCpuSeconds
                      : word == "--checkpoint-every" ? &options->checkpointSeconds
                                                     : nullptr;
    const char** file = word == "--checkpoint" ? &options->checkpointFile
                        : word == "--resume"   ? &options->resumeFile
                                               : nullptr;
    if (file) {
      if (i + 1 >= argc) {
        *error = word + " needs a file name";
        return false;
      }
      *file = argv[++i];
    } else if (seconds) {
      if (i + 1 >= argc) {
        *error = word + " needs a number of seconds";
        return false;
      }
      if (!parseSeconds(argv[++i], seconds)) {
        *error = word + " needs a positive number of seconds, not \"" + argv[i] + "\"";
        return false;
      }
    } else if (word.size() > 1 && word[0] == '-') {
      *error = "unknown option " + word;
      return false;
    } else if (!options->parameterFile) {
      options->parameterFile = argv[i];
    }
  }
  if (!options->parameterFile) {
    *error = "no parameter file given";
    return false;
  }
  if (options->checkpointFile && options->checkpointSeconds == 0) {
    options->checkpointSeconds = kCheckpointSeconds;
  }
  return true;
}

// Takes over the checkpoint's state; false, with the reason on standard
// error, when it cannot be read or belongs to another run.
bool resumeFrom(const char* file, Environment* run) {
  evopic::RunState state;
  std::string err;
  if (evopic::readCheckpoint(file, &state, &err) && run->restoreState(state, &err)) return true;
  std::cerr << "evopic: cannot resume from " << file << ": " << err << '\n';
  return false;
}

// The end of a run that a signal broke off: its checkpoint, and how to go on.
int endInterrupted(Environment* run, const Options& options, int signal) {
  const std::string file = options.checkpointFile
                               ? options.checkpointFile
                               : std::string(options.parameterFile) + ".checkpoint";
  run->writeCheckpoint(file);
  std::cerr << "interrupted at individual " << run->getCreationCounter() << "; resume with: evopic "
            << options.parameterFile << " --resume " << file << '\n';
  return 128 + signal;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << kUsage << '\n';
    return kExitUsage;
  }
  if (std::strcmp(argv[1], "--help") == 0) {
    std::cout << kUsage << '\n'
              << "Breeds picture programs until one draws a picture close to the target\n"
              << "picture named in the parameter file. Build a parameter file with\n"
              << "evopic-param (evopic-param template > run.toml; evopic-param build run.toml "
                 "run.par).\n"
              << "  --max-seconds S      also end the run, as a normal end, after S seconds\n"
              << "  --max-cpu-seconds S  the same with S seconds of CPU time\n"
              << "  --checkpoint FILE    write the run's whole state to FILE every 600 seconds\n"
              << "                       and when SIGINT or SIGTERM ends it\n"
              << "  --checkpoint-every S write the checkpoint every S seconds instead\n"
              << "  --resume FILE        go on with the run saved in the checkpoint FILE\n";
    return kExitNormal;
  }
  Options options;
  std::string usageError;
  if (!parseOptions(argc, argv, &options, &usageError)) {
    std::cerr << "evopic: " << usageError << '\n' << kUsage << '\n';
    return kExitUsage;
  }
  // The budget counts from here: reading the target and seeding are part of
  // the time a run takes.
  RunBudget budget(options.maxSeconds, options.maxCpuSeconds);
  const char* parameterFile = options.parameterFile;

  Parameter parameters;
  std::string err;
  if (!parameters.load(parameterFile, &err)) {
    std::cerr << "evopic: " << err << '\n';
    return kExitCannotStart;
  }

  // A zero or negative weighted sum would give programs an infinite, negative
  // or undefined goodness, which selection and erasure cannot work with.
  std::string refusal = parameters.checkFitnessWeights();
  if (!refusal.empty()) {
    std::cerr << "evopic: " << parameterFile << ": " << refusal
              << "; the weights must be finite, not negative, and not all zero\n";
    return kExitCannotStart;
  }

  // The run walks its programs recursively, as deep as they are: it runs on
  // a thread whose stack can follow.
  // SIGINT and SIGTERM end the run at the next step boundary; a second one
  // ends it at once.
  evopic::catchInterruptions();
  return evopic::runOnLargeStack([&]() -> int {
    // Reading a deep program back (from a checkpoint or a seeding file) may
    // go as deep as this stack allows the run to write it.
    const TextDepthLimit depth(evopic::textDepthForStack(evopic::largeStackBytes()));
    Environment run(parameters);
    if (!run.targetLoaded()) {
      std::cerr << "evopic: " << run.targetError() << '\n';
      return kExitCannotStart;
    }
    if (options.resumeFile && !resumeFrom(options.resumeFile, &run)) return kExitCannotStart;
    if (RunProgress::stderrIsTerminal()) {
      // The log's target name ends without a line end; on a shared screen the
      // seed line must not run on from it.
      std::cout << std::flush;
      if (isatty(STDOUT_FILENO) == 1) std::cerr << '\n';
      std::cerr << RunProgress::formatSeedLine(run.getSeed(), argv[0], parameterFile) << std::endl;
    }
    RunProgress progress(RunProgress::wanted(parameters), parameters.maxIndividuals());
    if (budget.limited()) progress.setBudget(&budget);
    run.setBudget(budget);
    run.setStopFlag(evopic::interruptionFlag());
    if (options.checkpointSeconds > 0) {
      run.setCheckpoints(options.checkpointFile ? options.checkpointFile
                                                : std::string(parameterFile) + ".checkpoint",
                         options.checkpointSeconds);
    }
    run.setObserver(&progress);
    if (options.resumeFile) {
      run.resume();
    } else {
      run.start();
    }
    if (run.endedByStop()) {
      progress.clear();
      const int status = endInterrupted(&run, options, *evopic::interruptionFlag());
      run.setObserver(nullptr);
      return status;
    }
    run.setObserver(nullptr);
    if (run.endedByBudget()) {
      std::cerr << "evopic: time budget reached after " << run.getCreationCounter()
                << " individuals (" << std::lround(budget.elapsed()) << " s, "
                << std::lround(RunBudget::processCpuSeconds()) << " s of CPU time)\n";
    }
    return kExitNormal;
  });
}
