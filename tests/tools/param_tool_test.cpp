// The parameter tool, run as its users run it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "config/parameter.h"
#include "tests/support/command_run.h"

namespace {

using evopic::testsupport::CommandResult;
using evopic::testsupport::ScratchDir;

// Drives the parameter tool's template, build and show commands through runIn and judges them by
// exit status, standard output, standard error and the files left behind. A test writes its inputs
// to a ScratchDir, names them in the argument string relative to that folder, and reads the
// results back from it. The statuses form a contract: 0 for success, warnings included, 1 for
// input or output the tool refuses, and 2 for a wrong command line. Most checks share this path
// through tool(), while readPar and Parameter::toBytes cross the binary format directly, without
// the tool's own printing.
CommandResult tool(const ScratchDir& dir, const std::string& args) {
  return evopic::testsupport::runIn(dir, EVOPIC_PARAM_TOOL, args);
}

// Decodes the file with Parameter::fromBytes instead of the tool's show command, so a mistake made
// alike in build and show can't hide from the value checks. The real byte count is passed along
// with the data.
Parameter readPar(const ScratchDir& dir, const std::string& name) {
  std::string bytes = dir.read(name);
  Parameter p;
  p.fromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<unsigned>(bytes.size()));
  return p;
}

// "0, 0, ..." with n zeros.
std::string zeros(unsigned n) {
  // The list starts with one entry, which is why the loop counts from 1: zeros(3) gives "0, 0, 0".
  // n must be at least 1, as zeros(0) also gives "0". There is no trailing comma, so callers can
  // append ", true" or put numbers in front.
  std::string list = "0";
  for (unsigned k = 1; k < n; ++k) list += ", 0";
  return list;
}

// Values that only survive when every digit is printed and read back exactly.
const char* const kAwkward = R"(
maxIndividuals = 5000
targetGoodness = 0.1
distanceWeight = 5e-324
greatnessWeight = -0.0
timeNeedWeight = 1.7976931348623157e308
eliteCount = 2.5
operationWeight = [inf, -inf, 1e-310, 0.30000000000000004, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                   13, 14, -1.5e-7]
populationSize = 4294967295
targetPictureFile = "é\"q\\b.bmp"
bestPictureFile = "x.btx"
appendBestProgram = true
traceErase = true
starters = { flat = ["median", "mean"], mosaic = [4], layers = [3] }
)";

// Compares two binary files instead of two texts: input to a.par, show to shown.toml, then build
// again to b.par. A digit lost in printing or reading changes the bytes, while layout and comments
// in the TOML may differ freely.
TEST(ParamTool, BuildShowBuildGivesTheSameFile) {
  ScratchDir dir("param_roundtrip");
  CommandResult tmpl = tool(dir, "template");
  ASSERT_EQ(tmpl.status, 0);
  dir.write("template.toml", tmpl.out);
  // Checks standard error alone, where warnings go even when a build succeeds. The template
  // therefore has to set weights and file names that none of the warnings apply to.
  EXPECT_EQ(tool(dir, "build template.toml t.par").err, "") << "the template needs no warning";
  dir.write("awkward.toml", kAwkward);
  dir.write("empty.toml", "");
  for (const char* input : {"template.toml", "awkward.toml", "empty.toml"}) {
    SCOPED_TRACE(input);
    // Stops the test on failure, because a.par is reused for all three inputs: after a failed
    // build the file of the previous input could still be there and be compared in its place.
    ASSERT_EQ(tool(dir, std::string("build ") + input + " a.par").status, 0);
    EXPECT_EQ(dir.read("a.par").size(), Parameter::kFileSize);
    CommandResult shown = tool(dir, "show a.par");
    ASSERT_EQ(shown.status, 0) << shown.err;
    dir.write("shown.toml", shown.out);
    ASSERT_EQ(tool(dir, "build shown.toml b.par").status, 0);
    // The comparison is wrapped in EXPECT_TRUE so that a mismatch doesn't print two binary files
    // of Parameter::kFileSize bytes.
    EXPECT_TRUE(dir.read("a.par") == dir.read("b.par"));
  }
}

