// evopic-seed: writes starter programs for a target picture, one a line, in
// the text form a run reads from its seeding file.
//   evopic-seed TARGET [--flat mean,median] [--mosaic K,...] [--partition N,...]
//               [--layers N,...] [-o FILE]
// Exit status: 0 done, 1 the target could not be read or the output written,
// 2 usage error.

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "picture/PicturMatrix.h"
#include "picture/exif.h"
#include "tools/seed/starters.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Writes starter programs for a target picture, one a line, as a seeding file: flat "
      "pictures, mosaics of boxes in block colours, and partitions of the picture into boxes "
      "that follow its detail."};
  app.name("evopic-seed");
  std::string targetPath, output;
  std::vector<std::string> flat = {"mean", "median"};
  std::vector<unsigned> mosaic;
  std::vector<unsigned> partition = {6, 16, 40};
  std::vector<unsigned> layers;
  app.add_option("TARGET", targetPath, "the target picture (bmp, png, jpeg or btx)")->required();
  app.add_option("--flat", flat,
                 "one box over the whole picture in the target's mean and/or median colour; "
                 "--flat none for no flat program")
      ->delimiter(',')
      ->check(CLI::IsMember({"mean", "median", "none"}))
      ->capture_default_str();
  app.add_option("--mosaic", mosaic,
                 "a grid of K columns of boxes (rows in proportion) in block mean colours, "
                 "one program for each K")
      ->delimiter(',')
      ->check(CLI::Range(1u, 4096u));
  app.add_option("--partition", partition,
                 "N boxes that follow the picture's detail, one program for each N; "
                 "--partition 0 for none")
      ->delimiter(',')
      ->check(CLI::Range(0u, 1u << 20))
      ->capture_default_str();
  app.add_option("--layers", layers,
                 "N boxes that follow the picture's detail drawn over the boxes they were cut "
                 "from (2N - 1 boxes), one program for each N")
      ->delimiter(',')
      ->check(CLI::Range(1u, 1u << 20));
  app.add_option("-o,--output", output, "write the programs to this file instead of stdout");
  app.footer(
      "The defaults make 64 boxes in all. Give the programs to a run with seedProgramFile "
      "and storedProgramSeeds (at least the number of programs written).");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? kExitDone : kExitUsage;
  }

  PicturMatrix target;
  {
    // The picture loader names the file on standard output, where the
    // programs go.
    std::ostringstream ignored;
    std::streambuf* saved = std::cout.rdbuf(ignored.rdbuf());
    std::string err;
    bool loaded = target.load(targetPath.c_str(), &err);
    std::cout.rdbuf(saved);
    if (!loaded || target.getNumberOfCells() == 0) {
      std::cerr << "evopic-seed: cannot read the target picture " << targetPath
                << (err.empty() ? "" : ": " + err) << '\n';
      return kExitFailed;
    }
  }
  const std::string upright =
      evopic::orientationNote("the target " + targetPath, target.exifOrientation());
  if (!upright.empty()) std::cerr << "evopic-seed: " << upright << '\n';

  std::vector<std::vector<evopic::StarterBox>> programs;
  for (const std::string& kind : flat) {
    if (kind == "none") continue;
    programs.push_back(evopic::flatBoxes(target, kind == "mean" ? evopic::ColourStatistic::kMean
                                                                : evopic::ColourStatistic::kMedian));
  }
  for (unsigned columns : mosaic) programs.push_back(evopic::mosaicBoxes(target, columns));
  for (unsigned count : partition) {
    if (count > 0) programs.push_back(evopic::partitionBoxes(target, count));
  }
  for (unsigned count : layers) programs.push_back(evopic::layeredBoxes(target, count));

  std::ostringstream text;
  size_t written = 0, boxes = 0;
  for (const auto& program : programs) {
    if (program.empty()) continue;
    text << evopic::boxesProgram(target, program) << '\n';
    ++written;
    boxes += program.size();
  }
  if (output.empty()) {
    std::cout << text.str() << std::flush;
  } else {
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << text.str();
    out.close();
    if (!out) {
      std::cerr << "evopic-seed: cannot write " << output << '\n';
      return kExitFailed;
    }
  }
  std::cerr << "evopic-seed: " << written << " program" << (written == 1 ? "" : "s") << ", "
            << boxes << " box" << (boxes == 1 ? "" : "es")
            << " in all; set storedProgramSeeds to " << written << '\n';
  return kExitDone;
}
