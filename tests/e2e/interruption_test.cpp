// A run broken off by SIGINT or SIGTERM, as a user breaks it off: it ends
// with its checkpoint, the end lines and its exit status, and resuming it
// ends as the same run without the break. A checkpoint of another run, or a
// damaged one, is refused. Deep programs read back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/parameter.h"
#include "tests/support/command_run.h"
#include "tests/support/run_fixtures.h"

namespace {

using evopic::testsupport::CommandResult;
using evopic::testsupport::ScratchDir;

// A run of every operator on a small target, long enough that a signal sent
// once its first best program is written arrives while it breeds.
Parameter longRun() {
  Parameter p = evopic::testsupport::evolvingRunParameters(15, 20000);
  p.setWholePictureSeeds(1);
  for (unsigned k = 0; k < Parameter::kOperations; ++k) p.setOperationWeight(k, 1.0 / 19);
  p.setAppendBestProgram(true);
  return p;
}

void prepare(const ScratchDir& dir) {
  evopic::testsupport::writeGradedTarget(dir.file("target.bmp"));
  evopic::testsupport::writeParameterFile(dir, "run.par", longRun());
}

// Starts evopic in dir with its output in .stdout and .stderr.
pid_t startEvopic(const ScratchDir& dir, const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(dir.path().c_str()) != 0) _exit(127);
  const int out = open(".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open(".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(out, STDOUT_FILENO);
  dup2(err, STDERR_FILENO);
  std::vector<char*> argv{const_cast<char*>(EVOPIC_BINARY)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(EVOPIC_BINARY, argv.data());
  _exit(127);
}

int exitStatus(pid_t pid) {
  int raw = 0;
  if (waitpid(pid, &raw, 0) != pid || !WIFEXITED(raw)) return -1;
  return WEXITSTATUS(raw);
}

// The words of args, split at blanks.
std::vector<std::string> split(const std::string& args) {
  std::vector<std::string> words;
  std::istringstream in(args);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Opens the pipe for writing once a reader has opened it; -1 once the
// process has ended (it is left to be waited for).
int openForWriting(const std::string& pipe, pid_t pid) {
  for (;;) {
    const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) return fd;
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != 0) {
      return -1;
    }
    std::this_thread::yield();
  }
}

// Sends signal once the run has written its first best program.
void interruptWhenBreeding(const ScratchDir& dir, pid_t pid, int signal) {
  while (!dir.exists("best.txt")) std::this_thread::yield();
  kill(pid, signal);
}

// The seed a checkpoint names, from its "seed N" line.
int32_t seedOf(const std::string& checkpoint) {
  return static_cast<int32_t>(std::stoul(evopic::testsupport::textAfter(checkpoint, "\nseed ")));
}

// The same run in this process without a break, in dir.
void runUninterrupted(const ScratchDir& dir, int32_t seed) {
  char* previous = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  {
    Environment run(longRun(), seed, evopic::testsupport::droppedLog());
    run.start();
  }
  EXPECT_EQ(chdir(previous), 0);
  free(previous);
}

// The best files of a run broken off hold its newest best, though new bests
// wait in memory for a while as the run goes on: the best-program file is as
// long as the checkpoint says, its last line has the checkpoint's best
// goodness, and the individual of that line, where the population still
// holds it, is of that goodness and program.
void expectNewestBestOnDisk(const ScratchDir& dir, const std::string& checkpoint) {
  using evopic::testsupport::textAfter;
  const std::string best = dir.read("best.txt");
  EXPECT_EQ(textAfter(checkpoint, "\nbestProgramBytes "), std::to_string(best.size()));
  const std::string bestGoodness = textAfter(checkpoint, "\nbestGoodness ");
  ASSERT_EQ(bestGoodness.size(), 16u);
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i)
    bytes[i] = static_cast<unsigned char>(std::stoul(bestGoodness.substr(2 * i, 2), nullptr, 16));
  double goodness = 0;
  std::memcpy(&goodness, bytes, sizeof goodness);
  std::ostringstream printed;
  printed << goodness;
  const std::string last = best.substr(best.rfind('\n', best.size() - 2) + 1);
  EXPECT_NE(last.find(";goodness : " + printed.str() + " "), std::string::npos) << last;
  const std::string ident = last.substr(last.rfind(" idv : ") + 7);
  std::istringstream lines(checkpoint.substr(checkpoint.find("\npopulation ") + 1));
  std::string line;
  std::getline(lines, line);  // population N
  while (std::getline(lines, line) && line.rfind("checksum ", 0) != 0) {
    std::istringstream fields(line);
    std::string memberIdent, memberGoodness, text;
    fields >> memberIdent >> memberGoodness >> text;
    if (memberIdent + "\n" != ident) continue;
    EXPECT_EQ(memberGoodness, bestGoodness);
    EXPECT_EQ(last.rfind(text + ";goodness : ", 0), 0u) << last;
  }
}

