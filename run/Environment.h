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
// on exactly as the first would have. The run's own thread does everything
// but a batch's breeding: in a run in batches (setBatch) worker threads
// breed and score the batch's children, reading the population and the
// parameters while nothing changes them, each with a scorer of its own
// (batch.cpp). The run's log goes to the Log it is built with
// (config/log.h), nowhere else.
//
// Every random decision goes through getRandom(), in the order the operators
// and the population rules fix, so a run is determined by its seed; in a run
// in batches each child draws from its own stream instead, and erasure from
// getRandom(), so the run is determined by its seed and its batch.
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
#include "random/mersenne.h"
#include "run/BestFiles.h"
#include "run/Individual.h"
#include "run/Population.h"
#include "run/budget.h"
#include "run/checkpoint.h"
#include "run/observer.h"
#include "run/operators/unit.h"
#include "run/scorer.h"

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

  // Batches (batch.cpp), our extension of the one-at-a-time run. With k above 1
  // each breeding step breeds k children at once from the population as it
  // stands, child n drawing from a stream of its own (random/child_stream.h:
  // the seed and n), on up to threads threads, each with a scorer of its own;
  // the children are then offered, erased after, traced and reported one by
  // one in the order of their numbers. The run depends on the seed and k,
  // never on threads. k 1 is the one-at-a-time run: one child a step, from the
  // run's stream. Stops, budgets and checkpoints come between batches; the
  // terminal condition and breedUntil's bound also end a batch early.
  // REQUIRES: k and threads at least 1, before the first breeding step.
  void setBatch(unsigned k, unsigned threads);
  unsigned batchSize() const { return batch_; }
  unsigned threadCount() const { return threads_; }
  // The children bred in batches so far: the next child's number.
  uint64_t childrenBred() const { return bred_; }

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
  bool insertObject(evopic::Program program);
  // Offers programs in the text form one after the other, as programs read
  // from a seeding file are offered; texts that do not read as a program
  // are dropped. Returns how many were admitted.
  unsigned offerTexts(const std::vector<std::string>& texts);

  // Fitness (fitness.cpp): the program's goodness, with the goodness and
  // distance traces.
  double getGoodness(const evopic::Program& program);

  // Population (run/Population.h holds it; these pass on to it). An
  // individual that becomes the best is measured again for the best files.
  bool insertIndividual(Individual* individual);
  void eraseIndividual() { population_.erase(); }
  unsigned getNumberOfIndividuals() const { return static_cast<unsigned>(population_.size()); }
  Individual* selectIndividual() { return population_.select(); }
  // The text forms of the count best individuals, best first (of equal
  // goodness, the older first); fewer when the population is smaller.
  std::vector<std::string> bestTexts(unsigned count) const { return population_.bestTexts(count); }

  // Breeding step (breeding.cpp): chooses an operator, then applies it.
  void makeNewIndividual();
  // Operator k of the table (run/operators.h) as the breeding step applies
  // it: its parents selected, its child bred, scored and offered. False when
  // it bred nothing.
  bool applyOperator(unsigned k);
  // What the operators breed with in this run: its random stream, its scorer
  // and its traced scoring.
  evopic::operators::Breeding breeding();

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

  // The whole-picture seed (seeding.cpp); the seeds' new points are the
  // insertion operators' (run/operators/insert.cpp).
  evopic::Program newWholePictureProgram() const;
  // The target's colour at a drawn position (background when the cell is
  // empty or the position lies outside the target).
  Color* targetColorAt(const uint32_t* position) const;
  // After count programs were read from the seeding file: warns when file,
  // read on from there, holds more programs (counting stays bounded).
  void warnOfUnreadPrograms(const char* fileName, unsigned count, std::FILE* file);

  // Admission (admission.cpp): the one door through which programs enter
  // the population. offerProgram offers a program of no parent;
  // knownGoodness, when not null, is the goodness of a program known to
  // score so.
  bool offerProgram(evopic::Program program, const double* knownGoodness);
  // A score as admission takes it: the canvas that holds the program's
  // drawing (the run's, or a copy a worker kept), and its RMSE against the
  // target where it was measured (else below 0).
  struct Scored {
    Score score;
    const PicturMatrix* canvas = nullptr;
    double rmse = -1;
  };
  // Scores child unless its goodness is known, numbers it and admits it
  // unless it is a duplicate, with the insert and counter traces; erasure
  // is the breeding step's. scored, when not null, is the score a worker of
  // a batch gave the child (its traces written with it), taken in place of
  // scoring it here.
  bool offerChild(evopic::operators::Child child, const Scored* scored = nullptr);
  // insertIndividual with the score the program was just given (fresh), or
  // null when it was not measured.
  bool insertMeasured(Individual* individual, const Scored* fresh);
  // insertIndividual past its duplicate test; fresh as for insertMeasured.
  void admit(Individual* individual, const Scored* fresh);
  // A new best was admitted: its best files, its RMSE, the observer. It is
  // scored again where fresh is null.
  void newBest(const Individual& individual, const Scored* fresh);
  // Whether a new best's whole drawing is read: by an observer that shows
  // pictures, or for its RMSE.
  bool bestDrawingRead() const {
    return (observer_ != nullptr && observer_->wantsPicture()) || rmseStop_ >= 0 || rmseMeasured_;
  }

  // Scoring (fitness.cpp): every child the run breeds is scored here, on
  // scorer, with its goodness and distance traces to log: its program, and
  // the parent it was made from (null for a program of no parent).
  Score scoreChild(Scorer& scorer, Log& log, const evopic::Program& program,
                   const Individual* parent) const;
  // Scores program as getGoodness does, with its traces.
  Score measure(const evopic::Program& program);

  // Periodic checkpoints (resume.cpp).
  void checkpointIfDue();

  // What one breeding step does before its children are scored, from a
  // stream of draws: the run's own, or a batch child's (breeding.cpp).
  // chooseOperators makes the one draw against the cumulated operator
  // weights and calls apply with each operator it chooses, after its trace
  // line to log. selectParents draws operator k's parents (null where the
  // population is empty), every one before any is looked at; false where one
  // is missing.
  void chooseOperators(const evopic::operators::Draws& draws, Log& log,
                       const std::function<void(unsigned)>& apply) const;
  bool selectParents(unsigned k, const evopic::operators::Draws& draws,
                     const Individual* parents[2]) const;
  // getRandom as an operator's stream.
  evopic::operators::Draws ownDraws() const;

  // One batch (batch.cpp): its children bred and scored on the workers, then
  // offered in order, each followed by erasure, until the batch is done, the
  // run reaches its terminal condition or creationCounter reaches created.
  struct BatchChild;
  void breedBatch(unsigned created);
  // Breeds child number on a worker, with its scorer, into *child; reads the
  // population and changes nothing of the run.
  void breedChild(uint64_t number, Scorer& scorer, BatchChild* child) const;

  // The run's state that its future depends on.
  Log& log_;
  Parameter parameters_;
  unsigned creationCounter = 0;
  mutable TRandomMersenne random;
  uint32_t seed_ = 0;
  mutable std::deque<long double> scripted_;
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

  // Batches: their size, the threads that breed them, the children bred so
  // far, and a scorer for each thread.
  unsigned batch_ = 1;
  unsigned threads_ = 1;
  uint64_t bred_ = 0;
  std::vector<std::unique_ptr<Scorer>> workerScorers_;

  // Periodic checkpoints.
  std::string checkpointPath_;
  double checkpointSeconds_ = 0;
  std::chrono::steady_clock::time_point nextCheckpoint_;
  bool warnedCheckpoint_ = false;
  std::function<void(unsigned)> checkpointWritten_;
};

// Scores program on scorer as the run scores it, with the goodness and
// distance traces that parameters switch on written to log (fitness.cpp).
Score scoreTraced(Log& log, const Parameter& parameters, Scorer& scorer,
                  const evopic::Program& program);

// Writes the local date and time to log as D.M.YYYY   h:m:s (no padding, no
// line end).
void printTime(Log& log);
// The text printTime writes for the broken-down time t.
std::string formatTime(const std::tm& t);
// x * bits / (2^32 - 1) in extended precision, rounded to double: the draw of
// getRandom for the generator's 32 bits, so bits 2^32 - 1 gives x itself.
long double scaleRandomBits(long double x, uint32_t bits);
