// evopic-report: turns what a run left behind into a page to look at.
//   evopic-report PARAMS.par [-o report.html] [--run-dir DIR] [--islands]
//                 [--frames DIR] [--scale N] [--seeds OUT]
// Reads the run's parameter file, its target picture and its best-program
// file (names relative to the directory the run was started in), draws every
// new best program again and writes a self-contained HTML page with the
// target, each best picture, its scores and text, and plots of goodness and
// distance over the individuals created. --frames writes one PNG per best
// program for an animation; --seeds writes the programs alone, best first,
// as a seeding file for a new run. An island's folder (island-N) is a run
// directory whose target lies in the folder above; --islands shows the best
// program of every island of DIR and the overall best on one page.
// Exit status: 0 done, 1 an input could not be read or an output written,
// 2 usage error.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "config/parameter.h"
#include "picture/PicturMatrix.h"
#include "run/scorer.h"
#include "tools/report/report.h"

namespace {

namespace fs = std::filesystem;

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int fail(const std::string& message) {
  std::cerr << "evopic-report: " << message << '\n';
  return kExitFailed;
}

bool readFile(const std::string& path, std::string* content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  content->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  out.close();
  return static_cast<bool>(out);
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  return writeFile(path, std::string(bytes.begin(), bytes.end()));
}

// name as the run saw it: relative names start in the run's directory.
std::string inRunDir(const std::string& runDir, const std::string& name) {
  fs::path path(name);
  return path.is_absolute() ? name : (fs::path(runDir) / path).string();
}

// The best line of each island folder under runDir (island-0, island-1, ...
// up to the first missing one), then the overall best (the first island of
// equals): the order the page shows from the end. Empty when there is none.
std::vector<BestLine> islandBests(const std::string& runDir, const std::string& programName,
                                  std::vector<std::string>* captions) {
  std::vector<BestLine> bests;
  for (unsigned r = 0; fs::is_directory(inRunDir(runDir, "island-" + std::to_string(r))); ++r) {
    const std::string folder = inRunDir(runDir, "island-" + std::to_string(r));
    std::string content;
    std::vector<unsigned> skipped;
    std::vector<BestLine> lines;
    if (readFile(inRunDir(folder, programName), &content))
      lines = parseBestLines(content, &skipped);
    if (lines.empty()) {
      std::cerr << "evopic-report: " << folder << " holds no best program; left out\n";
      continue;
    }
    bests.push_back(*std::max_element(
        lines.begin(), lines.end(),
        [](const BestLine& a, const BestLine& b) { return a.goodnessValue < b.goodnessValue; }));
    bests.back().run = 0;
    captions->push_back("island " + std::to_string(r));
  }
  if (bests.empty()) return bests;
  size_t best = 0;
  for (size_t k = 1; k < bests.size(); ++k) {
    if (bests[k].goodnessValue > bests[best].goodnessValue) best = k;
  }
  bests.push_back(bests[best]);
  captions->push_back("overall best, " + (*captions)[best]);
  std::reverse(bests.begin(), bests.end() - 1);
  std::reverse(captions->begin(), captions->end() - 1);
  return bests;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Writes an HTML report of an evopic run from its best-program file."};
  app.name("evopic-report");
  std::string paramPath, output = "report.html", runDir = ".", framesDir, seedsPath;
  unsigned scale = 0;
  bool islands = false;
  app.add_option("PARAMS", paramPath, "the run's binary parameter file")->required();
  app.add_option("-o,--output", output, "the HTML report to write")->capture_default_str();
  app.add_option("--run-dir", runDir,
                 "the directory the run was started in; the file names in the parameters are "
                 "relative to it")
      ->capture_default_str();
  app.add_flag("--islands", islands,
               "one page with the best program of every island evopic-islands ran in the run "
               "directory, and the overall best");
  app.add_option("--frames", framesDir, "also write one PNG per new best into this directory");
  app.add_option("--scale", scale,
                 "pictures are shown (and frames written) this many times their size; "
                 "default: about 300 pixels across")
      ->check(CLI::Range(1u, 64u));
  app.add_option("--seeds", seedsPath,
                 "also write the best programs, best first, as a seeding file for a new run");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? kExitDone : kExitUsage;
  }

