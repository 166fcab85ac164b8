// evopic-report run as its users run it, on the files of a real run: the
// report shows every new best with the numbers of the best-program file and
// pictures that decode to what the run drew; frames and the seeding file
// hold what they promise; bad input is refused with a message.

#include "tools/report/report.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/parameter.h"
#include "picture/PicturMatrix.h"
#include "picture/quality.h"
#include "program/text_form.h"
#include "run/Environment.h"
#include "run/best_line.h"
#include "run/history_file.h"
#include "tests/support/command_run.h"
#include "tests/support/run_fixtures.h"
#include "vector/Color.h"

#ifdef EVOPIC_HAVE_LIVE_SERVER
#include <httplib.h>
#include <signal.h>
#endif

#ifdef EVOPIC_WEBP_DECODER
#include <webp/demux.h>
#endif

#ifdef EVOPIC_REPORT_TOOL

namespace {

using evopic::testsupport::CommandResult;
using evopic::testsupport::ScratchDir;

struct Decoded {
  bool ok = false;
  unsigned width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

Decoded decodePng(const std::string& bytes) {
  Decoded d;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return d;
  image.format = PNG_FORMAT_RGB;
  d.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr)) return d;
  d.ok = true;
  d.width = image.width;
  d.height = image.height;
  return d;
}

std::string unbase64(const std::string& text) {
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    int v = c >= 'A' && c <= 'Z'   ? c - 'A'
            : c >= 'a' && c <= 'z' ? c - 'a' + 26
            : c >= '0' && c <= '9' ? c - '0' + 52
            : c == '+'             ? 62
            : c == '/'             ? 63
                                   : -1;
    if (v < 0) continue;
    bits = bits << 6 | static_cast<uint32_t>(v);
    if ((count += 6) >= 8) out.push_back(static_cast<char>(bits >> (count -= 8) & 0xff));
  }
  return out;
}

// The pictures embedded in html, in page order.
// (Found without a regex, whose matching recurses once per character of a
// large picture.)
std::vector<Decoded> embeddedPictures(const std::string& html) {
  static const std::string uri = "src=\"data:image/png;base64,";
  std::vector<Decoded> pictures;
  for (size_t at = html.find(uri); at != std::string::npos; at = html.find(uri, at)) {
    at += uri.size();
    const size_t end = html.find('"', at);
    pictures.push_back(decodePng(unbase64(html.substr(at, end - at))));
  }
  return pictures;
}

// The picture as the report shows it: bmp components 1, 2, 3 are blue, green, red.
std::vector<uint8_t> rgbOfBmp(const std::string& path) {
  PicturMatrix picture(path.c_str());
  std::vector<uint8_t> rgb;
  for (uint32_t row = 0; row < picture.getLength(0); ++row) {
    for (uint32_t column = 0; column < picture.getLength(1); ++column) {
      uint32_t position[4] = {row, column, 0, 0};
      std::unique_ptr<Color> color(picture.getColorOrBackground(position));
      for (unsigned k : {3u, 2u, 1u}) rgb.push_back(static_cast<uint8_t>(color->getValue(k)));
    }
  }
  return rgb;
}

struct FileLine {
  std::string text, goodness, distance, timeNeed, greatness, ident;
};

std::vector<FileLine> bestLines(const std::string& content) {
  std::vector<FileLine> lines;
  std::istringstream in(content);
  std::string row;
  while (std::getline(in, row)) {
    BestProgramLine m;
    if (parseBestLine(row, &m)) {
      lines.push_back({m.text, m.goodness, m.distance, m.timeNeed, m.greatness, m.ident});
    }
  }
  return lines;
}

Parameter runParameters(double maxIndividuals) {
  Parameter p = evopic::testsupport::evolvingRunParameters(20, maxIndividuals);
  // Loops and functions too, so that the pictures hold more than points.
  for (unsigned k = 0; k < Parameter::kOperations; ++k) p.setOperationWeight(k, 1.0);
  p.setAppendBestProgram(true);
  return p;
}

// A finished run in a scratch directory: a 6 x 8 target, its parameter file
// run.par, and the best files it wrote.
class ReportTest : public testing::Test {
 protected:
  void SetUp() override {
    std::vector<evopic::testsupport::Pixel> pixels;
    for (uint8_t row = 0; row < 6; ++row) {
      for (uint8_t column = 0; column < 8; ++column) {
        pixels.push_back({static_cast<uint8_t>(30 * column), static_cast<uint8_t>(40 * row),
                          static_cast<uint8_t>(column < 4 ? 200 : 10)});
      }
    }
    evopic::testsupport::writeBmp24(dir_.file("target.bmp"), 6, 8, pixels);
    evopic::testsupport::writeParameterFile(dir_, "run.par", runParameters(600));
    CommandResult run = evopic::testsupport::runIn(dir_, EVOPIC_BINARY, "run.par");
    ASSERT_EQ(run.status, 0) << run.err;
    lines_ = bestLines(dir_.read("best.txt"));
    ASSERT_GE(lines_.size(), 2u);
  }

  CommandResult report(const std::string& args) {
    return evopic::testsupport::runIn(dir_, EVOPIC_REPORT_TOOL, args);
  }

  ScratchDir dir_{"report"};
  std::vector<FileLine> lines_;
};

