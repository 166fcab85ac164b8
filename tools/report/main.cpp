// evopic-report: turns what a run left behind into a page to look at.
//   evopic-report PARAMS.par [-o report.html] [--run-dir DIR] [--islands]
//                 [--frames DIR] [--scale F] [--max-width W] [--animation OUT.webp]
//                 [--seeds OUT]
// Reads the run's parameter file, its target picture and its best-program
// file (names relative to the directory the run was started in), draws every
// new best program again and writes a self-contained HTML page with the
// target, each best picture, its scores and text, and plots of goodness and
// distance over the individuals created. --frames writes one PNG per best
// program, --animation an animated WebP of them; --seeds writes the programs
// alone, best first, as a seeding file for a new run. Pictures are drawn one
// at a time, so memory does not grow with the number of bests. An island's
// folder (island-N) is a run directory whose target lies in the folder above;
// --islands shows the best program of every island of DIR and the overall
// best on one page.
// Exit status: 0 done, 1 an input could not be read or an output written,
// 2 usage error.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "config/parameter.h"
#include "picture/PicturMatrix.h"
#include "picture/exif.h"
#include "picture/named_file.h"
#include "picture/quality.h"
#include "program/large_stack.h"
#include "run/scorer.h"
#include "tools/report/animation.h"
#include "tools/report/report.h"

