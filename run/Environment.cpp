#include "run/Environment.h"

#include <cstdint>
#include <ctime>
#include <ostream>
#include <sstream>

#include "picture/quality.h"
#include "vector/numeric.h"

namespace {

// Seconds of the calendar clock, taken modulo 2^32 as the generator's seed.
// The run without parameters allows less drawing per cell.
constexpr unsigned kDefaultTimeFactor = 10;

int32_t clockSeed() { return static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr))); }

}  // namespace

Environment::Environment(Log& log) : log_(log) {
  construct(clockSeed(), "standart.bmp", kDefaultTimeFactor, false);
}

Environment::Environment(const Parameter& parameters, Log& log)
    : log_(log), parameters_(parameters) {
  // Every file made before the seed had an entry holds 0 there: such runs
  // keep taking the clock.
  const int32_t seed =
      parameters_.seed() != 0 ? static_cast<int32_t>(parameters_.seed()) : clockSeed();
  construct(seed, parameters_.targetPictureFile(), kRunTimeFactor, true);
}

Environment::Environment(const Parameter& parameters, int32_t seed, Log& log)
    : log_(log), parameters_(parameters) {
  construct(seed, parameters_.targetPictureFile(), kRunTimeFactor, true);
}

void Environment::construct(int32_t seed, const char* targetFile, unsigned timeFactor,
                            bool raisePopulation) {
  seed_ = static_cast<uint32_t>(seed);
  random.RandomInit(seed);
  log_ << "start time : ";
  printTime(log_);
  log_ << std::endl;

  std::string why;
  targetLoaded_ = scorer_.loadTarget(targetFile, timeFactor, &why, &log_);
  if (!targetLoaded_) {
    targetError_ =
        std::string("the target picture \"") + targetFile + "\" could not be read (" + why + ")";
  }
  useFitnessWeights();

  // The population must be able to hold more individuals than the elite
  // protects, or erasure could find nothing to erase.
  if (raisePopulation && parameters_.eliteCount() >= parameters_.populationSize()) {
    uint32_t elite = evopic::truncToUint32(parameters_.eliteCount());
    // An elite at the top of the 32-bit range would wrap to 0 when raised.
    parameters_.setPopulationSize(elite == UINT32_MAX ? elite : elite + 1);
  }
}

Environment::~Environment() {
  // A run that ended without start() or breedUntil() (one fed by hand) still
  // leaves its newest best on disk.
  bestFiles_.writeNow();
  log_ << "end time :";
  printTime(log_);
  log_ << std::endl;
  log_ << "Best Individual : " << population_.bestGoodness() << std::endl;
  // The population frees its individuals, oldest first, as it is destroyed.
}

void Environment::start() {
  init();
  // A first population cut short is not the run's: it breeds nothing from it.
  if (seedingBrokenOff_) {
    endedByStop_ = true;
    return;
  }
  breed();
}

void Environment::breed() {
  if (observer_ != nullptr) observer_->breedingStarts();
  breedUntil(UINT32_MAX);
}

void Environment::breedUntil(unsigned created) {
  endedByBudget_ = false;
  endedByRmse_ = false;
  endedByStop_ = false;
  // start()'s UINT32_MAX sets no bound: a plain run breeds on at that count.
  const bool bounded = created != UINT32_MAX;
  while (canBreed() && !(bounded && creationCounter >= created)) {
    if (breaksOffHere()) break;
    makeNewIndividual();
    eraseIndividual();
    if (bestFiles_.pending()) bestFiles_.writeIfDue();
    if (observer_ != nullptr)
      observer_->step(creationCounter, population_.bestGoodness(), population_.size());
  }
  // At the end, or where the run breaks off, the newest best goes to disk
  // now; a stretch that ends for a meeting of islands keeps the interval.
  if (endedByStop_ || endedByBudget_ || endedByRmse_ || !canBreed()) {
    bestFiles_.writeNow();
  } else {
    bestFiles_.writeIfDue();
  }
}

// A run without individuals can never breed one (every operator needs a
// parent), and one whose operator weights leave no operator to draw never
// makes a program: either would loop forever unless its end held at once.
bool Environment::canBreed() const {
  return parameters_.canChooseOperator() && !population_.empty() && !reachTerminalCondition();
}

