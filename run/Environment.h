// Environment: one evolution run. It owns its copy of the parameters, the
// random source, the creation counter, the target picture (in its Scorer),
// the population (run/Population.h: the individuals and through them every
// picture program, the running sums, the elite) and the best files
// (run/BestFiles.h). It keeps the loop and its stop conditions, and passes
// the population's operations on to its Population.
//
// Lifecycle: constructed (start line logged, target loaded, counters zero) ->
// start(): init() once, then breeding steps (makeNewIndividual, eraseIndividual)
// until reachTerminalCondition() -> destroyed (end lines logged, population
// freed). A caller that meets other runs between steps calls init() and then
// breedUntil() in stretches instead of start(). A run broken off at a step
// boundary (budget, stop flag) can be saved (saveState) and taken over by a
// new run (restoreState, then resume() in place of start()), which then goes
// on exactly as the first would have. Single-threaded. The run's log goes to
// the Log it is built with (config/log.h), nowhere else.
//
// Every random decision goes through getRandom(), in the order the operators
// and the population rules fix, so a run is determined by its seed.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/log.h"
#include "config/parameter.h"
#include "picture/PicturMatrix.h"
#include "program/PicturObject.h"
#include "random/mersenne.h"
#include "run/BestFiles.h"
#include "run/Individual.h"
#include "run/Population.h"
#include "run/budget.h"
#include "run/checkpoint.h"
#include "run/observer.h"
#include "run/scorer.h"

class Point;

class Environment {
 public:
  // Every constructor writes the run's log to log from its first line on;
  // log must outlive the run (the destructor writes the end lines).
  //
  // Seeds from the clock (seconds), loads "standart.bmp", time factor 10.
  explicit Environment(Log& log);
  // Seeds from the parameters' seed, or from the clock (seconds) when that
  // is 0, and loads the parameters' target.
  Environment(const Parameter& parameters, Log& log);
  // The same as above with a given seed (tests, and the islands, each of
  // which is seeded from the start second plus its number).
  Environment(const Parameter& parameters, int32_t seed, Log& log);
  ~Environment();
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  // Lifecycle and main loop (Environment.cpp).
  void start();
  // Breeding steps, as start() makes them after init(), until the run is
  // over (canBreed() false, or the budget spent) or creationCounter has
  // reached created; UINT32_MAX sets no such bound.
  void breedUntil(unsigned created);
  // Whether another breeding step may follow: the terminal condition does
  // not hold, and there is a parent and an operator to breed with.
  bool canBreed() const;
  // The observer, when not null, hears of every breeding step and every
  // warning from now on; it must outlive the run or be replaced first.
  void setObserver(RunObserver* observer) { observer_ = observer; }
  bool reachTerminalCondition() const;
  // A uniform draw on [0, x], both ends reachable.
  long double getRandom(long double x) const;
  // A whole draw of n: getRandom(n) truncated toward zero, so 0 to n - 1
  // evenly and n itself only at the generator's maximum.
  unsigned wholeDraw(double n) const;
  bool setParameter(const Parameter& parameters);
  Parameter getParameter() const;
  // Bounds the breeding by time as well: start() also ends, as a normal end,
  // at the first step boundary past a limit of the budget.
  void setBudget(const RunBudget& budget) { budget_ = budget; }
  // Whether the last start() ended because its budget ran out.
  bool endedByBudget() const { return endedByBudget_; }
  // Best files with a relative name are written under folder (which must
  // exist) instead of the current folder; empty, the default, for the
  // current folder.
  void setOutputFolder(const std::string& folder) { bestFiles_.setOutputFolder(folder); }
  // Also ends start(), as a normal end, at the first step boundary after a
  // new best whose drawn picture has an RMSE against the target (0..255
  // levels, picture/quality.h) of at most rmse. Only new bests are measured,
  // and only when a stop is set; a negative rmse sets none.
  void setRmseStop(double rmse) { rmseStop_ = rmse; }
  // Whether the last start() ended at the RMSE stop, and the RMSE of the
  // newest measured best (negative before the first).
  bool endedByRmse() const { return endedByRmse_; }
  double bestRmse() const { return bestRmse_; }
  // Measures every new best's RMSE even without a stop, for a display.
  void measureBestRmse() { rmseMeasured_ = true; }
  // The RMSE of a flat picture in the target's mean colour: the scale a
  // best's RMSE is read against.
  double flatRmse() const;
  // The greatness (size) of the newest best; 0 before the first.
  unsigned bestGreatness() const { return bestGreatness_; }
  // The run also ends at the first step boundary at which *flag is not 0
  // (a signal handler sets it); the flag must outlive the run.
  void setStopFlag(const volatile std::sig_atomic_t* flag) { stopFlag_ = flag; }
  // Whether the last start() or resume() ended because the flag was set.
  bool endedByStop() const { return endedByStop_; }
  // Whether best files were to be written since the run was built and none
  // of them could be: nothing of the run's progress is saved.
  bool lostEveryBest() const { return bestFiles_.lostEveryBest(); }
  // Writes the new bests that wait in memory (best files are written at
  // most once every kBestFileSeconds while the run breeds). start(),
  // resume() and breedUntil() do it themselves where the run ends or breaks
  // off, and saveState() before it measures the files. True when the newest
  // best is on disk in every best file named.
  bool writeBestFiles() { return bestFiles_.writeNow(); }
  // After writeBestFiles(): for each best file that does not hold the newest
  // best, which best it holds and why; empty when all do.
  std::vector<std::string> unwrittenBests() const { return bestFiles_.unwrittenBests(); }
  // The longest a new best waits before its files are written; 0 writes each
  // at once (tests).
  void setBestFileInterval(double seconds) { bestFiles_.setInterval(seconds); }
  // Whether the flag was set while the seeding file was read, which then
  // stopped: the first population is not whole, and the run bred nothing.
  bool seedingBrokenOff() const { return seedingBrokenOff_; }
  // Writes a checkpoint to path at the first step boundary after each
  // everySeconds from now on; one that cannot be written is warned of, once,
  // and the run goes on.
  void setCheckpoints(const std::string& path, double everySeconds);
  // Calls written, when set, after each periodic checkpoint that was
  // written, with the count of individuals created so far (what the
  // program entry records beside it).
  void setCheckpointWritten(std::function<void(unsigned created)> written) {
    checkpointWritten_ = std::move(written);
  }