TEST(ParamTool, BuildWritesTheValuesExactly) {
  ScratchDir dir("param_values");
  dir.write("awkward.toml", kAwkward);
  ASSERT_EQ(tool(dir, "build awkward.toml a.par").status, 0);
  Parameter p = readPar(dir, "a.par");
  EXPECT_EQ(p.maxIndividuals(), 5000.0);
  EXPECT_EQ(p.targetGoodness(), 0.1);
  EXPECT_EQ(p.distanceWeight(), 5e-324);
  // Negative zero compares equal to zero, so EXPECT_EQ would pass even if the sign were lost; the
  // sign bit has to be looked at itself.
  EXPECT_TRUE(std::signbit(p.greatnessWeight()));
  EXPECT_EQ(p.timeNeedWeight(), 1.7976931348623157e308);
  EXPECT_EQ(p.eliteCount(), 2.5);
  EXPECT_EQ(p.operationWeight(0), INFINITY);
  EXPECT_EQ(p.operationWeight(2), 1e-310);
  EXPECT_EQ(p.operationWeight(3), 0.30000000000000004);
  // Index 18 is the last of the 19 weights: four special values at 0 to 3, the numbers 1 to 14 at
  // 4 to 17, then this one. It also shows that an array broken over two lines is read to its end.
  EXPECT_EQ(p.operationWeight(18), -1.5e-7);
  EXPECT_EQ(p.populationSize(), 4294967295u);
  EXPECT_STREQ(p.targetPictureFile(), "é\"q\\b.bmp");
  EXPECT_STREQ(p.bestPictureFile(), "x.btx");
  // kAwkward doesn't set this key, nor traceInsert below: a key left out gives an empty string or
  // false.
  EXPECT_STREQ(p.seedProgramFile(), "");
  EXPECT_TRUE(p.appendBestProgram());
  EXPECT_TRUE(p.traceErase());
  EXPECT_FALSE(p.traceInsert());
}

TEST(ParamTool, BuildRefusesBadInput) {
  // Each message is a part that must occur in standard error, with the file and line where the
  // position matters. Several inputs sit just past a limit: 4294967296 is one above the largest
  // 32-bit unsigned value, and 50 letters are one more than the 49 bytes allowed. Array entries
  // are counted from 0: 18 zeros fill entries 0 to 17, so the appended true is entry 18, and with
  // 19 entries the length check passes and the type check is reached.
  const struct {
    std::string toml;
    std::string message;
  } cases[] = {
      {"populationSize = 1\nnoSuchKey = 3", "bad.toml:2: noSuchKey: unknown key"},
      {"[operators]\nx = 1", "bad.toml:1: operators: unknown key"},
      {"populationSize = -1", "bad.toml:1: populationSize: must not be negative"},
      {"populationSize = 4294967296", "populationSize: must be at most 4294967295"},
      {"randomPointSeeds = 2.0", "randomPointSeeds: must be a whole number"},
      {"maxIndividuals = \"many\"", "maxIndividuals: must be a number"},
      {"traceInsert = 1", "traceInsert: must be true or false"},
      {"operationWeight = 0.5", "operationWeight: must be an array of 19 numbers"},
      {"operationWeight = [" + zeros(18) + "]",
       "operationWeight: must be an array of 19 numbers, not 18"},
      {"operationWeight = [" + zeros(20) + "]", "not 20"},
      {"operationWeight = [" + zeros(18) + ", true]", "entry 18 must be a number"},
      {"targetPictureFile = 3", "targetPictureFile: must be a string"},
      {"bestPictureFile = \"my file.bmp\"", "bestPictureFile: must not contain a blank"},
      {"bestProgramFile = \"" + std::string(50, 'a') + "\"", "is longer than 49 bytes"},
      {"seedProgramFile = \"a\\u0000b\"", "seedProgramFile: must not contain a NUL"},
      {"populationSize = 1\npopulationSize = 2", "bad.toml:2:"},
      {"populationSize = ", "bad.toml:1:"},
      {"maxIndividuals = nan",
       "bad.toml:1: maxIndividuals: must be a finite number, or the run never ends"},
      {"maxIndividuals = inf", "maxIndividuals: must be a finite number, or the run never ends"},
      {"populationSize = 3\ntargetGoodness = -inf",
       "bad.toml:2: targetGoodness: must be a finite number, or the run never ends"},
      {"starters = 3", "bad.toml:1: starters: must be a table"},
      {"starters = { flat = [\"avg\"] }", "starters.flat: holds \"mean\" or \"median\" only"},
      {"starters = { partition = [0] }",
       "starters.partition: must be a list of whole numbers from 1 to 1048576"},
      {"starters = { mosaic = [5000] }",
       "starters.mosaic: must be a list of whole numbers from 1 "
       "to 4096"},
      {"starters = { plane = [2000000] }",
       "starters.plane: must be a list of whole numbers from 1 to 1048576"},
      {"starters = { ramp = [0] }",
       "starters.ramp: must be a list of whole numbers from 1 to 1048576"},
      {"starters = { boxes = [3] }", "starters.boxes: unknown kind of starter"},
  };
  // One folder serves all cases. As no case may create out.par, a file found there comes from the
  // case at hand or from one already reported.
  ScratchDir dir("param_refusals");
  for (const auto& c : cases) {
    dir.write("bad.toml", c.toml);
    CommandResult r = tool(dir, "build bad.toml out.par");
    EXPECT_EQ(r.status, 1) << c.toml;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.toml << "\n" << r.err;
    EXPECT_FALSE(dir.exists("out.par")) << c.toml;
  }
}

