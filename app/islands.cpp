#include "app/islands.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>

#include "app/progress.h"
#include "app/run_setup.h"
#include "config/parameter.h"
#include "picture/atomic_file.h"
#include "run/Environment.h"
#include "run/budget.h"

namespace evopic {

namespace fs = std::filesystem;

namespace {

constexpr int kExitNormal = 0;
constexpr int kExitCannotStart = 1;
constexpr const char* kLogName = "log.txt";
constexpr const char* kBestFolder = "island-best";
constexpr const char* kUsage =
    "usage: mpirun -np K evopic-islands PARAMFILE [--migrate-every N] [--migrants M] "
    "[--max-seconds S] [--progress]";

// Creates folder/name's parent folders; false when that fails.
bool makeParents(const std::string& folder, const std::string& name) {
  std::error_code error;
  fs::create_directories((fs::path(folder) / name).parent_path(), error);
  return !error;
}

// Why the islands cannot write their best files where they should; empty
// when they can.
std::string checkBestNames(const Parameter& p, const std::string& folder) {
  for (const char* name : {p.bestPictureFile(), p.bestProgramFile()}) {
    if (*name == '/') {
      return std::string("the best file ") + name +
             " has an absolute name; the islands write their best files into island-r/ and "
             "need relative names";
    }
    if (*name != '\0' && !makeParents(folder, name))
      return std::string("cannot create the folders of ") + name;
  }
  return "";
}

bool readWhole(const std::string& path, std::string* content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  content->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The last line of text (without its line end); empty when there is none.
std::string lastLine(const std::string& text) {
  size_t end = text.size();
  if (end > 0 && text[end - 1] == '\n') --end;
  size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
  start = start == std::string::npos ? 0 : start + 1;
  return end > start ? text.substr(start, end - start) : "";
}

std::string clockText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  return localtime_r(&now, &local) ? formatTime(local) : "";
}

// One island: its log, its run and what it tells the others. The log takes
// the place of standard output from construction to finish().
class Island {
 public:
  Island(IslandRing& ring, const IslandOptions& options)
      : ring_(ring),
        options_(options),
        folder_(islandFolder(ring.rank())),
        budget_(options.maxSeconds, 0) {}
  ~Island() { finish(); }

  // Sets up the island; every island learns whether all could start, and
  // island 0 names the causes.
  bool start();
  // Breeds and meets until the islands decide to stop.
  void breedAndMeet();
  // Ends the run (its end lines go to the log) and gives standard output back.
  void finish();

  IslandEnd end() const { return end_; }
  bool timeUp() const { return timeUp_; }
  const RunBudget& budget() const { return budget_; }
  const Parameter& parameters() const { return parameters_; }

 private:
  std::string prepare(uint32_t* seed);
  bool agreeToStart(const std::string& error);
  bool meet();
  void offerMigrants(bool over);

