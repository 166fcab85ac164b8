// A run from a picture in one command, evopic --target PICTURE, as a user
// starts it: the folder it makes, the command it prints that repeats the run,
// the input it refuses before writing anything, and names no parameter file
// could hold.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/parameter.h"
#include "picture/PicturMatrix.h"
#include "picture/quality.h"
#include "picture/resample.h"
#include "run/best_line.h"
#include "run/history_file.h"
#include "tests/support/command_run.h"
#include "tests/support/encoded_pictures.h"
#include "tests/support/files.h"
#include "tests/support/run_fixtures.h"

namespace {

namespace fs = std::filesystem;
using evopic::testsupport::CommandResult;
using evopic::testsupport::ScratchDir;

CommandResult evopic(const ScratchDir& dir, const std::string& args) {
  return evopic::testsupport::runIn(dir, EVOPIC_BINARY, args);
}

// A few hundred individuals of the paint preset.
const std::string kTiny = " --set maxIndividuals=300";

// Every file and folder below dir, by relative name, but the captured
// output of runIn.
std::set<std::string> listing(const ScratchDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    const std::string name = fs::relative(entry.path(), dir.path()).string();
    if (name != ".stdout" && name != ".stderr") names.insert(name);
  }
  return names;
}

// The whole-number entry "NAME = N" of a run.toml, or -1.
int64_t tomlCount(const std::string& toml, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(toml, m, std::regex("\n" + name + " = ([0-9]+)\n"))) return -1;
  return std::stoll(m[1]);
}

Parameter readPar(const std::string& path) {
  const std::string bytes = evopic::testsupport::readFile(path);
  Parameter p;
  p.fromBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
              static_cast<unsigned>(std::min<size_t>(bytes.size(), Parameter::kFileSize)));
  return p;
}

TEST(FrontDoor, MakesTheRunsFolderAndItsRepeatCommandRepeatsTheRun) {
  ScratchDir dir("front_door_run");
  evopic::testsupport::writeGradedTarget(dir.file("photo.bmp"));
  CommandResult r = evopic(dir, "--target photo.bmp --out run --seed 7" + kTiny);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : {"target.bmp", "seeds.txt", "run.toml", "run.par", "best.txt"}) {
    EXPECT_TRUE(dir.exists(std::string("run/") + name)) << name;
  }
  EXPECT_TRUE(dir.exists("run/best.png") || dir.exists("run/best.bmp"));
  EXPECT_TRUE(dir.read("run/target.bmp") == dir.read("photo.bmp"));

  // The starters the paint preset names, counted into the parameters; the
  // seed recorded in both files.
  const Parameter p = readPar(dir.file("run/run.par"));
  const std::string seeds = dir.read("run/seeds.txt");
  EXPECT_EQ(p.storedProgramSeeds(), std::count(seeds.begin(), seeds.end(), '\n'));
  EXPECT_EQ(p.storedProgramSeeds(), 2u);
  EXPECT_STREQ(p.seedProgramFile(), "seeds.txt");
  EXPECT_STREQ(p.targetPictureFile(), "target.bmp");
  EXPECT_EQ(p.seed(), 7u);
  const std::string toml = dir.read("run/run.toml");
  EXPECT_EQ(tomlCount(toml, "seed"), 7);
  EXPECT_NE(toml.find("\nstarters = { flat = [\"mean\"], ramp = [255] }\n"), std::string::npos)
      << toml;
  // run.toml builds run.par again, byte for byte.
  ASSERT_EQ(
      evopic::testsupport::runIn(dir, EVOPIC_PARAM_TOOL, "build run/run.toml again.par").status, 0);
  EXPECT_TRUE(dir.read("again.par") == dir.read("run/run.par"));

  // The repeat command, as printed, in the same folder once the first
  // run's best files are out of the way, breeds the same programs.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.err, m, std::regex("\n  repeat it +(cd run && .*)\n"))) << r.err;
  EXPECT_NE(r.err.find("  report         cd run && "), std::string::npos) << r.err;
  const std::string first = dir.read("run/best.txt");
  fs::remove(dir.file("run/best.txt"));
  CommandResult again = evopic::testsupport::runIn(dir, "sh", "-c '" + std::string(m[1]) + "'");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_FALSE(first.empty());
  EXPECT_TRUE(dir.read("run/best.txt") == first) << "the repeat bred other programs";
}

