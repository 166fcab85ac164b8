// The program entry, run as a user runs it: arguments, parameter file, target
// picture, exit status and the start and end lines of the log.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "config/parameter.h"
#include "picture/PicturMatrix.h"
#include "tests/support/command_run.h"
#include "tests/support/encoded_pictures.h"
#include "tests/support/picture_files.h"
#include "tests/support/run_fixtures.h"

namespace {

using evopic::testsupport::CommandResult;
using evopic::testsupport::ScratchDir;

CommandResult evopic(const ScratchDir& dir, const std::string& args) {
  return evopic::testsupport::runIn(dir, EVOPIC_BINARY, args);
}

// A run that ends right after its (empty) first population.
Parameter quietRun(const char* target) {
  Parameter p;
  p.setPopulationSize(5);
  p.setDistanceWeight(1.0);
  p.setTargetPictureFile(target);
  p.setBestPictureFile("best.bmp");
  p.setBestProgramFile("best.txt");
  return p;
}

TEST(Entry, UsageAndHelp) {
  ScratchDir dir("entry_usage");
  CommandResult none = evopic(dir, "");
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.out, "");
  EXPECT_NE(none.err.find("usage: evopic PARAMETER_FILE"), std::string::npos) << none.err;

  for (const char* flag : {"--help", "-h", "run.par -h", "--target photo.png -h"}) {
    CommandResult help = evopic(dir, flag);
    EXPECT_EQ(help.status, 0) << flag;
    EXPECT_EQ(help.err, "") << flag;
    EXPECT_EQ(help.out.rfind("usage: evopic PARAMETER_FILE", 0), 0u) << help.out;
    for (const char* option :
         {"--max-seconds S", "--max-cpu-seconds S", "--stop-at-rmse R", "-h, --help", "--version",
          "--target PICTURE", "--preset NAME", "--out DIR", "--seed N", "--set NAME=VALUE"}) {
      EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
  }

  CommandResult version = evopic(dir, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err, "");
  // "evopic MAJOR.MINOR.PATCH" and a line end.
  const std::string number = version.out.substr(0, version.out.size() - 1).substr(7);
  EXPECT_EQ(version.out.rfind("evopic ", 0), 0u) << version.out;
  EXPECT_EQ(version.out.back(), '\n');
  EXPECT_EQ(std::count(number.begin(), number.end(), '.'), 2) << number;
  EXPECT_EQ(number.find_first_not_of("0123456789."), std::string::npos) << number;
}

TEST(Entry, MissingParameterFile) {
  ScratchDir dir("entry_missing");
  CommandResult r = evopic(dir, "nowhere.par");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "File could not be opened\n");
  EXPECT_EQ(r.err,
            "evopic: cannot open the parameter file nowhere.par: No such file or directory\n");
}