namespace {

namespace fs = std::filesystem;

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Past this a file is surely no parameter file, and is not read on.
constexpr size_t kLargestParameterFile = size_t{1} << 20;

int fail(const std::string& message) {
  std::cerr << "evopic-report: " << message << '\n';
  return kExitFailed;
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

// The page, written beside path and renamed over it once whole.
bool writePage(const ReportPage& page, const std::string& path) {
  const std::string temporary = path + ".part";
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  bool written = out && page.write(out);
  out.close();
  std::error_code error;
  if (written && out) fs::rename(temporary, path, error);
  if (!written || !out || error) {
    fs::remove(temporary, error);
    return false;
  }
  return true;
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
  std::error_code unreadable;
  for (unsigned r = 0;
       fs::is_directory(inRunDir(runDir, "island-" + std::to_string(r)), unreadable); ++r) {
    const std::string folder = inRunDir(runDir, "island-" + std::to_string(r));
    std::string content, reason;
    std::vector<unsigned> skipped;
    std::vector<BestLine> lines;
    if (evopic::readWholeFile(inRunDir(folder, programName), &content, &reason))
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

// The best lines of the run's best-program file, with notes on standard
// error; empty, with *error set, when there are none.
std::vector<BestLine> runBests(const std::string& runDir, const std::string& programName,
                               bool appended, std::string* error) {
  std::string programPath = inRunDir(runDir, programName);
  std::string content, reason;
  if (!evopic::readWholeFile(programPath, &content, &reason)) {
    const bool missing = errno == ENOENT;
    *error = "cannot read the best-program file " + programPath + ": " + reason +
             (missing ? " (has the run admitted a program yet?)" : "");
    return {};
  }
  std::vector<unsigned> skipped;
  std::vector<BestLine> lines = parseBestLines(content, &skipped);
  for (unsigned number : skipped) {
    std::cerr << "evopic-report: " << programPath << ":" << number
              << ": not a best-program line; left out\n";
  }
  if (lines.empty()) *error = programPath + " holds no best-program line";
  if (!lines.empty() && !appended) {
    std::cerr << "evopic-report: note: appendBestProgram is false, so " << programPath
              << " holds only the last best program; set it to true to see the whole run\n";
  }
  return lines;
}

int report(int argc, char** argv) {
  CLI::App app{"Writes an HTML report of an evopic run from its best-program file."};
  app.name("evopic-report");
  app.set_version_flag("--version", std::string("evopic-report ") + EVOPIC_VERSION);
  app.footer("Example: evopic-report run.par -o report.html --run-dir runs/first");
  std::string paramPath, output = "report.html", runDir = ".", framesDir, seedsPath, animationPath;
  double scale = 0;
  unsigned maxWidth = 400;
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
                 "pictures are shown (and frames written) this many times their size, for "
                 "example 0.25 or 3; default: about 300 pixels across")
      ->check(CLI::Range(0.001, 64.0));
  app.add_option("--max-width", maxWidth,
                 "pictures wider than this many pixels are shown scaled down to it; 0: no limit")
      ->capture_default_str();
  app.add_option("--animation", animationPath,
                 "also write an animated WebP of the run: every best picture in turn, the last "
                 "held");
  app.add_option("--seeds", seedsPath,
                 "also write the best programs, best first, as a seeding file for a new run");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? kExitDone : kExitUsage;
  }

  if (!animationPath.empty() && !animationAvailable()) {
    return fail(
        "--animation needs libwebp, which this build was made without; install "
        "libwebp-dev (scripts/install-deps) and build again");
  }

  std::string bytes, reason;
  if (!evopic::readWholeFile(paramPath, &bytes, &reason, kLargestParameterFile)) {
    return fail("cannot read " + paramPath + ": " + reason);
  }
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
    std::string why;
    bool loaded = scorer.loadTarget(inRunDir(inputDir, targetName).c_str(), kRunTimeFactor, &why);
    std::cout.rdbuf(saved);
    if (!loaded || target.getNumberOfCells() == 0) {
      // The names in the parameters are the run's: most often the report
      // was started in another folder than the run.
      return fail("cannot read the target picture " + inRunDir(inputDir, targetName) +
                  (why.empty() ? "" : ": " + why) +
                  "; start evopic-report in the folder the run was started in, or name that "
                  "folder with --run-dir");
    }
  }
  const std::string upright =
      evopic::orientationNote("the target " + targetName, target.exifOrientation());
  if (!upright.empty()) std::cerr << "evopic-report: " << upright << '\n';

  std::vector<BestLine> lines;
  std::vector<std::string> captions;
  if (islands) {
    lines = islandBests(runDir, programName, &captions);
    if (lines.empty()) return fail("no island folder under " + runDir + " holds a best program");
  } else {
    std::string error;
    lines = runBests(runDir, programName, parameters.appendBestProgram(), &error);
    if (lines.empty()) return fail(error);
  }

  ReportInput input;
  input.title = paramPath;
  input.targetName = targetName;
  input.target = &target;
  input.lines = lines;
  input.captions = captions;
  input.displayFactor = displayFactor(target.getLength(1), target.getLength(0), scale, maxWidth);
  const unsigned shownWidth = scaledLength(target.getLength(1), input.displayFactor);
  const unsigned shownHeight = scaledLength(target.getLength(0), input.displayFactor);

  std::error_code error;
  if (!framesDir.empty()) fs::create_directories(framesDir, error);
  // One drawing at a time, oldest first: its entry, frame and animation frame
  // are written before the next is drawn.
  ReportPage page(input);
  Animation animation(shownWidth, shownHeight);
  const RedrawTarget measure = redrawTarget(target);
  Redrawn drawing;
  for (size_t k = 0; k < lines.size(); ++k) {
    redraw(lines[k].text, &scorer, measure, &drawing);
    if (!page.addEntry(k, drawing)) return fail("cannot write a temporary file for " + output);
    if (framesDir.empty() && animationPath.empty()) continue;
    const RgbImage shown = resizeImage(drawing.image, shownWidth, shownHeight);
    if (!animationPath.empty() && !animation.addFrame(shown)) {
      return fail("cannot encode frame " + std::to_string(k + 1) + " of " + animationPath);
    }
    if (framesDir.empty()) continue;
    char name[32];
    std::snprintf(name, sizeof name, "best-%05zu.png", k + 1);
    std::string path = (fs::path(framesDir) / name).string();
    std::vector<uint8_t> png = encodePng(shown);
    if (png.empty() || !writeFile(path, png)) return fail("cannot write " + path);
  }
  if (!writePage(page, output)) return fail("cannot write " + output);
  if (islands) {
    std::cout << "evopic-report: wrote " << output << " (the best of " << lines.size() - 1
              << " island" << (lines.size() == 2 ? "" : "s") << ")\n";
  } else {
    std::cout << "evopic-report: wrote " << output << " (" << lines.size() << " best program"
              << (lines.size() == 1 ? "" : "s") << ")\n";
  }
  if (!framesDir.empty()) {
    std::cout << "evopic-report: wrote " << lines.size() << " frames to " << framesDir << '\n';
  }
  if (!animationPath.empty()) {
    std::vector<uint8_t> webp;
    if (!animation.finish(&webp) || !writeFile(animationPath, webp)) {
      return fail("cannot write " + animationPath);
    }
    std::cout << "evopic-report: wrote " << animationPath << " (" << lines.size()
              << " best pictures)\n";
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

}  // namespace

// Best programs are read and drawn as deep as the run wrote them: on a
// thread whose stack can follow.
int main(int argc, char** argv) {
  return evopic::runForDeepPrograms([&]() { return report(argc, argv); });
}