// Each of these is refused with status 2 before anything is written.
TEST(FrontDoor, RefusesBadInputAndWritesNothing) {
  const struct {
    std::string args;
    std::string message;
  } cases[] = {
      {"--preset missing.toml", "evopic: cannot read the preset missing.toml"},
      {"--preset bad.toml", "bad.toml:1: populationSize: must be a whole number"},
      {"--set colour=3", "evopic: --set colour=3: unknown key"},
      {"--set populationSize=-3", "evopic: --set populationSize=-3: must not be negative"},
      {"--set distanceWeight=much", "evopic: --set distanceWeight=much: not a value"},
      {"--set 'populationSize=3\nseed=4'", "not a value"},
      {"--set storedProgramSeeds=4", "evopic --target sets storedProgramSeeds itself"},
      {"--set 'starters={ partition = [0] }'", "starters.partition: must be a list"},
      {"--set distanceWeight=0 --set greatnessWeight=0 --set timeNeedWeight=0",
       "evopic: the parameters cannot start a run"},
      {"--seed 0", "evopic: --seed needs a whole number from 1 to 4294967295, not \"0\""},
      {"--seed 4294967296", "--seed needs a whole number"},
      {"--max-seconds 0", "evopic: --max-seconds needs a positive number of seconds"},
      {"--out taken", "evopic: taken holds another run (run.toml)"},
      {"--out file.txt", "evopic: --out file.txt is not a folder"},
      {"run.par", "\"run.par\" cannot be a parameter file too"},
      {"--frobnicate", "evopic: unknown option --frobnicate"},
      {"--working-size 7", "evopic: --working-size needs the longer side to run at in pixels"},
      {"--working-size -3", "--working-size needs the longer side"},
      {"--working-size 12.5", "--working-size needs the longer side"},
      {"--working-size half", "or full (or 0) to run at the picture's own size; not \"half\""},
      {"--working-size 9999999", "--working-size needs the longer side"},
      {"--out new --working-size", "evopic: --working-size needs a value"},
      {"--out resumable --resume resumable/run.par.checkpoint --working-size 40",
       "--preset, --seed, --set and --working-size cannot change it"},
      {"--out resumable --resume",
       "evopic: resumable holds no checkpoint to go on from (resumable/run.par.checkpoint): its "
       "run was not broken off, or could not save one"},
      {"--out taken --resume resumable", "--resume resumable and --out taken name two folders"},
      {"--preset nosuch",
       "evopic: unknown preset \"nosuch\"; the presets are compress, paint (or give a file"},
  };
  ScratchDir dir("front_door_refusals");
  evopic::testsupport::writeGradedTarget(dir.file("photo.bmp"));
  dir.write("bad.toml", "populationSize = \"ten\"\n");
  dir.write("file.txt", "not a folder\n");
  fs::create_directory(dir.file("taken"));
  dir.write("taken/run.toml", "");
  fs::create_directory(dir.file("resumable"));
  dir.write("resumable/run.par", "");
  const std::set<std::string> before = listing(dir);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string out = c.args.find("--out") == std::string::npos ? " --out new" : "";
    CommandResult r = evopic(dir, "--target photo.bmp " + c.args + out);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(listing(dir), before);
  }
  // Targets that cannot be read, named as they were given.
  dir.write("notes.bmp", "not a picture");
  for (const char* target : {"nowhere.png", "notes.bmp", "photo.gif", "taken"}) {
    SCOPED_TRACE(target);
    CommandResult r = evopic(dir, std::string("--target ") + target + " --out new");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(std::string("evopic: cannot read the target picture ") + target),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(dir.exists("new"));
  }
}