// Parameter files the run cannot start from: each stops the program with
// status 1 and says why on standard error.
TEST(Entry, ParameterFilesThatCannotStart) {
  ScratchDir dir("entry_cannot_start");
  std::filesystem::create_directory(dir.file("folder.par"));
  dir.write("run.toml", "populationSize = 10\n");
  Parameter endless = quietRun("target.bmp");
  endless.setMaxIndividuals(NAN);
  evopic::testsupport::writeParameterFile(dir, "endless.par", endless);
  Parameter unreachable = quietRun("target.bmp");
  unreachable.setTargetGoodness(INFINITY);
  evopic::testsupport::writeParameterFile(dir, "unreachable.par", unreachable);
  const struct {
    const char* file;
    const char* out;
    const char* err;
  } cases[] = {
      {"folder.par", "File could not be opened\n",
       "evopic: cannot open the parameter file folder.par: Is a directory\n"},
      {"run.toml", "reading from file : run.toml\n",
       "evopic: run.toml is text, not a binary parameter file; build one with: evopic-param "
       "build run.toml run.par\n"},
      {"endless.par", "reading from file : endless.par\n",
       "evopic: endless.par: maxIndividuals is not a finite number; the run would never end\n"},
      {"unreachable.par", "reading from file : unreachable.par\n",
       "evopic: unreachable.par: targetGoodness is not a finite number; the run would never end\n"},
  };
  for (const auto& c : cases) {
    CommandResult r = evopic(dir, c.file);
    EXPECT_EQ(r.status, 1) << c.file;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

// A picture given in place of the parameter file is refused before the log
// begins, with the commands that make a parameter file for it; a parameter
// file that happens to begin as a bmp does is still read as one.
TEST(Entry, APictureIsNoParameterFile) {
  ScratchDir dir("entry_picture_as_parameters");
  evopic::testsupport::writeBmp24(dir.file("rose.bmp"), 2, 3,
                                  std::vector<evopic::testsupport::Pixel>(6, {10, 20, 30}));
  dir.write("rose.png", "\x89PNG\r\n\x1a\n" + std::string(30, '\0'));
  dir.write("rose.jpeg", "\xff\xd8\xff\xe0" + std::string(30, '\0'));
  dir.write("rose.btx", "2;3;\n010\n001\n");
  Parameter bm = quietRun("absent.bmp");
  bm.setPopulationSize(0x4D42);  // "BM"
  evopic::testsupport::writeParameterFile(dir, "bm.par", bm);
  const struct {
    const char* file;
    const char* kind;  // null: read as a parameter file
  } cases[] = {
      {"rose.bmp", "BMP"}, {"rose.png", "PNG"}, {"rose.jpeg", "JPEG"},
      {"rose.btx", "btx"}, {"bm.par", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    CommandResult r = evopic(dir, c.file);
    EXPECT_EQ(r.status, 1);
    if (c.kind == nullptr) {
      EXPECT_EQ(r.out.rfind("reading from file : bm.par\n", 0), 0u) << r.out;
      EXPECT_NE(r.err.find("\"absent.bmp\" could not be read"), std::string::npos) << r.err;
      continue;
    }
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              std::string("evopic: ") + c.file + " is a " + c.kind +
                  " picture, not a parameter file; to run on it, start evopic --target " + c.file +
                  ", which makes the parameters itself; or make a parameter file that names "
                  "it as the target: evopic-param template > run.toml, set targetPictureFile = \"" +
                  c.file +
                  "\" in run.toml, then evopic-param build run.toml run.par and start "
                  "evopic run.par\n");
  }
}

TEST(Entry, RunThatEndsAtOnce) {
  ScratchDir dir("entry_run");
  evopic::testsupport::writeBmp24(dir.file("target.bmp"), 2, 3,
                                  std::vector<evopic::testsupport::Pixel>(6, {10, 20, 30}));
  evopic::testsupport::writeParameterFile(dir, "run.par", quietRun("target.bmp"));
  CommandResult r = evopic(dir, "run.par");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(evopic::testsupport::secondsHidden(r.err),
            "evopic: maxIndividuals = 0 reached after 0 individuals (S s, C s of CPU time)\n");
  // The target loader writes the name without a line end, so the end line
  // follows it directly.
  std::string start = evopic::testsupport::textAfter(r.out, "start time : ");
  std::string end = evopic::testsupport::textAfter(r.out, "end time :");
  EXPECT_TRUE(evopic::testsupport::isClockText(start)) << start;
  EXPECT_TRUE(evopic::testsupport::isClockText(end)) << end;
  EXPECT_EQ(r.out, "reading from file : run.par\nstart time : " + start +
                       "\ntarget.bmpend time :" + end + "\nBest Individual : 0\n");
}

// The whole-picture seed of a 512 x 512 target is a program 262,145 points
// deep; drawing, scoring, writing and freeing it walk that deep.
TEST(Entry, DeepWholePictureSeedRuns) {
  ScratchDir dir("entry_deep");
  std::vector<evopic::testsupport::Pixel> pixels(512 * 512);
  for (size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8),
                 static_cast<uint8_t>(i * 7)};
  }
  evopic::testsupport::writeBmp24(dir.file("target.bmp"), 512, 512, pixels);
  Parameter p = quietRun("target.bmp");
  p.setWholePictureSeeds(1);
  evopic::testsupport::writeParameterFile(dir, "run.par", p);
  CommandResult r = evopic(dir, "run.par");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(evopic::testsupport::secondsHidden(r.err),
            "evopic: maxIndividuals = 0 reached after 1 individual (S s, C s of CPU time)\n");
  const std::string best = dir.read("best.txt");
  EXPECT_EQ(std::count(best.begin(), best.end(), '\n'), 1);
  EXPECT_NE(best.find("distance to original : 0 "), std::string::npos) << best.substr(0, 200);
}

