#include "app/islands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/history.h"
#include "app/island_set.h"
#include "app/live_view.h"
#ifdef EVOPIC_HAVE_LIVE_SERVER
#include "live/live_server.h"
#endif
#include "app/progress.h"
#include "app/run_setup.h"
#include "config/exit_status.h"
#include "config/parameter.h"
#include "config/parameter_table.h"
#include "live/live_page.h"
#include "picture/atomic_file.h"
#include "picture/named_file.h"
#include "run/Environment.h"
#include "run/budget.h"
#include "run/checkpoint.h"

namespace evopic {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLogName = "log.txt";
constexpr const char* kBestFolder = "island-best";
constexpr const char* kUsage =
    "usage: mpirun -np K evopic-islands PARAMFILE [--migrate-every N] [--migrants M] "
    "[--max-seconds S] [--progress] [--checkpoint] [--checkpoint-every S] [--resume] "
    "[--threads N] [--batch K] [--history FILE] [--serve [ADDR:]PORT]";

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

// The islands' own files (the set file, their checkpoints, and the best
// files copied into island-best/) are read whole as far as a checkpoint may
// go; false when one cannot be read (it is missing or a folder) or is
// larger. The callers say what could not be read.
bool readIslandFile(const std::string& path, std::string* content) {
  std::string why;
  return readWholeFile(path, checkpointReadLimits(), content, &why);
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

// Island 0, once every island has written its part of a checkpoint set
// (each mark: written, log length, admitted, offered, checksum): names the
// set in the set file. False when some part or the set file is missing.
bool nameSet(const std::vector<std::vector<std::string>>& marks, const IslandOptions& options,
             unsigned setNumber) {
  IslandSet set;
  set.migrateEvery = options.migrateEvery;
  set.migrants = options.migrants;
  set.set = setNumber;
  for (const std::vector<std::string>& island : marks) {
    std::istringstream in(island[0]);
    int written = 0;
    IslandMark mark;
    if (!(in >> written >> mark.logBytes >> mark.admitted >> mark.offered >> mark.checksum) ||
        written != 1) {
      return false;
    }
    set.islands.push_back(mark);
  }
  return replaceFile(kIslandSetFile, formatIslandSet(set));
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
  std::string serve();
  std::vector<int64_t> shareSet(std::string* error);
  std::string readCheckpointOfSet(const std::vector<int64_t>& shared, RunState* state);
  std::string takeBack(const std::vector<int64_t>& shared, const RunState& state);
  bool agreeToStart(const std::string& error);
  bool meet();
  void offerMigrants(bool over);
  bool checkpointDue();
  void writeCheckpointSet();
  void scheduleCheckpoint();

  IslandRing& ring_;
  const IslandOptions& options_;
  std::string folder_;
  RunBudget budget_;
  std::ofstream log_;
  std::ostringstream pending_;  // a resumed island's output until it goes on
  std::streambuf* standardOutput_ = nullptr;
  // The run's log: standard output, which the island points at its log file
  // (or at pending_ while a resumed island has not gone on yet).
  Log runLog_{std::cout};
  Parameter parameters_;
  std::unique_ptr<Environment> run_;
  std::unique_ptr<RunProgress> progress_;
  std::unique_ptr<LiveView> live_;          // island 0's, with --serve
  std::unique_ptr<HistoryWriter> history_;  // when asked for
  // The island starts its history, or goes on with it; why it cannot, or
  // empty.
  std::string openHistory();
  IslandEnd end_;
  bool timeUp_ = false;
  int64_t admitted_ = 0, offered_ = 0;  // migrants so far, this island's
  // The set the last whole checkpoint set is in (-1: none yet); the next
  // goes into the other.
  int lastSet_ = -1;
  std::chrono::steady_clock::time_point nextCheckpoint_;
  bool warnedCheckpoint_ = false;
};

// The folder and log first, so that the parameter file's line goes to the
// log as it goes to a plain run's standard output.
std::string Island::prepare(uint32_t* seed) {
  std::error_code ignored;
  fs::create_directories(folder_, ignored);
  // A resumed island keeps its log as it is until its checkpoint is taken
  // back; what the run prints meanwhile, the log already holds.
  if (!options_.resume) log_.open(fs::path(folder_) / kLogName, std::ios::trunc);
  // Every island takes part in sharing the second, whatever went wrong.
  const uint32_t second = ring_.shareSecond(static_cast<uint32_t>(std::time(nullptr)));
  *seed = second + static_cast<uint32_t>(ring_.rank());
  if (!options_.resume && !log_) return "cannot write the log " + folder_ + "/" + kLogName;
  std::streambuf* output = options_.resume ? static_cast<std::streambuf*>(pending_.rdbuf())
                                           : static_cast<std::streambuf*>(log_.rdbuf());
  standardOutput_ = std::cout.rdbuf(output);
  std::string error;
  if (!readRunParameters(options_.parameterFile.c_str(), &parameters_, runLog_, &error)) {
    return error;
  }
  // A seed the parameter file sets takes the start second's place.
  if (parameters_.seed() != 0) *seed = parameters_.seed() + static_cast<uint32_t>(ring_.rank());
  return checkBestNames(parameters_, folder_);
}

// Island 0 shows every island's best picture, and its own figures.
std::string Island::serve() {
  std::vector<std::string> captions, files;
  for (int r = 0; r < ring_.size(); ++r) {
    captions.push_back("island " + std::to_string(r));
    files.push_back((fs::path(islandFolder(r)) / parameters_.bestPictureFile()).string());
  }
  live_ = std::make_unique<LiveView>();
  std::string error;
  std::error_code noFolder;
  const std::string title =
      liveTitle(parameters_.targetPictureFile(), fs::current_path(noFolder).string());
  if (!live_->start(options_.serveHost, options_.servePort, title, parameters_.targetPictureFile(),
                    captions, files, &error)) {
    live_.reset();
    return error;
  }
  const LiveAddressNote where = live_->address();
  std::cerr << "evopic-islands: the islands are shown live at " << where.urlAndAside() << std::endl;
  if (!where.warning.empty()) std::cerr << "evopic-islands: " << where.warning << std::endl;
  return "";
}

bool Island::start() {
  uint32_t seed = 0;
  std::string error = prepare(&seed);
  if (error.empty()) {
    run_ = std::make_unique<Environment>(parameters_, static_cast<int32_t>(seed), runLog_);
    run_->setOutputFolder(folder_);
    run_->setBatch(options_.batch > 0 ? options_.batch : defaultBatch(options_.threads),
                   options_.threads);
    if (!run_->targetLoaded()) error = run_->targetError();
  }
  if (error.empty() && ring_.rank() == 0 && !options_.serveHost.empty()) error = serve();
  if (!options_.resume) {
    if (error.empty()) error = openHistory();
    return agreeToStart(error);
  }
  // Every island takes part in each step of going on, whatever went wrong
  // before: first each checks what it would go on from, and only when all
  // can does any take its checkpoint back and cut its files.
  const std::vector<int64_t> shared = shareSet(&error);
  RunState state;
  if (error.empty() && shared[0] == 1) error = readCheckpointOfSet(shared, &state);
  if (!agreeToStart(error)) return false;
  error = takeBack(shared, state);
  if (error.empty()) error = openHistory();
  return agreeToStart(error);
}

std::string Island::openHistory() {
  if (options_.history.empty()) return "";
  history_ =
      std::make_unique<HistoryWriter>(historyOfIsland(options_.history, ring_.rank()), nullptr);
  std::string error;
  const bool opened = options_.resume ? history_->resumeAfter(run_->getCreationCounter(), &error)
                                      : history_->startNew(&error);
  return opened ? "" : error;
}

// The shared numbers of a resume: whether the set could be read, its set,
// then four numbers an island (log length, migrants admitted and offered,
// the checksum its checkpoint must have).
std::vector<int64_t> sharedNumbers(size_t islands) {
  return std::vector<int64_t>(2 + 4 * islands, 0);
}

// Island 0's part: reads the set file into the shared numbers; why the
// islands cannot go on from it, or empty.
std::string readSetFile(const IslandOptions& options, std::vector<int64_t>* shared) {
  const size_t islands = (shared->size() - 2) / 4;
  const std::string named = std::string("cannot resume from ") + kIslandSetFile + ": ";
  std::string bytes, why;
  IslandSet set;
  if (!readIslandFile(kIslandSetFile, &bytes)) {
    return std::string("cannot resume: ") + kIslandSetFile +
           " cannot be opened (the islands write it with --checkpoint)";
  }
  if (!parseIslandSet(bytes, &set, &why)) return named + "it is " + why;
  if (set.islands.size() != islands) {
    const std::string count = std::to_string(set.islands.size());
    return named + "it was written by " + count + " islands; start as many (mpirun -np " + count +
           ")";
  }
  if (set.migrateEvery != options.migrateEvery || set.migrants != options.migrants) {
    return named + "it was written with --migrate-every " + std::to_string(set.migrateEvery) +
           " --migrants " + std::to_string(set.migrants) + "; resume with the same";
  }
  (*shared)[0] = 1;
  (*shared)[1] = set.set;
  for (size_t r = 0; r < islands; ++r) {
    const IslandMark& mark = set.islands[r];
    int64_t* entry = &(*shared)[2 + 4 * r];
    entry[0] = mark.logBytes;
    entry[1] = mark.admitted;
    entry[2] = mark.offered;
    uint64_t checksum = 0;
    checksumValue(mark.checksum, &checksum);
    entry[3] = static_cast<int64_t>(checksum);
  }
  return "";
}

// Island 0 reads the set file and tells every island its set and its mark.
std::vector<int64_t> Island::shareSet(std::string* error) {
  std::vector<int64_t> shared = sharedNumbers(static_cast<size_t>(ring_.size()));
  if (ring_.rank() == 0) {
    const std::string why = readSetFile(options_, &shared);
    if (error->empty()) *error = why;
  }
  return ring_.sum(shared);
}

// This island's mark in the shared numbers.
const int64_t* markOf(const std::vector<int64_t>& shared, int rank) {
  return &shared[2 + 4 * static_cast<size_t>(rank)];
}

// Reads this island's checkpoint of the set and checks it against the set
// file's mark and the parameters.
std::string Island::readCheckpointOfSet(const std::vector<int64_t>& shared, RunState* state) {
  const std::string file = islandCheckpointFile(ring_.rank(), static_cast<unsigned>(shared[1]));
  std::string bytes, err;
  if (!readIslandFile(file, &bytes)) return "cannot resume from " + file + ": it cannot be opened";
  if (!parseCheckpoint(bytes, state, &err)) return "cannot resume from " + file + ": it is " + err;
  if (checksumOf(bytes) != checksumDigits(static_cast<uint64_t>(markOf(shared, ring_.rank())[3]))) {
    return "cannot resume from " + file + ": it is not the checkpoint " + kIslandSetFile +
           " names (it was written at another meeting)";
  }
  Parameter saved;
  saved.fromBytes(state->parameters.data(), static_cast<unsigned>(state->parameters.size()));
  const std::string difference = parameterDifference(parameters_, saved);
  if (!difference.empty()) {
    return "cannot resume from " + file + ": it was made with other parameters (" + difference +
           " differs)";
  }
  return "";
}

// Takes the checkpoint back and cuts the log back to its length at the
// checkpoint; the island then writes its log again from there.
std::string Island::takeBack(const std::vector<int64_t>& shared, const RunState& state) {
  std::string err;
  if (!run_->restoreState(state, &err)) return "cannot resume: " + err;
  const int64_t* mark = markOf(shared, ring_.rank());
  const fs::path log = fs::path(folder_) / kLogName;
  if (::truncate(log.c_str(), mark[0]) != 0) {
    return "cannot cut the log " + log.string() + " back to its length at the checkpoint";
  }
  log_.open(log, std::ios::app);
  if (!log_) return "cannot write the log " + log.string();
  std::cout.rdbuf(log_.rdbuf());
  admitted_ = mark[1];
  offered_ = mark[2];
  lastSet_ = static_cast<int>(shared[1]);
  return "";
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
  if (shown) progress_->showRmse(run_.get());
  if (live_) live_->follow(run_.get(), progress_.get());
  run_->setObserver(progress_.get());
  if (history_) {
    history_->passTo(progress_.get());
    run_->measureBestRmse();
    run_->setObserver(history_.get());
  }
  if (!options_.resume) run_->init();
  progress_->breedingStarts();
  scheduleCheckpoint();
  do {
    const uint64_t next = uint64_t{run_->getCreationCounter()} + options_.migrateEvery;
    run_->breedUntil(static_cast<unsigned>(std::min<uint64_t>(next, UINT32_MAX - 1)));
  } while (meet());
  // An island stopped by the others' decision may still hold a new best in
  // memory.
  run_->writeBestFiles();
  if (history_) history_->finish();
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
  if (options_.checkpoint && ring_.sum({checkpointDue() ? 1 : 0})[0] > 0) writeCheckpointSet();
  return true;
}

void Island::scheduleCheckpoint() {
  nextCheckpoint_ = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(options_.checkpointSeconds));
}

bool Island::checkpointDue() {
  return options_.checkpointSeconds == 0 || std::chrono::steady_clock::now() >= nextCheckpoint_;
}

// Each island writes its checkpoint into the set the last whole set is not
// in; island 0 names the new set once every island has written its part.
// A set that cannot be written whole is warned of once, and the islands go
// on with the last whole set named.
void Island::writeCheckpointSet() {
  const unsigned set = lastSet_ == 0 ? 1 : 0;
  const std::string file = islandCheckpointFile(ring_.rank(), set);
  const std::string bytes = formatCheckpoint(run_->saveState());
  bool written = replaceFile(file, bytes);
  std::cout << std::flush;
  struct stat status {};
  written = written && ::stat((fs::path(folder_) / kLogName).c_str(), &status) == 0;
  std::ostringstream mark;
  mark << (written ? 1 : 0) << ' ' << static_cast<int64_t>(status.st_size) << ' ' << admitted_
       << ' ' << offered_ << ' ' << checksumOf(bytes);
  const std::vector<std::vector<std::string>> marks = ring_.gather({mark.str()});
  bool named = false;
  if (ring_.rank() == 0) named = nameSet(marks, options_, set);
  if (ring_.sum({named ? 1 : 0})[0] > 0) {
    lastSet_ = static_cast<int>(set);
  } else if (ring_.rank() == 0 && !warnedCheckpoint_) {
    std::cerr << "evopic-islands: island 0: cannot write the checkpoint set " << set
              << "; the islands go on\n";
    warnedCheckpoint_ = true;
  }
  scheduleCheckpoint();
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
    if (live_) live_->finish(*run_);
    live_.reset();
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
    if (*p.bestPictureFile() == '\0' ||
        !readIslandFile(folder + "/" + p.bestPictureFile(), &picture)) {
      picture.clear();
    }
    if (*p.bestProgramFile() != '\0') readIslandFile(folder + "/" + p.bestProgramFile(), &programs);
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
  app.set_version_flag("--version", std::string("evopic-islands ") + EVOPIC_VERSION);
  app.footer("Example: mpirun -np 4 evopic-islands run.par --max-seconds 600 --progress");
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
  app.add_option("--threads", options->threads,
                 "each island breeds on N threads, in batches (so that each machine of the run "
                 "uses all its cores)")
      ->check(CLI::Range(1u, evopic::kMostThreads))
      ->capture_default_str();
  app.add_option(
         "--batch", options->batch,
         "each island breeds K children at a time from its population as it stands "
         "(default: 1 on one thread, else 4 a thread, at most 32); the run depends on K, not on "
         "--threads")
      ->check(CLI::Range(1u, evopic::kMostBatch));
  app.add_flag("--checkpoint", options->checkpoint,
               "write every island's checkpoint at a meeting every 600 seconds, named in "
               "islands.checkpoint");
  app.add_option("--checkpoint-every", options->checkpointSeconds,
                 "write the checkpoints at the first meeting after each S seconds instead (0: at "
                 "every meeting); implies --checkpoint")
      ->check(CLI::NonNegativeNumber);
  app.add_flag("--resume", options->resume,
               "go on from the checkpoint set islands.checkpoint names, as the islands would "
               "have gone on");
  app.add_option("--history", options->history,
                 "each island keeps a time-lapse of its new bests, as evopic --history does: "
                 "island 0 in FILE, island r in FILE-r");
  std::string serve;
  CLI::Option* served = app.add_option(
      "--serve", serve,
      "island 0 shows every island live in a browser at http://ADDR:PORT/ (ADDR 127.0.0.1 "
      "unless given; PORT 0 picks a free one)");
  app.add_flag("--progress", options->progress,
               "island 0 shows its progress line on standard error (mpirun gives the islands "
               "no terminal)");
  try {
    app.parse(argc, argv);
    if (app.count("--checkpoint-every") > 0) options->checkpoint = true;
    if (served->count() > 0) {
      std::string why;
#ifdef EVOPIC_HAVE_LIVE_SERVER
      LiveServer::parseAddress(serve, &options->serveHost, &options->servePort, &why);
#else
      why = "--serve is not available: evopic-islands was built without cpp-httplib";
#endif
      if (!why.empty()) throw CLI::ValidationError(why);
    }
  } catch (const CLI::CallForVersion& e) {
    options->help = true;
    *error = std::string(e.what()) + "\n";
    return true;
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

std::string islandCheckpointFile(int rank, unsigned set) {
  return islandFolder(rank) + "/checkpoint-" + std::to_string(set);
}

int runIslands(IslandRing& ring, const IslandOptions& options) {
  const std::string started = clockText();
  Island island(ring, options);
  if (!island.start()) return kExitFailed;
  island.breedAndMeet();
  island.finish();
  report(ring, island, started);
  return kExitNormal;
}

}  // namespace evopic