// A disk too small for the run's folder: the start is refused with the
// system's reason for the write that failed, every file and folder it made
// is taken away again, and the same command starts once there is room.
TEST(FrontDoor, AStartThatCannotWriteItsFolderLeavesNothingBehind) {
  if (!evopic::testsupport::haveCommand("prlimit")) GTEST_SKIP() << "prlimit is missing";
  const struct {
    uint32_t height, width;  // of the picture
    const char* options;
    uint64_t limit;  // the largest file that can be written
    const char* message;
  } cases[] = {
      // A picture above the working size is kept beside its smaller copy.
      {200, 300, " --out new", 50000,
       "evopic: cannot copy photo.bmp to new/target-full.bmp: File too large; the run did not "
       "start, and nothing it wrote is left\n"},
      // The copy and the small files before the parameter file are written.
      {12, 16, " --out new --set 'starters={ flat = [\"mean\"] }'", 3000,
       "evopic: cannot write new/run.par: File too large; the run did not start, and nothing "
       "it wrote is left\n"},
      // An empty folder given with --out stays, empty.
      {12, 16, " --out empty --set 'starters={ flat = [\"mean\"] }'", 3000,
       "evopic: cannot write empty/run.par: File too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    ScratchDir dir("front_door_full_disk");
    evopic::testsupport::writeBmp24(
        dir.file("photo.bmp"), c.height, c.width,
        std::vector<evopic::testsupport::Pixel>(size_t{c.height} * c.width, {10, 90, 200}));
    fs::create_directory(dir.file("empty"));
    const std::set<std::string> before = listing(dir);
    const std::string args = "--target photo.bmp --seed 3" + kTiny + c.options;
    CommandResult r = evopic::testsupport::runWithFileLimitIn(dir, EVOPIC_BINARY, args, c.limit);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err.find(c.message), 0u) << r.err;
    EXPECT_EQ(listing(dir), before);
    r = evopic(dir, args);
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

// Names a parameter file cannot hold (blanks, far beyond 49 bytes) work:
// the run's folder holds short names. Without --out the folder is named
// after the picture and the start time.
TEST(FrontDoor, TakesNamesOfAnyLengthWithBlanks) {
  ScratchDir dir("front_door_names");
  const std::string folder = "photos of the " + std::string(60, 'l') + "ong summer";
  const std::string stem = "the rose in the garden, " + std::string(70, 'x');
  fs::create_directory(dir.file(folder));
  evopic::testsupport::writeGradedTarget(dir.file(folder + "/" + stem + ".BMP"));
  const std::time_t before = std::time(nullptr);
  CommandResult r =
      evopic(dir, "--target '" + folder + "/" + stem + ".BMP'" + kTiny + " --max-seconds 60");
  const std::time_t after = std::time(nullptr);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string made;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(stem + "-", 0) == 0) made = name;
  }
  ASSERT_FALSE(made.empty()) << r.err;
  EXPECT_TRUE(std::regex_match(made.substr(stem.size()), std::regex("-[0-9]{8}-[0-9]{6}"))) << made;
  EXPECT_TRUE(dir.exists(made + "/target.bmp"));
  EXPECT_TRUE(dir.exists(made + "/best.txt"));
  // Without --seed the run records the clock's.
  const int64_t seed = tomlCount(dir.read(made + "/run.toml"), "seed");
  EXPECT_GE(seed, before);
  EXPECT_LE(seed, after);
  EXPECT_NE(r.err.find("evopic: the run's folder is " + made), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("cd '" + made + "' && "), std::string::npos) << r.err;

  // The same through a folder named with --out.
  const std::string out = "out with blanks " + std::string(80, 'o');
  r = evopic(dir, "--target '" + folder + "/" + stem + ".BMP' --out '" + out + "'" + kTiny);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(dir.exists(out + "/best.txt"));
}

// A time budget or an RMSE stop ends a run from a picture, not the preset's
// count of individuals, unless --set gives a count; the run says which stop
// ended it.
TEST(FrontDoor, ABudgetOrRmseStopIsNotCutShortByThePresetsCount) {
  const struct {
    const char* options;
    double maxIndividuals;  // in run.par
    const char* note;
  } cases[] = {
      {"--max-seconds 0.5", 4294967295.0, "evopic: time budget reached after "},
      {"--stop-at-rmse 255", 4294967295.0, "evopic: RMSE "},
      {"--max-cpu-seconds 60 --set maxIndividuals=300", 300,
       "evopic: maxIndividuals = 300 reached after 300 individuals ("},
      {"--set maxIndividuals=300", 300,
       "evopic: maxIndividuals = 300 reached after 300 individuals ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    ScratchDir dir("front_door_bounded");
    evopic::testsupport::writeGradedTarget(dir.file("photo.bmp"));
    CommandResult r = evopic(dir, std::string("--target photo.bmp --out run ") + c.options);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readPar(dir.file("run/run.par")).maxIndividuals(), c.maxIndividuals);
    EXPECT_EQ(r.err.rfind(c.note, 0), 0u) << r.err;
    // run.toml says why its count is not the preset's.
    EXPECT_EQ(
        dir.read("run/run.toml").find("maxIndividuals is the counter's end") != std::string::npos,
        c.maxIndividuals != 300)
        << dir.read("run/run.toml");
  }
}