TEST(Entry, MissingTargetPicture) {
  ScratchDir dir("entry_target");
  evopic::testsupport::writeParameterFile(dir, "run.par", quietRun("absent.bmp"));
  CommandResult r = evopic(dir, "run.par");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("\"absent.bmp\" could not be read"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("end time :"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Best Individual : 0\n"), std::string::npos) << r.out;
}

// A target that cannot be read stops the program and says what happened.
TEST(Entry, TargetErrorsSayWhatHappened) {
  ScratchDir dir("entry_target_errors");
  const std::string here = std::filesystem::canonical(dir.path()).string();
  dir.write("photo.bmp", "\x89PNG\r\n\x1a\n" + std::string(30, '\0'));
  std::filesystem::create_directory(dir.file("folder.jpg"));
  dir.write("rle.bmp", evopic::testsupport::bmpFile(2, 2, 8, 0, std::string(16, '\0'))
                           .replace(30, 4, evopic::testsupport::le32(1)));  // RLE8
  const struct {
    const char* target;
    std::string err;
  } cases[] = {
      {"absent.png", "(not found in " + here + ")"},
      {"photo.bmp", "(is PNG data but named .bmp)"},
      {"folder.jpg", "(it cannot be read: Is a directory)"},
      {"rle.bmp", "(unsupported bmp: RLE8 compression)"},
      {"photo.gif", "(its name ends in none of .bmp, .btx, .png, .jpg and .jpeg)"},
  };
  for (const auto& c : cases) {
    evopic::testsupport::writeParameterFile(dir, "run.par", quietRun(c.target));
    CommandResult r = evopic(dir, "run.par");
    EXPECT_EQ(r.status, 1) << c.target;
    EXPECT_EQ(r.err, std::string("evopic: the target picture \"") + c.target +
                         "\" could not be read " + c.err + "\n");
  }
}

#if defined(EVOPIC_HAVE_PNG) && defined(EVOPIC_HAVE_JPEG)
// A photograph is a target as it is, PNG or JPEG, and the best picture can be
// a PNG: the whole-picture seed redraws the target exactly.
TEST(Entry, PngAndJpegTargetsAndAPngBestPicture) {
  ScratchDir dir("entry_png_jpeg");
  std::vector<uint8_t> rgb, grey;
  for (uint8_t i = 0; i < 12; ++i) {
    rgb.insert(rgb.end(), {static_cast<uint8_t>(20 * i), static_cast<uint8_t>(255 - i), 7});
    grey.push_back(static_cast<uint8_t>(16 * i));
  }
  ASSERT_TRUE(evopic::testsupport::writePng(dir.file("target.png"), 4, 3, PNG_FORMAT_RGB, rgb));
  evopic::testsupport::writeJpeg(dir.file("TARGET.JPG"), 4, 3, 1, grey);
  for (const char* target : {"target.png", "TARGET.JPG"}) {
    SCOPED_TRACE(target);
    Parameter p = quietRun(target);
    p.setWholePictureSeeds(1);
    p.setBestPictureFile("best.png");
    evopic::testsupport::writeParameterFile(dir, "run.par", p);
    CommandResult r = evopic(dir, "run.par");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(evopic::testsupport::secondsHidden(r.err),
              "evopic: maxIndividuals = 0 reached after 1 individual (S s, C s of CPU time)\n");
    EXPECT_NE(r.out.find(std::string("\n") + target + "end time :"), std::string::npos) << r.out;
    EXPECT_NE(dir.read("best.txt").find("distance to original : 0 "), std::string::npos);
    PicturMatrix wanted(dir.file(target).c_str());
    PicturMatrix best(dir.file("best.png").c_str());
    EXPECT_EQ(dir.read("best.png").substr(1, 3), "PNG");
    EXPECT_EQ(wanted.distanceTo(best), 0u);
  }
}

// A phone photograph stored on its side (Exif orientation 6) is the target
// upright, and the run says so: the best picture is as tall as the
// photograph is seen.
TEST(Entry, ATurnedPhotographIsSetUpright) {
  ScratchDir dir("entry_exif");
  evopic::testsupport::writeJpeg(dir.file("plain.jpg"), 16, 8, 3,
                                 std::vector<uint8_t>(16 * 8 * 3, 120));
  dir.write("photo.jpg", evopic::testsupport::withApp1(
                             dir.read("plain.jpg"), evopic::testsupport::exifOrientationBlock(6)));
  Parameter p = quietRun("photo.jpg");
  p.setWholePictureSeeds(1);
  evopic::testsupport::writeParameterFile(dir, "run.par", p);
  CommandResult r = evopic(dir, "run.par");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(evopic::testsupport::secondsHidden(r.err),
            "evopic: the target photo.jpg is set upright by its EXIF orientation (6: turned 90° "
            "clockwise)\n"
            "evopic: maxIndividuals = 0 reached after 1 individual (S s, C s of CPU time)\n");
  const std::string best = dir.read("best.bmp");
  ASSERT_GE(best.size(), 26u);
  EXPECT_EQ(best.substr(18, 8),
            evopic::testsupport::le32(8) + evopic::testsupport::le32(16));  // width, height
}
#endif

// What the run could not write, and a checkpoint it could not resume from,
// stop the program before the run starts: status 1, the reason, and no run
// log beyond the parameter file's line.
TEST(Entry, RefusedBeforeTheRunStarts) {
  ScratchDir dir("entry_refused");
  evopic::testsupport::writeBmp24(dir.file("target.bmp"), 1, 1, {{0, 0, 0}});
  std::filesystem::create_directory(dir.file("folder"));
  std::filesystem::create_symlink("/dev/zero", dir.file("zero"));
  // Replacing the picture would put a plain file in the device's place.
  std::filesystem::create_symlink("/dev/null", dir.file("device.bmp"));
  const std::string notChecked = "; give --checkpoint a file in a folder evopic can write\n";
  const struct {
    const char* args;
    const char* picture;
    const char* program;
    std::string err;
  } cases[] = {
      {"--checkpoint folder", "best.bmp", "best.txt",
       "evopic: cannot write the checkpoint folder: Is a directory" + notChecked},
      {"--checkpoint missing/run.ckpt", "best.bmp", "best.txt",
       "evopic: cannot write the checkpoint missing/run.ckpt: No such file or directory" +
           notChecked},
      {"", "missing/best.bmp", "best.txt",
       "evopic: cannot write the best picture file missing/best.bmp: No such file or directory; "
       "change bestPictureFile or its folder\n"},
      {"", "best.bmp", "folder",
       "evopic: cannot write the best program file folder: Is a directory; change "
       "bestProgramFile or its folder\n"},
      {"", "device.bmp", "best.txt",
       "evopic: cannot write the best picture file device.bmp: it is not a plain file; change "
       "bestPictureFile or its folder\n"},
      {"--resume folder", "best.bmp", "best.txt",
       "evopic: cannot resume from folder: it cannot be opened: Is a directory\n"},
      {"--resume zero", "best.bmp", "best.txt",
       "evopic: cannot resume from zero: it is not a checkpoint (its first line is not \"evopic "
       "checkpoint\")\n"},
  };
  for (const auto& c : cases) {
    Parameter p = quietRun("target.bmp");
    p.setBestPictureFile(c.picture);
    p.setBestProgramFile(c.program);
    evopic::testsupport::writeParameterFile(dir, "run.par", p);
    CommandResult r = evopic(dir, std::string("run.par ") + c.args);
    EXPECT_EQ(r.status, 1) << c.args << c.picture << c.program;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "reading from file : run.par\n");
  }
  EXPECT_FALSE(dir.exists("missing"));
}

// Best files that cannot be written as asked: a picture name of no format
// is said at start and the run goes on; a .jpg is a JPEG; a run whose every
// write failed ends with status 1. Each warning gives the system's reason.
TEST(Entry, BestFilesThatCannotBeWritten) {
  ScratchDir dir("entry_best_files");
  evopic::testsupport::writeBmp24(dir.file("target.bmp"), 2, 3,
                                  std::vector<evopic::testsupport::Pixel>(6, {10, 20, 30}));
  const struct {
    const char* picture;
    const char* program;
    int status;
    const char* err;
  } cases[] = {
      {"", "/dev/full", 1,
       "evopic: no best picture file is named; best pictures are not written\n"
       "evopic: cannot write the best program file /dev/full: No space left on device\n"
       "evopic: maxIndividuals = 1 reached after 1 individual (S s, C s of CPU time)\n"
       "evopic: the best program file /dev/full could not be written with the program of "
       "individual 1 (No space left on device); it holds an older program, or none\n"
       "evopic: nothing of the run was saved: no best picture or best program file could be "
       "written (the warnings above say why)\n"},
      {"best.gif", "best.txt", 0,
       "evopic: the best picture file best.gif is not written: its name ends in none of .bmp, "
       ".btx, .png, .jpg and .jpeg\n"
       "evopic: maxIndividuals = 1 reached after 1 individual (S s, C s of CPU time)\n"},
#ifdef EVOPIC_HAVE_JPEG
      {"best.jpg", "best.txt", 0,
       "evopic: maxIndividuals = 1 reached after 1 individual (S s, C s of CPU time)\n"},
#endif
  };
  for (const auto& c : cases) {
    Parameter p = quietRun("target.bmp");
    p.setTargetPointSeeds(1);
    p.setMaxIndividuals(1);
    p.setBestPictureFile(c.picture);
    p.setBestProgramFile(c.program);
    p.setAppendBestProgram(true);
    evopic::testsupport::writeParameterFile(dir, "run.par", p);
    CommandResult r = evopic(dir, "run.par");
    EXPECT_EQ(r.status, c.status) << c.picture;
    EXPECT_EQ(evopic::testsupport::secondsHidden(r.err), c.err);
    EXPECT_NE(r.out.find("\nBest Individual : "), std::string::npos) << r.out;
  }
  EXPECT_FALSE(dir.exists("best.gif"));
  EXPECT_EQ(dir.read("best.txt").find("p(("), 0u);
#ifdef EVOPIC_HAVE_JPEG
  EXPECT_EQ(dir.read("best.jpg").substr(0, 3), "\xff\xd8\xff");
  PicturMatrix jpeg(dir.file("best.jpg").c_str());
  EXPECT_EQ(jpeg.getLength(0), 2u);
  EXPECT_EQ(jpeg.getLength(1), 3u);
#endif
}

// A disk that fills while the run goes on: the best program outgrows what
// can be written, and the run's newest best is not on disk at its end. The
// end lines say which best the file holds and which could not be written,
// and the run ends with status 1.
TEST(Entry, ANewestBestThatCannotBeWrittenFailsTheRun) {
  if (!evopic::testsupport::haveCommand("prlimit")) GTEST_SKIP() << "prlimit is missing";
  ScratchDir dir("entry_best_not_on_disk");
  evopic::testsupport::writeGradedTarget(dir.file("target.bmp"));
  Parameter p = evopic::testsupport::evolvingRunParameters(12, 2000);
  for (unsigned k = 0; k < Parameter::kOperations; ++k) p.setOperationWeight(k, 1.0 / 19);
  p.setSeed(5);
  evopic::testsupport::writeParameterFile(dir, "run.par", p);
  // Without a limit: the run's newest best.
  CommandResult whole = evopic(dir, "run.par");
  ASSERT_EQ(whole.status, 0) << whole.err;
  const std::string newest = dir.read("best.txt");
  const std::string newestIdent = newest.substr(newest.rfind(" idv : ") + 7);
  ASSERT_GT(newest.size(), 700u) << "the best must outgrow the limit";
  const std::string newestPicture = dir.read("best.bmp");
  ASSERT_LT(newestPicture.size(), 700u);

  std::filesystem::remove(dir.file("best.txt"));
  CommandResult r = evopic::testsupport::runWithFileLimitIn(dir, EVOPIC_BINARY, "run.par", 700);
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string held = dir.read("best.txt");
  ASSERT_FALSE(held.empty());
  const std::string heldIdent = held.substr(held.rfind(" idv : ") + 7);
  EXPECT_EQ(evopic::testsupport::withoutEndNote(r.err),
            "evopic: cannot write the best program file best.txt: File too large\n"
            "evopic: the best program file best.txt could not be written with the program of "
            "individual " +
                newestIdent.substr(0, newestIdent.size() - 1) +
                " (File too large); it holds the program of individual " + heldIdent);
  // The picture is small enough: it is the newest.
  EXPECT_TRUE(dir.read("best.bmp") == newestPicture);
}

// Fitness weights that cannot give a positive finite goodness stop the
// program before the run is built.
TEST(Entry, UnusableWeightsAreRefused) {
  const struct {
    double distance, greatness, timeNeed;
    std::string message;
  } cases[] = {
      {0, 0, 0, "all zero"},
      {1, -0.5, 0, "greatnessWeight is negative"},
      {INFINITY, 0, 0, "distanceWeight is not a finite number"},
      {1, 1, NAN, "timeNeedWeight is not a finite number"},
  };
  ScratchDir dir("entry_weights");
  evopic::testsupport::writeBmp24(dir.file("target.bmp"), 1, 1, {{0, 0, 0}});
  for (const auto& c : cases) {
    Parameter p = quietRun("target.bmp");
    p.setDistanceWeight(c.distance);
    p.setGreatnessWeight(c.greatness);
    p.setTimeNeedWeight(c.timeNeed);
    evopic::testsupport::writeParameterFile(dir, "run.par", p);
    CommandResult r = evopic(dir, "run.par");
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "reading from file : run.par\n") << c.message;
  }
}

}  // namespace