TEST_F(ReportTest, ShowsEveryBestWithTheNumbersOfTheFileAndPicturesThatDecode) {
  CommandResult r = report("run.par -o r.html");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::string html = dir_.read("r.html");

  // Newest first, each with the file's numbers exactly as written.
  static const std::regex section(
      R"re(<section class="best" data-idv="(\d+)" data-goodness="([^"]+)" data-distance="(\d+)" data-timeneed="(\d+)" data-greatness="(\d+)")re");
  std::vector<FileLine> shown;
  for (std::sregex_iterator it(html.begin(), html.end(), section), end; it != end; ++it) {
    shown.push_back({"", (*it)[2], (*it)[3], (*it)[4], (*it)[5], (*it)[1]});
  }
  ASSERT_EQ(shown.size(), lines_.size());
  // Of many, a selection comes with its text (and picture); the others with
  // their numbers.
  const std::vector<bool> whole = shownAtFirst(lines_.size());
  for (size_t k = 0; k < shown.size(); ++k) {
    const FileLine& line = lines_[lines_.size() - 1 - k];
    SCOPED_TRACE("idv " + line.ident);
    EXPECT_EQ(shown[k].ident, line.ident);
    EXPECT_EQ(shown[k].goodness, line.goodness);
    EXPECT_EQ(shown[k].distance, line.distance);
    EXPECT_EQ(shown[k].timeNeed, line.timeNeed);
    EXPECT_EQ(shown[k].greatness, line.greatness);
    EXPECT_EQ(html.find("<code>" + line.text + "</code>") != std::string::npos,
              whole[lines_.size() - 1 - k]);
  }
  // Drawn again, every program has the distance the run wrote.
  EXPECT_EQ(html.find("class=\"warn\""), std::string::npos);
  EXPECT_EQ(html.find("class=\"none\""), std::string::npos);
  EXPECT_NE(html.find("image-rendering:pixelated"), std::string::npos);
  size_t plots = 0;
  for (size_t at = html.find("<svg"); at != std::string::npos; at = html.find("<svg", at + 1)) {
    ++plots;
  }
  EXPECT_EQ(plots, 4u) << "goodness, distance, RMSE and greatness";

  // The target first, then the bests newest first: the newest is the
  // run's best picture.
  std::vector<Decoded> pictures = embeddedPictures(html);
  ASSERT_EQ(pictures.size(), static_cast<size_t>(std::count(whole.begin(), whole.end(), true)) + 1);
  for (const Decoded& picture : pictures) {
    ASSERT_TRUE(picture.ok);
    EXPECT_EQ(picture.width, 8u);
    EXPECT_EQ(picture.height, 6u);
  }
  EXPECT_EQ(pictures[0].rgb, rgbOfBmp(dir_.file("target.bmp")));
  EXPECT_EQ(pictures[1].rgb, rgbOfBmp(dir_.file("best.bmp")));
  EXPECT_NE(pictures[1].rgb, pictures.back().rgb);

  // The newest best's RMSE is that of the best picture against the target.
  double squares = 0;
  for (size_t i = 0; i < pictures[0].rgb.size(); ++i) {
    double d = static_cast<double>(pictures[0].rgb[i]) - pictures[1].rgb[i];
    squares += d * d;
  }
  std::smatch rmse;
  ASSERT_TRUE(std::regex_search(html, rmse, std::regex(R"re(data-rmse="([0-9.]+)")re")));
  EXPECT_NEAR(std::stod(rmse[1]), std::sqrt(squares / pictures[0].rgb.size()), 0.006);
  EXPECT_NE(html.find("<tr><td>RMSE / flat</td>"), std::string::npos);
}

TEST_F(ReportTest, FramesAreTheBestPicturesScaledUp) {
  CommandResult r = report("run.par -o r.html --frames frames --scale 3");
  ASSERT_EQ(r.status, 0) << r.err;
  char last[32];
  std::snprintf(last, sizeof last, "frames/best-%05zu.png", lines_.size());
  ASSERT_TRUE(dir_.exists("frames/best-00001.png"));
  ASSERT_TRUE(dir_.exists(last));
  EXPECT_FALSE(dir_.exists("frames/best-00000.png"));
  Decoded frame = decodePng(dir_.read(last));
  ASSERT_TRUE(frame.ok);
  ASSERT_EQ(frame.width, 24u);
  ASSERT_EQ(frame.height, 18u);
  std::vector<uint8_t> best = rgbOfBmp(dir_.file("best.bmp"));
  for (unsigned row = 0; row < 18; ++row) {
    for (unsigned column = 0; column < 24; ++column) {
      for (unsigned c = 0; c < 3; ++c) {
        ASSERT_EQ(frame.rgb[(row * 24 + column) * 3 + c], best[(row / 3 * 8 + column / 3) * 3 + c])
            << row << ',' << column;
      }
    }
  }
}

TEST_F(ReportTest, SeedsReadBackWithTheScoresOfTheFile) {
  CommandResult r = report("run.par -o r.html --seeds seeds.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::string> goodnessOf;
  for (const FileLine& line : lines_) goodnessOf[line.text] = line.goodness;
  std::string seeds = dir_.read("seeds.txt");
  size_t count = static_cast<size_t>(std::count(seeds.begin(), seeds.end(), '\n'));
  EXPECT_EQ(count, goodnessOf.size()) << "each program once";
  EXPECT_EQ(seeds.substr(0, seeds.find('\n')), lines_.back().text) << "best first";

  // A new run seeded from the file admits every program, with its score.
  Parameter p = runParameters(0);
  p.setTargetPictureFile(dir_.file("target.bmp").c_str());
  p.setBestPictureFile("");
  p.setBestProgramFile("");
  {
    Environment run(p, 1, evopic::testsupport::droppedLog());
    std::string err;
    ASSERT_TRUE(run.load(dir_.file("seeds.txt").c_str(), static_cast<unsigned>(count + 1), &err));
    ASSERT_EQ(run.getPopulation().size(), count);
    for (const Individual* individual : run.getPopulation()) {
      std::ostringstream text, goodness;
      individual->program.store(text);
      goodness << individual->goodness;
      ASSERT_EQ(goodnessOf.count(text.str()), 1u) << text.str();
      EXPECT_EQ(goodness.str(), goodnessOf[text.str()]) << text.str();
    }
  }
}

// Best-program files written by hand: several runs appended, a program whose
// recorded distance is not what it draws, a text that is no program, and a
// line that is not a best-program line.
TEST_F(ReportTest, ReportsWhatTheFileHolds) {
  const std::string red = "p((0,0),(0,0,255))";
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> inPage;
    std::string warning;
  } cases[] = {
      {"two runs",
       red + ";goodness : 1 distance to original : 1 time need : 1 greatness : 1 idv : 3\n" + red +
           ";goodness : 2 distance to original : 1 time need : 1 greatness : 1 idv : 9\n" + red +
           ";goodness : 1.5 distance to original : 1 time need : 1 greatness : 1 idv : 2\n",
       {"from 2 runs", "<td>run</td><td>2</td>"},
       ""},
      {"wrong distance",
       red + ";goodness : 1 distance to original : 7 time need : 1 greatness : 1 idv : 1\n",
       {"its distance is", "data-distance=\"7\""},
       ""},
      {"unreadable text",
       "q((0,0),(1,1,1));goodness : 1 distance to original : 7 time need : 1 greatness : 1 idv : "
       "1\n",
       {"does not read back"},
       ""},
      {"stray line",
       "just a note\n" + red +
           ";goodness : 1 distance to original : 7 time need : 1 greatness : 1 idv : 1\n",
       {"1 new best program;"},
       "best.txt:1: not a best-program line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.write("best.txt", c.content);
    CommandResult r = report("run.par -o r.html");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string html = dir_.read("r.html");
    for (const std::string& text : c.inPage) EXPECT_NE(html.find(text), std::string::npos) << text;
    if (c.warning.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
    }
  }
}

// A best program nested deeper than texts usually may be (a whole-picture
// seed of a large target is): the report reads and draws it as the run did.
TEST_F(ReportTest, ReadsBestProgramsAsDeepAsTheRunWritesThem) {
  const std::string red = "p((0,0),(0,0,255))";
  const unsigned depth = 3 * kMaxTextDepth;
  std::string text;
  for (unsigned k = 0; k < depth; ++k) text += "conc(" + red + ",";
  text += red + std::string(depth, ')');
  dir_.write("best.txt",
             text + ";goodness : 1 distance to original : 1 time need : 1 greatness : 1 idv : 1\n");
  CommandResult r = report("run.par -o r.html");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string html = dir_.read("r.html");
  EXPECT_EQ(html.find("does not read back"), std::string::npos);
  EXPECT_NE(html.find("data-greatness=\"1\""), std::string::npos);
}

// Two islands' folders as evopic-islands leaves them: island-0 holds the
// run's best files, island-1 all its best lines but the last.
TEST_F(ReportTest, ReadsAnIslandsFolderAndShowsEveryIslandsBest) {
  std::filesystem::create_directories(dir_.file("island-0"));
  std::filesystem::create_directories(dir_.file("island-1"));
  const std::string all = dir_.read("best.txt");
  dir_.write("island-0/best.txt", all);
  dir_.write("island-1/best.txt", all.substr(0, all.rfind('\n', all.size() - 2) + 1));
  std::filesystem::rename(dir_.file("best.txt"), dir_.file("moved.txt"));

  CommandResult one = report("run.par --run-dir island-1/ -o r1.html");
  ASSERT_EQ(one.status, 0) << one.err;
  const std::string page = dir_.read("r1.html");
  EXPECT_NE(page.find(std::to_string(lines_.size() - 1) + " new best programs"), std::string::npos);

  CommandResult both = report("run.par --islands -o islands.html");
  ASSERT_EQ(both.status, 0) << both.err;
  EXPECT_NE(both.out.find("the best of 2 islands"), std::string::npos) << both.out;
  const std::string html = dir_.read("islands.html");
  const std::string captions[] = {"overall best, island 0", "island 0", "island 1"};
  const std::string idents[] = {lines_.back().ident, lines_.back().ident,
                                lines_[lines_.size() - 2].ident};
  size_t at = 0;
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(captions[k]);
    at = html.find("data-idv=\"" + idents[k] + "\"", at);
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(html.find("<td>of</td><td>" + captions[k] + "</td>", at), std::string::npos);
  }
  EXPECT_EQ(embeddedPictures(html).size(), 4u) << "the target and three bests";
  EXPECT_EQ(html.find("class=\"plots\""), std::string::npos);
}

TEST(ReportFolders, AnIslandsFolderNamesItsInputsFromAbove) {
  const struct {
    const char* dir;
    bool island;
    const char* inputs;
  } cases[] = {
      {"island-2", true, ""},        {"runs/island-13/", true, "runs"},
      {"island-best", true, ""},     {"/a/island-0", true, "/a"},
      {"island-", false, "island-"}, {"island-2x", false, "island-2x"},
      {"islands", false, "islands"}, {".", false, "."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    EXPECT_EQ(isIslandFolder(c.dir), c.island);
    EXPECT_EQ(inputFolder(c.dir), c.inputs);
  }
}

TEST_F(ReportTest, RefusesWhatItCannotRead) {
  dir_.write("short.par", "abc");
  Parameter noTarget = runParameters(0);
  noTarget.setTargetPictureFile("missing.bmp");
  evopic::testsupport::writeParameterFile(dir_, "notarget.par", noTarget);
  Parameter noBest = runParameters(0);
  noBest.setBestProgramFile("missing.txt");
  evopic::testsupport::writeParameterFile(dir_, "nobest.par", noBest);
  dir_.write("empty.txt", "");
  Parameter emptyBest = runParameters(0);
  emptyBest.setBestProgramFile("empty.txt");
  evopic::testsupport::writeParameterFile(dir_, "emptybest.par", emptyBest);
  std::filesystem::create_directory(dir_.file("folder"));
  Parameter folderBest = runParameters(0);
  folderBest.setBestProgramFile("folder");
  evopic::testsupport::writeParameterFile(dir_, "folderbest.par", folderBest);
  struct Case {
    std::string args;
    int status;
    std::string message;
  } cases[] = {
      {"", 2, "PARAMS"},
      {"nothere.par", 1, "evopic-report: cannot read nothere.par: No such file or directory\n"},
      {"folder", 1, "evopic-report: cannot read folder: Is a directory\n"},
      {"short.par", 1, "short.par is 3 bytes long; a parameter file is 3950 bytes"},
      {"notarget.par", 1, "cannot read the target picture ./missing.bmp: not found in "},
      {"run.par --run-dir elsewhere", 1,
       "; start evopic-report in the folder the run was started in, or name that folder with "
       "--run-dir\n"},
      {"nobest.par", 1,
       "cannot read the best-program file ./missing.txt: No such file or directory (has the run "
       "admitted a program yet?)\n"},
      {"folderbest.par", 1, "cannot read the best-program file ./folder: Is a directory\n"},
      {"emptybest.par", 1, "./empty.txt holds no best-program line"},
      {"run.par --scale 0", 2, "scale"},
      {"run.par --animation-by size", 2, "animation-by"},
      {"run.par --history missing", 1, "evopic-report: cannot open the history missing ("},
      {"run.par --history bad.history", 1,
       "evopic-report: bad.history:2: not a history entry: its goodness \"0\" is not above 0"},
  };
  dir_.write("bad.history",
             std::string(evopic::kHistoryHeader) + "1 2 0 4 5 6 - p((1,1),(1,1,1))\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    CommandResult r = report(c.args + " -o out.html");
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(dir_.exists("out.html"));
  }
}

// A run that kept a history: the report reads it (beside the parameter
// file, found without being named), shows the rows that kept their programs
// with the numbers of the history and pictures drawn from their programs, and
// plots every row.
TEST_F(ReportTest, ReadsTheHistoryBesideTheParameterFile) {
  CommandResult run = evopic::testsupport::runIn(dir_, EVOPIC_BINARY, "run.par --history history");
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<evopic::HistoryEntry> entries;
  size_t rows = 0;
  {
    evopic::HistoryReader reader;
    std::string error;
    ASSERT_TRUE(reader.open(dir_.file("history"), &error)) << error;
    evopic::HistoryEntry entry;
    for (; reader.next(&entry, &error); ++rows) {
      if (entry.hasProgram) entries.push_back(entry);
    }
    ASSERT_EQ(error, "");
  }
  ASSERT_GE(entries.size(), 2u);
  ASSERT_GT(rows, entries.size()) << "rows without their programs";
  CommandResult r = report("run.par -o h.html");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "") << "no note on a best-program file that is not appended to";
  EXPECT_NE(r.out.find("(" + std::to_string(entries.size()) + " best programs)"), std::string::npos)
      << r.out;
  const std::string html = dir_.read("h.html");
  static const std::regex section(
      R"re(<section class="best" data-idv="(\d+)" data-goodness="([^"]+)" data-distance="(\d+)" data-timeneed="(\d+)" data-greatness="(\d+)" data-line="\d+" data-rmse="([0-9.]+)" data-seconds="([0-9.]+)")re");
  size_t k = entries.size();
  for (std::sregex_iterator it(html.begin(), html.end(), section), end; it != end; ++it) {
    ASSERT_GT(k, 0u);
    const evopic::HistoryEntry& entry = entries[--k];
    SCOPED_TRACE("idv " + std::to_string(entry.ident));
    EXPECT_EQ((*it)[1], std::to_string(entry.ident));
    std::ostringstream goodness;
    goodness << entry.goodness;
    EXPECT_EQ((*it)[2], goodness.str());
    EXPECT_EQ((*it)[3], std::to_string(entry.distance));
    EXPECT_EQ((*it)[5], std::to_string(entry.greatness));
    EXPECT_NEAR(std::stod((*it)[6]), entry.rmse, 0.006);
    EXPECT_NEAR(std::stod((*it)[7]), entry.seconds, 0.006);
    EXPECT_NE(html.find("<code>" + entry.text + "</code>"), std::string::npos);
  }
  EXPECT_EQ(k, 0u) << "every entry shown";
  EXPECT_NE(html.find(std::to_string(rows) + " new bests in the plots, " +
                      std::to_string(entries.size()) + " of them kept with their programs"),
            std::string::npos);
  EXPECT_EQ(html.find("class=\"warn\""), std::string::npos) << "each drawn as the run drew it";
  std::vector<Decoded> pictures = embeddedPictures(html);
  ASSERT_EQ(pictures.size(), entries.size() + 1);
  EXPECT_EQ(pictures[1].rgb, rgbOfBmp(dir_.file("best.bmp"))) << "the newest is the best picture";

  // Named, it is read in place of the best-program file; the seeds are its programs.
  std::filesystem::rename(dir_.file("history"), dir_.file("kept"));
  r = report("run.par -o k.html --history kept --seeds seeds.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir_.read("k.html"), html);
  EXPECT_EQ(dir_.read("seeds.txt").substr(0, entries.back().text.size() + 1),
            entries.back().text + "\n");
}

// --csv prints the figures of every row of the history and writes no page:
// exact to the digit where the history is, the RMSE fields empty for a
// program that was not drawn; without a history it says where it looked.
TEST_F(ReportTest, PrintsTheFiguresOfTheHistoryAsCsv) {
  dir_.write("figures.history", std::string(evopic::kHistoryHeader) +
                                    "0.000 1 0.5 1234 3 40 12.5000 p((1,1),(1,1,1))\n"
                                    "1.250 7 0.10000000000000001 1000 5 60 - -\n");
  const PicturMatrix target(dir_.file("target.bmp").c_str());
  char ratio[32];
  std::snprintf(ratio, sizeof ratio, "%.4f", 12.5 / flatColourRmse(target));
  CommandResult r = report("run.par --csv --history figures.history");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "seconds,individuals,goodness,distance,rmse,ratio_to_flat,greatness,time_need\n"
            "0.000,1,0.5,1234,12.5000," +
                std::string(ratio) +
                ",3,40\n"
                "1.250,7,0.1,1000,,,5,60\n");
  EXPECT_FALSE(dir_.exists("report.html"));

  // A run's own history: a line for every row, each of eight fields.
  ASSERT_EQ(evopic::testsupport::runIn(dir_, EVOPIC_BINARY, "run.par --history history").status, 0);
  size_t rows = 0;
  {
    evopic::HistoryReader reader;
    std::string error;
    ASSERT_TRUE(reader.open(dir_.file("history"), &error)) << error;
    evopic::HistoryEntry entry;
    while (reader.next(&entry, &error, false)) ++rows;
  }
  r = report("run.par --csv");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(static_cast<size_t>(std::count(r.out.begin(), r.out.end(), '\n')), rows + 1);
  EXPECT_EQ(static_cast<size_t>(std::count(r.out.begin(), r.out.end(), ',')), 7 * (rows + 1));

  // Islands: island 0's history, then island 1's beside it, each row with
  // its island's number first.
  dir_.write("history-1", dir_.read("figures.history"));
  r = report("run.par --islands --csv");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string island1 = "1,1.250,7,0.1,1000,,,5,60\n";
  ASSERT_GT(r.out.size(), island1.size());
  EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 3),
            "island,seconds,individuals,goodness,distance,rmse,ratio_to_flat,greatness,time_need"
            "\n0,");
  EXPECT_EQ(r.out.substr(r.out.size() - island1.size()), island1);
  EXPECT_EQ(static_cast<size_t>(std::count(r.out.begin(), r.out.end(), '\n')), rows + 3);

  std::filesystem::remove(dir_.file("history"));
  r = report("run.par --csv");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "evopic-report: --csv prints the run's history, and there is no file history beside "
            "run.par; name the history with --history FILE (a run keeps one with evopic "
            "--history FILE)\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(report("run.par --csv --serve 0").status, 2);
}

#ifdef EVOPIC_HAVE_LIVE_SERVER
// A finished run shown live from its folder: the page's figures are those of
// the history's newest entry, its plot one point an entry, its picture the
// run's best picture. Ends at SIGINT.
TEST_F(ReportTest, ServesTheRunFromItsFolderWithTheHistorysNumbers) {
  ScratchDir run("report_served");
  std::filesystem::copy_file(dir_.file("target.bmp"), run.file("target.bmp"));
  run.write("run.par", dir_.read("run.par"));
  ASSERT_EQ(evopic::testsupport::runIn(run, EVOPIC_BINARY, "run.par --history history").status, 0);
  std::vector<evopic::HistoryEntry> entries;
  {
    evopic::HistoryReader reader;
    std::string error;
    ASSERT_TRUE(reader.open(run.file("history"), &error)) << error;
    evopic::HistoryEntry entry;
    while (reader.next(&entry, &error, false)) entries.push_back(entry);
  }
  ASSERT_GE(entries.size(), 2u);

  // The folder stands for its parameter file: started elsewhere, as a user would.
  const pid_t served =
      evopic::testsupport::startIn(dir_, EVOPIC_REPORT_TOOL, {run.path(), "--serve", "0"});
  std::smatch m;
  const std::regex announced("shown at http://127\\.0\\.0\\.1:([0-9]+)/");
  std::string err;
  std::string state, picture;
  if (evopic::testsupport::waitForAnnouncement(dir_, announced, &err, &m, 200)) {
    httplib::Client client("127.0.0.1", std::stoi(m[1]));
    if (auto res = client.Get("/state")) state = res->body;
    if (auto res = client.Get("/best/0")) picture = res->body;
  }
  kill(served, SIGINT);
  EXPECT_EQ(evopic::testsupport::waitFor(served), 0);
  ASSERT_FALSE(state.empty()) << err;

  const evopic::HistoryEntry& last = entries.back();
  EXPECT_NE(state.find("\"individuals\":" + std::to_string(last.ident) + ","), std::string::npos)
      << state;
  EXPECT_NE(state.find("\"greatness\":" + std::to_string(last.greatness) + ","), std::string::npos)
      << state;
  char rmse[32];
  std::snprintf(rmse, sizeof rmse, "\"rmse\":%.6g,", last.rmse);
  EXPECT_NE(state.find(rmse), std::string::npos) << state;
  size_t points = 0;
  for (size_t at = state.find("],["); at != std::string::npos; at = state.find("],[", at + 1)) {
    ++points;
  }
  // Entries whose RMSE repeats the one before make no new point.
  EXPECT_LE(points + 1, entries.size()) << state;
  EXPECT_GE(points + 1, 2u) << state;
  EXPECT_TRUE(picture == run.read("best.bmp")) << "the page shows the run's best picture";
  const std::string title =
      "\"title\":\"target.bmp in " + std::filesystem::canonical(run.path()).string() + "\"";
  EXPECT_NE(state.find(title), std::string::npos) << "the page names the target and the folder\n"
                                                  << state;
}
#endif

// However many entries a history holds and however long their programs, the
// page stays under 10 MB: a selection is drawn, texts are cut, pictures
// share a budget and only so many entries are listed.
TEST_F(ReportTest, APageStaysSmallForALongHistory) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> level(0, 255);
  std::vector<evopic::testsupport::Pixel> noise(300 * 300);
  for (evopic::testsupport::Pixel& p : noise) {
    p = {static_cast<uint8_t>(level(rng)), static_cast<uint8_t>(level(rng)),
         static_cast<uint8_t>(level(rng))};
  }
  evopic::testsupport::writeBmp24(dir_.file("noise.bmp"), 300, 300, noise);
  Parameter p = runParameters(0);
  p.setTargetPictureFile("noise.bmp");
  evopic::testsupport::writeParameterFile(dir_, "noise.par", p);
  // 1500 entries of 600 random points each (about 15 KB of text), the last
  // one of 8000 points.
  std::string history = evopic::kHistoryHeader;
  for (unsigned k = 1; k <= 1500; ++k) {
    const int points = k == 1500 ? 8000 : 600;
    std::string text;
    for (int n = 0; n < points; ++n) {
      text += "conc(p((" + std::to_string(level(rng)) + "," + std::to_string(level(rng)) + "),(" +
              std::to_string(level(rng)) + "," + std::to_string(level(rng)) + "," +
              std::to_string(level(rng)) + ")),";
    }
    text += "p((0,0),(0,0,0))" + std::string(points, ')');
    evopic::HistoryEntry e;
    e.seconds = k;
    e.ident = k * 10;
    e.goodness = k;
    e.distance = 1;
    e.greatness = 1;
    e.rmse = 100.0 / k;
    e.text = text;
    history += evopic::formatHistoryEntry(e);
  }
  dir_.write("noise.history", history);
  CommandResult r = report("noise.par -o n.html --history noise.history --max-width 0 --scale 1");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string html = dir_.read("n.html");
  EXPECT_LT(html.size(), 10u << 20);
  EXPECT_NE(html.find("Shown: "), std::string::npos);
  EXPECT_NE(html.find("the first 32768 characters"), std::string::npos);
  const std::vector<bool> shown = shownAtFirst(1500);
  std::vector<Decoded> pictures = embeddedPictures(html);
  EXPECT_EQ(pictures.size(), static_cast<size_t>(std::count(shown.begin(), shown.end(), true)) + 1);
  for (const Decoded& picture : pictures) EXPECT_TRUE(picture.ok);
}

// Frames picked evenly in time or in RMSE: each slot shows the best of its
// moment, the first and the last always.
TEST(ReportAnimation, FramesArePickedEvenlyInTimeOrInRmse) {
  auto lines = [](std::vector<std::pair<double, double>> points) {
    std::vector<BestLine> out;
    for (size_t k = 0; k < points.size(); ++k) {
      BestLine line;
      line.identValue = static_cast<double>(k + 1);
      line.secondsValue = points[k].first;
      line.rmseValue = points[k].second;
      out.push_back(line);
    }
    return out;
  };
  struct Case {
    const char* name;
    std::vector<BestLine> lines;
    size_t slots;
    FrameAxis axis;
    std::vector<unsigned> counts;
  } cases[] = {
      // Slots at 0, 5 and 10 s.
      {"in time",
       lines({{0, 50}, {1, 40}, {2, 30}, {6, 20}, {10, 10}}),
       3,
       FrameAxis::kTime,
       {1, 0, 1, 0, 1}},
      {"every slot in time",
       lines({{0, 50}, {1, 40}, {2, 30}, {6, 20}, {10, 10}}),
       11,
       FrameAxis::kTime,
       {1, 1, 4, 4, 1}},
      // Slots at RMSE 50, 30 and 10: the first as good as each.
      {"in RMSE",
       lines({{0, 50}, {1, 40}, {2, 30}, {6, 20}, {10, 10}}),
       3,
       FrameAxis::kRmse,
       {1, 0, 1, 0, 1}},
      {"in RMSE, a fall at once",
       lines({{0, 50}, {1, 12}, {2, 11}, {3, 10}}),
       5,
       FrameAxis::kRmse,
       {1, 3, 0, 1}},
      {"unknown RMSE stands where the line before stands",
       lines({{0, 50}, {1, -1}, {2, 30}, {3, 10}}),
       3,
       FrameAxis::kRmse,
       {1, 0, 1, 1}},
      {"no time: individuals created",
       lines({{-1, 50}, {-1, 40}, {-1, 30}}),
       5,
       FrameAxis::kTime,
       {2, 2, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frameSlots(c.lines, c.slots, c.axis), c.counts) << c.name;
  }
}

// The frames of an animated WebP, each a whole RGBA canvas; empty when the
// file does not decode.
std::vector<std::vector<uint8_t>> webpFrames(const std::string& bytes, unsigned* width,
                                             unsigned* height) {
  std::vector<std::vector<uint8_t>> frames;
#ifdef EVOPIC_WEBP_DECODER
  WebPData data = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return frames;
  options.color_mode = MODE_RGBA;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (!decoder) return frames;
  WebPAnimInfo info;
  if (WebPAnimDecoderGetInfo(decoder, &info)) {
    *width = info.canvas_width;
    *height = info.canvas_height;
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
      uint8_t* rgba = nullptr;
      int timestamp = 0;
      if (!WebPAnimDecoderGetNext(decoder, &rgba, &timestamp)) break;
      frames.emplace_back(rgba, rgba + uint64_t{info.canvas_width} * info.canvas_height * 4);
    }
    if (frames.size() != info.frame_count) frames.clear();
  }
  WebPAnimDecoderDelete(decoder);
#else
  (void)bytes;
  (void)width;
  (void)height;
#endif
  return frames;
}

// The animation holds the best pictures picked evenly along the run, in
// turn, at the frames' size: 4 s are 20 slots of 0.1 s and the last held 2 s;
// a best whose picture repeats the one before lengthens that frame instead.
TEST_F(ReportTest, AnimationShowsTheBestPicturesInTurn) {
#ifndef EVOPIC_WEBP_DECODER
  GTEST_SKIP() << "built without libwebp";
#endif
  CommandResult r = report(
      "run.par -o r.html --scale 2 --frames frames --animation run.webp --animation-seconds 4");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<unsigned> slots =
      frameSlots(parseBestLines(dir_.read("best.txt"), nullptr), 20, FrameAxis::kTime);
  const size_t picked = static_cast<size_t>(
      std::count_if(slots.begin(), slots.end(), [](unsigned n) { return n > 0; }));
  EXPECT_LT(picked, lines_.size()) << "bests close together share a slot";
  EXPECT_NE(r.out.find("evopic-report: wrote run.webp (" + std::to_string(picked) + " of " +
                       std::to_string(lines_.size()) + " best pictures, picked evenly in time)"),
            std::string::npos)
      << r.out;
  std::vector<Decoded> pngs;
  for (size_t k = 1; k <= lines_.size(); ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "frames/best-%05zu.png", k);
    Decoded png = decodePng(dir_.read(name));
    ASSERT_TRUE(png.ok) << name;
    if (slots[k - 1] == 0) continue;
    if (pngs.empty() || png.rgb != pngs.back().rgb) pngs.push_back(png);
  }
  unsigned width = 0, height = 0;
  std::vector<std::vector<uint8_t>> frames = webpFrames(dir_.read("run.webp"), &width, &height);
  ASSERT_EQ(frames.size(), pngs.size());
  EXPECT_EQ(width, 16u);
  EXPECT_EQ(height, 12u);
  for (size_t k = 0; k < frames.size(); ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < frames[k].size(); i += 4) {
      rgb.insert(rgb.end(), frames[k].begin() + i, frames[k].begin() + i + 3);
    }
    EXPECT_EQ(rgb, pngs[k].rgb) << "lossless frames";
  }
}