// The lengths of a picture file, width first; 0 x 0 when it cannot be read.
std::pair<uint32_t, uint32_t> widthAndHeight(const std::string& path) {
  PicturMatrix picture;
  if (!picture.load(path.c_str())) return {0, 0};
  return {picture.getLength(1), picture.getLength(0)};
}

// A graded height x width target with a bright band, so that a shrunk copy
// differs from a cut one.
void writeTarget(const std::string& path, uint32_t height, uint32_t width) {
  std::vector<evopic::testsupport::Pixel> pixels;
  for (uint32_t r = 0; r < height; ++r) {
    for (uint32_t c = 0; c < width; ++c) {
      const bool band = c % 5 == 2;
      pixels.push_back({static_cast<uint8_t>(band ? 250 : 4 * c), static_cast<uint8_t>(6 * r),
                        static_cast<uint8_t>(90 + (band ? 100 : 0))});
    }
  }
  evopic::testsupport::writeBmp24(path, height, width, pixels);
}

// A picture whose longer side is above the working size runs on a copy at
// that size and gets its best drawn back at full size; one at or under it
// runs exactly as before, with the same files and the same lines.
TEST(FrontDoor, RunsALargePictureAtTheWorkingSize) {
  const struct {
    const char* name;
    uint32_t height, width;
    std::string option;
    uint32_t workWidth, workHeight;  // 0: the picture runs at its own size
  } cases[] = {
      {"under", 9, 12, " --working-size 16", 0, 0},
      {"at", 10, 16, " --working-size 16", 0, 0},
      {"above, wide", 24, 40, " --working-size 16", 16, 10},
      {"above, tall", 40, 25, " --working-size=16", 10, 16},
      {"above, full size asked for", 24, 40, " --working-size full", 0, 0},
      {"above, 0 for full size", 24, 40, " --working-size 0", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir("front_door_working_size");
    writeTarget(dir.file("photo.bmp"), c.height, c.width);
    CommandResult r = evopic(dir, "--target photo.bmp --out run --seed 5" + c.option + kTiny);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readPar(dir.file("run/run.par")).storedProgramSeeds(), 2u);
    if (c.workWidth == 0) {
      EXPECT_TRUE(dir.read("run/target.bmp") == dir.read("photo.bmp"));
      for (const char* name : {"run/target-full.bmp", "run/best-full.png", "run/best-full.bmp"}) {
        EXPECT_FALSE(dir.exists(name)) << name;
      }
      for (const char* line : {"working size", "original", "at full size", "target  "}) {
        EXPECT_EQ(r.err.find(line), std::string::npos) << line << "\n" << r.err;
      }
      continue;
    }
    // The copy the run works on, the picture itself beside it, and the run's
    // best at the picture's size.
    const std::pair<uint32_t, uint32_t> working{c.workWidth, c.workHeight}, full{c.width, c.height};
    EXPECT_EQ(widthAndHeight(dir.file("run/target.bmp")), working);
    EXPECT_TRUE(dir.read("run/target-full.bmp") == dir.read("photo.bmp"));
    EXPECT_STREQ(readPar(dir.file("run/run.par")).targetPictureFile(), "target.bmp");
    const std::string bestFull =
        dir.exists("run/best-full.png") ? "run/best-full.png" : "run/best-full.bmp";
    EXPECT_EQ(widthAndHeight(dir.file(bestFull)), full);
    // The starters are those of the copy itself.
    ASSERT_EQ(evopic(dir, "--target run/target.bmp --out copy --working-size full" + kTiny).status,
              0);
    EXPECT_EQ(dir.read("run/seeds.txt"), dir.read("copy/seeds.txt"));
    const std::string size = std::to_string(c.workWidth) + " x " + std::to_string(c.workHeight);
    EXPECT_NE(r.err.find("the run works on target.bmp, a copy at " + size), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("  target         run/target.bmp (" + size), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("  original       run/target-full.bmp (" + std::to_string(c.width) +
                         " x " + std::to_string(c.height) + ")"),
              std::string::npos)
        << r.err;
    // The figure printed is the enlarged best's against the picture itself.
    PicturMatrix original, enlarged;
    ASSERT_TRUE(original.load(dir.file("photo.bmp").c_str()));
    ASSERT_TRUE(enlarged.load(dir.file(bestFull).c_str()));
    char figure[32];
    std::snprintf(figure, sizeof figure, "RMSE %.2f against the original",
                  measureQuality(original, enlarged).rmse);
    EXPECT_NE(r.err.find("  at full size   " + bestFull), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(figure), std::string::npos) << figure << "\n" << r.err;
  }
}

