// The program entry: reads the parameter file named on the command line, builds
// the run from it and runs it to its end.
//
// Exit status: 0 for a run that ended normally (also --help and --version), 1
// when the run could not start (parameter file unreadable, fitness weights
// unusable, target picture unreadable, checkpoint refused, checkpoint or best
// files that cannot be written) or when its newest best could not be saved
// in every best file by its end, 2 for a usage error, 130 and 143 for a run
// ended by SIGINT and SIGTERM (after writing its checkpoint where it could).

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/front_door.h"
#include "app/history.h"
#include "app/interruption.h"
#include "app/live_view.h"
#include "app/progress.h"
#include "app/resume_record.h"
#include "app/run_setup.h"
#include "live/live_page.h"
#ifdef EVOPIC_HAVE_LIVE_SERVER
#include "live/live_server.h"
#endif
#include "config/exit_status.h"
#include "config/parameter.h"
#include "picture/atomic_file.h"
#include "picture/exif.h"
#include "program/large_stack.h"
#include "run/Environment.h"
#include "run/budget.h"
#include "run/checkpoint.h"

namespace {

// Both ways to start a run, after every usage error too: a newcomer who
// mistyped an option of evopic --target meets the form they were using.
constexpr const char* kUsage =
    "usage: evopic PARAMETER_FILE [OPTION...]\n"
    "       evopic --target PICTURE [--preset paint|compress|FILE.toml] [--out DIR] [OPTION...]\n"
    "       evopic --resume DIR [OPTION...]";

using evopic::exitStatusOfSignal;
using evopic::kExitFailed;
using evopic::kExitNormal;
using evopic::kExitUsage;

struct Options {
  std::string parameterFile;
  double maxSeconds = 0;
  double maxCpuSeconds = 0;
  double stopAtRmse = -1;        // none
  double checkpointSeconds = 0;  // 0: no periodic checkpoints
  std::string checkpointFile;    // empty: PARAMETER_FILE.checkpoint
  std::string resumeFile;        // empty: a new run
  std::string serveHost;         // empty: no live view
  int servePort = 0;
  std::string historyFile;  // empty: no history
  double batch = 0;         // 0: as the threads decide
  double threads = 0;       // 0: one, or every core for a run in batches
  bool help = false;
  bool version = false;
};

// Seconds between checkpoints when --checkpoint names no period.
constexpr double kCheckpointSeconds = 600;

// A finite number above 0 (or, with zeroAllowed, at least 0); false for
// anything else.
bool parseNumber(const std::string& text, bool zeroAllowed, double* value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const double parsed = std::strtod(begin, &end);
  if (end == begin || *end != '\0' || errno != 0 || !std::isfinite(parsed) || parsed < 0 ||
      (parsed == 0 && !zeroAllowed)) {
    return false;
  }
  *value = parsed;
  return true;
}

// An option with a value. Each takes its text first and is checked after the
// whole line is read, so every message is the program's own. A new option is
// one more row of valueOptions().
struct ValueOption {
  enum class Kind { kSeconds, kRmse, kFile, kAddress, kCount };
  const char* name;   // "--max-seconds"
  const char* value;  // what the value is called in the help, "S"
  const char* help;
  Kind kind;
  double Options::*number = nullptr;     // kSeconds, kRmse, kCount
  std::string Options::*file = nullptr;  // kFile
  unsigned most = 0;                     // kCount: the largest count taken
};

// Reads the option's text into options; false with *error set when it is
// unusable.
bool readValue(const ValueOption& option, const std::string& text, Options* options,
               std::string* error) {
  const std::string name = option.name;
  std::string why;
  switch (option.kind) {
    case ValueOption::Kind::kSeconds:
      if (text.empty()) {
        why = name + " needs a number of seconds";
      } else if (!parseNumber(text, false, &(options->*option.number))) {
        why = name + " needs a positive number of seconds, not \"" + text + "\"";
      }
      break;
    case ValueOption::Kind::kRmse:
      if (!parseNumber(text, true, &(options->*option.number))) {
        why = name + " needs an RMSE of 0 or more, not \"" + text + "\"";
      }
      break;
    case ValueOption::Kind::kCount: {
      // A whole number from 1 up, as the run counts children and threads.
      double count = 0;
      if (!parseNumber(text, false, &count) || count != std::floor(count) || count > option.most) {
        why = name + " needs a whole number from 1 to " + std::to_string(option.most) + ", not \"" +
              text + "\"";
      } else {
        options->*option.number = count;
      }
      break;
    }
    case ValueOption::Kind::kFile:
      if (text.empty()) {
        why = name + " needs a file name";
      } else {
        options->*option.file = text;
      }
      break;
    case ValueOption::Kind::kAddress:
#ifdef EVOPIC_HAVE_LIVE_SERVER
      LiveServer::parseAddress(text, &options->serveHost, &options->servePort, &why);
#else
      why = name +
            " is not available: this evopic was built without cpp-httplib "
            "(install libcpp-httplib-dev, or run scripts/install-deps, and build again)";
#endif
      break;
  }
  if (why.empty()) return true;
  *error = why;
  return false;
}

const std::vector<ValueOption>& valueOptions() {
  using Kind = ValueOption::Kind;
  static const std::vector<ValueOption> options = {
      {"--max-seconds", "S", "also end the run, as a normal end, after S seconds", Kind::kSeconds,
       &Options::maxSeconds},
      {"--max-cpu-seconds", "S", "the same with S seconds of CPU time", Kind::kSeconds,
       &Options::maxCpuSeconds},
      {"--stop-at-rmse", "R",
       "also end the run, as a normal end, once the best picture's RMSE (0 to 255) is R or less",
       Kind::kRmse, &Options::stopAtRmse},
      {"--checkpoint", "FILE",
       "write the run's whole state to FILE every 600 seconds and when SIGINT or SIGTERM ends it",
       Kind::kFile, nullptr, &Options::checkpointFile},
      {"--checkpoint-every", "S", "write the checkpoint every S seconds instead", Kind::kSeconds,
       &Options::checkpointSeconds},
      {"--resume", "FILE", "go on with the run saved in the checkpoint FILE", Kind::kFile, nullptr,
       &Options::resumeFile},
      {"--history", "FILE",
       "keep the figures of every new best in FILE, and programs spread over the run", Kind::kFile,
       nullptr, &Options::historyFile},
      {"--threads", "N",
       "breed on N threads (default: one, or every core the process may use for a run in "
       "batches or from a picture)",
       Kind::kCount, &Options::threads, nullptr, evopic::kMostThreads},
      {"--batch", "K",
       "breed K children at a time from the population as it stands, scored on the threads; "
       "the run depends on the seed and K alone (default: 1 on one thread, else 4 a thread, at "
       "most 32)",
       Kind::kCount, &Options::batch, nullptr, evopic::kMostBatch},
      {"--serve", "[ADDR:]PORT",
       "show the run live in a browser at http://ADDR:PORT/ (ADDR 127.0.0.1 unless given; "
       "PORT 0 picks a free one)",
       Kind::kAddress},
  };
  return options;
}

void printHelp() {
  std::cout << kUsage << '\n'
            << "Breeds picture programs until one draws a picture close to the target\n"
            << "picture. evopic --target photo.jpg makes a folder with everything a run\n"
            << "needs (the picture, the preset's parameters as run.toml and run.par, its\n"
            << "starter programs) and runs there; a PARAMETER_FILE names all of that\n"
            << "itself (evopic-param template > run.toml; evopic-param build run.toml "
               "run.par).\n";
  const auto row = [](const std::string& left, const char* help) {
    std::cout << "  " << left << std::string(left.size() < 21 ? 21 - left.size() : 1, ' ') << help
              << '\n';
  };
  for (const ValueOption& option : valueOptions()) {
    row(std::string(option.name) + ' ' + option.value, option.help);
  }
  row("-h, --help", "print this help");
  row("--version", "print the version");
  std::cout << "A run from a picture takes these besides the options above:\n";
  row("--target PICTURE", "the target picture (png, jpeg, bmp or btx)");
  row("--preset NAME", "paint (the default) or compress, or a preset FILE.toml");
  row("--out DIR", "the run's folder (default: PICTURE's name and the start time)");
  row("--seed N", "seed the run with N (1 to 4294967295) instead of the clock");
  row("--set NAME=VALUE", "change one parameter of the preset, as in its TOML");
  row("--working-size N",
      "run a picture whose longer side is above N pixels (default 200) on a copy brought down "
      "to N, and draw the best back at full size at the end; full (or 0): run at full size");
  row("--resume DIR",
      "go on with the run from a picture in DIR, with the options it was started with and the "
      "rest of its time budget");
  std::cout << "\nExample: evopic --target photo.jpg --max-seconds 600\n"
            << "Example: evopic --resume photo-20261215-221800   (after Ctrl-C)\n"
            << "Example: evopic run.par --max-seconds 600 --checkpoint run.checkpoint\n";
}

// Reads the command line; on a usage error returns false with the reason.
// Every option takes its value as text, with the value optional, so that a
// missing value reaches the option's own message.
bool parseOptions(int argc, char** argv, Options* options, std::string* error) {
  CLI::App app;
  app.set_help_flag();
  app.allow_extras(true);
  app.add_flag("-h,--help", options->help);
  app.add_flag("--version", options->version);
  const std::vector<ValueOption>& table = valueOptions();
  std::vector<std::string> texts(table.size());
  std::vector<CLI::Option*> given(table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    given[i] = app.add_option(table[i].name, texts[i])->expected(0, 1);
  }
  std::vector<std::string> words;
  app.add_option("PARAMETER_FILE", words)->expected(0, -1);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    *error = e.what();
    return false;
  }
  if (options->help || options->version) return true;
  for (const std::string& word : app.remaining()) {
    *error = "unknown option " + word;
    return false;
  }
  for (size_t i = 0; i < table.size(); ++i) {
    if (given[i]->count() > 0 && !readValue(table[i], texts[i], options, error)) return false;
  }
  if (words.size() > 1) {
    *error = "one parameter file only; \"" + words[1] + "\" is one argument too many";
    return false;
  }
  if (words.empty()) {
    // A folder that is not there looks like a checkpoint file to the
    // option reader: say what --resume takes.
    *error = options->resumeFile.empty()
                 ? "no parameter file given"
                 : "--resume " + options->resumeFile +
                       " names no run's folder; give the folder a run from a picture made "
                       "(evopic --resume DIR), or a parameter file with its checkpoint (evopic "
                       "PARAMETER_FILE --resume CHECKPOINT)";
    return false;
  }
  options->parameterFile = words[0];
  if (!options->checkpointFile.empty() && options->checkpointSeconds == 0) {
    options->checkpointSeconds = kCheckpointSeconds;
  }
  return true;
}

