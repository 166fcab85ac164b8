// The progress line's text: what a person reads while the run breeds, and
// the screen of a terminal a run shows it on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/progress.h"
#include "tests/support/command_run.h"
#include "tests/support/run_fixtures.h"

namespace {

using evopic::testsupport::ScratchDir;

TEST(ProgressLine, ShowsTheCountersRmseAndTimes) {
  struct Case {
    const char* what;
    unsigned created;
    double maxIndividuals;
    RunProgress::Figures figures;
    const char* line;
  };
  const Case cases[] = {
      {"no RMSE measured yet, no budget",
       4408,
       20000,
       {1740.4, 3.2, -1, -1, 40},
       "4408/20000 individuals  1740/s  best 0.498748  population 100  0:03"},
      {"RMSE and its ratio to a flat colour",
       4408,
       20000,
       {1740.4, 3.2, -1, 23.456, 46.9},
       "4408/20000 individuals  1740/s  best 0.498748  RMSE 23.46 (0.500 of flat)  population "
       "100  0:03"},
      {"a flat target has no ratio",
       7,
       20000,
       {2, 61, 59.2, 0, 0},
       "7/20000 individuals  2/s  best 0.498748  RMSE 0.00  population 100  1:01  1:00 left"},
      {"a stop count the counter never reaches is left out",
       12,
       1e12,
       {0, 3725, -1, -1, 0},
       "12 individuals  0/s  best 0.498748  population 100  1:02:05"},
      {"so is the counter's end, where a time budget lifts the count",
       12,
       4294967295.0,
       {0, 5, 55, -1, 0},
       "12 individuals  0/s  best 0.498748  population 100  0:05  0:55 left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RunProgress::formatLine(c.created, c.maxIndividuals, 0.498748, 100, c.figures),
              c.line);
  }
}

// Runs evopic with args in dir, its standard error on a terminal of its own
// and its log in .stdout; what the terminal received, and *status.
std::string onATerminal(const ScratchDir& dir, const std::vector<std::string>& args, int* status) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "";
  const std::string terminal = ptsname(master);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int screen = open(terminal.c_str(), O_RDWR);
    if (screen < 0 || chdir(dir.path().c_str()) != 0) _exit(127);
    const int log = open(".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(log, STDOUT_FILENO);
    dup2(screen, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(EVOPIC_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(EVOPIC_BINARY, argv.data());
    _exit(127);
  }
  // The terminal reads as ended (EIO) once the run has closed it.
  std::string received;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) {
      received.append(buffer, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(master);
  *status = evopic::testsupport::waitFor(pid);
  return received;
}

// The note of why the run ended stands on a line of its own: what the
// terminal shows before it on its line is nothing (the progress line was
// taken off), not the progress line with the note run on from it.
TEST(ProgressLine, TheEndNoteGetsALineOfItsOwn) {
  ScratchDir dir("progress_end_note");
  evopic::testsupport::writeGradedTarget(dir.file("target.bmp"));
  Parameter p = evopic::testsupport::evolvingRunParameters(20, 1e15);
  p.setTargetGoodness(1e300);
  p.setOperationWeight(5, 1.0);  // the constant shift: a run that never ends by itself
  evopic::testsupport::writeParameterFile(dir, "run.par", p);
  int status = -1;
  const std::string screen = onATerminal(dir, {"run.par", "--max-seconds", "0.6"}, &status);
  ASSERT_EQ(status, 0) << screen;
  ASSERT_NE(screen.find(" individuals  "), std::string::npos) << "no progress was drawn\n"
                                                              << screen;
  const size_t note = screen.find("evopic: time budget reached after ");
  ASSERT_NE(note, std::string::npos) << screen;
  const size_t lineStart = screen.find_last_of("\r\n", note - 1) + 1;
  std::string before = screen.substr(lineStart, note - lineStart);
  for (size_t at; (at = before.find("\033[K")) != std::string::npos;) before.erase(at, 3);
  EXPECT_EQ(before, "") << screen;
}

}  // namespace