namespace {

// A run that would breed for ever ends at its time budget as at any normal
// end: exit 0, the end lines, the best files, and a note on standard error.
TEST(Entry, TimeBudgetEndsTheRunNormally) {
  for (const char* option : {"--max-seconds 0.3", "--max-cpu-seconds 0.3"}) {
    SCOPED_TRACE(option);
    ScratchDir dir("entry_budget");
    std::vector<evopic::testsupport::Pixel> pixels;
    for (uint8_t i = 0; i < 12; ++i) pixels.push_back({i, static_cast<uint8_t>(20 * i), 200});
    evopic::testsupport::writeBmp24(dir.file("target.bmp"), 3, 4, pixels);
    Parameter p = quietRun("target.bmp");
    p.setTargetPointSeeds(5);
    p.setMaxIndividuals(1e15);
    p.setTargetGoodness(1e300);
    p.setOperationWeight(5, 1.0);  // only the constant shift
    evopic::testsupport::writeParameterFile(dir, "run.par", p);
    CommandResult r = evopic(dir, std::string("run.par ") + option);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nBest Individual : "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_NE(r.err.find("evopic: time budget reached after "), std::string::npos) << r.err;
    EXPECT_TRUE(dir.exists("best.bmp"));
    EXPECT_NE(dir.read("best.txt").find(";goodness : "), std::string::npos);
  }
}

// A run that would breed for ever ends once its best picture is as close to
// the target as asked: exit 0, the end lines, and a note on standard error.
TEST(Entry, RmseStopEndsTheRunNormally) {
  ScratchDir dir("entry_rmse");
  std::vector<evopic::testsupport::Pixel> pixels;
  for (uint8_t i = 0; i < 12; ++i) pixels.push_back({i, static_cast<uint8_t>(20 * i), 200});
  evopic::testsupport::writeBmp24(dir.file("target.bmp"), 3, 4, pixels);
  Parameter p = quietRun("target.bmp");
  p.setWholePictureSeeds(1);  // a perfect copy: RMSE 0
  p.setMaxIndividuals(1e15);
  p.setTargetGoodness(1e300);
  p.setOperationWeight(5, 1.0);
  evopic::testsupport::writeParameterFile(dir, "run.par", p);
  CommandResult r = evopic(dir, "run.par --stop-at-rmse 0");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nBest Individual : "), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "evopic: RMSE 0 reached (at most 0) after 1 individual\n");
  EXPECT_TRUE(dir.exists("best.bmp"));
}

// Every run says on standard error why it ended, whichever stop it met;
// the log on standard output is as it was.
TEST(Entry, SaysWhyTheRunEnded) {
  ScratchDir dir("entry_end_note");
  std::vector<evopic::testsupport::Pixel> pixels;
  for (uint8_t i = 0; i < 12; ++i) pixels.push_back({i, static_cast<uint8_t>(20 * i), 200});
  evopic::testsupport::writeBmp24(dir.file("target.bmp"), 3, 4, pixels);
  // Breeds with the constant shift until a stop below ends it.
  const auto breeding = [] {
    Parameter p = quietRun("target.bmp");
    p.setTargetPointSeeds(5);
    p.setMaxIndividuals(1e15);
    p.setTargetGoodness(1e300);
    p.setOperationWeight(5, 1.0);
    return p;
  };
  const struct {
    const char* what;
    void (*change)(Parameter&);
    const char* option;
    const char* note;  // standard error, whole, with the seconds hidden
  } cases[] = {
      {"maxIndividuals", [](Parameter& p) { p.setMaxIndividuals(40); }, "",
       "evopic: maxIndividuals = 40 reached after 40 individuals (S s, C s of CPU time)\n"},
      {"targetGoodness at the first population",
       [](Parameter& p) {
         p.setTargetPointSeeds(0);
         p.setWholePictureSeeds(1);  // a perfect copy, the best goodness there is
         p.setTargetGoodness(5);
       },
       "",
       "evopic: targetGoodness = 5 reached after 1 individual (S s, C s of CPU time): the best "
       "goodness is 1e+15\n"},
      {"no operator to draw", [](Parameter& p) { p.setOperationWeight(5, 0); }, "",
       "evopic: the run bred nothing: its operationWeight values leave no operator to draw\n"},
      {"an empty first population", [](Parameter& p) { p.setTargetPointSeeds(0); }, "",
       "evopic: the run bred nothing: its first population is empty (no seed program was "
       "admitted)\n"},
      {"time budget", [](Parameter&) {}, " --max-seconds 0.2",
       "evopic: time budget reached after "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Parameter p = breeding();
    c.change(p);
    evopic::testsupport::writeParameterFile(dir, "run.par", p);
    CommandResult r = evopic(dir, std::string("run.par") + c.option);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nBest Individual : "), std::string::npos) << r.out;
    EXPECT_EQ(evopic::testsupport::secondsHidden(r.err).substr(0, std::strlen(c.note)), c.note);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST(Entry, CommandLineErrors) {
  struct Case {
    const char* args;
    const char* error;
  };
  const Case cases[] = {
      {"run.par --max-seconds", "evopic: --max-seconds needs a number of seconds\n"},
      {"run.par --max-seconds 0",
       "evopic: --max-seconds needs a positive number of seconds, not \"0\"\n"},
      {"run.par --max-cpu-seconds -3",
       "evopic: --max-cpu-seconds needs a positive number of seconds, not \"-3\"\n"},
      {"run.par --max-seconds 5s",
       "evopic: --max-seconds needs a positive number of seconds, not \"5s\"\n"},
      {"run.par --max-seconds nan",
       "evopic: --max-seconds needs a positive number of seconds, not \"nan\"\n"},
      {"run.par --faster", "evopic: unknown option --faster\n"},
      {"run.par --stop-at-rmse -1",
       "evopic: --stop-at-rmse needs an RMSE of 0 or more, not \"-1\"\n"},
      {"run.par --stop-at-rmse inf",
       "evopic: --stop-at-rmse needs an RMSE of 0 or more, not \"inf\"\n"},
      {"run.par --threads 0", "evopic: --threads needs a whole number from 1 to 4096, not \"0\"\n"},
      {"run.par --batch 257", "evopic: --batch needs a whole number from 1 to 256, not \"257\"\n"},
      {"-q run.par", "evopic: unknown option -q\n"},
      {"--max-seconds 5", "evopic: no parameter file given\n"},
      {"--resume nowhere",
       "evopic: --resume nowhere names no run's folder; give the folder a run from a picture "
       "made (evopic --resume DIR), or a parameter file with its checkpoint (evopic "
       "PARAMETER_FILE --resume CHECKPOINT)\n"},
      {"run.par other.par",
       "evopic: one parameter file only; \"other.par\" is one argument too many\n"},
      {"run.par --max-seconds 5 6",
       "evopic: one parameter file only; \"6\" is one argument too many\n"},
  };
  ScratchDir dir("entry_options");
  evopic::testsupport::writeParameterFile(dir, "run.par", quietRun("target.bmp"));
  for (const Case& c : cases) {
    CommandResult r = evopic(dir, c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    EXPECT_EQ(r.err, std::string(c.error) +
                         "usage: evopic PARAMETER_FILE [OPTION...]\n"
                         "       evopic --target PICTURE [--preset paint|compress|FILE.toml] "
                         "[--out DIR] [OPTION...]\n"
                         "       evopic --resume DIR [OPTION...]\n")
        << c.args;
  }
}

}  // namespace