// The threads a run breeds on: those --threads names, else every core the
// process may use where --batch asks for batches, else one (the
// one-at-a-time run).
unsigned threadsOf(const Options& options) {
  if (options.threads > 0) return static_cast<unsigned>(options.threads);
  return options.batch > 1 ? evopic::availableCores() : 1;
}

// The children a breeding step breeds: --batch's, else the default for the
// threads.
unsigned batchOf(const Options& options) {
  if (options.batch > 0) return static_cast<unsigned>(options.batch);
  return evopic::defaultBatch(threadsOf(options));
}

// The checkpoint a run writes: the one named, or PARAMETER_FILE.checkpoint.
std::string checkpointFileOf(const Options& options) {
  return options.checkpointFile.empty() ? options.parameterFile + ".checkpoint"
                                        : options.checkpointFile;
}

// Why the run could not save what it is told to save: the checkpoint named
// by --checkpoint (a refusal), or the one an interruption would write
// (*warning only: the run goes on without it, as it did before that was
// checked). Empty when both can be written.
std::string checkCheckpointFile(const Options& options, std::string* warning) {
  const std::string file = checkpointFileOf(options);
  const std::string why = evopic::whyCannotReplace(file);
  if (why.empty()) return "";
  if (options.checkpointFile.empty()) {
    *warning = "an interruption cannot save a checkpoint: cannot write " + file + ": " + why +
               "; give --checkpoint FILE to save it elsewhere";
    return "";
  }
  return "cannot write the checkpoint " + file + ": " + why +
         "; give --checkpoint a file in a folder evopic can write";
}