bool Environment::breaksOffHere() {
  if (stopFlag_ != nullptr && *stopFlag_ != 0) {
    endedByStop_ = true;
    return true;
  }
  if (budget_.limited() && budget_.exhausted()) {
    endedByBudget_ = true;
    return true;
  }
  if (rmseStop_ >= 0 && bestRmse_ >= 0 && bestRmse_ <= rmseStop_) {
    endedByRmse_ = true;
    return true;
  }
  checkpointIfDue();
  return false;
}

void Environment::warn(const std::string& text) const {
  if (observer_ != nullptr) observer_->warning(text);
}

bool Environment::reachTerminalCondition() const {
  return static_cast<double>(creationCounter) >= parameters_.maxIndividuals() ||
         population_.bestGoodness() >= parameters_.targetGoodness();
}

long double scaleRandomBits(long double x, uint32_t bits) {
  // Dividing by 2^32 - 1 rather than 2^32 lets the largest draw return x.
  long double scaled = x * static_cast<long double>(bits) / 4294967295.0L;
  return static_cast<double>(scaled);
}

long double Environment::getRandom(long double x) const {
  if (!scripted_.empty()) {
    long double fraction = scripted_.front();
    scripted_.pop_front();
    return static_cast<double>(x * fraction);
  }
  return scaleRandomBits(x, random.BRandom());
}

unsigned Environment::wholeDraw(double n) const {
  return evopic::truncToUint32(static_cast<double>(getRandom(n)));
}

bool Environment::setParameter(const Parameter& parameters) {
  parameters_ = parameters;
  useFitnessWeights();
  return true;
}

Parameter Environment::getParameter() const { return parameters_; }

void Environment::useFitnessWeights() {
  scorer_.setWeights(
      {parameters_.distanceWeight(), parameters_.greatnessWeight(), parameters_.timeNeedWeight()});
}

bool Environment::insertIndividual(Individual* individual) {
  return insertMeasured(individual, nullptr);
}

bool Environment::insertMeasured(Individual* individual, const Score* fresh) {
  population_.traceOffer(*individual, creationCounter);
  if (population_.isDuplicate(individual->program)) return false;
  admit(individual, fresh);
  return true;
}

void Environment::admit(Individual* individual, const Score* fresh) {
  if (fresh != nullptr) individual->drawing = fresh->drawing;
  if (population_.admit(individual)) newBest(*individual, fresh);
}

void Environment::newBest(const Individual& individual, const Score* fresh) {
  // A score by difference left only the changed cells on the canvas: the
  // observer and the RMSE stop take the whole drawing.
  const bool canvasRead = observer_ != nullptr || rmseStop_ >= 0 || rmseMeasured_;
  const Score score =
      fresh && !(fresh->byDifference && canvasRead) ? *fresh : scorer_.score(individual.program);
  const std::string* text = bestFiles_.offer(individual, score);
  bestGreatness_ = score.greatness;
  measureBestRmse(score);
  if (observer_ != nullptr) {
    const bool measured = score.drawn && (rmseStop_ >= 0 || rmseMeasured_);
    observer_->newBest({individual.program, score, individual.goodness, individual.ident,
                        measured ? bestRmse_ : -1, score.drawn ? &scorer_.canvas() : nullptr, text,
                        bestFiles_.newestCopy()});
  }
}

void Environment::measureBestRmse(const Score& score) {
  // A program over the time limit has no picture; the canvas holds the drawing
  // of one that was drawn.
  if ((rmseStop_ < 0 && !rmseMeasured_) || !score.drawn) return;
  bestRmse_ = rmseOf(scorer_.target(), scorer_.canvas());
}

double Environment::flatRmse() const { return flatColourRmse(scorer_.target()); }

Color* Environment::targetColorAt(const uint32_t* position) const {
  return getTarget().getColorOrBackground(position);
}

std::string formatTime(const std::tm& t) {
  std::ostringstream out;
  out << t.tm_mday << '.' << t.tm_mon + 1 << '.' << t.tm_year + 1900 << "   " << t.tm_hour << ':'
      << t.tm_min << ':' << t.tm_sec % 60;
  return out.str();
}

void printTime(Log& log) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return;
  log << formatTime(local);
}