// Files that are no TOML to read, each named with the reason.
TEST(ParamTool, BuildNamesTheFileItCannotReadAndWhy) {
  // The inputs cover a missing path, a folder, an endless device, a valid parameter file and text
  // with a NUL in it. Messages are compared whole, so the reason, the "nothing written" ending and
  // the line break are all fixed here.
  ScratchDir dir("param_unreadable");
  std::filesystem::create_directory(dir.file("folder"));
  dir.write("run.toml", "populationSize = 3\n");
  // Builds a genuine parameter file to be given back to build as if it were TOML; without it the
  // run.par case would report a missing file instead.
  ASSERT_EQ(tool(dir, "build run.toml run.par").status, 0);
  // The length is given because a string made from the bare literal would end at the NUL. The 6
  // bytes are the five characters of "a = 1" and the NUL itself.
  dir.write("odd.bin", std::string("a = 1\0", 6));
  const struct {
    std::string input;
    std::string message;
  } cases[] = {
      {"nosuch.toml",
       "evopic-param: cannot read nosuch.toml: No such file or directory; "
       "nothing written\n"},
      {"folder", "evopic-param: cannot read folder: Is a directory; nothing written\n"},
      {"/dev/zero",
       "evopic-param: cannot read /dev/zero: it is longer than 1048576 bytes; nothing written\n"},
      {"run.par",
       "evopic-param: run.par is a binary parameter file, not TOML; evopic-param show "
       "run.par > run.toml turns it into TOML; nothing written\n"},
      {"odd.bin",
       "evopic-param: odd.bin holds binary data (a NUL byte), not TOML text; nothing "
       "written\n"},
  };
  for (const auto& c : cases) {
    CommandResult r = tool(dir, "build " + c.input + " out.par");
    EXPECT_EQ(r.status, 1) << c.input;
    EXPECT_EQ(r.err, c.message) << c.input;
    EXPECT_FALSE(dir.exists("out.par")) << c.input;
  }
}

// A write that fails leaves the place it was to write to as it was: a folder
// stays, empty, and no temporary file is left beside it.
TEST(ParamTool, BuildThatCannotWriteRemovesNothing) {
  // Two ways for the output to fail: its name belongs to an existing folder, or its parent folder
  // doesn't exist. The input is valid in both, so the failure can come from writing alone.
  ScratchDir dir("param_unwritable");
  dir.write("run.toml", "populationSize = 3\n");
  std::filesystem::create_directory(dir.file("empty"));
  const struct {
    std::string out;
    std::string reason;
  } cases[] = {
      {"empty", "cannot write empty: Is a directory"},
      {"missing/run.par", "cannot write missing/run.par: No such file or directory"},
  };
  for (const auto& c : cases) {
    CommandResult r = tool(dir, "build run.toml " + c.out);
    EXPECT_EQ(r.status, 1) << c.out;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("empty")));
    // An empty folder is the telling case, since a plain remove call deletes an empty folder but
    // fails on a filled one.
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("empty")));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      names.push_back(entry.path().filename().string());
    }
    // A directory iterator returns entries in no specified order, so the names are sorted before
    // the comparison. The full list, including the .stderr and .stdout files present after a run,
    // makes any leftover temporary file show up under whatever name it has.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".stderr", ".stdout", "empty", "run.toml"}));
  }
}