  // Checkpoints (resume.cpp). The whole state the run's future depends on,
  // after the best files are written (a checkpoint records the best-program
  // file's length).
  evopic::RunState saveState();
  // Writes saveState() to path; false, with a warning, when it cannot.
  bool writeCheckpoint(const std::string& path);
  // Takes over a saved state. REQUIRES: a run just constructed, not started.
  // False, with *err naming the difference or the damage, when the state
  // was made with other parameters or holds what no run can hold; the run
  // is then left as constructed.
  bool restoreState(const evopic::RunState& state, std::string* err);
  // Goes on breeding from a restored state (start() without init()).
  void resume();

  // Initial population and seeding file (seeding.cpp).
  void init();
  // Reads up to count programs from a seeding file; false, with *err set
  // (the file and the system's reason), when it cannot be opened or is a
  // folder. Warns when the file holds more programs than count.
  bool load(const char* fileName, unsigned count, std::string* err);
  bool insertObject(PicturObject* program);
  // Offers programs in the text form one after the other, as programs read
  // from a seeding file are offered; texts that do not read as a program
  // are dropped. Returns how many were admitted.
  unsigned offerTexts(const std::vector<std::string>& texts);

  // Fitness (fitness.cpp): the program's goodness, with the goodness and
  // distance traces.
  double getGoodness(PicturObject* program);
  // The same for a program as the run holds it.
  double getGoodness(const evopic::Program& program);

  // Population (run/Population.h holds it; these pass on to it). An
  // individual that becomes the best is measured again for the best files.
  bool insertIndividual(Individual* individual);
  void eraseIndividual() {
    lastSelected_ = nullptr;
    population_.erase();
  }
  unsigned getNumberOfIndividuals() const { return static_cast<unsigned>(population_.size()); }
  // The one selected last is taken as the parent of the next program
  // offered, to score it by difference.
  Individual* selectIndividual() {
    Individual* selected = population_.select();
    lastSelected_ = selected;
    return selected;
  }
  // The text forms of the count best individuals, best first (of equal
  // goodness, the older first); fewer when the population is smaller.
  std::vector<std::string> bestTexts(unsigned count) const { return population_.bestTexts(count); }

  // Breeding step (breeding.cpp).
  void makeNewIndividual();

