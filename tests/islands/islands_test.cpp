// The islands: their options, the decisions of a meeting and the end lines,
// then whole islands started with mpirun on this machine over loopback.
// Those start mpirun with the rights a CI container needs (root,
// oversubscribed cores) and a frozen clock (faketime), and are skipped where
// mpirun, faketime or evopic-islands is missing.

#include "app/islands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config/parameter.h"
#include "program/text_form.h"
#include "run/history_file.h"
#include "tests/support/command_run.h"
#include "tests/support/run_fixtures.h"

namespace {

using evopic::IslandEnd;
using evopic::IslandOptions;
using evopic::testsupport::CommandResult;
using evopic::testsupport::ScratchDir;

constexpr uint32_t kSecond = 1700000000;

bool parse(std::vector<std::string> words, IslandOptions* options, std::string* error) {
  words.insert(words.begin(), "evopic-islands");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  return evopic::parseIslandOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(IslandOptions, ReadsTheCommandLine) {
  struct Case {
    std::vector<std::string> words;
    bool ok;
    unsigned every, migrants;
    double seconds;
  };
  const Case cases[] = {
      {{"run.par"}, true, 1000, 2, 0},
      {{"run.par", "--migrate-every", "50", "--migrants", "0"}, true, 50, 0, 0},
      {{"--max-seconds", "2.5", "run.par", "--migrants", "7"}, true, 1000, 7, 2.5},
      {{}, false, 0, 0, 0},
      {{"run.par", "--migrate-every", "0"}, false, 0, 0, 0},
      {{"run.par", "--migrants", "-1"}, false, 0, 0, 0},
      {{"run.par", "--max-seconds", "0"}, false, 0, 0, 0},
      {{"run.par", "--nonsense"}, false, 0, 0, 0},
      {{"run.par", "--checkpoint-every", "-1"}, false, 0, 0, 0},
      {{"run.par", "--serve", "99999"}, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    IslandOptions options;
    std::string error;
    ASSERT_EQ(parse(c.words, &options, &error), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find("usage: mpirun -np K evopic-islands PARAMFILE"), std::string::npos);
      continue;
    }
    EXPECT_EQ(options.parameterFile, "run.par");
    EXPECT_EQ(options.migrateEvery, c.every);
    EXPECT_EQ(options.migrants, c.migrants);
    EXPECT_EQ(options.maxSeconds, c.seconds);
  }
  // Checkpoints: off by default, every 600 s with --checkpoint, a period
  // of its own (0: every meeting) turns them on too.
  struct CheckpointCase {
    std::vector<std::string> words;
    bool checkpoint, resume;
    double seconds;
  };
  const CheckpointCase checkpointCases[] = {
      {{"run.par"}, false, false, 600},
      {{"run.par", "--checkpoint"}, true, false, 600},
      {{"run.par", "--checkpoint-every", "0"}, true, false, 0},
      {{"run.par", "--checkpoint-every", "30", "--resume"}, true, true, 30},
      {{"run.par", "--resume"}, false, true, 600},
  };
  for (const CheckpointCase& c : checkpointCases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    IslandOptions options;
    std::string error;
    ASSERT_TRUE(parse(c.words, &options, &error)) << error;
    EXPECT_EQ(options.checkpoint, c.checkpoint);
    EXPECT_EQ(options.resume, c.resume);
    EXPECT_EQ(options.checkpointSeconds, c.seconds);
  }
  IslandOptions help;
  std::string text;
  EXPECT_TRUE(parse({"--help"}, &help, &text));
  EXPECT_TRUE(help.help);
  EXPECT_NE(text.find("--migrate-every"), std::string::npos) << text;
}

TEST(IslandMeeting, StopsWhenOneReachedTheTargetOrTheTimeIsUpOrNoneCanBreed) {
  struct Case {
    int64_t reached, timeUp, canBreed;
    bool stop;
  };
  const Case cases[] = {
      {0, 0, 3, false}, {1, 0, 3, true}, {0, 2, 3, true}, {0, 0, 0, true}, {0, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reached << " " << c.timeUp << " " << c.canBreed);
    EXPECT_EQ(evopic::decideMeeting(c.reached, c.timeUp, c.canBreed).stop(), c.stop);
  }
}

TEST(IslandEnds, NameEveryIslandAndTheFirstOfTheBest) {
  const std::vector<IslandEnd> ends = {{0.5, 300}, {0.75, 302}, {0.75, 301}};
  EXPECT_EQ(evopic::overallBest(ends), 1u);
  EXPECT_EQ(evopic::endLines(ends),
            "island 0 : best 0.5 after 300 individuals\n"
            "island 1 : best 0.75 after 302 individuals\n"
            "island 2 : best 0.75 after 301 individuals\n"
            "overall best : 0.75 on island 1\n");
  EXPECT_EQ(evopic::migrantsLine(1, 2), "migrants : 1 of 2 admitted");
  EXPECT_EQ(evopic::islandFolder(12), "island-12");
  EXPECT_EQ(evopic::islandCheckpointFile(3, 1), "island-3/checkpoint-1");
}

// Whole islands under mpirun.

// A small evolving run with every operator and every trace, so that any
// drift between two runs shows in the logs.
Parameter islandRun(double maxIndividuals) {
  Parameter p = evopic::testsupport::evolvingRunParameters(15, maxIndividuals);
  for (unsigned k = 0; k < Parameter::kOperations; ++k) p.setOperationWeight(k, 1.0);
  evopic::testsupport::setEveryTrace(p);
  p.setAppendBestProgram(true);
  return p;
}

void writeTarget(const ScratchDir& dir) {
  evopic::testsupport::writeGradedTarget(dir.file("target.bmp"));
}

// mpirun on this machine only: loopback transports, root allowed, more
// processes than cores allowed. The pml and mtl choice keeps out the
// transports whose start waits for a clock that faketime has stopped.
const char* kMpirunOptions =
    "--allow-run-as-root --oversubscribe --mca pml ob1 --mca btl self,vader --mca mtl ^psm2,ofi ";

// island.sh starts one island under the frozen clock and records its exit
// status in status-RANK. Under the sanitizers, MPI's own memory is left out
// of the leak check: its components stay loaded and leaks are traced
// through them, so that the suppressions can name them. Reports stay
// unsymbolized: the symbolizer's start deadlocks behind faketime.
void writeIslandScript(const ScratchDir& dir) {
  std::string asan = evopic::testsupport::preloadFriendly();
  asan.insert(asan.rfind('\''), ":fast_unwind_on_malloc=0:symbolize=0");
  dir.write("island.sh",
            "export OMPI_MCA_mca_base_component_disable_dlclose=1\n"
            "export LSAN_OPTIONS=suppressions=" EVOPIC_SOURCE_DIR
            "/tests/islands/mpi-leaks.supp\n" +
                asan + "faketime -f '" + evopic::testsupport::faketimeStamp(kSecond) + "' '" +
                EVOPIC_ISLANDS_BINARY +
                "' \"$@\"\nstatus=$?\necho $status >status-$OMPI_COMM_WORLD_RANK\n"
                "exit $status\n");
}

// One app context of mpirun: count islands started with args.
std::string islands(int count, const std::string& args) {
  return "-np " + std::to_string(count) + " sh island.sh " + args;
}

CommandResult mpirun(const ScratchDir& dir, const std::string& contexts) {
  writeIslandScript(dir);
  return evopic::testsupport::runIn(dir, "mpirun", kMpirunOptions + contexts);
}

// A plain run of run.par in dir under the islands' frozen clock.
CommandResult plainRun(const ScratchDir& dir) {
  return evopic::testsupport::runIn(
      dir, "sh",
      "-c \"" + evopic::testsupport::preloadFriendly() + "faketime -f '" +
          evopic::testsupport::faketimeStamp(kSecond) + "' '" + EVOPIC_BINARY + "' run.par\"");
}

class Islands : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* command : {"mpirun", "faketime", EVOPIC_ISLANDS_BINARY}) {
      if (!evopic::testsupport::haveCommand(command)) {
        GTEST_SKIP() << command << " is missing (scripts/install-deps installs MPI and faketime); "
                     << "the islands are not run";
      }
    }
  }
};