TEST(Interruption, SignalWritesCheckpointAndResumeEndsAsWithoutBreak) {
  const struct {
    int signal;
    int status;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    ScratchDir broken("interrupted"), straight("straight");
    prepare(broken);
    prepare(straight);
    const pid_t pid = startEvopic(broken, {"run.par"});
    interruptWhenBreeding(broken, pid, c.signal);
    ASSERT_EQ(exitStatus(pid), c.status) << broken.read(".stderr");
    const std::string err = broken.read(".stderr");
    EXPECT_NE(err.find("interrupted at individual "), std::string::npos) << err;
    EXPECT_NE(err.find("; resume with: evopic run.par --resume run.par.checkpoint\n"),
              std::string::npos)
        << err;
    EXPECT_NE(broken.read(".stdout").find("\nBest Individual : "), std::string::npos);
    const std::string checkpoint = broken.read("run.par.checkpoint");
    ASSERT_FALSE(checkpoint.empty());
    expectNewestBestOnDisk(broken, checkpoint);

    const CommandResult resumed =
        evopic::testsupport::runIn(broken, EVOPIC_BINARY, "run.par --resume run.par.checkpoint");
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(evopic::testsupport::secondsHidden(resumed.err),
              "evopic: maxIndividuals = 20000 reached after 20000 individuals (S s, C s of CPU "
              "time)\n");
    runUninterrupted(straight, seedOf(checkpoint));
    EXPECT_EQ(broken.read("best.txt"), straight.read("best.txt"));
    EXPECT_TRUE(broken.read("best.bmp") == straight.read("best.bmp"));
  }
}

TEST(Interruption, ResumeRefusesAnotherRunsCheckpoint) {
  ScratchDir dir("resume_refused");
  prepare(dir);
  const pid_t pid = startEvopic(dir, {"run.par", "--checkpoint", "saved"});
  interruptWhenBreeding(dir, pid, SIGINT);
  ASSERT_EQ(exitStatus(pid), 130);
  const std::string saved = dir.read("saved");
  Parameter other = longRun();
  other.setMaxIndividuals(30000);
  evopic::testsupport::writeParameterFile(dir, "other.par", other);
  dir.write("cut", saved.substr(0, saved.size() / 2));
  std::string flipped = saved;
  flipped[saved.size() / 2] ^= 1;
  dir.write("flipped", flipped);
  std::string future = saved;
  dir.write("future", future.replace(future.find("version 1"), 9, "version 9"));
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"other.par --resume saved",
       "evopic: cannot resume from saved: it was made with other parameters (maxIndividuals "
       "differs)\n"},
      {"run.par --resume cut",
       "evopic: cannot resume from cut: it is truncated (it does not end with its checksum "
       "line)\n"},
      {"run.par --resume flipped",
       "evopic: cannot resume from flipped: it is corrupted (its checksum does not match its "
       "contents)\n"},
      {"run.par --resume future",
       "evopic: cannot resume from future: it is made by another format version (version 9; "
       "this evopic reads version 1)\n"},
      {"run.par --resume missing",
       "evopic: cannot resume from missing: it cannot be opened: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const CommandResult r = evopic::testsupport::runIn(dir, EVOPIC_BINARY, c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.err, c.message) << c.args;
    // A run that never started leaves no log of one.
    EXPECT_EQ(r.out.find("time :"), std::string::npos) << c.args << r.out;
  }
}

