// RunObserver: whoever watches a run from outside, such as the program
// entry's terminal display. The run tells it of its breeding steps and of its
// warnings, and never depends on it: an observer sees the run's counters,
// draws no random numbers and writes nothing to the run's log, so a run with
// or without one is the same run. The run itself prints nothing but its log.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

class PicturMatrix;
namespace evopic {
class Program;
}  // namespace evopic
struct Score;

// A new best, as the run admitted it, told after its best files were written.
// Everything here holds only during the call: an observer that keeps the
// program copies it (or its text). Making a program's text form
// (evopic::textOf) costs time in proportion to its size: the run hands on
// the text it made for the best-program file, and an observer makes one only
// when the run made none and only for the bests it keeps.
struct NewBest {
  const evopic::Program& program;
  const Score& score;  // distance, greatness, time need
  double goodness;
  unsigned ident;  // the individual's identifier: individuals created so far
  double rmse;     // of its drawing against the target (0..255); below 0: not measured
  // Its drawing, at the target's size; null when it was not drawn (its time
  // need is above the limit), or when the observer wants no pictures and
  // the run would have to draw it again (wantsPicture).
  const PicturMatrix* picture;
  // The program's text form, when the run made it (for the best-program
  // file); null otherwise.
  const std::string* text = nullptr;
  // A copy of the program that the run keeps until its best files are
  // written, when it made one; null otherwise. An observer that keeps the
  // program shares this copy rather than making its own.
  std::shared_ptr<const evopic::Program> copy = nullptr;
};

class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // The initial population is in place; the first breeding step follows.
  virtual void breedingStarts() {}
  // A breeding step is done: created individuals so far, the best goodness,
  // and the population's size after erasure.
  virtual void step(unsigned created, double bestGoodness, size_t populationSize) = 0;
  // Something a person should know while the run goes on (a best file that
  // cannot be written, a seeding file that cannot be opened), as one sentence
  // without line end.
  virtual void warning(const std::string& text) = 0;
  // A new best was admitted (also while the initial population is made).
  virtual void newBest(const NewBest& /*best*/) {}
  // Whether newBest reads the picture: on a large target a new best scored
  // by difference costs a whole drawing again to hand on.
  virtual bool wantsPicture() const { return true; }
};