const char* const kIslandFiles[] = {
    "island-0/log.txt",  "island-0/best.bmp", "island-0/best.txt",    "island-1/log.txt",
    "island-1/best.bmp", "island-1/best.txt", "island-best/best.bmp", "island-best/best.txt"};

TEST_F(Islands, AFrozenClockGivesTheSameFilesOnEveryRepetition) {
  ScratchDir first("islands_a"), second("islands_b");
  CommandResult results[2];
  const ScratchDir* dirs[2] = {&first, &second};
  for (int k = 0; k < 2; ++k) {
    writeTarget(*dirs[k]);
    evopic::testsupport::writeParameterFile(*dirs[k], "run.par", islandRun(400));
    // The second repetition is shown live: watching changes nothing.
    const std::string serve = k == 1 ? " --serve 0" : "";
    results[k] = mpirun(*dirs[k], islands(2, "run.par --migrate-every 60 --migrants 3" + serve));
    ASSERT_EQ(results[k].status, 0) << results[k].err;
  }
#ifdef EVOPIC_HAVE_LIVE_SERVER
  EXPECT_NE(results[1].err.find("evopic-islands: the islands are shown live at http://127.0.0.1:"),
            std::string::npos)
      << results[1].err;
#endif
  EXPECT_TRUE(results[0].out == results[1].out) << results[0].out << results[1].out;
  for (const char* file : kIslandFiles) {
    SCOPED_TRACE(file);
    EXPECT_FALSE(first.read(file).empty());
    EXPECT_TRUE(first.read(file) == second.read(file));
  }
  // The islands are seeded one second apart and meet: island 1 is no copy
  // of island 0, and each took migrants from the other.
  EXPECT_FALSE(first.read("island-0/best.txt") == first.read("island-1/best.txt"));
  for (const char* log : {"island-0/log.txt", "island-1/log.txt"}) {
    EXPECT_NE(first.read(log).find("migrants : "), std::string::npos) << log;
  }
  EXPECT_NE(results[0].out.find("overall best : "), std::string::npos) << results[0].out;
}

