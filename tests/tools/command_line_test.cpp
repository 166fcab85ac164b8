// The programs' command lines as people type them: every program answers
// --version and --help, evopic-seed takes its target before or after its
// lists, and evopic-quality measures a picture whose best-program file it
// cannot read, the closest starter of a seeding file (and writes its
// picture), the JPEG that comes as close as a picture, and a smaller best
// enlarged to its original.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/command_run.h"

namespace {

using evopic::testsupport::CommandResult;
using evopic::testsupport::ScratchDir;

// The last line of text that holds anything.
std::string lastLine(const std::string& text) {
  size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

TEST(CommandLine, EveryProgramAnswersVersionAndHelp) {
  const struct {
    std::string name;
    std::string path;
  } programs[] = {
      {"evopic", EVOPIC_BINARY},
      {"evopic-param", EVOPIC_PARAM_TOOL},
#ifdef EVOPIC_REPORT_TOOL
      {"evopic-report", EVOPIC_REPORT_TOOL},
#endif
      {"evopic-seed", EVOPIC_SEED_TOOL},
      {"evopic-quality", EVOPIC_QUALITY_TOOL},
      {"evopic-islands", EVOPIC_ISLANDS_BINARY},
  };
  ScratchDir dir("command_line");
  for (const auto& program : programs) {
    SCOPED_TRACE(program.name);
    if (!std::filesystem::exists(program.path)) {
      std::cerr << program.path << " is not built; not checked\n";
      continue;
    }
    CommandResult version = evopic::testsupport::runIn(dir, program.path, "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, program.name + " " + EVOPIC_VERSION + "\n");
    for (const char* help : {"-h", "--help"}) {
      CommandResult r = evopic::testsupport::runIn(dir, program.path, help);
      EXPECT_EQ(r.status, 0) << help;
      EXPECT_NE(r.out.find("--version"), std::string::npos) << help << "\n" << r.out;
      EXPECT_NE(r.out.find("--help"), std::string::npos) << help << "\n" << r.out;
      const std::string example = lastLine(r.out);
      EXPECT_EQ(example.rfind("Example: ", 0), 0u) << help << "\n" << r.out;
      EXPECT_NE(example.find(program.name + " "), std::string::npos) << example;
    }
  }
}

// The options' own comments give them before the target; a list option ends
// at the first word that is not one of its values, whatever follows.
TEST(CommandLine, SeedTakesItsTargetBeforeOrAfterItsLists) {
  const struct {
    std::string args;  // writes seeds.txt
    std::string same;  // the same programs on standard output, target first
  } cases[] = {
      {"--flat mean --partition 6 target.bmp -o seeds.txt", "target.bmp --flat mean --partition 6"},
      {"--flat mean --partition 6 -o seeds.txt target.bmp", "target.bmp --flat mean --partition 6"},
      {"--flat mean median --partition 4 6 --mosaic 2 target.bmp -o seeds.txt",
       "target.bmp --flat mean,median --partition 4,6 --mosaic 2"},
      {"--layers 3 --flat none --partition 0 target.bmp -o seeds.txt",
       "target.bmp --layers 3 --flat none --partition 0"},
      {"target.bmp --partition 4 6 -o seeds.txt", "target.bmp --partition=4,6"},
      {"--plane 2 5 --flat none target.bmp --partition 0 -o seeds.txt",
       "target.bmp --flat none --partition 0 --plane 2,5"},
      {"--ramp 3 --flat none target.bmp --partition 0 -o seeds.txt",
       "target.bmp --flat none --partition 0 --ramp 3"},
  };
  ScratchDir dir("seed_orders");
  evopic::testsupport::writeGradedTarget(dir.file("target.bmp"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    CommandResult reference = evopic::testsupport::runIn(dir, EVOPIC_SEED_TOOL, c.same);
    ASSERT_EQ(reference.status, 0) << reference.err;
    ASSERT_NE(reference.out, "");
    CommandResult r = evopic::testsupport::runIn(dir, EVOPIC_SEED_TOOL, c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.read("seeds.txt"), reference.out);
    std::filesystem::remove(dir.file("seeds.txt"));
  }
  // A list without a usable value is still a usage error.
  for (const char* args :
       {"--partition x target.bmp", "target.bmp --mosaic", "--flat most target.bmp"}) {
    CommandResult r = evopic::testsupport::runIn(dir, EVOPIC_SEED_TOOL, args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err, "") << args;
  }
}

// The scripts measure runs whose best-program file may be missing or named
// by an empty name (the run's folder): the picture is measured all the same.
TEST(CommandLine, QualityMeasuresWithoutABestProgramFile) {
  ScratchDir dir("quality_measure");
  evopic::testsupport::writeGradedTarget(dir.file("target.bmp"));
  std::filesystem::create_directory(dir.file("folder"));
  const struct {
    std::string program;
    std::string note;
  } cases[] = {
      {"folder",
       "evopic-quality: note: cannot read the best-program file folder: Is a directory; "
       "its greatness is shown as -\n"},
      {"missing.txt",
       "evopic-quality: note: cannot read the best-program file missing.txt: No "
       "such file or directory; its greatness is shown as -\n"},
  };
  for (const auto& c : cases) {
    CommandResult r = evopic::testsupport::runIn(dir, EVOPIC_QUALITY_TOOL,
                                                 "measure target.bmp target.bmp " + c.program);
    EXPECT_EQ(r.status, 0) << c.program;
    EXPECT_EQ(r.err, c.note);
    EXPECT_NE(r.out.find("rmse 0.00 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" greatness -\n"), std::string::npos) << r.out;
  }
}

// The starters a seeding file holds are drawn as the run would: a line that
// is no program, and a program too costly for a run, are passed over with a
// note; the closest is named by its line. A plane starter draws the graded
// target, whose components are planes, exactly.
TEST(CommandLine, QualityMeasuresTheClosestStarter) {
  ScratchDir dir("quality_starters");
  evopic::testsupport::writeGradedTarget(dir.file("target.bmp"));
  CommandResult seeded = evopic::testsupport::runIn(
      dir, EVOPIC_SEED_TOOL, "target.bmp --flat mean --partition 0 --plane 1 -o seeds.txt");
  ASSERT_EQ(seeded.status, 0) << seeded.err;
  const std::string black = "for(x1,{(0,5)},for(x2,{(0,7)},p((x1,x2),(0,0,0))))";
  const std::string costly = "for(x1,{(0,5)},for(x2,{(0,7)},for(x3,{(0,99)},p((x1,x2),(0,0,0)))))";
  const std::string seeds = dir.read("seeds.txt");
  const struct {
    std::string file;
    std::string out;  // empty: the command fails
    std::string err;
  } cases[] = {
      {black + "\n" + seeds + "q(1)\n",
       "rmse 0.00 psnr inf flat 46.64 ratio 0.000 programs 3 line 3\n",
       "evopic-quality: note: line 4 of seeds.txt is not a program; skipped\n"},
      {costly + "\n" + black + "\n",
       "rmse 122.75 psnr 6.35 flat 46.64 ratio 2.632 programs 1 line 2\n",
       "evopic-quality: note: the program on line 1 of seeds.txt costs more to draw than a run "
       "allows; skipped\n"},
      {"q(1)\n", "",
       "evopic-quality: note: line 1 of seeds.txt is not a program; skipped\n"
       "evopic-quality: no program of seeds.txt could be drawn\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    dir.write("seeds.txt", c.file);
    CommandResult r =
        evopic::testsupport::runIn(dir, EVOPIC_QUALITY_TOOL, "starters target.bmp seeds.txt");
    EXPECT_EQ(r.err, c.err);
    if (c.out.empty()) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      continue;
    }
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
  }
}

// The smallest JPEG at least as close as the picture: none for the target
// itself (a JPEG of noise is never exact), and for a black picture a JPEG
// whose RMSE is at most the black picture's.
TEST(CommandLine, QualityFindsTheJpegThatComesAsClose) {
  ScratchDir dir("quality_jpeg");
  std::vector<evopic::testsupport::Pixel> noise, black(16 * 16, {0, 0, 0});
  uint32_t state = 7;
  for (int i = 0; i < 16 * 16; ++i) {
    state = state * 1103515245u + 12345u;
    noise.push_back({static_cast<uint8_t>(state >> 24), static_cast<uint8_t>(state >> 16),
                     static_cast<uint8_t>(state >> 8)});
  }
  evopic::testsupport::writeBmp24(dir.file("target.bmp"), 16, 16, noise);
  evopic::testsupport::writeBmp24(dir.file("black.bmp"), 16, 16, black);
  CommandResult self =
      evopic::testsupport::runIn(dir, EVOPIC_QUALITY_TOOL, "jpeg target.bmp target.bmp");
  EXPECT_EQ(self.status, 0) << self.err;
  EXPECT_EQ(self.out.rfind("rmse 0.00 jpeg none quality 100 jpeg-rmse ", 0), 0u) << self.out;
  CommandResult dark =
      evopic::testsupport::runIn(dir, EVOPIC_QUALITY_TOOL, "jpeg target.bmp black.bmp");
  EXPECT_EQ(dark.status, 0) << dark.err;
  double rmse = 0, jpegRmse = 0;
  unsigned long bytes = 0;
  int quality = 0;
  ASSERT_EQ(std::sscanf(dark.out.c_str(), "rmse %lf jpeg %lu quality %d jpeg-rmse %lf", &rmse,
                        &bytes, &quality, &jpegRmse),
            4)
      << dark.out;
  EXPECT_GT(rmse, 100);
  EXPECT_LE(jpegRmse, rmse);
  EXPECT_GT(bytes, 100u);
  EXPECT_GE(quality, 1);
  EXPECT_LE(quality, 100);
  CommandResult missing =
      evopic::testsupport::runIn(dir, EVOPIC_QUALITY_TOOL, "jpeg target.bmp none.bmp");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "evopic-quality: cannot read the picture none.bmp\n");
}

// A best of a run on a smaller copy, at the original's size: a flat picture
// enlarges to the same flat picture (an exact copy of a flat original), and
// the figure printed is that of the picture written. The closest starter's
// picture is written where asked, and measures as the line said.
TEST(CommandLine, QualityEnlargesToTheOriginalAndWritesTheClosestStarter) {
  ScratchDir dir("quality_enlarge");
  const evopic::testsupport::Pixel colour{30, 120, 200};
  evopic::testsupport::writeBmp24(dir.file("original.bmp"), 12, 18,
                                  std::vector<evopic::testsupport::Pixel>(12 * 18, colour));
  evopic::testsupport::writeBmp24(dir.file("small.bmp"), 4, 6,
                                  std::vector<evopic::testsupport::Pixel>(4 * 6, colour));
  evopic::testsupport::writeBmp24(dir.file("black.bmp"), 4, 6,
                                  std::vector<evopic::testsupport::Pixel>(4 * 6, {0, 0, 0}));
  const struct {
    const char* picture;
    const char* rmse;
  } cases[] = {{"small.bmp", "rmse 0.00 "}, {"black.bmp", "rmse 135.77 "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    CommandResult r = evopic::testsupport::runIn(
        dir, EVOPIC_QUALITY_TOOL, std::string("enlarge original.bmp ") + c.picture + " big.bmp");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind(c.rmse, 0), 0u) << r.out;
    // The file written is at the original's size and measures the same.
    CommandResult again =
        evopic::testsupport::runIn(dir, EVOPIC_QUALITY_TOOL, "measure original.bmp big.bmp");
    EXPECT_EQ(again.out.rfind(c.rmse, 0), 0u) << again.out;
    EXPECT_EQ(dir.read("big.bmp").size(), 54u + 12 * (18 * 3 + 2));
  }
  CommandResult missing =
      evopic::testsupport::runIn(dir, EVOPIC_QUALITY_TOOL, "enlarge original.bmp none.bmp big.bmp");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "evopic-quality: cannot read the picture none.bmp\n");
  EXPECT_EQ(evopic::testsupport::runIn(dir, EVOPIC_QUALITY_TOOL, "enlarge original.bmp").status, 2);

  dir.write("seeds.txt",
            "for(x1,{(0,11)},for(x2,{(0,17)},p((x1,x2),(30,120,200))))\n"
            "for(x1,{(0,11)},for(x2,{(0,17)},p((x1,x2),(0,0,0))))\n");
  CommandResult starters = evopic::testsupport::runIn(
      dir, EVOPIC_QUALITY_TOOL, "starters original.bmp seeds.txt closest.bmp");
  ASSERT_EQ(starters.status, 0) << starters.err;
  EXPECT_EQ(starters.out.rfind("rmse 0.00 ", 0), 0u) << starters.out;
  CommandResult closest =
      evopic::testsupport::runIn(dir, EVOPIC_QUALITY_TOOL, "measure original.bmp closest.bmp");
  EXPECT_EQ(closest.out.rfind("rmse 0.00 ", 0), 0u) << closest.out;
}

}  // namespace