// A checkpoint that cannot be written when a signal ends the run is not
// offered for resuming: the run says that none was saved, and why. The
// default checkpoint is checked at start too, with a warning only.
TEST(Interruption, ACheckpointNotWrittenIsNotOffered) {
  const struct {
    const char* args;
    const char* warning;
    const char* end;
  } cases[] = {
      {"run.par",
       "evopic: an interruption cannot save a checkpoint: cannot write run.par.checkpoint: Is a "
       "directory; give --checkpoint FILE to save it elsewhere\n",
       "; no checkpoint was saved: cannot write the checkpoint run.par.checkpoint: Is a "
       "directory\n"},
      {"run.par --checkpoint gone/run.ckpt", "",
       "; no checkpoint was saved: cannot write the checkpoint gone/run.ckpt: No such file or "
       "directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    ScratchDir dir("checkpoint_not_written");
    prepare(dir);
    std::filesystem::create_directory(dir.file("run.par.checkpoint"));
    std::filesystem::create_directory(dir.file("gone"));
    const pid_t pid = startEvopic(dir, split(c.args));
    while (!dir.exists("best.txt")) std::this_thread::yield();
    std::filesystem::remove(dir.file("gone"));
    kill(pid, SIGINT);
    ASSERT_EQ(exitStatus(pid), 130);
    const std::string err = dir.read(".stderr");
    EXPECT_EQ(err.rfind(c.warning, 0), 0u) << err;
    EXPECT_NE(err.find("interrupted at individual "), std::string::npos) << err;
    EXPECT_EQ(err.substr(err.size() - std::strlen(c.end)), c.end) << err;
    EXPECT_EQ(err.find("resume with"), std::string::npos) << err;
  }
}

// A signal while a file is read that may not end (a pipe, here) ends evopic
// at once: nothing is resumed or bred, no checkpoint is written.
TEST(Interruption, ASignalWhileLoadingEndsWithoutWriting) {
  const struct {
    const char* args;
    bool seeding;  // the pipe is the seeding file, else the checkpoint
    const char* head;
    int signal;
    int status;
    const char* err;
  } cases[] = {
      {"run.par --resume pipe", false, "evopic checkpoint\nversion 1\nparameters ", SIGTERM, 143,
       "evopic: interrupted while reading the checkpoint pipe; nothing was written\n"},
      {"run.par", true, "p(", SIGINT, 130,
       "evopic: interrupted while reading the seeding file pipe; no checkpoint was written "
       "(breeding had not begun)\n"},
  };
  std::signal(SIGPIPE, SIG_IGN);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    ScratchDir dir("interrupted_loading");
    evopic::testsupport::writeGradedTarget(dir.file("target.bmp"));
    Parameter p = longRun();
    if (c.seeding) {
      p.setStoredProgramSeeds(1);
      p.setSeedProgramFile("pipe");
    }
    evopic::testsupport::writeParameterFile(dir, "run.par", p);
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    const pid_t pid = startEvopic(dir, split(c.args));
    // Feeds the pipe to every reader evopic opens on it (the seeding file is
    // looked into first) until evopic ends; the signal goes once a reader has
    // had 4 MiB. A reader gets at most 512 MiB, so one that never stops
    // still ends.
    // A reader that comes in anywhere in the seeding file's stream meets one
    // program that never closes.
    std::string block(size_t{1} << 20, '0');
    for (size_t i = 0; c.seeding && i < block.size(); i += 2) block.replace(i, 2, "p(");
    bool signalled = false;
    for (int fd; (fd = openForWriting(dir.file("pipe"), pid)) >= 0;) {
      fcntl(fd, F_SETFL, 0);
      bool open = write(fd, c.head, std::strlen(c.head)) > 0;
      for (int mib = 0; open && mib < 512; ++mib) {
        open = write(fd, block.data(), block.size()) > 0;
        if (mib == 4 && !signalled) signalled = kill(pid, c.signal) == 0;
      }
      close(fd);
    }
    EXPECT_TRUE(signalled);
    EXPECT_EQ(exitStatus(pid), c.status);
    EXPECT_EQ(dir.read(".stderr"), c.err);
    EXPECT_FALSE(dir.exists("run.par.checkpoint"));
    if (!c.seeding) {
      EXPECT_EQ(dir.read(".stdout"), "reading from file : run.par\n");
    }
  }
  std::signal(SIGPIPE, SIG_DFL);
}

// The whole-picture seed of a 128 x 128 target is a program deeper than the
// bound for texts read on an ordinary stack: the run writes it, reads it back
// from its checkpoint and from a seeding file made of its best line.
TEST(Interruption, DeepProgramsReadBack) {
  ScratchDir dir("deep_resume");
  std::vector<evopic::testsupport::Pixel> pixels(128 * 128);
  for (size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8),
                 static_cast<uint8_t>(i * 7)};
  }
  evopic::testsupport::writeBmp24(dir.file("target.bmp"), 128, 128, pixels);
  Parameter p = evopic::testsupport::evolvingRunParameters(3, 1e9);
  p.setRandomPointSeeds(0);
  p.setTargetPointSeeds(0);
  p.setWholePictureSeeds(1);
  p.setGreatnessWeight(0);
  p.setTimeNeedWeight(0);
  // A perfect copy's goodness (the largest there is) must not end the run.
  p.setTargetGoodness(2e15);
  p.setOperationWeight(16, 1);
  evopic::testsupport::writeParameterFile(dir, "run.par", p);
  const pid_t pid = startEvopic(dir, {"run.par"});
  interruptWhenBreeding(dir, pid, SIGINT);
  ASSERT_EQ(exitStatus(pid), 130) << dir.read(".stderr");
  const CommandResult r = evopic::testsupport::runIn(
      dir, EVOPIC_BINARY, "run.par --resume run.par.checkpoint --max-seconds 0.1");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string best = dir.read("best.txt");
  dir.write("seeds.txt", best.substr(0, best.find(';')));
  p.setMaxIndividuals(2);
  p.setWholePictureSeeds(0);
  p.setStoredProgramSeeds(1);
  p.setSeedProgramFile("seeds.txt");
  p.setBestProgramFile("again.txt");
  evopic::testsupport::writeParameterFile(dir, "again.par", p);
  const CommandResult again = evopic::testsupport::runIn(dir, EVOPIC_BINARY, "again.par");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(dir.read("again.txt").find("distance to original : 0 "), std::string::npos);
}

}  // namespace