// Each island keeps the history it was asked for (island 0 in the file
// named, island 1 beside it), ending with its last best.
TEST_F(Islands, TheOverallBestIsCopiedFromItsIsland) {
  ScratchDir dir("islands_best");
  writeTarget(dir);
  evopic::testsupport::writeParameterFile(dir, "run.par", islandRun(300));
  CommandResult r = mpirun(dir, islands(2, "run.par --migrate-every 40 --history history"));
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* island : {"0", "1"}) {
    SCOPED_TRACE(island);
    const std::string history = dir.read(island == std::string("0") ? "history" : "history-1");
    ASSERT_EQ(history.rfind(evopic::kHistoryHeader, 0), 0u) << history;
    const std::string lastEntry = history.substr(history.rfind('\n', history.size() - 2) + 1);
    const std::string bests = dir.read("island-" + std::string(island) + "/best.txt");
    const std::string lastBest = bests.substr(bests.rfind('\n', bests.size() - 2) + 1);
    EXPECT_EQ(lastEntry.substr(lastEntry.rfind(' ') + 1),
              lastBest.substr(0, lastBest.find(';')) + "\n")
        << "the island's last best program";
  }
  const std::string island = evopic::testsupport::textAfter(r.out, "overall best : ");
  const std::string folder = "island-" + island.substr(island.rfind(' ') + 1);
  EXPECT_TRUE(dir.read("island-best/best.bmp") == dir.read(folder + "/best.bmp")) << folder;
  const std::string lines = dir.read(folder + "/best.txt");
  const size_t last = lines.rfind('\n', lines.size() - 2);
  EXPECT_EQ(dir.read("island-best/best.txt"),
            lines.substr(last == std::string::npos ? 0 : last + 1));
}

