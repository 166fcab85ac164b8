/*
 * Keeps a one-line progress display on standard error and passes the same figures to a live state
 * when one is set. The inline step() counts down to poll(), which retunes the stride between clock
 * reads and, once the draw interval has passed, gathers the figures, publishes them and redraws
 * the line through formatLine(). poll(), clear() and warning() share drawn_, which tells whether a
 * line is on the screen to be erased. The seed line and shell quoting are plain text builders
 * without state.
 */
#include "app/progress.h"

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "live/live_state.h"
#include "picture/PicturMatrix.h"
#include "run/Environment.h"
#include "vector/numeric.h"

namespace {

// Clock reads per second the stride aims at, and how often the line is drawn.
constexpr double kPollsPerSecond = 50;
constexpr std::chrono::milliseconds kDrawInterval(100);
// Caps the doubling in poll(), and serves as the countdown while there is neither a line nor a
// live state to feed.
constexpr uint32_t kMaxStride = 1u << 20;

}  // namespace

std::string shellWord(const std::string& word) {
  // An empty word counts as not plain: it comes out as '' and so stays an argument of its own.
  bool plain = !word.empty();
  for (char c : word) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '_' ||
          c == '-' || c == '+' || c == ':' || c == ',')) {
      plain = false;
    }
  }
  if (plain) return word;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote in the word closes the string, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

namespace {

std::string formatDuration(double seconds) {
  uint64_t whole = evopic::truncToUint32(seconds);
  std::ostringstream out;
  // 3725 seconds give 1:02:05 and 65 seconds give 1:05; minutes are padded only behind an hour.
  uint64_t hours = whole / 3600, minutes = whole / 60 % 60, rest = whole % 60;
  if (hours > 0) out << hours << ':' << (minutes < 10 ? "0" : "");
  out << minutes << ':' << (rest < 10 ? "0" : "") << rest;
  return out.str();
}

}  // namespace

RunProgress::RunProgress(bool enabled, double maxIndividuals)
    : enabled_(enabled), maxIndividuals_(maxIndividuals) {
  start_ = lastPoll_ = lastDraw_ = Clock::now();
  if (!enabled_) stride_ = countdown_ = kMaxStride;
}

void RunProgress::breedingStarts() { start_ = lastPoll_ = lastDraw_ = Clock::now(); }

void RunProgress::newBest(const NewBest& best) {
  if (live_ == nullptr || best.picture == nullptr) return;
  evopic::RgbPicture drawing;
  drawing.height = best.picture->getLength(0);
  drawing.width = best.picture->getLength(1);
  drawing.pixels = best.picture->rgbPixels();
  live_->publishBest(std::move(drawing));
}

void RunProgress::setLive(LiveState* live) {
  live_ = live;
  // A disabled display counts down from kMaxStride; starting again at 1 makes the very next step
  // poll.
  if (!enabled_) stride_ = countdown_ = 1;
}

void RunProgress::showRmse(Environment* run) {
  run->measureBestRmse();
  run_ = run;
  // Read once and kept, so the ratio in the line belongs to the run given here.
  flatRmse_ = run->flatRmse();
}

RunProgress::~RunProgress() { clear(); }

void RunProgress::clear() {
  // The line was drawn without a line end, so a carriage return and an erase to the end of the
  // line remove it.
  if (drawn_) std::cerr << "\r\033[K" << std::flush;
  drawn_ = false;
}

void RunProgress::warning(const std::string& text) {
  if (drawn_) std::cerr << "\r\033[K";
  drawn_ = false;
  std::cerr << label_ << ": " << text << std::endl;
}

bool RunProgress::stderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool RunProgress::wanted(const Parameter& p) {
  bool traces = p.traceInsert() || p.traceOperation() || p.traceErase() || p.traceDistance() ||
                p.traceCounter() || p.traceGoodness();
  // Traces matter only when standard output is a terminal too; redirected to a file they leave the
  // line alone.
  return stderrIsTerminal() && !(traces && isatty(STDOUT_FILENO) == 1);
}

