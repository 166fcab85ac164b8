// The initial population: drawn points, target-coloured points, whole-picture
// programs and the seeding file.

#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/run_fixtures.h"

using evopic::testsupport::SeededRun;
using evopic::testsupport::textOf;
using evopic::testsupport::whole;

namespace {

// Queued behind the scripted draws; if it comes out next, seeding took exactly the scripted number
// of draws.
constexpr long double kSentinel = 0.314159L;

// Keeps the order of admission, so a comparison also checks the order in which the seeds were
// built.
std::vector<std::string> texts(const Environment& run) {
  std::vector<std::string> result;
  for (const Individual* i : run.getPopulation()) result.push_back(textOf(i->program));
  return result;
}

// The four cells of the 2 x 2 target as points.
const std::string p00 = "p((0,0),(255,255,255))";
const std::string p01 = "p((0,1),(0,0,200))";
const std::string p10 = "p((1,0),(0,0,0))";
const std::string p11 = "p((1,1),(90,90,90))";
// Builds the same text that a Conc prints, so expected trees can be nested like the programs
// themselves.
std::string conc(const std::string& left, const std::string& right) {
  return "conc(" + left + "," + right + ")";
}

TEST(Init, DrawsPointsInTheFixedOrder) {
  struct Case {
    const char* what;
    // A pointer to the setter lets one table cover both kinds of point seeds.
    void (Parameter::*seeds)(uint32_t);  // setRandomPointSeeds or setTargetPointSeeds
    std::deque<long double> draws;
    const char* expected;
  };
  // Colour draws are scaled by 256 and position draws by 2, then cut to whole numbers: 0.5 gives
  // 128, 0.25 gives 64, and 0.75 gives position 1. A draw of exactly 1 gives 256 or 2, one past
  // the usual range, and is kept. Points coloured from the target draw only row and column, since
  // the cell supplies the colour.
  const Case cases[] = {
      {"random: colour, then position",
       &Parameter::setRandomPointSeeds,
       {0.5, 0.25, 0, 0.5, 0.75},
       "p((1,1),(128,64,0))"},
      {"random at the generator's maximum",
       &Parameter::setRandomPointSeeds,
       {1, 1, 1, 1, 1},
       "p((2,2),(256,256,256))"},
      {"coloured from the target", &Parameter::setTargetPointSeeds, {0, 0.5}, "p((0,1),(0,0,200))"},
      {"coloured from the grey cell",
       &Parameter::setTargetPointSeeds,
       {0.5, 0.5},
       "p((1,1),(90,90,90))"},
      {"outside the target: background",
       &Parameter::setTargetPointSeeds,
       {1, 0},
       "p((2,0),(0,0,0))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SeededRun bench([&c](Parameter& p) { (p.*c.seeds)(1); });
    std::deque<long double> draws = c.draws;
    draws.push_back(kSentinel);
    bench.run().scriptDraws(draws);
    bench.run().init();
    // Exactly one program is expected, so a seed of another kind built by default would fail here
    // too.
    EXPECT_EQ(texts(bench.run()), std::vector<std::string>{c.expected});
    EXPECT_EQ(static_cast<double>(bench.run().getRandom(1)), static_cast<double>(kSentinel));
  }
}

// Per cell: the object number n, then the side flag (false only for a draw of
// exactly 0). A Point, and number 0, refuse the insertion, which falls back to
// Conc(program, new point).
TEST(Init, WholePictureProgramRedrawsTheTargetCellByCell) {
  // The program starts as the first cell's point, without a draw, and then takes in all four
  // cells, that one included. This gives five points from eight draws and p00 twice.
  struct Case {
    std::deque<long double> draws;
    std::string expected;
  };
  // In the second case, number 1 of the three objects is the left p00, and the flag 0.75 puts p01
  // on its left. In the third case the flag 0 puts p01 on its right, and number 3 of the five
  // objects is then the inner conc(p00,p01), which gets p10 on its left. In the fallback the flag
  // is drawn but changes nothing: the new point goes on the right.
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0}, conc(conc(conc(conc(p00, p00), p01), p10), p11)},
      {{0, 0.75, whole(1, 3), 0.75, 0, 0.75, 0, 0},
       conc(conc(conc(conc(p01, p00), p00), p10), p11)},
      {{0, 0.75, whole(1, 3), 0, whole(3, 5), 0.75, 0, 0},
       conc(conc(conc(p10, conc(p00, p01)), p00), p11)},
  };
  for (const Case& c : cases) {
    SeededRun bench([](Parameter& p) { p.setWholePictureSeeds(1); });
    std::deque<long double> draws = c.draws;
    draws.push_back(kSentinel);
    bench.run().scriptDraws(draws);
    bench.run().init();
    ASSERT_EQ(texts(bench.run()), std::vector<std::string>{c.expected});
    EXPECT_EQ(static_cast<double>(bench.run().getRandom(1)), static_cast<double>(kSentinel));
    // Distance 0 with only the distance weighed: the documented maximum.
    EXPECT_EQ(bench.run().getPopulation()[0]->goodness, 1e15);
  }
}