TEST_F(Islands, OneIslandWritesWhatAPlainRunWrites) {
  ScratchDir plain("islands_plain"), one("islands_one");
  for (const ScratchDir* dir : {&plain, &one}) {
    writeTarget(*dir);
    evopic::testsupport::writeParameterFile(*dir, "run.par", islandRun(300));
  }
  CommandResult reference = plainRun(plain);
  ASSERT_EQ(reference.status, 0) << reference.err;
  CommandResult r = mpirun(one, islands(1, "run.par --migrate-every 25"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(one.read("island-0/log.txt") == reference.out) << "the logs differ";
  for (const char* file : {"best.bmp", "best.txt"}) {
    SCOPED_TRACE(file);
    EXPECT_FALSE(plain.read(file).empty());
    EXPECT_TRUE(one.read(std::string("island-0/") + file) == plain.read(file));
  }
}

// A seed in the parameter file seeds island 0 as it seeds a plain run,
// whatever the clock.
TEST_F(Islands, OneIslandTakesTheSeedOfItsParameterFile) {
  ScratchDir plain("islands_seeded_plain"), one("islands_seeded_one");
  Parameter p = islandRun(300);
  p.setSeed(kSecond + 1000);
  for (const ScratchDir* dir : {&plain, &one}) {
    writeTarget(*dir);
    evopic::testsupport::writeParameterFile(*dir, "run.par", p);
  }
  ASSERT_EQ(plainRun(plain).status, 0);
  CommandResult r = mpirun(one, islands(1, "run.par --migrate-every 25"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(plain.read("best.txt").empty());
  EXPECT_TRUE(one.read("island-0/best.txt") == plain.read("best.txt"));
}

// The files of a run with appended best programs and every trace: any
// drift shows in one of them.
const char* const kResumedFiles[] = {
    "island-0/log.txt",  "island-0/best.bmp", "island-0/best.txt",    "island-1/log.txt",
    "island-1/best.bmp", "island-1/best.txt", "island-best/best.bmp", "island-best/best.txt"};

// Starts the islands in the background, kills them (SIGKILL, every island
// of this folder) once the first checkpoint set is named, and waits: a
// break at whatever moment that is. A run that ends first is not broken.
CommandResult killAfterFirstSet(const ScratchDir& dir, const std::string& contexts) {
  writeIslandScript(dir);
  dir.write("kill.sh", std::string("mpirun ") + kMpirunOptions + contexts +
                           " >/dev/null 2>&1 &\n"
                           "while [ ! -e islands.checkpoint ] && kill -0 $! 2>/dev/null; do "
                           "sleep 0.02; done\n"
                           "for p in $(pgrep -x evopic-islands); do\n"
                           "  [ \"$(readlink /proc/$p/cwd)\" = \"$(pwd -P)\" ] && kill -9 $p\n"
                           "done\n"
                           "wait\n"
                           "exit 0\n");
  return evopic::testsupport::runIn(dir, "sh", "kill.sh");
}

TEST_F(Islands, ResumedFromACheckpointSetTheyEndAsWithoutTheBreak) {
  ScratchDir whole("islands_whole"), broken("islands_broken");
  for (const ScratchDir* dir : {&whole, &broken}) {
    writeTarget(*dir);
    evopic::testsupport::writeParameterFile(*dir, "run.par", islandRun(900));
  }
  const std::string args = "run.par --migrate-every 60 --checkpoint-every 0";
  CommandResult reference = mpirun(whole, islands(2, args));
  ASSERT_EQ(reference.status, 0) << reference.err;

  // Broken off at some meeting, or not at all: resumed from the set named
  // last, the islands write what the whole run wrote.
  killAfterFirstSet(broken, islands(2, args));
  ASSERT_TRUE(broken.exists("islands.checkpoint"));
  CommandResult resumed = mpirun(broken, islands(2, args + " --resume"));
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_TRUE(resumed.out == reference.out) << resumed.out << reference.out;
  for (const char* file : kResumedFiles) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(broken.read(file) == whole.read(file));
  }

  // Resumed after its end, the whole run goes on from its last set and
  // writes its files again, the appended best programs and the logs cut
  // back to the set's lengths first.
  CommandResult again = mpirun(whole, islands(2, args + " --resume"));
  ASSERT_EQ(again.status, 0) << again.err;
  for (const char* file : kResumedFiles) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(whole.read(file) == broken.read(file));
  }
}

TEST_F(Islands, ResumeRefusesASetItCannotGoOnFrom) {
  ScratchDir dir("islands_refuse");
  writeTarget(dir);
  evopic::testsupport::writeParameterFile(dir, "run.par", islandRun(200));
  const std::string args = "run.par --migrate-every 40 --checkpoint-every 0";
  ASSERT_EQ(mpirun(dir, islands(2, args)).status, 0);
  const std::string set = dir.read("islands.checkpoint");
  const std::string named = set.substr(set.find("set ") + 4, 1);
  const std::string other = named == "0" ? "1" : "0";
  const std::string log = dir.read("island-1/log.txt");

  struct Case {
    const char* name;
    std::function<void()> damage;
    std::string contexts;
    std::string message;
  };
  const Case cases[] = {
      {"other islands", [] {}, islands(3, args + " --resume"),
       "evopic-islands: island 0: cannot resume from islands.checkpoint: it was written by 2 "
       "islands; start as many (mpirun -np 2)"},
      {"other meetings", [] {}, islands(2, "run.par --migrate-every 50 --resume"),
       "evopic-islands: island 0: cannot resume from islands.checkpoint: it was written with "
       "--migrate-every 40 --migrants 2; resume with the same"},
      {"a checkpoint of another meeting",
       [&] { dir.write("island-1/checkpoint-" + named, dir.read("island-1/checkpoint-" + other)); },
       islands(2, args + " --resume"),
       "evopic-islands: island 1: cannot resume from island-1/checkpoint-" + named +
           ": it is not the checkpoint islands.checkpoint names (it was written at another "
           "meeting)"},
      {"a folder in place of a checkpoint",
       [&] {
         std::filesystem::remove(dir.file("island-1/checkpoint-" + named));
         std::filesystem::create_directory(dir.file("island-1/checkpoint-" + named));
       },
       islands(2, args + " --resume"),
       "evopic-islands: island 1: cannot resume from island-1/checkpoint-" + named +
           ": it cannot be opened"},
      {"a damaged set file", [&] { dir.write("islands.checkpoint", set.substr(0, 40)); },
       islands(2, args + " --resume"),
       "evopic-islands: island 0: cannot resume from islands.checkpoint: it is truncated or "
       "corrupted"},
      {"no set file", [&] { std::remove(dir.file("islands.checkpoint").c_str()); },
       islands(2, args + " --resume"),
       "evopic-islands: island 0: cannot resume: islands.checkpoint cannot be opened (the "
       "islands write it with --checkpoint)"},
      {"a folder in place of the set file",
       [&] { std::filesystem::create_directory(dir.file("islands.checkpoint")); },
       islands(2, args + " --resume"),
       "evopic-islands: island 0: cannot resume: islands.checkpoint cannot be opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.damage();
    CommandResult r = mpirun(dir, c.contexts);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Nothing is cut back or written when the islands cannot go on.
    EXPECT_TRUE(dir.read("island-1/log.txt") == log);
  }
}

// A seeding file whose program is nested deeper than texts usually may be:
// an island reads it as a plain run does.
TEST_F(Islands, OneIslandReadsDeepProgramsAsAPlainRunDoes) {
  const unsigned depth = 2 * kMaxTextDepth + 7;
  std::string text;
  for (unsigned k = 0; k < depth; ++k) text += "conc(p((1,2),(9,9,9)),";
  text += "p((3,4),(200,100,50))" + std::string(depth, ')') + "\n";
  Parameter p = evopic::testsupport::evolvingRunParameters(15, 20);
  p.setStoredProgramSeeds(1);
  p.setSeedProgramFile("seeds.txt");
  ScratchDir plain("islands_deep_plain"), one("islands_deep_one");
  for (const ScratchDir* dir : {&plain, &one}) {
    writeTarget(*dir);
    evopic::testsupport::writeParameterFile(*dir, "run.par", p);
    dir->write("seeds.txt", text);
  }
  CommandResult reference = plainRun(plain);
  ASSERT_EQ(reference.status, 0) << reference.err;
  CommandResult r = mpirun(one, islands(1, "run.par"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("seeding"), std::string::npos) << r.err;
  EXPECT_TRUE(one.read("island-0/best.txt") == plain.read("best.txt"));
}

TEST_F(Islands, AnIslandThatCannotStartEndsThemAll) {
  struct Case {
    const char* name;
    std::string faulty;  // the arguments of islands 1 and 2; island 0 has "run.par"
    std::string status;
    std::vector<std::string> messages;  // each once on standard error
  };
  const Case cases[] = {
      {"target",
       "broken.par",
       "1\n",
       {"evopic-islands: island 1: the target picture \"missing.bmp\" could not be read",
        "evopic-islands: island 2: the target picture \"missing.bmp\" could not be read"}},
      {"usage", "run.par --migrants x", "2\n", {"usage: mpirun -np K evopic-islands"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir("islands_fault");
    writeTarget(dir);
    evopic::testsupport::writeParameterFile(dir, "run.par", islandRun(300));
    Parameter broken = islandRun(300);
    broken.setTargetPictureFile("missing.bmp");
    evopic::testsupport::writeParameterFile(dir, "broken.par", broken);
    // mpirun would end the islands still running as soon as the first one
    // ends with a failure, before each could note its status; told not to,
    // it ends with status 0 itself, so the islands' own statuses are checked.
    CommandResult r = mpirun(dir, "--mca orte_abort_on_non_zero_status 0 " + islands(1, "run.par") +
                                      " : " + islands(2, c.faulty));
    for (const char* status : {"status-0", "status-1", "status-2"}) {
      EXPECT_EQ(dir.read(status), c.status) << status;
    }
    for (const std::string& message : c.messages) {
      const size_t at = r.err.find(message);
      EXPECT_NE(at, std::string::npos) << r.err;
      EXPECT_EQ(r.err.find(message, at + 1), std::string::npos) << r.err;
    }
    EXPECT_EQ(r.err.find("island 0: "), std::string::npos) << r.err;
    EXPECT_FALSE(dir.exists("island-best"));
  }
}

TEST_F(Islands, EndTogether) {
  struct Case {
    const char* name;
    double maxIndividuals[2];
    double targetGoodness[2];
    // Individuals each island may end with.
    unsigned lowest[2], highest[2];
  };
  // Ten seeds, meetings every 50 individuals, up to 2 migrants a meeting.
  const Case cases[] = {
      // Each island breeds up to its own count; the first waits for the second.
      {"per island", {200, 400}, {1e9, 1e9}, {200, 400}, {202, 402}},
      // Island 0 is at its goodness at once: island 1 stops at the first meeting.
      {"target", {200, 1e6}, {0, 1e9}, {10, 60}, {10, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir("islands_end");
    writeTarget(dir);
    for (int k = 0; k < 2; ++k) {
      Parameter p = islandRun(c.maxIndividuals[k]);
      p.setTargetGoodness(c.targetGoodness[k]);
      evopic::testsupport::writeParameterFile(dir, "run" + std::to_string(k) + ".par", p);
    }
    CommandResult r = mpirun(dir, islands(1, "run0.par --migrate-every 50") + " : " +
                                      islands(1, "run1.par --migrate-every 50"));
    ASSERT_EQ(r.status, 0) << r.err;
    for (int k = 0; k < 2; ++k) {
      const std::string line =
          evopic::testsupport::textAfter(r.out, "island " + std::to_string(k) + " : ");
      const unsigned created = std::stoul(line.substr(line.find(" after ") + 7));
      EXPECT_GE(created, c.lowest[k]) << line;
      EXPECT_LE(created, c.highest[k]) << line;
    }
  }
}

}  // namespace
