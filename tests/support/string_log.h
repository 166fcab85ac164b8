// StringLog: a Log (config/log.h) that tests read back as a string. Declare
// it before any run built on it: the run writes its end lines to it when it
// is destroyed. droppedLog(): one that keeps nothing, for runs whose log no
// test reads.
#pragma once

#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "config/log.h"

namespace evopic::testsupport {

struct StringLog {
  std::ostringstream out;
  Log log{out};
  // What was logged since the last take.
  std::string take() {
    std::string text = out.str();
    out.str("");
    return text;
  }
};

// A log that drops everything: for runs whose log no test reads.
inline Log& droppedLog() {
  struct Sink : std::streambuf {
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  };
  static Sink sink;
  static std::ostream stream(&sink);
  static Log log(stream);
  return log;
}

}  // namespace evopic::testsupport