// With free draws the shape of the tree is unknown, so only what holds for every shape is checked.
TEST(Init, WholePictureProgramWithRealDraws) {
  SeededRun bench([](Parameter& p) { p.setWholePictureSeeds(1); });
  bench.run().init();
  ASSERT_EQ(bench.run().getNumberOfIndividuals(), 1u);
  const evopic::Program& program = bench.run().getPopulation()[0]->program;
  // Each Conc joins two programs, so there is one more point than there are Concs: the starting
  // point plus four cells.
  EXPECT_EQ(program.node(program.root()).counts.concs + 1, 5u);  // points
  // Five points and the four Concs that join them.
  EXPECT_EQ(program.node(program.root()).objects(), 9u);
  EXPECT_EQ(bench.run().getPopulation()[0]->goodness, 1e15);
}

// A refused seed is not replaced by another attempt: three are asked for and two remain.
TEST(Init, IdenticalSeedsAreRefusedAndIdentifiersStayConsecutive) {
  SeededRun bench([](Parameter& p) { p.setRandomPointSeeds(3); });
  const long double a = 0.1, b = 0.6;
  // Five draws per point. The first ten numbers make the same point twice, and the last five make
  // a different one.
  bench.run().scriptDraws({a, a, a, a, a, a, a, a, a, a, b, b, b, b, b});
  bench.run().init();
  // The refused second seed gave its number back, so the third one became number 2.
  EXPECT_EQ(bench.run().getCreationCounter(), 2u);
  ASSERT_EQ(bench.run().getNumberOfIndividuals(), 2u);
  EXPECT_EQ(bench.run().getPopulation()[0]->ident, 1u);
  EXPECT_EQ(bench.run().getPopulation()[1]->ident, 2u);
}

TEST(Init, SeedsInOrderStoredRandomSampledWhole) {
  SeededRun bench;
  const std::string seeds = bench.dir().file("seeds.txt");
  std::ofstream(seeds) << "p((9,9),(1,2,3))\n";
  // The parameters are set after construction because the seeding file lies in the folder that the
  // bench creates.
  bench.adjust([&seeds](Parameter& p) {
    p.setRandomPointSeeds(1);
    p.setTargetPointSeeds(1);
    p.setWholePictureSeeds(1);
    p.setStoredProgramSeeds(1);
    p.setSeedProgramFile(seeds.c_str());
  });
  bench.run().init();
  const auto& population = bench.run().getPopulation();
  ASSERT_EQ(population.size(), 4u);
  EXPECT_EQ(textOf(population[0]->program), "p((9,9),(1,2,3))");
  // The two drawn points come from real draws, so only their kind is checked, not their text.
  EXPECT_EQ(evopic::classnameOf(population[1]->program.kind(population[1]->program.root())),
            "Point");
  EXPECT_EQ(evopic::classnameOf(population[2]->program.kind(population[2]->program.root())),
            "Point");
  // Five points mark the whole-picture program, which is built last.
  EXPECT_EQ(population[3]->program.node(population[3]->program.root()).counts.concs + 1, 5u);
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(population[i]->ident, i + 1);
}