TEST(ParamTool, BuildWarnsAboutWeightsTheRunRefuses) {
  ScratchDir dir("param_weights");
  // With operationWeight left out, all 19 weights are zero. That is worth a warning but no
  // refusal: the status stays 0 and the file is written.
  dir.write("zero.toml", "populationSize = 3");
  CommandResult r = tool(dir, "build zero.toml out.par");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(dir.exists("out.par"));
  EXPECT_NE(r.err.find("all zero"), std::string::npos) << r.err;
}

// Settings the run accepts but that do not do what they seem to: the file is
// written, and each is named on standard error.
TEST(ParamTool, BuildWarnsAboutWhatDoesNotWorkAsWritten) {
  // first must hold exactly four numbers, since 15 zeros follow to make up the 19 entries; any
  // other count would be refused as an array of the wrong length.
  const auto weights = [](const std::string& first) {
    return "operationWeight = [" + first + ", " + zeros(19 - 4) + "]\n";
  };
  // Settings that cause no warning themselves, so a case's expected text comes from what it adds.
  const std::string good = "distanceWeight = 1\ntargetPictureFile = \"t.bmp\"\n";
  const std::string w = "evopic-param: warning: w.toml: ";
  // The weights are used up in order until their sum reaches 1. With 0.5, 0.4, 0.3, 0.2 the first
  // two take 0.9, so operator 2 gets the 0.1 left instead of 0.3 and operator 3 gets nothing. With
  // 0.5 and 0.3 the sum is 0.8, and 0.2 of the steps have no operator. An empty err means the
  // build must be silent, as for the upper-case endings .JPG and .JPEG.
  const struct {
    std::string toml;
    std::string err;
  } cases[] = {
      {good + weights("0.2, 0.3, 0.4, 0.1"), ""},
      {good + weights("0.5, 0.3, 0, 0"),
       w + "operationWeight sums to 0.8, not 1: 0.2 of the breeding steps run no operator\n"},
      {good + weights("0.5, 0.4, 0.3, 0.2"),
       w + "operationWeight sums to 1.4, not 1\n" + w +
           "operator 2 (graft a part of another parent) runs in 0.1 of the steps, not 0.3\n" + w +
           "operator 3 (graft a part of another parent, other side) can never run\n"},
      {good + weights("1, 0, 0, 0.5"),
       w + "operationWeight sums to 1.5, not 1\n" + w +
           "operator 3 (graft a part of another parent, other side) can never run\n"},
      {"distanceWeight = 1\ntargetPictureFile = \"photo.gif\"\n" + weights("1, 0, 0, 0"),
       w + "targetPictureFile \"photo.gif\" does not end in .bmp, .btx, .png, .jpg or .jpeg; "
           "evopic will not read it\n"},
      {"distanceWeight = 1\ntargetPictureFile = \"PHOTO.JPG\"\n" + weights("1, 0, 0, 0"), ""},
      {good + "bestPictureFile = \"best.gif\"\n" + weights("1, 0, 0, 0"),
       w + "bestPictureFile \"best.gif\" does not end in .bmp, .btx, .png, .jpg or .jpeg; evopic "
           "will not write it\n"},
      {good + "bestPictureFile = \"best.png\"\n" + weights("1, 0, 0, 0"), ""},
      {good + "bestPictureFile = \"best.jpg\"\n" + weights("1, 0, 0, 0"), ""},
      {good + "bestPictureFile = \"BEST.JPEG\"\n" + weights("1, 0, 0, 0"), ""},
      {"distanceWeight = 1\ntargetPictureFile = \"t.btx\"\nbestPictureFile = \"best.bmp\"\n" +
           weights("1, 0, 0, 0"),
       w + "bestPictureFile \"best.bmp\" is a bmp, but the target \"t.btx\" is a two-colour btx "
           "picture: evopic writes its best pictures as a 54-byte bmp header without pixels; name "
           "the best picture .btx or .png\n"},
      {"distanceWeight = 1\ntargetPictureFile = \"t.btx\"\nbestPictureFile = \"best.btx\"\n" +
           weights("1, 0, 0, 0"),
       ""},
      {"distanceWeight = inf\ntargetPictureFile = \"t.bmp\"\n" + weights("1, 0, 0, 0"),
       w + "distanceWeight is not a finite number; evopic will refuse to start with out.par\n"},
      {"distanceWeight = 1\ngreatnessWeight = nan\ntargetPictureFile = \"t.bmp\"\n" +
           weights("1, 0, 0, 0"),
       w + "greatnessWeight is not a finite number; evopic will refuse to start with out.par\n"},
  };
  ScratchDir dir("param_warnings");
  for (const auto& c : cases) {
    dir.write("w.toml", c.toml);
    CommandResult r = tool(dir, "build w.toml out.par");
    EXPECT_EQ(r.status, 0) << c.toml;
    // Exact equality fixes the order of several warnings and also fails on an extra one, which a
    // search for a part of the text would miss.
    EXPECT_EQ(r.err, c.err) << c.toml;
    EXPECT_TRUE(dir.exists("out.par"));
  }
}