// Takes over the checkpoint's state; 0 when done, else the exit status,
// with the reason on standard error: 1 when it cannot be read or belongs to
// another run, 130 or 143 when a signal broke off its reading.
int resumeFrom(const std::string& file, Environment* run) {
  const volatile std::sig_atomic_t* signal = evopic::interruptionFlag();
  evopic::RunState state;
  std::string err;
  if (evopic::readCheckpoint(file, &state, &err, signal) && run->restoreState(state, &err)) {
    return kExitNormal;
  }
  if (*signal != 0) {
    std::cerr << "evopic: interrupted while reading the checkpoint " << file
              << "; nothing was written\n";
    return exitStatusOfSignal(*signal);
  }
  std::cerr << "evopic: cannot resume from " << file << ": " << err << '\n';
  return kExitFailed;
}

// Says which best files do not hold the run's newest best (the run wrote
// them once more as it ended); false when one does not.
bool reportUnwrittenBests(const Environment& run) {
  const std::vector<std::string> notes = run.unwrittenBests();
  for (const std::string& note : notes) std::cerr << "evopic: " << note << '\n';
  return notes.empty();
}

// The end of a run that a signal broke off: its checkpoint, and how to go on;
// or why nothing can go on. A run from a picture records beside its
// checkpoint how much of its budget it has spent, and goes on with one
// command of its own.
int endInterrupted(Environment* run, const Options& options, int signal, const RunBudget& budget,
                   evopic::FrontDoor* frontDoor) {
  if (run->seedingBrokenOff()) {
    std::cerr << "evopic: interrupted while reading the seeding file "
              << run->parameters().seedProgramFile()
              << "; no checkpoint was written (breeding had not begun)\n";
    return exitStatusOfSignal(signal);
  }
  const std::string file = checkpointFileOf(options);
  std::string err;
  reportUnwrittenBests(*run);
  std::cerr << "interrupted at individual " << run->getCreationCounter();
  if (!evopic::writeCheckpoint(file, run->saveState(), &err)) {
    std::cerr << "; no checkpoint was saved: " << err << '\n';
    return exitStatusOfSignal(signal);
  }
  if (frontDoor == nullptr) {
    std::cerr << "; resume with: evopic " << options.parameterFile << " --resume " << file << '\n';
    return exitStatusOfSignal(signal);
  }
  frontDoor->checkpointSaved();
  std::cerr << "; resume with: " << frontDoor->resumeCommand() << '\n';
  if (!frontDoor->recordSpent(run->getCreationCounter(), budget.elapsed(), budget.cpuUsed(),
                              &err)) {
    std::cerr << "evopic: " << err << "; a resumed run counts its time budget from its start\n";
  }
  return exitStatusOfSignal(signal);
}