  IslandRing& ring_;
  const IslandOptions& options_;
  std::string folder_;
  RunBudget budget_;
  std::ofstream log_;
  std::streambuf* standardOutput_ = nullptr;
  Parameter parameters_;
  std::unique_ptr<Environment> run_;
  std::unique_ptr<RunProgress> progress_;
  IslandEnd end_;
  bool timeUp_ = false;
  int64_t admitted_ = 0, offered_ = 0;  // migrants so far, this island's
};

// The folder and log first, so that the parameter file's line goes to the
// log as it goes to a plain run's standard output.
std::string Island::prepare(uint32_t* seed) {
  std::error_code ignored;
  fs::create_directories(folder_, ignored);
  log_.open(fs::path(folder_) / kLogName, std::ios::trunc);
  // Every island takes part in sharing the second, whatever went wrong.
  const uint32_t second = ring_.shareSecond(static_cast<uint32_t>(std::time(nullptr)));
  *seed = second + static_cast<uint32_t>(ring_.rank());
  if (!log_) return "cannot write the log " + folder_ + "/" + kLogName;
  standardOutput_ = std::cout.rdbuf(log_.rdbuf());
  std::string error;
  if (!readRunParameters(options_.parameterFile.c_str(), &parameters_, &error)) return error;
  return checkBestNames(parameters_, folder_);
}

bool Island::start() {
  uint32_t seed = 0;
  std::string error = prepare(&seed);
  if (error.empty()) {
    run_ = std::make_unique<Environment>(parameters_, static_cast<int32_t>(seed));
    if (!run_->targetLoaded()) error = run_->targetError();
  }
  return agreeToStart(error);
}

bool Island::agreeToStart(const std::string& error) {
  const bool failed = !error.empty();
  std::vector<std::vector<std::string>> errors = ring_.gather({error});
  const bool anyFailed = ring_.sum({failed ? 1 : 0})[0] > 0;
  for (size_t r = 0; r < errors.size(); ++r) {
    if (!errors[r][0].empty()) {
      std::cerr << "evopic-islands: island " << r << ": " << errors[r][0] << '\n';
    }
  }
  return !anyFailed;
}

void Island::breedAndMeet() {
  const bool shown = ring_.rank() == 0 && (options_.progress || RunProgress::stderrIsTerminal());
  progress_ = std::make_unique<RunProgress>(shown, parameters_.maxIndividuals());
  progress_->setLabel("evopic-islands: island " + std::to_string(ring_.rank()));
  if (budget_.limited()) progress_->setBudget(&budget_);
  run_->setOutputFolder(folder_);
  run_->setObserver(progress_.get());
  run_->init();
  progress_->breedingStarts();
  do {
    const uint64_t next = uint64_t{run_->getCreationCounter()} + options_.migrateEvery;
    run_->breedUntil(static_cast<unsigned>(std::min<uint64_t>(next, UINT32_MAX - 1)));
  } while (meet());
  run_->setObserver(nullptr);
}

// The islands decide together, then pass their best programs on.
bool Island::meet() {
  const bool over = !run_->canBreed();
  const bool reached = run_->getBestGoodness() >= parameters_.targetGoodness();
  const bool timeUp = budget_.limited() && budget_.exhausted();
  const std::vector<int64_t> sums =
      ring_.sum({reached ? 1 : 0, timeUp ? 1 : 0, over ? 0 : 1, admitted_, offered_});
  const MeetingDecision decision = decideMeeting(sums[0], sums[1], sums[2]);
  progress_->setNote("  migrants " + std::to_string(sums[3]) + "/" + std::to_string(sums[4]) +
                     " admitted");
  if (decision.stop()) {
    timeUp_ = decision.timeUp;
    return false;
  }
  if (ring_.size() > 1) offerMigrants(over);
  return true;
}

// An island that is over sends on, but takes nothing: its run has ended.
void Island::offerMigrants(bool over) {
  const std::vector<std::string> received = ring_.passOn(run_->bestTexts(options_.migrants));
  if (over || received.empty()) return;
  const unsigned admitted = run_->offerTexts(received);
  admitted_ += admitted;
  offered_ += static_cast<int64_t>(received.size());
  std::cout << migrantsLine(admitted, received.size()) << std::endl;
}

void Island::finish() {
  if (run_) {
    end_ = {run_->getBestGoodness(), run_->getCreationCounter()};
    run_.reset();
  }
  progress_.reset();
  if (standardOutput_) std::cout.rdbuf(standardOutput_);
  standardOutput_ = nullptr;
  if (log_.is_open()) log_.close();
}

// The overall best island's picture and program line, read from its folder
// and written by island 0 into island-best/.
void copyOverallBest(IslandRing& ring, const Parameter& p, size_t best) {
  std::vector<std::string> files;
  if (static_cast<size_t>(ring.rank()) == best) {
    std::string picture, programs;
    const std::string folder = islandFolder(ring.rank());
    if (*p.bestPictureFile() == '\0' || !readWhole(folder + "/" + p.bestPictureFile(), &picture)) {
      picture.clear();
    }
    if (*p.bestProgramFile() != '\0') readWhole(folder + "/" + p.bestProgramFile(), &programs);
    files = {picture, lastLine(programs)};
  }
  std::vector<std::vector<std::string>> all = ring.gather(files);
  if (ring.rank() != 0) return;
  const std::vector<std::string>& copy = all[best];
  const char* names[] = {p.bestPictureFile(), p.bestProgramFile()};
  for (size_t k = 0; k < 2; ++k) {
    if (copy[k].empty() || !makeParents(kBestFolder, names[k])) continue;
    const std::string path = std::string(kBestFolder) + "/" + names[k];
    if (!replaceFile(path.c_str(), k == 0 ? copy[k] : copy[k] + "\n")) {
      std::cerr << "evopic-islands: cannot write " << path << '\n';
    }
  }
}

std::vector<IslandEnd> gatherEnds(IslandRing& ring, const IslandEnd& mine) {
  std::ostringstream text;
  text.precision(17);
  text << mine.bestGoodness << ' ' << mine.created;
  std::vector<IslandEnd> ends;
  for (const std::vector<std::string>& island : ring.gather({text.str()})) {
    IslandEnd end;
    std::istringstream in(island[0]);
    in >> end.bestGoodness >> end.created;
    ends.push_back(end);
  }
  return ends;
}

// Island 0 reports every island's end and copies the overall best.
void report(IslandRing& ring, const Island& island, const std::string& started) {
  const std::vector<IslandEnd> ends = gatherEnds(ring, island.end());
  // Island 0 tells the others which island is best: they add nothing to it.
  const size_t best = ring.rank() == 0 ? overallBest(ends) : 0;
  const size_t shared = static_cast<size_t>(ring.sum({static_cast<int64_t>(best)})[0]);
  copyOverallBest(ring, island.parameters(), shared);
  if (ring.rank() != 0) return;
  std::cout << "start time : " << started << '\n' << endLines(ends);
  std::cout << "end time :" << clockText() << std::endl;
  if (island.timeUp()) {
    unsigned created = 0;
    for (const IslandEnd& end : ends) created += end.created;
    std::cerr << "evopic-islands: " << budgetNote(created, island.budget()) << '\n';
  }
}

}  // namespace

bool parseIslandOptions(int argc, char** argv, IslandOptions* options, std::string* error) {
  CLI::App app{
      "Runs one island of evopic per process and lets the islands share their best "
      "programs. Start it with mpirun -np K."};
  app.name("evopic-islands");
  app.add_option("PARAMFILE", options->parameterFile, "the run's binary parameter file")
      ->required();
  app.add_option("--migrate-every", options->migrateEvery,
                 "the islands meet each time every island has admitted another N individuals")
      ->check(CLI::Range(1u, 1u << 30))
      ->capture_default_str();
  app.add_option("--migrants", options->migrants,
                 "programs each island sends to the next at a meeting")
      ->check(CLI::Range(0u, 1u << 16))
      ->capture_default_str();
  app.add_option("--max-seconds", options->maxSeconds,
                 "end at the first meeting after S seconds, as a normal end")
      ->check(CLI::PositiveNumber);
  app.add_flag("--progress", options->progress,
               "island 0 shows its progress line on standard error (mpirun gives the islands "
               "no terminal)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    options->help = e.get_exit_code() == 0;
    *error = options->help ? app.help()
                           : "evopic-islands: " + std::string(e.what()) + "\n" + kUsage + "\n";
    return options->help;
  }
  return true;
}

MeetingDecision decideMeeting(int64_t reached, int64_t timeUp, int64_t canBreed) {
  MeetingDecision decision;
  decision.targetReached = reached > 0;
  decision.timeUp = timeUp > 0;
  decision.allOver = canBreed == 0;
  return decision;
}

std::string islandFolder(int rank) { return "island-" + std::to_string(rank); }

std::string migrantsLine(unsigned admitted, size_t offered) {
  return "migrants : " + std::to_string(admitted) + " of " + std::to_string(offered) + " admitted";
}

size_t overallBest(const std::vector<IslandEnd>& ends) {
  size_t best = 0;
  for (size_t r = 1; r < ends.size(); ++r) {
    if (ends[r].bestGoodness > ends[best].bestGoodness) best = r;
  }
  return best;
}

std::string endLines(const std::vector<IslandEnd>& ends) {
  std::ostringstream out;
  for (size_t r = 0; r < ends.size(); ++r) {
    out << "island " << r << " : best " << ends[r].bestGoodness << " after " << ends[r].created
        << " individuals\n";
  }
  if (!ends.empty()) {
    const size_t best = overallBest(ends);
    out << "overall best : " << ends[best].bestGoodness << " on island " << best << '\n';
  }
  return out.str();
}

int runIslands(IslandRing& ring, const IslandOptions& options) {
  const std::string started = clockText();
  Island island(ring, options);
  if (!island.start()) return kExitCannotStart;
  island.breedAndMeet();
  island.finish();
  report(ring, island, started);
  return kExitNormal;
}

}  // namespace evopic