TEST(ParamTool, ShowRefusesFilesOfTheWrongSize) {
  ScratchDir dir("param_show");
  // One byte short and one byte long, 3949 and 3951 against 3950, so the size must match exactly
  // and extra bytes at the end aren't ignored.
  dir.write("short.par", std::string(Parameter::kFileSize - 1, '\0'));
  dir.write("long.par", std::string(Parameter::kFileSize + 1, '\0'));
  std::filesystem::create_directory(dir.file("folder"));
  const struct {
    std::string file;
    std::string message;
  } cases[] = {
      {"short.par", "short.par is 3949 bytes long; a parameter file is 3950 bytes"},
      {"long.par", "long.par is 3951 bytes long"},
      {"missing.par", "evopic-param: cannot read missing.par: No such file or directory\n"},
      {"folder", "evopic-param: cannot read folder: Is a directory\n"},
      {"/dev/zero", "evopic-param: cannot read /dev/zero: it is longer than 1048576 bytes\n"},
  };
  for (const auto& c : cases) {
    CommandResult r = tool(dir, "show " + c.file);
    EXPECT_EQ(r.status, 1) << c.file;
    // Standard output is what a user redirects into a TOML file, so a refused file must put
    // nothing there, not even a beginning.
    EXPECT_EQ(r.out, "") << c.file;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// Entries outside the named table are not lost silently.
TEST(ParamTool, ShowNotesEntriesItCannotShow) {
  ScratchDir dir("param_unnamed");
  Parameter p;
  p.setInt(7, 1);
  p.setBool(20, true);
  // toBytes is given a bare pointer and no length, so the buffer must have its full kFileSize
  // bytes before the call.
  std::string bytes(Parameter::kFileSize, '\0');
  p.toBytes(reinterpret_cast<uint8_t*>(bytes.data()));
  dir.write("odd.par", bytes);
  CommandResult r = tool(dir, "show odd.par");
  EXPECT_EQ(r.status, 0);
  // The note lists both entries on one line by array name and index, integers before booleans. It
  // goes to standard error, and the status stays 0 because the rest can still be shown.
  EXPECT_NE(r.err.find("intParameter[7] boolParameter[20]"), std::string::npos) << r.err;
}

TEST(ParamTool, UsageErrors) {
  ScratchDir dir("param_usage");
  // "build only-one.toml" names a file that doesn't exist, yet expects 2 and not the 1 of an
  // unreadable input: the arguments are counted before any file is opened.
  for (const char* args : {"", "build only-one.toml", "frobnicate", "show"}) {
    CommandResult r = tool(dir, args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err, "") << args;
  }
  // Help that was asked for is a success and goes to standard output, unlike the usage errors
  // above, which must write to standard error.
  CommandResult help = tool(dir, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("template"), std::string::npos);
}

}  // namespace
