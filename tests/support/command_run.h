// Test helpers that run one of the built programs as a separate process in a
// scratch directory and collect its exit status and both output streams, and
// that read the clock lines of the run's log. Header-only; each ScratchDir
// owns its directory and removes it when done.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"

namespace evopic::testsupport {

struct CommandResult {
  int status = -1;  // exit status, or -1 when the process did not exit normally
  std::string out;
  std::string err;
};

inline bool haveCommand(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The sanitizer runtime refuses to start behind faketime's preloaded library
// unless told that the order is fine: shell words to put before the command.
inline std::string preloadFriendly() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::string options = asan && *asan ? std::string(asan) + ":" : "";
  return "ASAN_OPTIONS='" + options + "verify_asan_link_order=0' ";
}

// The local time of second as faketime reads it.
inline std::string faketimeStamp(uint32_t second) {
  std::time_t when = second;
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// Runs "program args" through the shell inside dir. args is shell text: quote
// what needs quoting.
inline CommandResult runIn(const ScratchDir& dir, const std::string& program,
                           const std::string& args) {
  std::string command =
      "cd '" + dir.path() + "' && '" + program + "' " + args + " >.stdout 2>.stderr </dev/null";
  int raw = std::system(command.c_str());
  CommandResult result;
  if (raw != -1 && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
  result.out = dir.read(".stdout");
  result.err = dir.read(".stderr");
  return result;
}

// Runs "program args" inside dir as runIn does, with every file it writes
// held to at most bytes: a disk that fills, without a small disk to fill.
// Writes past the limit fail with EFBIG ("File too large"), SIGXFSZ being
// ignored. The output streams go through pipes, which the limit does not
// hold. Needs prlimit (util-linux).
inline CommandResult runWithFileLimitIn(const ScratchDir& dir, const std::string& program,
                                        const std::string& args, uint64_t bytes) {
  const std::string command = "cd '" + dir.path() +
                              "' && { { trap '' XFSZ; prlimit --fsize=" + std::to_string(bytes) +
                              " '" + program + "' " + args +
                              " </dev/null; echo $? >.status; } 2>&1 1>&3 | cat >.stderr; } "
                              "3>&1 | cat >.stdout";
  CommandResult result;
  if (std::system(command.c_str()) != 0) return result;
  result.status = std::atoi(dir.read(".status").c_str());
  result.out = dir.read(".stdout");
  result.err = dir.read(".stderr");
  std::filesystem::remove(dir.file(".status"));
  return result;
}

// Starts "program args" inside dir without waiting for it, its output in
// .stdout and .stderr there; the caller waits for the returned process.
inline pid_t startIn(const ScratchDir& dir, const std::string& program,
                     const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(dir.path().c_str()) != 0) _exit(127);
  if (!std::freopen(".stdout", "w", stdout) || !std::freopen(".stderr", "w", stderr)) _exit(127);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

// The exit status of a process started with startIn, or -1 when it did not
// exit normally.
inline int waitFor(pid_t pid) {
  int raw = 0;
  if (waitpid(pid, &raw, 0) != pid || !WIFEXITED(raw)) return -1;
  return WEXITSTATUS(raw);
}

// Reads the standard error a program started with startIn writes in dir
// until it matches pattern (what a server prints once it listens), for at
// most `tries` times 50 ms. True with *m set on *text when it matched.
inline bool waitForAnnouncement(const ScratchDir& dir, const std::regex& pattern, std::string* text,
                                std::smatch* m, int tries = 400) {
  for (int wait = 0; wait < tries; ++wait) {
    *text = dir.read(".stderr");
    if (std::regex_search(*text, *m, pattern)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The rest of the line after the first label in log, or "" when it is absent.
inline std::string textAfter(const std::string& log, const std::string& label) {
  size_t at = log.find(label);
  if (at == std::string::npos) return "";
  at += label.size();
  return log.substr(at, log.find('\n', at) - at);
}

// err with the seconds of the line that says why a run ended ("(12 s, 11 s
// of CPU time)") written as "(S s, C s of CPU time)", so that it compares
// whole.
inline std::string secondsHidden(const std::string& err) {
  return std::regex_replace(err, std::regex("\\([0-9]+ s, [0-9]+ s of CPU time\\)"),
                            "(S s, C s of CPU time)");
}

// err without the line that says that a run ended at its count of
// individuals or its target goodness: what else a run says.
inline std::string withoutEndNote(const std::string& err) {
  return std::regex_replace(
      err, std::regex("evopic: (maxIndividuals|targetGoodness) = [^\n]* reached after [^\n]*\n"),
      "");
}

// Whether text is a clock reading as the log writes it, D.M.YYYY   h:m:s
// without padding, with every field in its range.
inline bool isClockText(const std::string& text) {
  unsigned day, month, year, hour, minute, second;
  if (std::sscanf(text.c_str(), "%u.%u.%u %u:%u:%u", &day, &month, &year, &hour, &minute,
                  &second) != 6) {
    return false;
  }
  std::string canonical = std::to_string(day) + "." + std::to_string(month) + "." +
                          std::to_string(year) + "   " + std::to_string(hour) + ":" +
                          std::to_string(minute) + ":" + std::to_string(second);
  return text == canonical && day >= 1 && day <= 31 && month >= 1 && month <= 12 && year >= 1000 &&
         year <= 9999 && hour < 24 && minute < 60 && second < 60;
}

}  // namespace evopic::testsupport
