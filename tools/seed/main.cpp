// evopic-seed: writes starter programs for a target picture, one a line, in
// the text form a run reads from its seeding file.
//   evopic-seed TARGET [--flat mean,median] [--mosaic K,...] [--partition N,...]
//               [--layers N,...] [-o FILE]
//   evopic-seed TARGET --preset FILE.toml [-o FILE]
// Exit status: 0 done, 1 the target could not be read or the output written,
// 2 usage error.

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "config/parameter_toml.h"
#include "picture/PicturMatrix.h"
#include "program/starters.h"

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
  std::string preset;
  app.add_option("--preset", preset,
                 "make the starter programs the preset FILE.toml names in its starters table "
                 "instead")
      ->excludes("--flat", "--mosaic", "--partition", "--layers");
  app.add_option("-o,--output", output, "write the programs to this file instead of stdout");
  app.footer(
      "The defaults make 64 boxes in all. Give the programs to a run with seedProgramFile "
      "and storedProgramSeeds (at least the number of programs written).");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? kExitDone : kExitUsage;
  }

  StarterOptions options;
  if (!preset.empty()) {
    Parameter ignored;
    std::string error;
    if (!parameterFromTomlFile(preset, ignored, error, &options)) {
      std::cerr << "evopic-seed: " << error << '\n';
      return kExitFailed;
    }
  }

  PicturMatrix target;
  std::string err;
  if (!target.loadQuietly(targetPath.c_str(), &err) || target.getNumberOfCells() == 0) {
    std::cerr << "evopic-seed: cannot read the target picture " << targetPath
              << (err.empty() ? "" : ": " + err) << '\n';
    return kExitFailed;
  }

  if (preset.empty()) {
    for (const std::string& kind : flat) {
      if (kind != "none") options.flat.push_back(kind);
    }
    options.mosaic = mosaic;
    for (unsigned count : partition) {
      if (count > 0) options.partition.push_back(count);
    }
    options.layers = layers;
  }
  size_t boxes = 0;
  const std::vector<std::string> programs = evopic::starterPrograms(target, options, &boxes);
  std::ostringstream text;
  for (const std::string& program : programs) text << program << '\n';
  const size_t written = programs.size();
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