// A run from a picture goes on with the rest of its time budget: what it had
// spent when it wrote the checkpoint it resumes from (after created
// individuals) counts as spent. Says so.
void goOnWithBudget(const evopic::FrontDoor& frontDoor, unsigned created, RunBudget* budget) {
  const std::string record =
      (std::filesystem::path(frontDoor.folder()) / evopic::kResumeRecordFile).string();
  double seconds = 0, cpuSeconds = 0;
  const bool known = frontDoor.spentBefore(created, &seconds, &cpuSeconds);
  if (known) budget->addSpent(seconds, cpuSeconds);
  std::cerr << "evopic: going on with the run in " << frontDoor.folder() << " from individual "
            << created;
  if (budget->wallSeconds() > 0 && known) {
    std::cerr << " (" << std::lround(seconds) << " s of --max-seconds " << budget->wallSeconds()
              << " spent)";
  } else if (budget->cpuSeconds() > 0 && known) {
    std::cerr << " (" << std::lround(cpuSeconds) << " s of --max-cpu-seconds "
              << budget->cpuSeconds() << " spent)";
  }
  std::cerr << '\n';
  if (!known && budget->limited()) {
    std::cerr << "evopic: " << record << " records no time spent before the checkpoint "
              << "(individual " << created << "); the time budget counts from now\n";
  }
}

// Holds what is written to standard output from its construction on, so that
// a run refused after it was built (its checkpoint refused) leaves no log:
// what was held is written out by release() and dropped otherwise.
class HeldLog {
 public:
  HeldLog() : real_(std::cout.rdbuf(held_.rdbuf())) {}
  ~HeldLog() { std::cout.rdbuf(real_); }
  HeldLog(const HeldLog&) = delete;
  HeldLog& operator=(const HeldLog&) = delete;
  void release() {
    if (released_) return;
    released_ = true;
    std::cout.rdbuf(real_);
    std::cout << held_.str() << std::flush;
  }