void RunProgress::poll(unsigned created, double bestGoodness, size_t populationSize) {
  if (!enabled_ && !live_) {
    // The countdown is 0 here; without a reload the next decrement would wrap around to
    // 4294967295.
    countdown_ = stride_;
    return;
  }
  Clock::time_point now = Clock::now();
  // Aim the next clock read at 1 / kPollsPerSecond from now.
  double pollSeconds = std::chrono::duration<double>(now - lastPoll_).count();
  lastPoll_ = now;
  // The target is 20 ms between reads, with 10 to 40 ms left alone. One doubling or halving lands
  // inside that band from nearby (9 ms becomes about 18, 50 about 25), so the stride does not
  // swing back and forth.
  if (pollSeconds < 0.5 / kPollsPerSecond && stride_ < kMaxStride) {
    stride_ *= 2;
  } else if (pollSeconds > 2 / kPollsPerSecond && stride_ > 1) {
    stride_ /= 2;
  }
  countdown_ = stride_;

  // Earlier polls only tune the stride. Past this point at least 0.1 s has gone by, so the rate
  // below never divides by zero.
  if (now - lastDraw_ < kDrawInterval) return;
  Figures figures;
  const double sinceDraw = std::chrono::duration<double>(now - lastDraw_).count();
  // A refused duplicate steps the counter back: the rate counts admissions.
  const unsigned admitted = created > createdAtLastDraw_ ? created - createdAtLastDraw_ : 0;
  figures.individualsPerSecond = admitted / sinceDraw;
  lastDraw_ = now;
  createdAtLastDraw_ = created;
  figures.seconds = std::chrono::duration<double>(now - start_).count();
  if (budget_) figures.secondsLeft = budget_->secondsLeft();
  if (run_) {
    figures.rmse = run_->bestRmse();
    figures.flatRmse = flatRmse_;
  }
  if (live_) {
    LiveFigures published;
    published.seconds = figures.seconds;
    published.secondsLeft = figures.secondsLeft;
    published.individuals = created;
    published.individualsPerSecond = figures.individualsPerSecond;
    published.goodness = bestGoodness;
    published.rmse = figures.rmse;
    published.flatRmse = figures.flatRmse;
    if (run_) published.greatness = run_->bestGreatness();
    live_->publish(published);
  }
  if (!enabled_) return;
  // Overwrites the old line in place; the erase at the end removes what a longer previous line
  // left behind.
  std::cerr << '\r' << formatLine(created, maxIndividuals_, bestGoodness, populationSize, figures)
            << note_ << "\033[K" << std::flush;
  drawn_ = true;
}

std::string RunProgress::formatLine(unsigned created, double maxIndividuals, double bestGoodness,
                                    size_t populationSize, const Figures& figures) {
  std::ostringstream out;
  out << created;
  // A stop count at the counter's end (where a time budget lifts it) or
  // beyond it is no count a person waits for.
  if (std::isfinite(maxIndividuals) && maxIndividuals >= 0 && maxIndividuals < 4294967295.0) {
    out << '/' << evopic::truncToUint32(maxIndividuals);
  }
  out << " individuals  " << evopic::truncToUint32(std::round(figures.individualsPerSecond))
      << "/s  best " << bestGoodness;
  if (figures.rmse >= 0) {
    out << "  RMSE " << std::fixed << std::setprecision(2) << figures.rmse;
    // An RMSE of 12.5 against a flat 50 shows as 12.50 (0.250 of flat); the test keeps a zero out
    // of the division.
    if (figures.flatRmse > 0) {
      out << " (" << std::setprecision(3) << figures.rmse / figures.flatRmse << " of flat)";
    }
    out << std::defaultfloat << std::setprecision(6);
  }
  out << "  population " << populationSize << "  " << formatDuration(figures.seconds);
  if (figures.secondsLeft >= 0) {
    // Rounded up, so 0.4 s still shows as 0:01 and 0:00 means that nothing is left.
    out << "  " << formatDuration(std::ceil(figures.secondsLeft)) << " left";
  }
  return out.str();
}

std::string RunProgress::formatSeedLine(uint32_t seed, const std::string& program,
                                        const std::string& paramFile, bool recorded) {
  if (recorded) {
    return "evopic: seed " + std::to_string(seed) +
           " (set in the parameter file); to repeat the run: " + shellWord(program) + " " +
           shellWord(paramFile);
  }
  std::time_t when = static_cast<std::time_t>(seed);
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  // A 32-bit seed ends in the year 2106, so the stamp has 19 characters and fits. It is local
  // time: the printed command names the same second only in the same time zone.
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  return "evopic: seed " + std::to_string(seed) +
         " (its start time); to repeat the run: faketime -f '@" + stamp + "' " +
         shellWord(program) + " " + shellWord(paramFile);
}
