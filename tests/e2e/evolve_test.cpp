// A whole evolution run of the built program on a small target with the
// insertion and crossover operators: the best goodness rises, and the best
// program and best picture files are well formed and agree with each other.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "config/parameter.h"
#include "picture/PicturMatrix.h"
#include "program/Program.h"
#include "run/best_line.h"
#include "tests/support/command_run.h"
#include "tests/support/run_fixtures.h"

namespace {

using evopic::testsupport::Pixel;
using evopic::testsupport::ScratchDir;

struct BestLine {
  std::string text;
  double goodness;
  uint64_t distance, timeNeed, greatness, ident;
};

// Splits the best-program file into its lines; fails the test on a line that
// does not have the expected shape.
std::vector<BestLine> parseBestLines(const std::string& content) {
  std::vector<BestLine> lines;
  std::istringstream in(content);
  std::string text;
  while (std::getline(in, text)) {
    BestProgramLine m;
    const bool parsed = parseBestLine(text, &m);
    EXPECT_TRUE(parsed) << text;
    if (!parsed) continue;
    lines.push_back({m.text, std::stod(m.goodness), std::stoull(m.distance),
                     std::stoull(m.timeNeed), std::stoull(m.greatness), std::stoull(m.ident)});
  }
  return lines;
}

// Reads a program text back and writes it again.
std::string roundTrip(const std::string& text) {
  std::istringstream in(text);
  evopic::Program program;
  return program.restore(in) ? evopic::textOf(program) : "<unreadable>";
}

TEST(Evolve, TheBestGoodnessRisesAndTheBestFilesAgree) {
  ScratchDir dir("evolve");
  std::vector<Pixel> pixels;
  for (uint8_t row = 0; row < 6; ++row) {
    for (uint8_t column = 0; column < 8; ++column) {
      pixels.push_back({static_cast<uint8_t>(30 * column), static_cast<uint8_t>(40 * row), 200});
    }
  }
  evopic::testsupport::writeBmp24(dir.file("target.bmp"), 6, 8, pixels);

  Parameter p = evopic::testsupport::evolvingRunParameters(20, 400);
  for (unsigned k : {0, 1, 2, 3, 17, 18}) p.setOperationWeight(k, 1.0 / 6);
  p.setAppendBestProgram(true);
  evopic::testsupport::writeParameterFile(dir, "run.par", p);

  const evopic::testsupport::CommandResult r =
      evopic::testsupport::runIn(dir, EVOPIC_BINARY, "run.par");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(evopic::testsupport::secondsHidden(r.err),
            "evopic: maxIndividuals = 400 reached after 400 individuals (S s, C s of CPU time)\n");

  const std::vector<BestLine> lines = parseBestLines(dir.read("best.txt"));
  ASSERT_GE(lines.size(), 2u) << "the best goodness never rose";
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_GT(lines[i].goodness, lines[i - 1].goodness);
    EXPECT_GT(lines[i].ident, lines[i - 1].ident);
  }
  for (const BestLine& line : lines) {
    EXPECT_EQ(roundTrip(line.text), line.text);
    // The goodness is written with six significant digits.
    const double recomputed =
        1000000.0 / (line.distance + line.greatness + 0.1 * static_cast<double>(line.timeNeed));
    EXPECT_NEAR(line.goodness, recomputed, recomputed * 1e-5) << line.text;
  }
  std::ostringstream best;
  best << lines.back().goodness;
  EXPECT_EQ(evopic::testsupport::textAfter(r.out, "Best Individual : "), best.str());

  // The best picture is the rendering of the last best program.
  PicturMatrix target((dir.file("target.bmp")).c_str());
  PicturMatrix picture((dir.file("best.bmp")).c_str());
  ASSERT_EQ(picture.getLength(0), 6u);
  ASSERT_EQ(picture.getLength(1), 8u);
  EXPECT_EQ(target.distanceTo(picture), lines.back().distance);
}

}  // namespace
