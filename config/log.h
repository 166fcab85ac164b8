// Log: the sink a run's log is written to: the start and end lines, the
// traces, the parameter file and target picture read. Everything below app/
// and tools/ writes its log through a Log handed to it, never to standard
// output itself: the program entry and the tools bind one to std::cout, tests
// to a std::ostringstream they read back.
//
// A Log writes exactly what is put to it, formatted as the stream it wraps
// formats (default double formatting, six significant digits), and flushes
// where std::endl is put, as the stream itself would.
//
// Ownership: the stream is the caller's and must outlive the Log; a Log is
// handed on by reference, and copies of it write to the same stream.
#pragma once

#include <ostream>

class Log {
 public:
  explicit Log(std::ostream& out) : out_(&out) {}

  template <typename T>
  Log& operator<<(const T& value) {
    *out_ << value;
    return *this;
  }
  // std::endl, std::flush and the other stream manipulators.
  Log& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
    manipulator(*out_);
    return *this;
  }

  std::ostream& stream() const { return *out_; }

 private:
  std::ostream* out_;
};