  // Operators (operators_*.cpp); run/operators.h names and describes them.
  void Operation0();
  void Operation1();
  void Operation2();
  void Operation3();
  void Operation4();
  void Operation5();
  void Operation6();
  void Operation7();
  void Operation8();
  void Operation9();
  void Operation10();
  void Operation11();
  void Operation12();
  void Operation13();
  void Operation14();
  void Operation15();
  void Operation16();
  void Operation17();
  void Operation18();
  // Crossover's choice of a part of a donor held as a tree; the run uses the
  // flat overloads below, which give the same weights and the same part.
  PicturObject* selectPartObject(PicturObject* program);
  // The weights selectPartObject draws from: [0] the whole program's
  // goodness, [i] that of the part at object point i (0 where none).
  std::vector<double> weighParts(PicturObject* program);
  // The weights of selectPartObject for parts 1 to n, all at once from one
  // walk of the program's time need and one of its drawing; false, and the
  // weights untouched, where the parts must be copied and scored one by one:
  // a program with loops whose time need is above the limit, or whose slots
  // refer to variables outside their scope (part_weights.cpp).
  bool weighPartsAtOnce(const PicturObject& program, std::vector<double>* weights) const;
  // The same three on the flat program, with no tree made: the same
  // weights, the same draw, and the part as its own program; nullopt where
  // the draw names no part (flat_part_weights.cpp).
  std::optional<evopic::Program> selectPartObject(const evopic::Program& program);
  std::vector<double> weighParts(const evopic::Program& program);
  bool weighPartsAtOnce(const evopic::Program& program, std::vector<double>* weights) const;

  // Read access for the program entry, tools and tests.
  const Parameter& parameters() const { return parameters_; }
  const PicturMatrix& getTarget() const { return scorer_.target(); }
  const Scorer& scorer() const { return scorer_; }
  bool targetLoaded() const { return targetLoaded_; }
  // Why the target could not be read; empty when it was.
  const std::string& targetError() const { return targetError_; }
  const Population& population() const { return population_; }
  const std::vector<Individual*>& getPopulation() const { return population_.individuals(); }
  long double getGoodnessSum() const { return population_.goodnessSum(); }
  long double getInverseGoodnessSum() const { return population_.inverseGoodnessSum(); }
  double getBestGoodness() const { return population_.bestGoodness(); }
  unsigned getCreationCounter() const { return creationCounter; }
  unsigned getTimeLimit() const { return scorer_.timeLimit(); }
  // The seed of the random source: the start time in seconds for a run
  // seeded from the clock.
  uint32_t getSeed() const { return seed_; }
  const std::vector<double>& getEliteList() const { return population_.eliteList(); }

  // Test seam: while fractions are queued, getRandom(x) returns x * f for the
  // next queued f instead of drawing from the generator.
  void scriptDraws(std::deque<long double> fractions) const { scripted_ = std::move(fractions); }

 private:
  // Construction (Environment.cpp).
  void construct(int32_t seed, const char* targetFile, unsigned timeFactor, bool raisePopulation);
  // Hands the parameters' fitness weights to the scorer.
  void useFitnessWeights();
  void warn(const std::string& text) const;

  // The loop (Environment.cpp): breeding steps until the end, a budget or a
  // stop, and whether the run ends at this step boundary without reaching
  // its end.
  void breed();
  bool breaksOffHere();

  // Seeds and new points (seeding.cpp). The draws come in the order the
  // seeding and the insertion operators fix: colour components first, then
  // coordinates.
  Point* newRandomPoint() const;
  Point* newTargetColouredPoint() const;
  // The same points made straight as one-element programs, for the insertion
  // operators: the same draws in the same order.
  evopic::Program newRandomPointProgram() const;
  evopic::Program newTargetColouredPointProgram() const;
  PicturObject* newWholePictureProgram() const;
  // The target's colour at a drawn position (background when the cell is
  // empty or the position lies outside the target).
  Color* targetColorAt(const uint32_t* position) const;
  // After count programs were read from the seeding file: warns when file,
  // read on from there, holds more programs (counting stays bounded).
  void warnOfUnreadPrograms(const char* fileName, unsigned count, std::FILE* file);

