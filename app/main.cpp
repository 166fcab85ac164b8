// The program entry: reads the parameter file named on the command line, builds
// the run from it and runs it to its end.
//
// Exit status: 0 for a run that ended normally, 1 when the run could not start
// (parameter file unreadable, fitness weights unusable, target picture
// unreadable), 2 for a usage error.

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "app/large_stack.h"
#include "app/progress.h"
#include "app/run_setup.h"
#include "config/parameter.h"
#include "run/Environment.h"
#include "run/budget.h"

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
};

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
    double* seconds = word == "--max-seconds"       ? &options->maxSeconds
                      : word == "--max-cpu-seconds" ? &options->maxCpuSeconds
                                                    : nullptr;
    if (seconds) {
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
  return true;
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
              << "  --max-cpu-seconds S  the same with S seconds of CPU time\n";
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
  if (!evopic::readRunParameters(parameterFile, &parameters, &err)) {
    std::cerr << "evopic: " << err << '\n';
    return kExitCannotStart;
  }

  // The run walks its programs recursively, as deep as they are: it runs on
  // a thread whose stack can follow.
  return evopic::runOnLargeStack([&]() -> int {
    Environment run(parameters);
    if (!run.targetLoaded()) {
      std::cerr << "evopic: " << run.targetError() << '\n';
      return kExitCannotStart;
    }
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
    run.setObserver(&progress);
    run.start();
    run.setObserver(nullptr);
    if (run.endedByBudget()) {
      std::cerr << "evopic: " << evopic::budgetNote(run.getCreationCounter(), budget) << '\n';
    }
    return kExitNormal;
  });
}
