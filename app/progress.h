// RunProgress: the one-line progress display a person sees on a terminal
// while the run breeds (individuals created and created per second, best
// goodness, the best picture's RMSE and its ratio to a flat colour, population
// size, elapsed time), and the seed line at start.
//
// Both go to standard error and only when standard error is a terminal, so
// the log on standard output and anything redirected stay exactly as they
// were. The display reads the clock only every stride steps, and the stride
// adapts so that the clock is read a few dozen times a second whatever a step
// costs: a breeding step pays one decrement and one comparison.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "config/parameter.h"
#include "run/budget.h"
#include "run/observer.h"

class Environment;
class LiveState;

// Quotes a word for the shell when it holds anything but plain characters,
// so that a command printed for people can be pasted as it stands.
std::string shellWord(const std::string& word);

class RunProgress : public RunObserver {
 public:
  // Draws nothing unless enabled; maxIndividuals is the run's stop count.
  RunProgress(bool enabled, double maxIndividuals);
  // Clears the line.
  ~RunProgress() override;
  RunProgress(const RunProgress&) = delete;
  RunProgress& operator=(const RunProgress&) = delete;

  bool enabled() const { return enabled_; }
  // Takes the line off the screen; the next drawing brings it back.
  void clear();

  // Shows the time left on budget (which must outlive the display).
  void setBudget(const RunBudget* budget) { budget_ = budget; }
  // Shows the best picture's RMSE and its ratio to a flat colour, read from
  // run (which must outlive the display or be replaced first); the run is
  // told to measure its new bests.
  void showRmse(Environment* run);
  // Also publishes the figures to live about ten times a second, whether or
  // not the line is shown (live must outlive the display). REQUIRES:
  // showRmse was called, so that the figures have a run to come from.
  void setLive(LiveState* live);
  // Warnings start with label (default "evopic") and a colon.
  void setLabel(const std::string& label) { label_ = label; }
  // Text shown at the end of the line from its next drawing on.
  void setNote(const std::string& note) { note_ = note; }
  // The clock starts when breeding does: seeding is not counted as steps.
  void breedingStarts() override;
  // Called once per breeding step.
  void step(unsigned created, double bestGoodness, size_t populationSize) override {
    if (--countdown_ == 0) poll(created, bestGoodness, populationSize);
  }

  // Prints the run's warning on standard error as "LABEL: TEXT", on a line
  // of its own: the progress line, if shown, is cleared first and comes back
  // at its next drawing.
  void warning(const std::string& text) override;
  // Hands a new best's drawing to the live state, if any, so that the page
  // shows it at once (the best picture file may trail the run).
  void newBest(const NewBest& best) override;
  bool wantsPicture() const override { return live_ != nullptr; }

  // Whether standard error is a terminal.
  static bool stderrIsTerminal();
  // Whether the run should show the line: standard error is a terminal, and
  // no trace of the log is written to that same screen, where the line would
  // cut into the trace lines.
  static bool wanted(const Parameter& parameters);

  // What the progress line shows besides the counters a step reports.
  struct Figures {
    double individualsPerSecond = 0;
    double seconds = 0;       // since breeding started
    double secondsLeft = -1;  // below 0: the run has no time budget
    double rmse = -1;         // the best picture's; below 0: not measured
    double flatRmse = 0;      // a flat picture's in the target's mean colour
  };
  // The text of the progress line (no line end, no terminal controls).
  static std::string formatLine(unsigned created, double maxIndividuals, double bestGoodness,
                                size_t populationSize, const Figures& figures);
  // The seed line for a run seeded with seed (its start time in seconds),
  // with the command that repeats the run: program started on paramFile
  // under a clock that starts at that second. A seed the parameter file
  // sets (recorded) needs no clock: the file alone repeats the run.
  static std::string formatSeedLine(uint32_t seed, const std::string& program,
                                    const std::string& paramFile, bool recorded = false);

 private:
  using Clock = std::chrono::steady_clock;
  void poll(unsigned created, double bestGoodness, size_t populationSize);

  bool enabled_;
  double maxIndividuals_;
  const RunBudget* budget_ = nullptr;
  const Environment* run_ = nullptr;  // shows its best's RMSE when set
  LiveState* live_ = nullptr;
  double flatRmse_ = 0;
  std::string label_ = "evopic";
  std::string note_;
  uint32_t stride_ = 1;
  uint32_t countdown_ = 1;
  bool drawn_ = false;
  Clock::time_point start_;
  Clock::time_point lastPoll_;
  Clock::time_point lastDraw_;
  unsigned createdAtLastDraw_ = 0;
};