// A wide target, 10 rows by 1000 columns, and a best-program file written by
// hand with count lines of one red point, the identifier rising.
void writeWideRun(const ScratchDir& dir, size_t count) {
  evopic::testsupport::writeBmp24(dir.file("wide.bmp"), 10, 1000,
                                  std::vector<evopic::testsupport::Pixel>(10000, {0, 128, 255}));
  std::string lines;
  for (size_t k = 1; k <= count; ++k) {
    lines += "p((0,0),(0,0,255));goodness : " + std::to_string(k) +
             " distance to original : 1 time need : 1 greatness : 1 idv : " + std::to_string(k) +
             "\n";
  }
  dir.write("wide.txt", lines);
  Parameter p = runParameters(0);
  p.setTargetPictureFile("wide.bmp");
  p.setBestProgramFile("wide.txt");
  evopic::testsupport::writeParameterFile(dir, "wide.par", p);
}

// Pictures are shown at the display size: wide ones shrunk to the width
// limit by default, as asked otherwise; small ones enlarged by the browser.
TEST_F(ReportTest, PicturesAreShownAtTheDisplaySize) {
  writeWideRun(dir_, 3);
  struct Case {
    std::string args;
    unsigned pngWidth, pngHeight;  // of the embedded picture
    unsigned shownWidth, shownHeight;
  } cases[] = {
      {"", 400, 4, 400, 4},
      {"--max-width 250", 250, 3, 250, 3},
      {"--scale 0.1", 100, 1, 100, 1},
      {"--max-width 0", 1000, 10, 1000, 10},
      {"--scale 2 --max-width 0", 1000, 10, 2000, 20},
      {"--scale 2", 400, 4, 400, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    CommandResult r = report("wide.par -o r.html " + c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string html = dir_.read("r.html");
    std::vector<Decoded> pictures = embeddedPictures(html);
    ASSERT_EQ(pictures.size(), 4u);
    for (const Decoded& picture : pictures) {
      ASSERT_TRUE(picture.ok);
      EXPECT_EQ(picture.width, c.pngWidth);
      EXPECT_EQ(picture.height, c.pngHeight);
    }
    const std::string size = "width=\"" + std::to_string(c.shownWidth) + "\" height=\"" +
                             std::to_string(c.shownHeight) + "\"";
    EXPECT_NE(html.find(size), std::string::npos) << size;
    // The flat target keeps its colour when shrunk: bmp bytes are blue, green, red.
    EXPECT_EQ(std::vector<uint8_t>(pictures[0].rgb.begin(), pictures[0].rgb.begin() + 3),
              (std::vector<uint8_t>{255, 128, 0}));
  }
}

// With many bests the page shows a selection and a button for the rest; every
// point of the plots links to an entry of the page.
TEST_F(ReportTest, ManyBestsShowASelectionAndPlotPointsLinkToEntries) {
  writeWideRun(dir_, 100);
  CommandResult r = report("wide.par -o r.html");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string html = dir_.read("r.html");
  static const std::regex entry(R"re(<section class="best"[^>]* id="best-(\d+)"( data-more)?>)re");
  std::vector<bool> shown(100, false);
  size_t entries = 0;
  for (std::sregex_iterator it(html.begin(), html.end(), entry), end; it != end; ++it, ++entries) {
    size_t k = std::stoul((*it)[1]) - 1;
    ASSERT_LT(k, shown.size());
    shown[k] = !(*it)[2].matched;
  }
  EXPECT_EQ(entries, 100u);
  EXPECT_EQ(shown, shownAtFirst(100));
  EXPECT_NE(html.find(">show all 100</button>"), std::string::npos);
  static const std::regex link(R"re(<a href="#best-(\d+)"><circle)re");
  size_t links = 0;
  for (std::sregex_iterator it(html.begin(), html.end(), link), end; it != end; ++it, ++links) {
    EXPECT_NE(html.find("id=\"best-" + std::string((*it)[1]) + "\""), std::string::npos);
  }
  EXPECT_EQ(links, 4u * 100) << "four plots";

  writeWideRun(dir_, kShownAtOnce);
  r = report("wide.par -o r.html");
  ASSERT_EQ(r.status, 0) << r.err;
  html = dir_.read("r.html");
  EXPECT_EQ(html.find(" data-more"), std::string::npos);
  EXPECT_EQ(html.find("show all"), std::string::npos);
}

// The selection: all of a few; of many the first, every k-th and the last
// ten, about kShownAtOnce in all.
TEST(ReportSelection, FirstEveryKthAndTheLastTen) {
  for (size_t count : {0, 1, 39, 40, 41, 100, 150, 1000, 12345}) {
    SCOPED_TRACE(count);
    std::vector<bool> shown = shownAtFirst(count);
    ASSERT_EQ(shown.size(), count);
    size_t n = static_cast<size_t>(std::count(shown.begin(), shown.end(), true));
    if (count <= kShownAtOnce) {
      EXPECT_EQ(n, count);
      continue;
    }
    EXPECT_TRUE(shown.front());
    for (size_t k = count - 10; k < count; ++k) EXPECT_TRUE(shown[k]) << k;
    EXPECT_LE(n, kShownAtOnce + 1);
    EXPECT_GE(n, (kShownAtOnce - 10) / 2 + 10);
    // Evenly spaced before the last ten.
    std::vector<size_t> at;
    for (size_t k = 0; k + 10 < count; ++k) {
      if (shown[k]) at.push_back(k);
    }
    for (size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], at[1] - at[0]);
  }
}

// Shrinking averages the source pixels each output pixel covers; growing
// repeats them. Checked against the mean computed pixel by pixel.
TEST(ReportPictures, ResizeAveragesWhenShrinkingAndRepeatsWhenGrowing) {
  auto image = [](unsigned width, unsigned height, const std::vector<uint8_t>& grey) {
    RgbImage out;
    out.width = width;
    out.height = height;
    for (uint8_t v : grey) out.pixels.insert(out.pixels.end(), {v, v, 0});
    return out;
  };
  auto greys = [](const RgbImage& image) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < image.pixels.size(); i += 3) out.push_back(image.pixels[i]);
    return out;
  };
  struct Case {
    const char* name;
    RgbImage in;
    unsigned width, height;
    std::vector<uint8_t> out;
  } cases[] = {
      {"2 x 2 blocks", image(4, 2, {0, 100, 10, 30, 200, 100, 50, 70}), 2, 1, {100, 40}},
      {"uneven boxes", image(3, 1, {10, 20, 90}), 2, 1, {10, 55}},
      {"rounded mean", image(2, 1, {0, 1}), 1, 1, {1}},
      {"grow", image(2, 1, {5, 9}), 4, 2, {5, 5, 9, 9, 5, 5, 9, 9}},
      {"same size", image(2, 1, {5, 9}), 2, 1, {5, 9}},
      {"to one pixel", image(2, 2, {0, 100, 200, 100}), 1, 1, {100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RgbImage out = resizeImage(c.in, c.width, c.height);
    EXPECT_EQ(out.width, c.width);
    EXPECT_EQ(out.height, c.height);
    EXPECT_EQ(greys(out), c.out);
  }
}

// The RMSE the report takes from the pictures as shown is the RMSE of the
// pictures themselves, to the last bit, for every target it is used for:
// values beyond 0..255, empty cells, colours of fewer or more slots.
TEST(ReportPictures, RmseAsShownIsTheRmseOfThePictures) {
  std::mt19937 random(15122026);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    const unsigned limits[3] = {256, 256, 256};
    uint32_t size[4] = {1 + static_cast<uint32_t>(below(9)), 1 + static_cast<uint32_t>(below(9)), 1,
                        1};
    PicturMatrix target(size, 3, limits), canvas(target, false);
    for (PicturMatrix* m : {&target, &canvas}) {
      for (int i = below(90); i-- > 0;) {
        Color colour(1 + static_cast<unsigned>(below(5)));
        for (unsigned k = 1; k <= colour.getNumberOfSlots(); ++k) {
          colour.setValueToValue(k, below(700) - 200);
        }
        uint32_t at[4] = {static_cast<uint32_t>(below(9)), static_cast<uint32_t>(below(9)), 0, 0};
        m->setColorOnPosition(at, colour);
      }
    }
    const RedrawTarget measure = redrawTarget(target);
    ASSERT_FALSE(measure.shown.pixels.empty());
    const RgbImage shown = toRgb(canvas);
    EXPECT_EQ(rmseOfLevels(measure.shown.pixels.data(), shown.pixels.data(), shown.pixels.size()),
              rmseOf(target, canvas));
  }
  // A target whose levels are scaled, or that is not a flat three-component
  // picture, is measured on its cells.
  const unsigned scaled[3] = {256, 16, 256};
  uint32_t flat[4] = {2, 2, 1, 1}, deep[4] = {2, 2, 2, 1};
  const unsigned plain[3] = {256, 256, 256};
  EXPECT_TRUE(redrawTarget(PicturMatrix(flat, 3, scaled)).shown.pixels.empty());
  EXPECT_TRUE(redrawTarget(PicturMatrix(deep, 3, plain)).shown.pixels.empty());
  EXPECT_TRUE(redrawTarget(PicturMatrix(flat, 1, plain)).shown.pixels.empty());
}

// The display factor: about 300 pixels across by default (16 at most), the
// asked factor otherwise, and never wider than the limit (0: none).
TEST(ReportPictures, DisplayFactor) {
  struct Case {
    unsigned width, height;
    double scale;
    unsigned maxWidth;
    double factor;
  } cases[] = {
      {8, 6, 0, 400, 16},        {100, 70, 0, 400, 3},  {300, 300, 0, 400, 1},
      {2000, 2000, 0, 400, 0.2}, {2000, 2000, 0, 0, 1}, {100, 70, 0.5, 400, 0.5},
      {100, 70, 8, 400, 4},      {100, 70, 8, 0, 8},    {100, 2000, 0, 400, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " scale " +
                 std::to_string(c.scale) + " max " + std::to_string(c.maxWidth));
    EXPECT_DOUBLE_EQ(displayFactor(c.width, c.height, c.scale, c.maxWidth), c.factor);
  }
}

}  // namespace

#else
TEST(Report, NotBuilt) { GTEST_SKIP() << "evopic-report is not built (CLI11 or libpng missing)"; }
#endif
