// evopic-seed: writes starter programs for a target picture, one a line, in
// the text form a run reads from its seeding file.
//   evopic-seed TARGET [--flat mean,median] [--mosaic K,...] [--partition N,...]
//               [--layers N,...] [--plane N,...] [--ramp N,...] [-o FILE]
//   evopic-seed TARGET --preset FILE.toml [-o FILE]
// Exit status: 0 done, 1 the target could not be read or the output written,
// 2 usage error.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "config/exit_status.h"
#include "config/parameter_toml.h"
#include "picture/PicturMatrix.h"
#include "picture/exif.h"
#include "picture/named_file.h"
#include "starters/starters.h"
#include "tools/param/param_file.h"

namespace {

using evopic::kExitFailed;
using evopic::kExitNormal;
using evopic::kExitUsage;

// Whether word is a list of whole numbers: 6 or 6,16,40.
bool isNumberList(const std::string& word) {
  // The first character must be a digit, so an option such as -o or a word such as ,6 ends the
  // list. Stray commas further on, as in 6,,16, pass here and are left to the parser. The cast
  // keeps std::isdigit defined for characters outside ASCII, which may be negative as plain char.
  return !word.empty() && std::isdigit(static_cast<unsigned char>(word[0])) &&
         word.find_first_not_of("0123456789,") == std::string::npos;
}

// Whether word is a list of --flat's values: mean or mean,median.
bool isFlatList(const std::string& word) {
  std::istringstream parts(word);
  std::string part;
  bool any = false;
  // An empty part fails the comparison, so mean,,median is no list, while a trailing comma yields
  // no further part and mean, is accepted. An empty word never enters the loop and is refused
  // through any.
  while (std::getline(parts, part, ',')) {
    if (part != "mean" && part != "median" && part != "none") return false;
    any = true;
  }
  return any;
}

// The command line with each list option's values joined into one word
// (--partition 6 16 40 becomes --partition=6,16,40). A list ends at the first
// word that is not one of its values, so the target may come after the
// options, as in evopic-seed --partition 63 target.bmp -o seeds.txt, as well
// as before them.
std::vector<std::string> joinedLists(int argc, char** argv) {
  // Only options that take several values belong here. --preset and -o take one word each and
  // reach the parser untouched, as does a list already written with an equals sign, since the
  // match below is on the whole word.
  const struct {
    const char* name;
    bool (*isValue)(const std::string&);
  } lists[] = {{"--flat", isFlatList},        {"--mosaic", isNumberList},
               {"--partition", isNumberList}, {"--layers", isNumberList},
               {"--plane", isNumberList},     {"--ramp", isNumberList}};
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    // A copy, because i moves on while values are collected and the remaining lists must still be
    // compared with the option's name.
    const std::string word = argv[i];
    words.push_back(word);
    for (const auto& list : lists) {
      if (word != list.name) continue;
      std::string values;
      // Looks one word ahead and consumes it only if it fits, leaving i on the last value taken.
      // For --partition 6 16,40 target.bmp the result is --partition=6,16,40, and the outer loop
      // goes on with target.bmp.
      for (; i + 1 < argc && list.isValue(argv[i + 1]); ++i) {
        values += (values.empty() ? "" : ",") + std::string(argv[i + 1]);
      }
      // Without a value the parser names what is missing.
      if (!values.empty()) words.back() += "=" + values;
    }
  }
  return words;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Writes starter programs for a target picture, one a line, as a seeding file: flat "
      "pictures, mosaics of boxes in block colours, partitions of the picture into boxes "
      "that follow its detail, and partitions into boxes whose colours follow fitted "
      "planes (gradients)."};
  app.name("evopic-seed");
  std::string targetPath, output;
  std::vector<std::string> flat = {"mean", "median"};
  std::vector<unsigned> mosaic;
  // Together with the two flat programs of one box each, these give 2 + 6 + 16 + 40 = 64 boxes,
  // the sum the footer states; change them together.
  std::vector<unsigned> partition = {6, 16, 40};
  std::vector<unsigned> layers;
  std::vector<unsigned> plane;
  std::vector<unsigned> ramp;
  app.add_option("TARGET", targetPath, "the target picture (bmp, png, jpeg or btx)")->required();
  // With allow_extra_args(false) each list option takes a single word, which the delimiter then
  // splits, so a target after it isn't swallowed as one more value. This relies on joinedLists
  // having joined separate values beforehand.
  app.add_option("--flat", flat,
                 "one box over the whole picture in the target's mean and/or median colour; "
                 "--flat none for no flat program")
      ->delimiter(',')
      ->allow_extra_args(false)
      ->check(CLI::IsMember({"mean", "median", "none"}))
      ->capture_default_str();
  app.add_option("--mosaic", mosaic,
                 "a grid of K columns of boxes (rows in proportion) in block mean colours, "
                 "one program for each K")
      ->delimiter(',')
      ->allow_extra_args(false)
      ->check(CLI::Range(1u, 4096u));
  // The range starts at 0, unlike that of the other number lists, because 0 is how the default
  // partitions are switched off.
  app.add_option("--partition", partition,
                 "N boxes that follow the picture's detail, one program for each N; "
                 "--partition 0 for none")
      ->delimiter(',')
      ->allow_extra_args(false)
      ->check(CLI::Range(0u, 1u << 20))
      ->capture_default_str();
  app.add_option("--layers", layers,
                 "N boxes that follow the picture's detail drawn over the boxes they were cut "
                 "from (2N - 1 boxes), one program for each N")
      ->delimiter(',')
      ->allow_extra_args(false)
      ->check(CLI::Range(1u, 1u << 20));
  app.add_option("--plane", plane,
                 "N boxes that follow the picture's detail, each coloured by a plane "
                 "c + a*row + b*column per colour component fitted by least squares (a "
                 "gradient, drawn through functions of the loop variables); slopes worth "
                 "less than their drawing cost are left out; one program for each N")
      ->delimiter(',')
      ->allow_extra_args(false)
      ->check(CLI::Range(1u, 1u << 20));
  app.add_option("--ramp", ramp,
                 "the same with each box's colour changing along its rows only or its columns "
                 "only, so that each cell is drawn as a plain point; one program for each N")
      ->delimiter(',')
      ->allow_extra_args(false)
      ->check(CLI::Range(1u, 1u << 20));
  std::string preset;
  // CLI11 looks up the excluded names at once, so this must come after the options it names. Only
  // options given on the command line conflict; the defaults of --flat and --partition do not.
  app.add_option("--preset", preset,
                 "make the starter programs the preset FILE.toml names in its starters table "
                 "instead")
      ->excludes("--flat", "--mosaic", "--partition", "--layers", "--plane", "--ramp");
  app.add_option("-o,--output", output, "write the programs to this file instead of stdout");
  app.set_version_flag("--version", std::string("evopic-seed ") + EVOPIC_VERSION);
  app.footer(
      "The defaults make 64 boxes in all. Give the programs to a run with seedProgramFile "
      "and storedProgramSeeds (at least the number of programs written). Plane boxes start "
      "closer on smooth pictures, but a run draws them more slowly.\n"
      "Example: evopic-seed target.png --partition 6,16,40 -o seeds.txt");
  try {
    // The parser takes the words last first.
    std::vector<std::string> words = joinedLists(argc, argv);
    std::reverse(words.begin(), words.end());
    app.parse(words);
  } catch (const CLI::ParseError& e) {
    // --help and --version also arrive here as exceptions, with exit code 0. app.exit prints the
    // text or the error, and every other code of the parser becomes kExitUsage.
    return app.exit(e) == 0 ? kExitNormal : kExitUsage;
  }

  StarterOptions options;
  if (!preset.empty()) {
    // The reader fills a run's parameters as well as the starter options; only the latter are used
    // here.
    Parameter ignored;
    std::string error;
    if (!parameterFromTomlFile(preset, ignored, error, &options)) {
      std::cerr << "evopic-seed: " << error << '\n';
      return kExitFailed;
    }
  }

  PicturMatrix target;
  std::string err;
  // A picture without cells is refused even when it loads. The reason is appended only if there is
  // one.
  if (!target.load(targetPath.c_str(), &err) || target.getNumberOfCells() == 0) {
    std::cerr << "evopic-seed: cannot read the target picture " << targetPath
              << (err.empty() ? "" : ": " + err) << '\n';
    return kExitFailed;
  }
  const std::string upright =
      evopic::orientationNote("the target " + targetPath, target.exifOrientation());
  if (!upright.empty()) std::cerr << "evopic-seed: " << upright << '\n';

  // Skipped for a preset: the defaults of --flat and --partition would otherwise be added to its
  // lists, and the empty lists of the other options would replace its own.
  if (preset.empty()) {
    for (const std::string& kind : flat) {
      if (kind != "none") options.flat.push_back(kind);
    }
    options.mosaic = mosaic;
    // Drops zeros one by one, so --partition 0 leaves no partition program and --partition 0,16
    // still makes the one of 16 boxes.
    for (unsigned count : partition) {
      if (count > 0) options.partition.push_back(count);
    }
    options.layers = layers;
    options.plane = plane;
    options.ramp = ramp;
  }
  size_t boxes = 0;
  const std::vector<std::string> programs = evopic::starterPrograms(target, options, &boxes);
  std::ostringstream text;
  for (const std::string& program : programs) text << program << '\n';
  const size_t written = programs.size();
  if (output.empty()) {
    std::cout << text.str() << std::flush;
  } else if (!evopic::writeNamedFile(output, text.str())) {
    std::cerr << "evopic-seed: cannot write " << output << ": " << std::strerror(errno) << '\n';
    return kExitFailed;
  }
  // The summary goes to standard error, like the other messages, so that redirected standard
  // output holds nothing but programs.
  std::cerr << "evopic-seed: " << written << " program" << (written == 1 ? "" : "s") << ", "
            << boxes << " box" << (boxes == 1 ? "" : "es") << " in all; set storedProgramSeeds to "
            << written << '\n';
  return kExitNormal;
}