  std::string bytes;
  if (!readFile(paramPath, &bytes)) return fail("cannot read " + paramPath);
  if (bytes.size() != Parameter::kFileSize) {
    return fail(paramPath + " is " + std::to_string(bytes.size()) +
                " bytes long; a parameter file is " + std::to_string(Parameter::kFileSize) +
                " bytes");
  }
  Parameter parameters;
  parameters.fromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), Parameter::kFileSize);

  std::string targetName = parameters.targetPictureFile();
  std::string programName = parameters.bestProgramFile();
  if (programName.empty()) return fail(paramPath + " names no best-program file");

  // An island's folder holds what the island wrote; it read its target from
  // the folder the islands were started in.
  const std::string inputDir = inputFolder(runDir);
  Scorer scorer;
  const PicturMatrix& target = scorer.target();
  {
    // The picture loader names the file on standard output, as the run's log
    // wants; the report keeps standard output for its own line.
    std::ostringstream ignored;
    std::streambuf* saved = std::cout.rdbuf(ignored.rdbuf());
    bool loaded = scorer.loadTarget(inRunDir(inputDir, targetName).c_str(), kRunTimeFactor);
    std::cout.rdbuf(saved);
    if (!loaded || target.getNumberOfCells() == 0) {
      return fail("cannot read the target picture " + inRunDir(inputDir, targetName));
    }
  }

  std::vector<BestLine> lines;
  std::vector<std::string> captions;
  if (islands) {
    lines = islandBests(runDir, programName, &captions);
    if (lines.empty()) return fail("no island folder under " + runDir + " holds a best program");
  } else {
    std::string programPath = inRunDir(runDir, programName);
    std::string content;
    if (!readFile(programPath, &content)) {
      return fail("cannot read the best-program file " + programPath +
                  " (has the run admitted a program yet?)");
    }
    std::vector<unsigned> skipped;
    lines = parseBestLines(content, &skipped);
    for (unsigned number : skipped) {
      std::cerr << "evopic-report: " << programPath << ":" << number
                << ": not a best-program line; left out\n";
    }
    if (lines.empty()) return fail(programPath + " holds no best-program line");
    if (!parameters.appendBestProgram()) {
      std::cerr << "evopic-report: note: appendBestProgram is false, so " << programPath
                << " holds only the last best program; set it to true to see the whole run\n";
    }
  }

  unsigned longer = std::max(target.getLength(0), target.getLength(1));
  if (scale == 0) scale = std::clamp(300u / std::max(longer, 1u), 1u, 16u);

  ReportInput input;
  input.title = paramPath;
  input.targetName = targetName;
  input.target = &target;
  input.lines = lines;
  input.captions = captions;
  input.displayScale = scale;
  for (const BestLine& line : lines) input.drawings.push_back(redraw(line.text, &scorer));

  if (!writeFile(output, htmlReport(input))) return fail("cannot write " + output);
  if (islands) {
    std::cout << "evopic-report: wrote " << output << " (the best of " << lines.size() - 1
              << " island" << (lines.size() == 2 ? "" : "s") << ")\n";
  } else {
    std::cout << "evopic-report: wrote " << output << " (" << lines.size() << " best program"
              << (lines.size() == 1 ? "" : "s") << ")\n";
  }

  if (!framesDir.empty()) {
    std::error_code error;
    fs::create_directories(framesDir, error);
    for (size_t k = 0; k < lines.size(); ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "best-%05zu.png", k + 1);
      std::string path = (fs::path(framesDir) / name).string();
      std::vector<uint8_t> png = encodePng(scaleUp(input.drawings[k].image, scale));
      if (png.empty() || !writeFile(path, png)) return fail("cannot write " + path);
    }
    std::cout << "evopic-report: wrote " << lines.size() << " frames to " << framesDir << '\n';
  }
  if (!seedsPath.empty()) {
    std::string seeds = seedsText(lines);
    if (!writeFile(seedsPath, seeds)) return fail("cannot write " + seedsPath);
    size_t count = std::count(seeds.begin(), seeds.end(), '\n');
    std::cout << "evopic-report: wrote " << count << " programs to " << seedsPath
              << " (set storedProgramSeeds to at most " << count << ")\n";
  }
  return kExitDone;
}
