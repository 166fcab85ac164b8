// The text form of a picture program: how a program is written as one line
// and read back (docs/text-form.md describes it for users).
//
//   p(POSITION,COLOUR)       a Point
//   conc(LEFT,RIGHT)         a Conc
//   for(xN,RANGES,OBJECT)    an Area;  RANGES "_" or "{" vectors "}"
//   fun(xN,TERMS,OBJECT)     a Function; TERMS likewise
//
// Everything the elements write and read lives in program/text_form.cpp:
// store and restore of Point, Conc and the ListObject kinds (members of
// those classes, declared with them), PicturObject::restoreElementTyp (the
// one reader that knows every element kind), PicturObject::restoreProgram
// (a whole program) and textOf below. A vector writes and reads its own
// entries (vector/Vector.cpp), one floor down.
//
// Writing numbers the Area/Function elements in pre-order with the store
// counter, which every writer of a whole program starts at 0 (textOf). A text
// is read with an empty variable list; a variable entry finds only the
// variables of the elements around it.
#pragma once

#include <cstddef>
#include <string>

class PicturObject;

// Nesting bound for reading texts. Reading is recursive, so a text in which
// more than kMaxTextDepth elements with children (conc, for, fun) enclose one
// another is refused like a malformed text instead of exhausting the stack.
// The same bound keeps the recursive walks over a program read from a text
// (store, copy, equalValue, time need, deleteObject) inside the stack: at the
// limit they need under 2 MB of an 8 MB stack, and under 5 MB in the
// AddressSanitizer build.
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

namespace evopic {

// The text of a whole program: store with a counter that starts at 0. This
// is the text of the best-program file, the traces, checkpoints and the
// islands' migrants.
std::string textOf(const PicturObject& program);

}  // namespace evopic
