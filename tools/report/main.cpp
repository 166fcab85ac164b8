// evopic-report: turns what a run left behind into a page to look at.
//   evopic-report PARAMS.par [-o report.html] [--run-dir DIR] [--islands]
//                 [--history FILE] [--frames DIR] [--scale F] [--max-width W]
//                 [--animation OUT.webp [--animation-seconds S] [--animation-by time|rmse]]
//                 [--seeds OUT] [--csv] [--serve [ADDR:]PORT]
// Reads the run's parameter file, its target picture and its history (the
// file "history" beside the parameter file, or the one named) or else its
// best-program file (names relative to the directory the run was started
// in), draws the new best programs again and writes a self-contained HTML
// page with the target, a selection of the best pictures with their scores
// and texts, and plots of goodness and distance over the individuals
// created. --frames writes one PNG per best program, --animation an animated
// WebP of them whose frames are picked evenly in time or in RMSE; --seeds
// writes the programs alone, best first, as a seeding file for a new run.
// Pictures are drawn one at a time and a history's texts read one at a time,
// so memory does not grow with the number of bests. An island's
// folder (island-N) is a run directory whose target lies in the folder above;
// --islands shows the best program of every island of DIR and the overall
// best on one page. --csv prints the figures of every new best a history
// kept instead of writing a page.
// Exit status: 0 done, 1 an input could not be read or an output written,
// 2 usage error.

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "config/exit_status.h"
#include "config/parameter.h"
#include "live/live_page.h"
#include "picture/PicturMatrix.h"
#include "picture/exif.h"
#include "picture/named_file.h"
#include "picture/quality.h"
#include "program/large_stack.h"
#include "run/history_file.h"
#include "run/scorer.h"
#include "tools/report/animation.h"
#include "tools/report/report.h"
#include "tools/report/serve.h"
#ifdef EVOPIC_HAVE_LIVE_SERVER
#include "live/live_server.h"
#endif

