// The program entry: reads the parameter file named on the command line, builds
// the run from it and runs it to its end.
//
// Exit status: 0 for a run that ended normally, 1 when the run could not start
// (parameter file unreadable, fitness weights unusable, target picture
// unreadable), 2 for a usage error.

#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>

#include "app/large_stack.h"
#include "app/progress.h"
#include "config/parameter.h"
#include "run/Environment.h"

namespace {

constexpr const char* kUsage = "usage: evopic PARAMETER_FILE";

constexpr int kExitNormal = 0;
constexpr int kExitCannotStart = 1;
constexpr int kExitUsage = 2;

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
                 "run.par).\n";
    return kExitNormal;
  }

  Parameter parameters;
  std::string err;
  if (!parameters.load(argv[1], &err)) {
    std::cerr << "evopic: " << err << '\n';
    return kExitCannotStart;
  }

  // A zero or negative weighted sum would give programs an infinite, negative
  // or undefined goodness, which selection and erasure cannot work with.
  std::string refusal = parameters.checkFitnessWeights();
  if (!refusal.empty()) {
    std::cerr << "evopic: " << argv[1] << ": " << refusal
              << "; the weights must be finite, not negative, and not all zero\n";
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
      std::cerr << RunProgress::formatSeedLine(run.getSeed(), argv[0], argv[1]) << std::endl;
    }
    RunProgress progress(RunProgress::wanted(parameters), parameters.maxIndividuals());
    run.setObserver(&progress);
    run.start();
    run.setObserver(nullptr);
    return kExitNormal;
  });
}