  // Admission (seeding.cpp, Environment.cpp). insertObject for a program
  // whose goodness is known already (a copy that no edit changed scores as
  // its parent did), or null to score it.
  bool offer(PicturObject* program, const double* knownGoodness);
  // The same for an edited copy of parent: changed false when every edit on
  // it failed or did nothing.
  bool offerCopy(PicturObject* copy, bool changed, const Individual& parent) {
    const double goodness = parent.goodness;
    return offer(copy, changed ? nullptr : &goodness);
  }
  // offer for a program as an array.
  bool offerProgram(evopic::Program program, const double* knownGoodness);
  bool offerCopy(evopic::Program copy, bool changed, const Individual& parent) {
    const double goodness = parent.goodness;
    return offerProgram(std::move(copy), changed ? nullptr : &goodness);
  }
  // insertIndividual with the score the program was just given (fresh, with
  // its drawing still on the canvas), or null when it was not measured.
  bool insertMeasured(Individual* individual, const Score* fresh);
  // insertIndividual past its duplicate test; fresh as for insertMeasured.
  void admit(Individual* individual, const Score* fresh);
  // A new best was admitted: its best files, its RMSE, the observer.
  void newBest(const Individual& individual, const Score* fresh);
  // Measures a new best's drawing against the RMSE stop.
  void measureBestRmse(const Score& score);
  // Scores program as getGoodness does, with its traces (fitness.cpp).
  Score measure(const PicturObject& program);
  // The same for an array.
  Score measure(const evopic::Program& program);
  // The same for a program offered for admission: scored with the
  // individual selected last as its parent (by difference where it can be),
  // with the drawing it keeps.
  Score measureOffered(const evopic::Program& program);

  // Operators 0/1, 2/3 and 17/18: each pair is one of these, with the new
  // element first or second in its join (operators_insert.cpp). graftIntoCopy
  // joins part with a copy of host's program at a drawn object number, or
  // under a new Conc at the top, and offers the result.
  void graftIntoCopy(const evopic::Program& part, const Individual& host, bool partFirst);
  // Operators 9/10: program wrapped in a new Area/Function (kind) with the
  // one list vector given, whose variable replaces value valueNumber; offers
  // the result.
  void wrapInNew(evopic::Program program, evopic::NodeKind kind, const evopic::Slot* slots,
                 uint32_t count, unsigned valueNumber);
  void insertRandomPoint(bool pointFirst);
  void graftPart(bool partFirst);
  void insertTargetPoint(bool pointFirst);

  // Periodic checkpoints (resume.cpp).
  void checkpointIfDue();

  // The run's state that its future depends on.
  Log& log_;
  Parameter parameters_;
  unsigned creationCounter = 0;
  mutable TRandomMersenne random;
  uint32_t seed_ = 0;
  mutable std::deque<long double> scripted_;
  // The individual selected last, until an erasure: the parent a program
  // offered is scored against.
  const Individual* lastSelected_ = nullptr;
  // The individuals, the sums, the best goodness and the elite list.
  Population population_{parameters_, log_, [this](long double x) { return getRandom(x); }};
  // The target, the canvas every evaluation draws on, the time limit and
  // the fitness weights.
  Scorer scorer_;
  BestFiles bestFiles_{parameters_, [this](const std::string& text) { warn(text); },
                       [this](const evopic::Program& program) -> const PicturMatrix* {
                         return scorer_.score(program).drawn ? &scorer_.canvas() : nullptr;
                       }};
  bool targetLoaded_ = false;
  std::string targetError_;

  // What the run reports and where it stops besides its terminal condition.
  RunObserver* observer_ = nullptr;
  RunBudget budget_;
  double rmseStop_ = -1;
  double bestRmse_ = -1;
  bool rmseMeasured_ = false;
  unsigned bestGreatness_ = 0;
  const volatile std::sig_atomic_t* stopFlag_ = nullptr;
  bool endedByBudget_ = false;
  bool endedByRmse_ = false;
  bool endedByStop_ = false;
  bool seedingBrokenOff_ = false;

  // Periodic checkpoints.
  std::string checkpointPath_;
  double checkpointSeconds_ = 0;
  std::chrono::steady_clock::time_point nextCheckpoint_;
  bool warnedCheckpoint_ = false;
  std::function<void(unsigned)> checkpointWritten_;
};

// Writes the local date and time to log as D.M.YYYY   h:m:s (no padding, no
// line end).
void printTime(Log& log);
// The text printTime writes for the broken-down time t.
std::string formatTime(const std::tm& t);
// x * bits / (2^32 - 1) in extended precision, rounded to double: the draw of
// getRandom for the generator's 32 bits, so bits 2^32 - 1 gives x itself.
long double scaleRandomBits(long double x, uint32_t bits);