namespace {

namespace fs = std::filesystem;

using evopic::kExitFailed;
using evopic::kExitNormal;
using evopic::kExitUsage;
// The parameter file a run from a picture (evopic --target) keeps in its folder.
constexpr const char* kRunParameterFile = "run.par";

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
  // Read line by line: the file may be far larger than what is kept of it.
  std::ifstream content;
  struct stat status {};
  const bool folder = ::stat(programPath.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
  if (!folder) content.open(programPath, std::ios::binary);
  if (folder || !content) {
    const int cause = folder ? EISDIR : errno;
    *error = "cannot read the best-program file " + programPath + ": " + std::strerror(cause) +
             (cause == ENOENT ? " (has the run admitted a program yet?)" : "");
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

// --csv: the figures of the history, or with --islands those of every
// island (as evopic::historyOfIsland names them from the file history beside
// the parameter file, or the one named), as far as they go.
int printCsv(std::string history, bool islands, const std::string& paramPath, double flatRmse) {
  std::error_code ignored;
  if (islands && history.empty()) {
    const std::string beside = (fs::path(paramPath).parent_path() / "history").string();
    if (fs::is_regular_file(beside, ignored)) history = beside;
  }
  if (history.empty()) {
    return fail("--csv prints the run's history, and there is no file history beside " + paramPath +
                "; name the history with --history FILE (a run keeps one with evopic --history "
                "FILE)");
  }
  std::cout << csvHeader(islands);
  for (int island = 0; island == 0 || islands; ++island) {
    const std::string path = evopic::historyOfIsland(history, island);
    if (island > 0 && !fs::is_regular_file(path, ignored)) break;
    std::string error;
    if (!writeHistoryCsv(path, flatRmse, islands ? island : -1, std::cout, &error)) {
      return fail(error.empty() ? "cannot write the CSV to standard output" : error);
    }
  }
  return kExitNormal;
}

int report(int argc, char** argv) {
  CLI::App app{"Writes an HTML report of an evopic run from its best-program file."};
  app.name("evopic-report");
  app.set_version_flag("--version", std::string("evopic-report ") + EVOPIC_VERSION);
  app.footer("Example: evopic-report run.par -o report.html --run-dir runs/first");
  std::string paramPath, output = "report.html", runDir = ".", framesDir, seedsPath, animationPath;
  std::string historyPath, animationAxis = "time";
  double scale = 0, animationSeconds = 10;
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
  app.add_option("--animation-seconds", animationSeconds,
                 "how long the animation lasts; its frames are picked evenly along the run")
      ->check(CLI::Range(1.0, 3600.0))
      ->capture_default_str();
  app.add_option("--animation-by", animationAxis,
                 "pick the frames evenly in time (in individuals created for a run without a "
                 "history) or in RMSE")
      ->check(CLI::IsMember({"time", "rmse"}))
      ->capture_default_str();
  app.add_option("--history", historyPath,
                 "the run's history (evopic --history); default: the file history beside the "
                 "parameter file, when there is one; without one the best-program file is read");
  app.add_option("--seeds", seedsPath,
                 "also write the best programs, best first, as a seeding file for a new run");
  bool csv = false;
  app.add_flag("--csv", csv,
               "print the figures of every new best in the run's history as CSV instead of "
               "writing a report: seconds, individuals, goodness, distance, RMSE, ratio to flat, "
               "greatness, time need (with --islands: every island's, its number first)");
  std::string serve;
  app.add_option("--serve", serve,
                 "show the run live in a browser at http://ADDR:PORT/ instead of writing a "
                 "report, until Ctrl-C: its figures from its history, its best picture as it "
                 "is written (ADDR 127.0.0.1 unless given)");
  app.get_option("--csv")->excludes("--serve");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? kExitNormal : kExitUsage;
  }

  // A run's folder stands for the parameter file in it, as evopic --target
  // makes it; the names in the parameters are then relative to the folder.
  std::error_code ignored;
  if (fs::is_directory(paramPath, ignored) &&
      fs::is_regular_file(fs::path(paramPath) / kRunParameterFile, ignored)) {
    if (runDir == ".") runDir = paramPath;
    paramPath = (fs::path(paramPath) / kRunParameterFile).string();
  }
  std::string serveHost;
  int servePort = 0;
  if (!serve.empty()) {
    std::string why;
#ifdef EVOPIC_HAVE_LIVE_SERVER
    LiveServer::parseAddress(serve, &serveHost, &servePort, &why);
#else
    why =
        "--serve is not available: this evopic-report was built without cpp-httplib "
        "(install libcpp-httplib-dev and build again)";
#endif
    if (!why.empty()) {
      std::cerr << "evopic-report: " << why << '\n';
      return kExitUsage;
    }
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
  if (historyPath.empty() && !islands) {
    const std::string beside = (fs::path(paramPath).parent_path() / "history").string();
    if (fs::is_regular_file(beside)) historyPath = beside;
  }
  const bool fromHistory = !historyPath.empty() && !islands;
  if (programName.empty() && !fromHistory && !csv)
    return fail(paramPath + " names no best-program file");

  // An island's folder holds what the island wrote; it read its target from
  // the folder the islands were started in.
  const std::string inputDir = inputFolder(runDir);
  Scorer scorer;
  const PicturMatrix& target = scorer.target();
  {
    // Read without a log: the report keeps standard output for its own line.
    std::string why;
    bool loaded = scorer.loadTarget(inRunDir(inputDir, targetName).c_str(), kRunTimeFactor, &why);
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

  if (csv) return printCsv(historyPath, islands, paramPath, flatColourRmse(target));

  if (!serve.empty()) {
    ServedRun served;
    std::error_code noFolder;
    served.title = liveTitle(targetName, fs::canonical(runDir, noFolder).string());
    served.targetFile = inRunDir(inputDir, targetName);
    served.bestPicture = inRunDir(runDir, parameters.bestPictureFile());
    served.history = fromHistory ? historyPath : "";
    served.flatRmse = flatColourRmse(target);
    return serveRun(served, serveHost, servePort);
  }

  std::vector<BestLine> lines, figures;
  std::vector<std::string> captions;
  if (islands) {
    lines = islandBests(runDir, programName, &captions);
    if (lines.empty()) return fail("no island folder under " + runDir + " holds a best program");
  } else if (fromHistory) {
    std::string error;
    if (!readHistoryLines(historyPath, &figures, &error)) return fail(error);
    for (const BestLine& row : figures) {
      if (row.hasProgram) lines.push_back(row);
    }
  } else {
    std::string error;
    lines = runBests(runDir, programName, parameters.appendBestProgram(), &error);
    if (lines.empty()) return fail(error);
  }

  std::string readError;
  ReportInput input;
  input.title = paramPath;
  input.targetName = targetName;
  input.target = &target;
  input.lines = std::move(lines);
  input.figures = std::move(figures);
  input.captions = captions;
  input.displayFactor = displayFactor(target.getLength(1), target.getLength(0), scale, maxWidth);
  const unsigned shownWidth = scaledLength(target.getLength(1), input.displayFactor);
  const unsigned shownHeight = scaledLength(target.getLength(0), input.displayFactor);

  std::error_code error;
  if (!framesDir.empty()) fs::create_directories(framesDir, error);
  // The slots of the animation each entry fills: the last frame is held
  // kLastFrameMs on top of the length asked for.
  std::vector<unsigned> slots;
  size_t animated = 0;
  if (!animationPath.empty()) {
    const double ms = std::max(0.0, animationSeconds * 1000 - kLastFrameMs);
    slots = frameSlots(input.lines, std::max<size_t>(2, static_cast<size_t>(ms / kFrameMs)),
                       animationAxis == "rmse" ? FrameAxis::kRmse : FrameAxis::kTime);
    animated = static_cast<size_t>(
        std::count_if(slots.begin(), slots.end(), [](unsigned n) { return n > 0; }));
  }
  // A history's texts are read again one at a time.
  evopic::HistoryReader texts;
  if (fromHistory && !texts.open(historyPath, &readError)) return fail(readError);
  // One drawing at a time, oldest first: its entry, frame and animation frame
  // are written before the next is drawn.
  ReportPage page(input);
  Animation animation(shownWidth, shownHeight);
  const RedrawTarget measure = redrawTarget(target);
  Redrawn drawing;
  evopic::HistoryEntry entry;
  for (size_t k = 0; k < input.lines.size(); ++k) {
    // The rows without a program are in the plots only.
    bool read = fromHistory;
    while (read && (read = texts.next(&entry, &readError)) && !entry.hasProgram) {
    }
    if (fromHistory && !read) {
      return fail(readError.empty() ? historyPath + " changed while it was read" : readError);
    }
    const std::string& text = fromHistory ? entry.text : input.lines[k].text;
    // Every line of a best-program file is drawn for its RMSE; a history
    // has it already.
    const bool draws = !fromHistory || page.showsWhole(k) || !framesDir.empty() ||
                       (!slots.empty() && slots[k] > 0);
    if (draws) redraw(text, &scorer, measure, &drawing);
    if (!page.addEntry(k, draws ? &drawing : nullptr, text)) {
      return fail("cannot write a temporary file for " + output);
    }
    if (fromHistory && !seedsPath.empty()) input.lines[k].text = text;
    if (framesDir.empty() && (slots.empty() || slots[k] == 0)) continue;
    const RgbImage shown = resizeImage(drawing.image, shownWidth, shownHeight);
    if (!slots.empty() && slots[k] > 0 &&
        !animation.addFrame(shown, static_cast<int>(slots[k]) * kFrameMs)) {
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
    std::cout << "evopic-report: wrote " << output << " (the best of " << input.lines.size() - 1
              << " island" << (input.lines.size() == 2 ? "" : "s") << ")\n";
  } else {
    std::cout << "evopic-report: wrote " << output << " (" << input.lines.size() << " best program"
              << (input.lines.size() == 1 ? "" : "s") << ")\n";
  }
  if (!framesDir.empty()) {
    std::cout << "evopic-report: wrote " << input.lines.size() << " frames to " << framesDir
              << '\n';
  }
  if (!animationPath.empty()) {
    std::vector<uint8_t> webp;
    if (!animation.finish(&webp) || !writeFile(animationPath, webp)) {
      return fail("cannot write " + animationPath);
    }
    std::cout << "evopic-report: wrote " << animationPath << " (" << animated << " of "
              << input.lines.size() << " best pictures, picked evenly in " << animationAxis
              << ")\n";
  }
  if (!seedsPath.empty()) {
    std::string seeds = seedsText(input.lines);
    if (!writeFile(seedsPath, seeds)) return fail("cannot write " + seedsPath);
    size_t count = std::count(seeds.begin(), seeds.end(), '\n');
    std::cout << "evopic-report: wrote " << count << " programs to " << seedsPath
              << " (set storedProgramSeeds to at most " << count << ")\n";
  }
  return kExitNormal;
}

}  // namespace

// Best programs are read and drawn as deep as the run wrote them: on a
// thread whose stack can follow.
int main(int argc, char** argv) {
  return evopic::runForDeepPrograms([&]() { return report(argc, argv); });
}