#if defined(EVOPIC_HAVE_PNG) && defined(EVOPIC_HAVE_JPEG)

// A photograph stored on its side (as phones store one, with an Exif
// orientation) is brought down and its best drawn back at full size from its
// pixels, giving the files the picture itself gives: the copy is the
// picture brought to the working size, and best-full.png the best brought
// up to the picture's size, byte for byte.
TEST(FrontDoor, APhotographOnItsSideIsBroughtDownAsThePicture) {
  ScratchDir dir("front_door_photograph");
  const uint32_t storedWidth = 90, storedHeight = 60;
  std::vector<uint8_t> stored;
  for (uint32_t r = 0; r < storedHeight; ++r) {
    for (uint32_t c = 0; c < storedWidth; ++c) {
      stored.push_back(static_cast<uint8_t>(c * 255 / storedWidth));
      stored.push_back(static_cast<uint8_t>(r * 4));
      stored.push_back(static_cast<uint8_t>(c % 7 == 3 ? 240 : 30));
    }
  }
  const std::string plain = dir.file("plain.jpg");
  evopic::testsupport::writeJpeg(plain, storedWidth, storedHeight, 3, stored, 90);
  evopic::testsupport::writeFile(
      dir.file("photo.jpg"),
      evopic::testsupport::withApp1(evopic::testsupport::readFile(plain),
                                    evopic::testsupport::exifOrientationBlock(6)));
  CommandResult r = evopic(dir, "--target photo.jpg --out run --seed 4 --working-size 24" + kTiny);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(
      r.err.find("photo.jpg is 60 x 90 pixels; the run works on target.png, a copy at 16 x 24"),
      std::string::npos)
      << r.err;
  EXPECT_TRUE(dir.read("run/target-full.jpg") == dir.read("photo.jpg"));

  PicturMatrix photo;
  ASSERT_TRUE(photo.load(dir.file("photo.jpg").c_str()));
  ASSERT_EQ(photo.exifOrientation(), 6u);
  const std::unique_ptr<PicturMatrix> copy = evopic::resampled(photo, 24, 16);
  ASSERT_TRUE(copy);
  ASSERT_TRUE(copy->store(dir.file("copy.png").c_str()));
  EXPECT_TRUE(dir.read("run/target.png") == dir.read("copy.png"));

  PicturMatrix best;
  ASSERT_TRUE(best.load(dir.file("run/best.png").c_str()));
  const std::unique_ptr<PicturMatrix> full = evopic::resampled(best, 90, 60);
  ASSERT_TRUE(full);
  ASSERT_TRUE(full->store(dir.file("full.png").c_str()));
  EXPECT_TRUE(dir.read("run/best-full.png") == dir.read("full.png"));
  const PictureQuality q = measureQuality(photo, *full);
  char figures[96];
  std::snprintf(figures, sizeof figures, "RMSE %.2f against the original, %.3f of a flat colour's",
                q.rmse, q.flatRatio);
  EXPECT_NE(r.err.find(figures), std::string::npos) << figures << "\n" << r.err;
}

#endif  // EVOPIC_HAVE_PNG && EVOPIC_HAVE_JPEG

// A run at the working size, resumed from a checkpoint taken on the way,
// ends as the run without the break, and draws the same best at full size.
TEST(FrontDoor, AResumedRunAtTheWorkingSizeEndsAsWithoutBreak) {
  ScratchDir dir("front_door_working_size_resume");
  writeTarget(dir.file("photo.bmp"), 24, 40);
  const std::string run = "--target photo.bmp --out run";
  CommandResult r = evopic(dir, run + " --working-size 16 --seed 3 --set maxIndividuals=3000" +
                                    " --checkpoint-every 0.001");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(dir.exists("run/run.par.checkpoint")) << r.err;
  const std::string bestFull =
      dir.exists("run/best-full.png") ? "run/best-full.png" : "run/best-full.bmp";
  const std::string straightBest = dir.read("run/best.txt"), straightFull = dir.read(bestFull);
  fs::remove(dir.file(bestFull));

  r = evopic(dir, run + " --resume run/run.par.checkpoint");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.read("run/best.txt"), straightBest);
  EXPECT_TRUE(dir.read(bestFull) == straightFull);
  EXPECT_EQ(widthAndHeight(dir.file(bestFull)), std::make_pair(40u, 24u));
  EXPECT_NE(r.err.find("  at full size   " + bestFull + " ("), std::string::npos) << r.err;
}

