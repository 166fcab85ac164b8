// Damaged and hostile input, read through the program's own doors: program
// texts whose numbers leave 32 bits, seeding files of random bytes, deep or
// unbalanced nesting, and, end to end through the evopic binary, parameter
// files and target pictures that cannot start a run. Each must end normally
// or with a clear message and a non-zero status. (The bmp and btx readers'
// own tables of broken headers live in tests/picture.)

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "config/parameter.h"
#include "picture/PicturMatrix.h"
#include "program/Program.h"
#include "tests/support/command_run.h"
#include "tests/support/run_fixtures.h"

namespace {

using evopic::testsupport::CommandResult;
using evopic::testsupport::ScratchDir;
using evopic::testsupport::SeededRun;
using evopic::testsupport::textOf;

// The program of a text; nullopt where the text is refused.
std::optional<evopic::Program> readProgram(const std::string& text) {
  std::istringstream in(text);
  evopic::Program program;
  if (!program.restore(in)) return std::nullopt;
  return program;
}

std::string repeat(const std::string& piece, size_t n) {
  std::string result;
  result.reserve(piece.size() * n);
  for (size_t i = 0; i < n; ++i) result += piece;
  return result;
}

TEST(HostileProgramText, NumbersBeyondThirtyTwoBits) {
  const struct {
    const char* text;
    const char* written;  // null: the text is refused
  } cases[] = {
      {"p((2147483647,-2147483648),(0,0,0))", "p((2147483647,-2147483648),(0,0,0))"},
      {"p((2147483648,0),(0,0,0))", nullptr},
      {"p((0,-2147483649),(0,0,0))", nullptr},
      {"p((4294967296,0),(0,0,0))", nullptr},
      {"p((1000000000000000000000000000000,0),(0,0,0))", nullptr},
      {"p((0,0),(-99999999999999999999,0,0))", nullptr},
      {"for(x4294967295,_,p((x4294967295,0),(1,1,1)))", "for(x1,_,p((x1,0),(1,1,1)))"},
      {"for(x4294967296,_,p((0,0),(1,1,1)))", nullptr},
      {"p((x4294967295,0),(0,0,0))", "p((0,0),(0,0,0))"},
      {"p((x4294967296,0),(0,0,0))", nullptr},
      {"for(x1,{(-2147483648,2147483647)},p((x1,0),(1,1,1)))",
       "for(x1,{(-2147483648,2147483647)},p((x1,0),(1,1,1)))"},
      {"fun(x1,{(2147483647,2147483647,2147483647)},p((x1,x1),(x1,0,0)))",
       "fun(x1,{(2147483647,2147483647,2147483647)},p((x1,x1),(x1,0,0)))"},
      {"fun(x1,{(-2147483648,2,2147483647)},p((x1,x1),(x1,0,0)))",
       "fun(x1,{(-2147483648,2,2147483647)},p((x1,x1),(x1,0,0)))"},
  };
  const uint32_t size[4] = {4, 4, 1, 1};
  const unsigned limits[3] = {256, 256, 256};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<evopic::Program> program = readProgram(c.text);
    if (!c.written) {
      EXPECT_FALSE(program);
      continue;
    }
    ASSERT_TRUE(program);
    // Measuring stops at the limit however wide the ranges, and drawing
    // values far outside the picture draws nothing.
    constexpr unsigned kLimit = 480;
    if (program->getTimeNeed(kLimit) <= kLimit) {
      PicturMatrix canvas(size, 3, limits);
      program->makeMatrix(&canvas);
    }
    EXPECT_EQ(textOf(*program), c.written);
  }
}

