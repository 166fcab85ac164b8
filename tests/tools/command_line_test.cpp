// The programs' command lines as people type them: every program answers
// --version and --help, evopic-seed takes its target before or after its
// lists, and evopic-quality measures a picture whose best-program file it
// cannot read.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/command_run.h"

namespace {

using testsupport::CommandResult;
using testsupport::ScratchDir;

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
    CommandResult version = testsupport::runIn(dir, program.path, "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, program.name + " " + EVOPIC_VERSION + "\n");
    for (const char* help : {"-h", "--help"}) {
      CommandResult r = testsupport::runIn(dir, program.path, help);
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
  };
  ScratchDir dir("seed_orders");
  testsupport::writeGradedTarget(dir.file("target.bmp"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    CommandResult reference = testsupport::runIn(dir, EVOPIC_SEED_TOOL, c.same);
    ASSERT_EQ(reference.status, 0) << reference.err;
    ASSERT_NE(reference.out, "");
    CommandResult r = testsupport::runIn(dir, EVOPIC_SEED_TOOL, c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.read("seeds.txt"), reference.out);
    std::filesystem::remove(dir.file("seeds.txt"));
  }
  // A list without a usable value is still a usage error.
  for (const char* args :
       {"--partition x target.bmp", "target.bmp --mosaic", "--flat most target.bmp"}) {
    CommandResult r = testsupport::runIn(dir, EVOPIC_SEED_TOOL, args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err, "") << args;
  }
}

// The scripts measure runs whose best-program file may be missing or named
// by an empty name (the run's folder): the picture is measured all the same.
TEST(CommandLine, QualityMeasuresWithoutABestProgramFile) {
  ScratchDir dir("quality_measure");
  testsupport::writeGradedTarget(dir.file("target.bmp"));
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
    CommandResult r =
        testsupport::runIn(dir, EVOPIC_QUALITY_TOOL, "measure target.bmp target.bmp " + c.program);
    EXPECT_EQ(r.status, 0) << c.program;
    EXPECT_EQ(r.err, c.note);
    EXPECT_NE(r.out.find("rmse 0.00 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" greatness -\n"), std::string::npos) << r.out;
  }
}

}  // namespace
