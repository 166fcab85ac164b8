#include "app/progress.h"

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <ctime>
#include <iostream>
#include <sstream>

#include "vector/numeric.h"

namespace {

// Clock reads per second the stride aims at, and how often the line is drawn.
constexpr double kPollsPerSecond = 50;
constexpr std::chrono::milliseconds kDrawInterval(100);
constexpr uint32_t kMaxStride = 1u << 20;

// Quotes a word for the shell when it holds anything but plain characters.
std::string shellWord(const std::string& word) {
  bool plain = !word.empty();
  for (char c : word) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '_' ||
          c == '-' || c == '+' || c == ':' || c == ',')) {
      plain = false;
    }
  }
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string formatDuration(double seconds) {
  uint64_t whole = evopic::truncToUint32(seconds);
  std::ostringstream out;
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

RunProgress::~RunProgress() { clear(); }

void RunProgress::clear() {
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
  return stderrIsTerminal() && !(traces && isatty(STDOUT_FILENO) == 1);
}

void RunProgress::poll(unsigned created, double bestGoodness, size_t populationSize) {
  steps_ += stride_;
  if (!enabled_) {
    countdown_ = stride_;
    return;
  }
  Clock::time_point now = Clock::now();
  // Aim the next clock read at 1 / kPollsPerSecond from now.
  double pollSeconds = std::chrono::duration<double>(now - lastPoll_).count();
  lastPoll_ = now;
  if (pollSeconds < 0.5 / kPollsPerSecond && stride_ < kMaxStride) {
    stride_ *= 2;
  } else if (pollSeconds > 2 / kPollsPerSecond && stride_ > 1) {
    stride_ /= 2;
  }
  countdown_ = stride_;

  if (now - lastDraw_ < kDrawInterval) return;
  double sinceDraw = std::chrono::duration<double>(now - lastDraw_).count();
  double rate = static_cast<double>(steps_ - stepsAtLastDraw_) / sinceDraw;
  lastDraw_ = now;
  stepsAtLastDraw_ = steps_;
  double elapsed = std::chrono::duration<double>(now - start_).count();
  std::cerr << '\r'
            << formatLine(created, maxIndividuals_, bestGoodness, populationSize, rate, elapsed,
                          budget_ ? budget_->secondsLeft() : -1)
            << note_ << "\033[K" << std::flush;
  drawn_ = true;
}

std::string RunProgress::formatLine(unsigned created, double maxIndividuals, double bestGoodness,
                                    size_t populationSize, double stepsPerSecond, double seconds,
                                    double secondsLeft) {
  std::ostringstream out;
  out << created;
  // A stop count beyond what the counter can reach never stops the run.
  if (std::isfinite(maxIndividuals) && maxIndividuals >= 0 && maxIndividuals <= 4294967295.0) {
    out << '/' << evopic::truncToUint32(maxIndividuals);
  }
  out << " individuals  best " << bestGoodness << "  population " << populationSize << "  "
      << evopic::truncToUint32(std::round(stepsPerSecond)) << " steps/s  "
      << formatDuration(seconds);
  if (secondsLeft >= 0) out << "  " << formatDuration(std::ceil(secondsLeft)) << " left";
  return out.str();
}

std::string RunProgress::formatSeedLine(uint32_t seed, const std::string& program,
                                        const std::string& paramFile) {
  std::time_t when = static_cast<std::time_t>(seed);
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  return "evopic: seed " + std::to_string(seed) +
         " (its start time); to repeat the run: faketime -f '@" + stamp + "' " +
         shellWord(program) + " " + shellWord(paramFile);
}