 private:
  std::ostringstream held_;
  std::streambuf* real_;
  bool released_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << kUsage << '\n';
    return kExitUsage;
  }
  // evopic --target PICTURE: the run's folder and parameter file are made
  // from the picture, and the run goes on as one on that file.
  evopic::FrontDoor frontDoor;
  std::vector<char*> frontDoorArguments;
  if (evopic::FrontDoor::wanted(argc, argv)) {
    std::string error;
    if (!frontDoor.open(argc, argv, &error)) {
      std::cerr << "evopic: " << error << '\n' << kUsage << '\n';
      return kExitUsage;
    }
    frontDoorArguments = frontDoor.runArguments();
    argc = static_cast<int>(frontDoorArguments.size()) - 1;
    argv = frontDoorArguments.data();
  }
  Options options;
  std::string usageError;
  if (!parseOptions(argc, argv, &options, &usageError)) {
    std::cerr << "evopic: " << usageError << '\n' << kUsage << '\n';
    return kExitUsage;
  }
  if (options.help) {
    printHelp();
    return kExitNormal;
  }
  if (options.version) {
    std::cout << "evopic " << EVOPIC_VERSION << '\n';
    return kExitNormal;
  }
  if (frontDoor.opened() && !frontDoor.write(&usageError)) {
    std::cerr << "evopic: " << usageError << '\n';
    return kExitFailed;
  }
  if (frontDoor.opened() && !frontDoor.workingSizeNote().empty()) {
    std::cerr << "evopic: " << frontDoor.workingSizeNote() << std::endl;
  }
  // The budget counts from here: reading the target and seeding are part of
  // the time a run takes.
  RunBudget budget(options.maxSeconds, options.maxCpuSeconds);
  const char* parameterFile = options.parameterFile.c_str();

  Parameter parameters;
  std::string err;
  // The run's log is standard output (held back by HeldLog until the run
  // is known to start).
  Log runLog(std::cout);
  if (!evopic::readRunParameters(parameterFile, &parameters, runLog, &err)) {
    std::cerr << "evopic: " << err << '\n';
    return kExitFailed;
  }
  // What the run writes is checked before it is built: a run that could not
  // save its work does not start.
  std::string warning;
  err = checkCheckpointFile(options, &warning);
  if (err.empty()) err = evopic::checkBestFiles(parameters);
  if (!err.empty()) {
    std::cerr << "evopic: " << err << '\n';
    return kExitFailed;
  }
  if (!warning.empty()) std::cerr << "evopic: " << warning << '\n';

  // The page is served before the run starts, so that an address that
  // cannot be served refuses the run before it writes anything.
  LiveView live;
  if (!options.serveHost.empty()) {
    // The page names the run by its picture and its folder (the parameter
    // file's name, run.par in every run from a picture, tells none apart).
    std::error_code noFolder;
    const std::string title = liveTitle(
        frontDoor.opened() ? std::filesystem::path(frontDoor.picture()).filename().string()
                           : parameters.targetPictureFile(),
        std::filesystem::current_path(noFolder).string());
    if (!live.start(options.serveHost, options.servePort, title, parameters.targetPictureFile(),
                    {"best"}, {parameters.bestPictureFile()}, &err)) {
      std::cerr << "evopic: " << err << '\n';
      return kExitFailed;
    }
    const LiveAddressNote where = live.address();
    std::cerr << "evopic: the run is shown live at " << where.urlAndAside() << std::endl;
    if (!where.warning.empty()) std::cerr << "evopic: " << where.warning << std::endl;
  }

  // SIGINT and SIGTERM end the run at the next step boundary; a second one
  // ends it at once.
  evopic::catchInterruptions();
  // The run walks its programs recursively, as deep as they are: it runs on
  // a thread whose stack can follow, and reads back (from a checkpoint or a
  // seeding file) programs as deep as it can write them.
  const int status = evopic::runForDeepPrograms([&]() -> int {
    // Built before the run, so that it outlives it: a refused run's end lines
    // are held and dropped with the rest.
    HeldLog log;
    Environment run(parameters, runLog);
    if (!run.targetLoaded()) {
      // This refusal keeps its log, start and end lines and all.
      log.release();
      std::cerr << "evopic: " << run.targetError() << '\n';
      return kExitFailed;
    }
    const std::string upright =
        evopic::orientationNote(std::string("the target ") + parameters.targetPictureFile(),
                                run.getTarget().exifOrientation());
    if (!upright.empty()) std::cerr << "evopic: " << upright << '\n';
    run.setBatch(batchOf(options), threadsOf(options));
    if (!options.resumeFile.empty()) {
      const int status = resumeFrom(options.resumeFile, &run);
      if (status != kExitNormal) return status;
      if (frontDoor.opened()) goOnWithBudget(frontDoor, run.getCreationCounter(), &budget);
    }
    // The history is opened before the log is let out: a history that
    // cannot be written refuses the run as the other outputs do.
    evopic::HistoryWriter history(options.historyFile, nullptr);
    if (!options.historyFile.empty()) {
      std::string why;
      const bool opened = options.resumeFile.empty()
                              ? history.startNew(&why)
                              : history.resumeAfter(run.getCreationCounter(), &why);
      if (!opened) {
        std::cerr << "evopic: " << why << '\n';
        return kExitFailed;
      }
    }
    log.release();
    if (RunProgress::stderrIsTerminal()) {
      // The log's target name ends without a line end; on a shared screen the
      // seed line must not run on from it.
      std::cout << std::flush;
      if (isatty(STDOUT_FILENO) == 1) std::cerr << '\n';
      std::cerr << RunProgress::formatSeedLine(run.getSeed(), argv[0], parameterFile,
                                               parameters.seed() != 0)
                << std::endl;
    }
    RunProgress progress(RunProgress::wanted(parameters), parameters.maxIndividuals());
    if (budget.limited()) progress.setBudget(&budget);
    if (progress.enabled()) progress.showRmse(&run);
    if (!options.serveHost.empty()) live.follow(&run, &progress);
    run.setBudget(budget);
    run.setRmseStop(options.stopAtRmse);
    run.setStopFlag(evopic::interruptionFlag());
    if (options.checkpointSeconds > 0) {
      run.setCheckpoints(checkpointFileOf(options), options.checkpointSeconds);
      if (frontDoor.opened()) {
        // The budget spent goes beside each checkpoint, for a resume after a
        // crash; a record that cannot be written is said once.
        run.setCheckpointWritten(
            [&frontDoor, &budget, &progress, warned = false](unsigned created) mutable {
              std::string why;
              if (!frontDoor.recordSpent(created, budget.elapsed(), budget.cpuUsed(), &why) &&
                  !warned) {
                progress.warning(why + "; a resumed run counts its time budget from its start");
                warned = true;
              }
            });
      }
    }
    run.setObserver(&progress);
    if (!options.historyFile.empty()) {
      history.passTo(&progress);
      run.measureBestRmse();
      run.setObserver(&history);
    }
    if (options.resumeFile.empty()) {
      run.start();
    } else {
      run.resume();
    }
    if (!options.historyFile.empty()) history.finish();
    if (run.endedByStop()) {
      progress.clear();
      const int status = endInterrupted(&run, options, *evopic::interruptionFlag(), budget,
                                        frontDoor.opened() ? &frontDoor : nullptr);
      run.setObserver(nullptr);
      return status;
    }
    run.setObserver(nullptr);
    live.finish(run);
    // Why the run ended, on a line of its own below the progress line.
    progress.clear();
    std::cerr << "evopic: " << evopic::endNote(run, budget, options.stopAtRmse) << '\n';
    const bool bestOnDisk = reportUnwrittenBests(run);
    if (run.lostEveryBest()) {
      std::cerr << "evopic: nothing of the run was saved: no best picture or best program file "
                   "could be written (the warnings above say why)\n";
      return kExitFailed;
    }
    return bestOnDisk ? kExitNormal : kExitFailed;
  });
  if (frontDoor.opened()) {
    frontDoor.drawBestAtFullSize();
    frontDoor.printWhereEverythingIs();
  }
  return status;
}