TEST(Load, CutsProgramsOutOfTheSeedingFile) {
  struct Case {
    const char* what;
    std::string content;
    // How many program texts to read at most, which can be more than the number of individuals
    // that result.
    unsigned count;
    std::vector<std::string> expected;
  };
  const std::string a = "p((1,2),(3,4,5))";
  const std::string b = "p((0,1),(5,5,5))";
  // A program starts at a letter such as p, c or f and ends where its parentheses balance. The c
  // in "distance" therefore starts a false program that runs to the end of b and swallows it. In
  // the same way "fx" takes a with it, but not b. A text that never balances is dropped whole,
  // including complete programs inside it.
  const Case cases[] = {
      {"one program, more asked for", a + "\n", 5, {a}},
      {"closing parenthesis is the last byte", a, 1, {a}},
      {"count stops early", a + b, 1, {a}},
      {"blanks anywhere", "  p( ( 1 , 2 ) ,\n ( 3,4,5 ) )", 1, {a}},
      {"text between programs", "#1 " + a + " ;goodness : 2\n\n" + b, 2, {a, b}},
      {"a c in a score line starts a false program", a + ";distance 7\n" + b, 5, {a}},
      {"a cut-off last program is dropped", a + b.substr(0, 9), 5, {a}},
      {"even when only its last parenthesis is missing", a + "conc(" + a + "," + b, 5, {a}},
      {"a malformed text still counts", "conc(q(1)," + a + ")" + b, 1, {}},
      {"the next program is read after it", "conc(q(1)," + a + ")" + b, 2, {b}},
      {"a prefix that names no kind", "fx" + a + b, 2, {b}},
      {"duplicates are refused", a + a + b, 3, {a, b}},
      {"areas and their variables",
       "for(x1,{(0,1)},p((x1,0),(9,9,9)))",
       1,
       {"for(x1,{(0,1)},p((x1,0),(9,9,9)))"}},
      {"no program at all", "12 ;; 34\n", 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SeededRun bench;
    const std::string file = bench.dir().file("seeds.txt");
    std::ofstream(file, std::ios::binary) << c.content;
    std::string err;
    // Finding no program, or only malformed ones, is still a success; the expected texts alone
    // tell the cases apart.
    EXPECT_TRUE(bench.run().load(file.c_str(), c.count, &err)) << err;
    EXPECT_EQ(texts(bench.run()), c.expected);
  }
}

// The first text is well formed, since blanks are allowed anywhere, so its size alone gets it
// dropped. Reading goes on behind its end.
TEST(Load, DropsAnOversizedTextAndReadsOn) {
  SeededRun bench;
  const std::string file = bench.dir().file("seeds.txt");
  std::ofstream(file, std::ios::binary)
      << "p(" << std::string(size_t{17} << 20, ' ') << "(1,2),(3,4,5))p((6,7),(8,9,10))";
  std::string err;
  // Asking for two leaves room for the second program even if the dropped text uses up one of the
  // count.
  EXPECT_TRUE(bench.run().load(file.c_str(), 2, &err)) << err;
  EXPECT_EQ(texts(bench.run()), std::vector<std::string>{"p((6,7),(8,9,10))"});
}

// A seeding file that never ends is not read for ever: the reading stops
// with the reason, and so does a read a signal breaks off.
TEST(Load, HostileSeedingFilesStopTheReadingWithAReason) {
  const std::string a = "p((1,2),(3,4,5))";
  const std::string b = "p((0,0),(1,1,1))";
  const std::string twoMegabytes(size_t{2} << 20, ' ');
  struct Case {
    const char* what;
    const char* path;  // null: seeds.txt with content
    std::string content;
    // Raises the stop flag before the reading starts.
    bool stopAsked;
    bool loaded;
    std::string message;  // err when not loaded, else the warnings; FILE is the file's name
    std::vector<std::string> expected;
  };
  // What was read before the stop is kept and what follows is not: in the second case a is
  // admitted, but b, behind more than 16 MiB of dots, is never reached. In the third case a still
  // comes in although the flag is already up; the flag ends the reading inside the 2 MiB program,
  // without a warning.
  const Case cases[] = {
      {"a device without end",
       "/dev/zero",
       "",
       false,
       true,
       "the seeding file FILE holds 16 MiB without a program; the rest of it is not read\n",
       {}},
      {"16 MiB without a program",
       nullptr,
       a + std::string((size_t{16} << 20) + 1, '.') + b,
       false,
       true,
       "the seeding file FILE holds 16 MiB without a program; the rest of it is not read\n",
       {a}},
      {"a signal while a long program is read",
       nullptr,
       a + "p(" + twoMegabytes + "(6,7),(8,9,9))" + b,
       true,
       true,
       "",
       {a}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SeededRun bench;
    const std::string file = c.path ? c.path : bench.dir().file("seeds.txt");
    if (!c.path) std::ofstream(file, std::ios::binary) << c.content;
    evopic::testsupport::WarningRecorder recorder;
    bench.run().setObserver(&recorder);
    // The run keeps a pointer to this variable, so it has to live until the load is over.
    const std::sig_atomic_t stop = c.stopAsked ? SIGINT : 0;
    bench.run().setStopFlag(&stop);
    std::string err;
    EXPECT_EQ(bench.run().load(file.c_str(), 5, &err), c.loaded);
    std::string message = c.message;
    const size_t at = message.find("FILE");
    // The folder of the run is known only now, so the real name is filled in for the placeholder.
    if (at != std::string::npos) message.replace(at, 4, file);
    // A reading that stops early still succeeds, so its reason arrives as a warning and err is
    // only for a failed load.
    EXPECT_EQ(c.loaded ? recorder.warnings : err, message);
    EXPECT_EQ(texts(bench.run()), c.expected);
    // Tells a reading broken off by the flag from one that ended at the limit.
    EXPECT_EQ(bench.run().seedingBrokenOff(), c.stopAsked);
  }
}

// A seeding file that cannot be read, missing or a folder, is warned of with
// the system's reason; the other seeds are still built.
TEST(Load, AnUnreadableSeedingFileWarnsAndTheOtherSeedsAreBuilt) {
  const struct {
    const char* what;
    std::string file;  // in the run's folder unless absolute
    const char* reason;
  } cases[] = {
      {"missing", "/nonexistent-evopic/seeds.txt", "No such file or directory"},
      {"a folder", "seeds", "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = c.file;
    // Captured by reference because the full name of the folder case is worked out in here and is
    // needed again for the messages below.
    SeededRun bench([&](Parameter& p) {
      if (file[0] != '/') {
        // The target picture lies in the run's folder, so replacing its last path component gives
        // a path beside it.
        file = std::string(p.targetPictureFile());
        file.replace(file.rfind('/') + 1, std::string::npos, c.file);
        std::filesystem::create_directory(file);
      }
      p.setStoredProgramSeeds(3);
      p.setRandomPointSeeds(1);
      p.setSeedProgramFile(file.c_str());
    });
    evopic::testsupport::WarningRecorder recorder;
    bench.run().setObserver(&recorder);
    testing::internal::CaptureStderr();
    bench.run().init();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the run prints nothing itself";
    const std::string why = "cannot open the seeding file " + file + ": " + c.reason;
    // During init the failure is only a warning, with a note that the run goes on.
    EXPECT_EQ(recorder.warnings, why + "; going on without stored programs\n");
    std::string err;
    // Called directly, load reports the same reason through err and returns false, leaving the
    // decision to the caller.
    EXPECT_FALSE(bench.run().load(file.c_str(), 1, &err));
    EXPECT_EQ(err, why);
    // Only the random point is there; neither attempt to read the file added anything.
    EXPECT_EQ(bench.run().getNumberOfIndividuals(), 1u);
  }
}

// A seeding file with more programs than the run reads is warned of, with the
// number it holds, counted the way the reader cuts programs out.
TEST(Load, MoreProgramsThanReadAreWarnedOf) {
  const std::string a = "p((1,2),(3,4,5))\n";
  const std::string b = "p((0,1),(5,5,5))\n";
  // The middle part that the warnings share; each case adds the number held before and after it.
  const std::string held =
      " programs, but storedProgramSeeds = 2 reads only the first 2; set storedProgramSeeds = ";
  const struct {
    const char* what;
    std::string content;
    // Empty when no warning may come.
    std::string warning;
  } cases[] = {
      {"five programs", a + b + a + b + a, "holds 5" + held + "5 to start from all of them"},
      {"a malformed one counts", a + b + "conc(q(1),p)" + a,
       "holds 4" + held + "4 to start from all of them"},
      {"a cut-off last one does not", a + b + a + "conc(",
       "holds 3" + held + "3 to start from all of them"},
      {"as many as read", a + b, ""},
      {"fewer than read", a, ""},
      {"only text after them", a + b + "12 ;; 34\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SeededRun bench;
    const std::string file = bench.dir().file("seeds.txt");
    std::ofstream(file, std::ios::binary) << c.content;
    evopic::testsupport::WarningRecorder recorder;
    bench.run().setObserver(&recorder);
    std::string err;
    // The 2 in the warning is the count passed here.
    EXPECT_TRUE(bench.run().load(file.c_str(), 2, &err)) << err;
    EXPECT_EQ(recorder.warnings,
              c.warning.empty() ? "" : "the seeding file " + file + " " + c.warning + "\n");
  }
}

// A best-program file given as the seeding file is read as any other (its
// score text starts false programs), with a warning that names the tool that
// writes a clean one.
TEST(Load, ABestProgramFileAsSeedingFileWarns) {
  const std::string bestLine =
      "p((1,0),(3,4,5));goodness : 0.48 distance to original : 2081 time need : 6 greatness : "
      "6 idv : 19\n";
  const struct {
    const char* what;
    std::string content;
    bool warned;
  } cases[] = {
      {"best-program lines", bestLine + bestLine, true},
      {"programs alone", "p((1,0),(3,4,5))\np((0,1),(5,5,5))\n", false},
      {"goodness without its separator", "p((1,0),(3,4,5)) goodness 3\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The seeding file beside the target.
    const auto seeded = [](Parameter& p) {
      // Runs once for each bench, so each of them names a file in its own folder.
      std::string seeds = p.targetPictureFile();
      seeds.replace(seeds.rfind('/') + 1, std::string::npos, "seeds.txt");
      p.setSeedProgramFile(seeds.c_str());
      p.setStoredProgramSeeds(4);
    };
    SeededRun plain(seeded);
    SeededRun bench(seeded);
    for (SeededRun* run : {&plain, &bench}) {
      // Written after construction, which is early enough because the file is opened only by init
      // or load.
      std::ofstream(run->dir().file("seeds.txt"), std::ios::binary) << c.content;
    }
    evopic::testsupport::WarningRecorder recorder;
    bench.run().setObserver(&recorder);
    bench.run().init();
    const std::string seeds = bench.run().getParameter().seedProgramFile();
    EXPECT_EQ(recorder.warnings,
              c.warned ? "the seeding file " + seeds +
                             " holds best-program lines: their score text starts false programs; "
                             "evopic-report --seeds writes a clean seeding file\n"
                       : "");
    // What is read does not depend on the warning.
    std::string err;
    // Reads the same file with the same count of 4 as init did, but through load directly, so both
    // runs must end with the same programs.
    ASSERT_TRUE(plain.run().load(seeds.c_str(), 4, &err)) << err;
    EXPECT_EQ(texts(bench.run()), texts(plain.run()));
  }
}

}  // namespace
