// Seeded whole runs whose complete log and output files must not change by a
// single byte: they pin every draw, score, trace line and file of the run, so
// that a faster representation or walk can be checked against the code it
// replaced. The recorded files live in tests/e2e/golden/<case>/.
//
// To record them again after a deliberate change of behaviour, run the test
// with EVOPIC_UPDATE_GOLDEN=1 and review the difference before committing it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/parameter.h"
#include "run/Environment.h"
#include "tests/support/run_fixtures.h"

namespace {

using evopic::testsupport::Pixel;
using evopic::testsupport::readFile;
using evopic::testsupport::RunDir;

const std::string kGoldenDir = std::string(EVOPIC_SOURCE_DIR) + "/tests/e2e/golden/";

// The operator weights of the example run (examples/demo.toml).
const double kExampleWeights[Parameter::kOperations] = {0.06, 0.06, 0.01, 0.01,  0.06, 0.19, 0.02,
                                                        0.03, 0.02, 0.02, 0.04,  0.02, 0.02, 0.04,
                                                        0.02, 0.03, 0.04, 0.155, 0.155};

struct GoldenCase {
  const char* name;
  int32_t seed;
  // Writes the target into the run's directory and fills the parameters.
  std::function<void(const RunDir&, Parameter&)> setUp;
};

void commonParameters(const RunDir& dir, Parameter& p) {
  p.setTargetGoodness(1e9);
  p.setDistanceWeight(1.0);
  p.setGreatnessWeight(1.0);
  p.setTimeNeedWeight(0.1);
  p.setEliteCount(5);
  for (unsigned k = 0; k < Parameter::kOperations; ++k) p.setOperationWeight(k, kExampleWeights[k]);
  p.setTargetPictureFile(dir.file("target.bmp").c_str());
  p.setBestPictureFile(dir.file("best.bmp").c_str());
  p.setBestProgramFile(dir.file("best.txt").c_str());
  evopic::testsupport::setEveryTrace(p);
  p.setAppendBestProgram(true);
}

const GoldenCase kCases[] = {
    // The example run: the rose, all nineteen operators.
    {"example", 7,
     [](const RunDir& dir, Parameter& p) {
       std::filesystem::copy_file(std::string(EVOPIC_SOURCE_DIR) + "/examples/rose.bmp",
                                  dir.file("target.bmp"));
       commonParameters(dir, p);
       p.setPopulationSize(40);
       p.setRandomPointSeeds(15);
       p.setTargetPointSeeds(25);
       p.setMaxIndividuals(2500);
     }},
    // Programs that redraw a small target cell by cell, bred further.
    {"whole_picture", 3,
     [](const RunDir& dir, Parameter& p) {
       std::vector<Pixel> pixels;
       for (uint8_t row = 0; row < 5; ++row) {
         for (uint8_t column = 0; column < 7; ++column) {
           pixels.push_back({static_cast<uint8_t>(35 * column), static_cast<uint8_t>(50 * row),
                             static_cast<uint8_t>(7 * row * column)});
         }
       }
       evopic::testsupport::writeBmp24(dir.file("target.bmp"), 5, 7, pixels);
       commonParameters(dir, p);
       p.setPopulationSize(12);
       p.setRandomPointSeeds(3);
       p.setWholePictureSeeds(3);
       p.setMaxIndividuals(150);
     }},
};

// The clock lines and the run's directory differ from run to run: everything
// after a clock label goes, and so does the directory before a file name.
std::string withoutClock(const std::string& log, const std::string& dirPrefix) {
  std::istringstream in(log);
  std::ostringstream out;
  std::string line;
  while (std::getline(in, line)) {
    for (const char* label : {"start time : ", "end time :"}) {
      if (line.rfind(label, 0) == 0) line = std::string(label) + "<clock>";
    }
    for (size_t at; (at = line.find(dirPrefix)) != std::string::npos;) {
      line.erase(at, dirPrefix.size());
    }
    out << line << (in.eof() ? "" : "\n");
  }
  return out.str();
}

void expectSameAsRecorded(const std::string& caseName, const std::string& file,
                          const std::string& content) {
  const std::string path = kGoldenDir + caseName + "/" + file;
  if (std::getenv("EVOPIC_UPDATE_GOLDEN")) {
    std::filesystem::create_directories(kGoldenDir + caseName);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(path)) << path << " missing";
  const std::string recorded = readFile(path);
  ASSERT_EQ(content.size(), recorded.size()) << caseName << "/" << file;
  // Report the first difference only: the files are long.
  const auto diff = std::mismatch(content.begin(), content.end(), recorded.begin());
  if (diff.first != content.end()) {
    const size_t at = static_cast<size_t>(diff.first - content.begin());
    const size_t from = at < 200 ? 0 : at - 200;
    ADD_FAILURE() << caseName << "/" << file << " differs at byte " << at << "\nnow:\n"
                  << content.substr(from, 400) << "\nrecorded:\n"
                  << recorded.substr(from, 400);
  }
}

TEST(Golden, SeededRunsRepeatTheirRecordedLogAndFiles) {
  for (const GoldenCase& c : kCases) {
    SCOPED_TRACE(c.name);
    RunDir dir;
    Parameter p;
    c.setUp(dir, p);
    evopic::testsupport::StringLog out;
    {
      Environment run(p, c.seed, out.log);
      run.start();
    }
    const std::string log = withoutClock(out.take(), dir.file(""));
    // A run that breeds nothing would pin nothing.
    ASSERT_GT(log.size(), 100000u);
    expectSameAsRecorded(c.name, "log.txt", log);
    expectSameAsRecorded(c.name, "best.bmp", readFile(dir.file("best.bmp")));
    expectSameAsRecorded(c.name, "best.txt", readFile(dir.file("best.txt")));
  }
}

}  // namespace
