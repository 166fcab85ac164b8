// The text form of a picture program: how a program is written as one line
// and read back (docs/text-form.md describes it for users).
//
//   p(POSITION,COLOUR)       a Point
//   conc(LEFT,RIGHT)         a Conc
//   for(xN,RANGES,OBJECT)    an Area;  RANGES "_" or "{" vectors "}"
//   fun(xN,TERMS,OBJECT)     a Function; TERMS likewise
//
// A program writes and reads its text in program/program_text.cpp
// (Program::store, Program::restore, textOf in program/Program.h). Writing
// numbers the Area/Function elements in pre-order from 1. A text is read with
// no variable around it; a variable entry finds only the variables of the
// elements around it.
//
// This header holds the bounds every reader of a text keeps.
#pragma once

#include <cstddef>

// Nesting bound for reading texts. Reading is recursive, so a text in which
// more than kMaxTextDepth elements with children (conc, for, fun) enclose one
// another is refused like a malformed text instead of exhausting the stack.
inline constexpr unsigned kMaxTextDepth = 10000;

// The longest program text evopic reads back (from a checkpoint; a seeding
// file's texts are bounded lower). A program that redraws a whole target
// point by point takes about 31 bytes a pixel, so this holds that of a
// target of some 34 million pixels; a run that holds such a program needs
// several GB. A longer text is refused rather than read for as long as the
// file goes on.
inline constexpr size_t kLongestProgramText = size_t{1} << 30;

// Held by every restore that reads children, for as long as it reads them.
// ok() is false once the element being read lies deeper than the thread's
// limit: kMaxTextDepth, or what a TextDepthLimit sets.
class TextDepthGuard {
 public:
  TextDepthGuard() { ++depth_; }
  ~TextDepthGuard() { --depth_; }
  TextDepthGuard(const TextDepthGuard&) = delete;
  TextDepthGuard& operator=(const TextDepthGuard&) = delete;

  bool ok() const { return depth_ <= limit_; }

 private:
  friend class TextDepthLimit;
  static inline thread_local unsigned depth_ = 0;
  static inline thread_local unsigned limit_ = kMaxTextDepth;
};

// Sets the nesting bound of the texts read on this thread for as long as it
// lives. A thread whose stack holds walks far deeper than the usual 8 MB
// (the run's) reads back every program it can write.
class TextDepthLimit {
 public:
  explicit TextDepthLimit(unsigned limit) : saved_(TextDepthGuard::limit_) {
    TextDepthGuard::limit_ = limit;
  }
  ~TextDepthLimit() { TextDepthGuard::limit_ = saved_; }
  TextDepthLimit(const TextDepthLimit&) = delete;
  TextDepthLimit& operator=(const TextDepthLimit&) = delete;

 private:
  unsigned saved_;
};