TEST(HostileSeedingFile, ReadsWhatItCanAndDropsTheRest) {
  const std::string a = "p((1,2),(3,4,5))";
  const std::string b = "p((6,7),(8,9,10))";
  std::mt19937 bytes(7);
  std::string noise(size_t{1} << 16, '\0');
  for (char& c : noise) c = static_cast<char>(bytes());
  constexpr size_t kDeep = 100000;
  const struct {
    const char* what;
    std::string content;
    bool anyPrograms;  // random input: only that reading ends and what it kept is sound
    std::vector<std::string> expected;
  } cases[] = {
      {"random bytes", noise, true, {}},
      {"random bytes, then a program", noise + ")))))" + a, true, {}},
      {"100,000 nested parentheses",
       "conc(" + repeat("(", kDeep) + repeat(")", kDeep) + ")" + a,
       false,
       {a}},
      {"100,000 nested elements",
       repeat("conc(", kDeep) + a + repeat("," + a + ")", kDeep) + b,
       false,
       {b}},
      {"100,000 parentheses left open at the end", a + "p" + repeat("(", kDeep), false, {a}},
      {"unbalanced at the end", a + "conc(" + a + ",(", false, {a}},
      {"stray closing parentheses", a + ")))" + b, false, {a, b}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SeededRun bench([](Parameter& p) { p.setPopulationSize(1000); });
    const std::string file = bench.dir().file("seeds.txt");
    std::ofstream(file, std::ios::binary) << c.content;
    std::string err;
    EXPECT_TRUE(bench.run().load(file.c_str(), 1000, &err)) << err;
    std::vector<std::string> texts;
    for (const Individual* i : bench.run().getPopulation()) {
      texts.push_back(textOf(i->program));
      EXPECT_TRUE(readProgram(texts.back()).has_value()) << texts.back();
    }
    if (!c.anyPrograms) {
      EXPECT_EQ(texts, c.expected);
    }
  }
}

// Parameters of a run that ends after its first population: one point seed
// on a 2 x 2 target, seeds read from seeds.txt when there is one, every new
// best line kept.
Parameter smallRun(const char* target) {
  Parameter p;
  p.setPopulationSize(5);
  p.setRandomPointSeeds(1);
  p.setStoredProgramSeeds(5);
  p.setMaxIndividuals(3);
  p.setDistanceWeight(1.0);
  p.setOperationWeight(5, 1);  // operationWeight 5
  p.setTargetPictureFile(target);
  p.setBestPictureFile("best.bmp");
  p.setBestProgramFile("best.txt");
  p.setSeedProgramFile("seeds.txt");
  p.setAppendBestProgram(true);  // appendBestProgram: every best line stays
  return p;
}

std::string fileImage(const Parameter& p) {
  std::string bytes(Parameter::kFileSize, '\0');
  p.toBytes(reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}

std::string bmpHeader(uint32_t width, uint32_t height) {
  std::string file = "BM";
  const auto put = [&file](uint32_t value, int n) {
    for (int i = 0; i < n; ++i, value >>= 8) file.push_back(static_cast<char>(value & 0xFF));
  };
  put(54, 4), put(0, 4), put(54, 4), put(40, 4), put(width, 4), put(height, 4);
  put(1, 2), put(24, 2);
  for (int i = 0; i < 6; ++i) put(0, 4);
  return file;
}

// smallRun with the given operator weights (slot k of the list is weight k)
// and no end but the number of individuals, which it never reaches.
std::string endlessRun(const std::vector<double>& weights) {
  Parameter p = smallRun("target.bmp");
  p.setMaxIndividuals(1e12);
  p.setStoredProgramSeeds(0);  // no seeding file
  for (unsigned k = 0; k < Parameter::kOperations; ++k) {
    p.setOperationWeight(k, k < weights.size() ? weights[k] : 0);
  }
  return fileImage(p);
}

TEST(HostileOperatorWeights, CanChooseOperatorOnlyWhenADrawCanLandInASlot) {
  const struct {
    std::vector<double> weights;
    bool expected;
  } cases[] = {
      {{}, false},      {{0, 0, 0.5}, true}, {{-1, -2}, false},
      {{-3, 1}, false},                     // slot 1 covers [-3, -2]
      {{-3, 4}, true},  {{2, 5}, true},     // slot 0 takes every draw
      {{1, 0.5}, true}, {{NAN, 1}, false},  // the remainder is NaN from slot 0 on
      {{1, NAN}, true}, {{INFINITY}, true},  {{-INFINITY, 1}, false},
  };
  for (const auto& c : cases) {
    Parameter p;
    for (unsigned k = 0; k < c.weights.size(); ++k) p.setOperationWeight(k, c.weights[k]);
    EXPECT_EQ(p.canChooseOperator(), c.expected) << testing::PrintToString(c.weights);
  }
}

TEST(HostileInputEndToEnd, ExitStatusAndMessage) {
  const std::string good = fileImage(smallRun("target.bmp"));
  constexpr size_t kDeep = 100000;
  const struct {
    const char* what;
    std::string parameters;
    const char* target;  // written as target.bmp / target.btx when not null
    std::string seeds;
    int status;
    const char* message;  // expected in standard error; "" for none but why the run ended
  } cases[] = {
      {"empty parameter file", "", nullptr, "", 1,
       "run.par is empty, not a binary parameter file; build one with: evopic-param build "
       "run.toml run.par"},
      {"parameter file cut after the weights", good.substr(0, 300), nullptr, "", 1,
       "the target picture \"\" could not be read"},
      {"parameter file of 0xFF bytes", std::string(Parameter::kFileSize, '\xFF'), nullptr, "", 1,
       "distanceWeight is not a finite number"},
      {"bmp target of 2^31 x 2^31 pixels", good, "bmp", "", 1,
       "the target picture \"target.bmp\" could not be read"},
      {"btx target with letters in its header", fileImage(smallRun("target.btx")), "btx", "", 1,
       "the target picture \"target.btx\" could not be read"},
      {"operator weights all zero", endlessRun({}), nullptr, "", 0, ""},
      {"operator weights NaN", endlessRun({NAN, 1, 1}), nullptr, "", 0, ""},
      {"seeding file of 100,000 nested elements", good, nullptr,
       repeat("conc(", kDeep) + "p((0,0),(1,1,1))" + repeat(",p((0,0),(2,2,2)))", kDeep) +
           "p((1,1),(9,9,9))",
       0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir("hostile");
    dir.write("run.par", c.parameters);
    if (c.target == nullptr) {
      evopic::testsupport::writeBmp24(dir.file("target.bmp"), 2, 2,
                                      evopic::testsupport::smallTargetPixels());
    } else if (std::string(c.target) == "bmp") {
      dir.write("target.bmp", bmpHeader(0x80000000u, 0x80000000u));
    } else {
      dir.write("target.btx", "1a;2;\n0101\n");
    }
    if (!c.seeds.empty()) dir.write("seeds.txt", c.seeds);
    const CommandResult r = evopic::testsupport::runIn(dir, EVOPIC_BINARY, "run.par");
    EXPECT_EQ(r.status, c.status) << r.err;
    if (*c.message == '\0') {
      EXPECT_EQ(evopic::testsupport::withoutEndNote(r.err), "");
      EXPECT_NE(r.out.find("Best Individual : "), std::string::npos) << r.out;
      if (!c.seeds.empty()) {
        EXPECT_NE(dir.read("best.txt").find("p((1,1),(9,9,9))"), std::string::npos);
      }
    } else {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
  }
}

}  // namespace
