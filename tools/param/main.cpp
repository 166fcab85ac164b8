// evopic-param: writes evopic's binary parameter files from TOML and shows
// them as TOML again.
//   evopic-param build PARAMS.toml OUT.par
//   evopic-param show FILE.par
//   evopic-param template
// Exit status: 0 done, 1 input refused or a file could not be read or
// written, 2 usage error.

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "config/exit_status.h"
#include "config/parameter.h"
#include "config/parameter_table.h"
#include "config/parameter_toml.h"
#include "picture/named_file.h"
#include "run/operators.h"
#include "tools/param/param_file.h"

namespace {

using evopic::kExitFailed;
using evopic::kExitNormal;
using evopic::kExitUsage;

// Past this a file is surely no parameter file, and is not read on.
constexpr size_t kLargestShown = size_t{1} << 20;

int refuse(const std::string& message) {
  std::cerr << "evopic-param: " << message << '\n';
  return kExitFailed;
}

int build(const std::string& tomlPath, const std::string& outPath) {
  Parameter p;
  std::string error;
  if (!parameterFromTomlFile(tomlPath, p, error)) return refuse(error + "; nothing written");

  uint8_t bytes[Parameter::kFileSize];
  p.toBytes(bytes);
  // A failed write leaves whatever OUT was (a folder, an older file) as it
  // was.
  if (!evopic::writeNamedFile(outPath,
                              std::string(reinterpret_cast<const char*>(bytes), sizeof bytes))) {
    return refuse("cannot write " + outPath + ": " + std::strerror(errno));
  }
  // The file is valid, but the run would refuse it at start.
  std::string weights = p.checkFitnessWeights();
  if (!weights.empty()) {
    std::cerr << "evopic-param: warning: " << tomlPath << ": " << weights
              << "; evopic will refuse to start with " << outPath << '\n';
  }
  // The run takes these, but they do not do what they seem to.
  for (const std::string& warning : parameterWarnings(p)) {
    std::cerr << "evopic-param: warning: " << tomlPath << ": " << warning << '\n';
  }
  return kExitNormal;
}

int show(const std::string& path) {
  std::string bytes, reason;
  if (!evopic::readWholeFile(path, &bytes, &reason, kLargestShown)) {
    return refuse("cannot read " + path + ": " + reason);
  }
  if (bytes.size() != Parameter::kFileSize) {
    return refuse(path + " is " + std::to_string(bytes.size()) +
                  " bytes long; a parameter file is " + std::to_string(Parameter::kFileSize) +
                  " bytes");
  }
  Parameter p;
  p.fromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), Parameter::kFileSize);
  std::vector<std::string> unnamed = unnamedEntriesInUse(p);
  if (!unnamed.empty()) {
    std::cerr << "evopic-param: note: " << path
              << " also sets entries that evopic never reads; they are not shown:";
    for (const std::string& entry : unnamed) std::cerr << ' ' << entry;
    std::cerr << '\n';
  }
  std::cout << "# " << path << '\n' << parameterToToml(p, false);
  return kExitNormal;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Writes evopic parameter files from TOML and shows them as TOML."};
  app.name("evopic-param");
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("evopic-param ") + EVOPIC_VERSION);
  app.footer("Example: evopic-param template > run.toml; evopic-param build run.toml run.par");

  std::string tomlPath, outPath, showPath;
  CLI::App* buildCommand =
      app.add_subcommand("build", "Write the binary parameter file OUT from the TOML file PARAMS");
  buildCommand->add_option("PARAMS", tomlPath, "TOML parameters")->required();
  buildCommand->add_option("OUT", outPath, "binary parameter file to write")->required();
  CLI::App* showCommand = app.add_subcommand("show", "Print a binary parameter file as TOML");
  showCommand->add_option("FILE", showPath, "binary parameter file")->required();
  CLI::App* templateCommand =
      app.add_subcommand("template", "Print a commented TOML file with every parameter");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? kExitNormal : kExitUsage;
  }

  if (*buildCommand) return build(tomlPath, outPath);
  if (*showCommand) return show(showPath);
  if (*templateCommand) {
    // Each weight is noted with its operator's plain name and what it does.
    std::vector<std::string> notes;
    for (const GeneticOperator& op : kOperatorTable) {
      notes.push_back(std::string(op.plainName) + ", " + op.description);
    }
    std::cout << parameterTemplate(notes);
    return kExitNormal;
  }
  return kExitUsage;
}