// The labels of the lines that say where everything is, in order.
std::vector<std::string> endLabels(const std::string& err) {
  std::vector<std::string> labels;
  const size_t start = err.find("evopic: the run's folder is ");
  std::istringstream in(start == std::string::npos ? "" : err.substr(start));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line) && line.rfind("  ", 0) == 0) {
    labels.push_back(line.substr(2, line.find("  ", 2) - 2));
  }
  return labels;
}

// A run from a picture broken off by Ctrl-C goes on with the one command it
// prints: the same history and end lines, the best drawn again at full
// size, and the rest of its time budget, not the whole of it again.
TEST(FrontDoor, AnInterruptedRunGoesOnWithOneCommand) {
  ScratchDir dir("front_door_go_on");
  writeTarget(dir.file("photo.bmp"), 24, 40);
  const pid_t pid =
      evopic::testsupport::startIn(dir, EVOPIC_BINARY,
                                   {"--target", "photo.bmp", "--out", "run", "--working-size", "16",
                                    "--seed", "3", "--max-seconds", "3", "--history", "hist"});
  while (!dir.exists("run/best.txt")) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  kill(pid, SIGINT);
  ASSERT_EQ(evopic::testsupport::waitFor(pid), 130) << dir.read(".stderr");
  const std::string broken = dir.read(".stderr");
  const std::string command = std::string(EVOPIC_BINARY) + " --resume run";
  std::smatch m;
  ASSERT_TRUE(std::regex_search(broken, m, std::regex("interrupted at individual ([0-9]+)")))
      << broken;
  const std::string at = m[1];
  EXPECT_NE(broken.find("; resume with: " + command + "\n"), std::string::npos) << broken;
  EXPECT_NE(broken.find("\n  go on with it  " + command + "\n"), std::string::npos) << broken;
  // The time spent so far is kept beside the checkpoint.
  EXPECT_NE(dir.read("run/options.toml").find("\nindividuals = " + at + "\n"), std::string::npos)
      << dir.read("run/options.toml");
  const std::string bestFull =
      dir.exists("run/best-full.png") ? "run/best-full.png" : "run/best-full.bmp";
  ASSERT_TRUE(dir.exists(bestFull));
  fs::remove(dir.file(bestFull));

  const auto start = std::chrono::steady_clock::now();
  CommandResult resumed = evopic::testsupport::runIn(dir, "timeout", "20 " + command);
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_NE(resumed.err.find("evopic: time budget reached after "), std::string::npos)
      << resumed.err;
  EXPECT_LT(took, 3) << "the resumed run had its whole budget (--max-seconds 3) again";
  // The same end lines as the run without the break would have printed.
  std::vector<std::string> labels = endLabels(broken);
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels.back(), "go on with it");
  labels.pop_back();
  EXPECT_EQ(endLabels(resumed.err), labels) << resumed.err;
  EXPECT_EQ(widthAndHeight(dir.file(bestFull)), std::make_pair(40u, 24u));
  // The history went on to the newest best.
  BestProgramLine best;
  std::string bestText = dir.read("run/best.txt");
  ASSERT_TRUE(parseBestLine(bestText.substr(0, bestText.find('\n')), &best)) << bestText;
  evopic::HistoryReader history;
  std::string why;
  ASSERT_TRUE(history.open(dir.file("run/hist"), &why)) << why;
  evopic::HistoryEntry entry, last;
  while (history.next(&entry, &why, false)) last = entry;
  EXPECT_EQ(why, "");
  EXPECT_EQ(std::to_string(last.ident), best.ident);

  // Another resume from the same checkpoint, in the form that names the
  // picture, with a budget given anew that the time already spent exceeds:
  // it ends at once, where the checkpoint left the run.
  resumed = evopic(dir, "--target photo.bmp --out run --resume --max-seconds 1");
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_NE(resumed.err.find("evopic: time budget reached after " + at + " individuals ("),
            std::string::npos)
      << resumed.err;
}

}  // namespace
