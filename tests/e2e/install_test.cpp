// The installed programs, as `make install PREFIX=...` lays them out: a run
// from a picture started from PREFIX/bin finds its preset in
// PREFIX/share/evopic, far from the source tree.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/support/command_run.h"
#include "tests/support/files.h"

namespace {

using evopic::testsupport::CommandResult;
using evopic::testsupport::ScratchDir;

TEST(Install, TheInstalledFrontDoorFindsItsPresets) {
  ScratchDir dir("install");
  CommandResult installed = evopic::testsupport::runIn(
      dir, EVOPIC_CMAKE, std::string("--install '") + EVOPIC_BUILD_DIR + "' --prefix prefix");
  ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
  for (const char* file :
       {"bin/evopic", "bin/evopic-param", "bin/evopic-seed", "share/evopic/paint.toml",
        "share/evopic/compress.toml", "share/evopic/rose.bmp", "share/doc/evopic/README.md",
        "share/doc/evopic/docs/guide.md"}) {
    EXPECT_TRUE(dir.exists(std::string("prefix/") + file)) << file;
  }
  for (const char* preset : {"paint", "compress"}) {
    SCOPED_TRACE(preset);
    const std::string out = std::string("run-") + preset;
    CommandResult r = evopic::testsupport::runIn(dir, dir.file("prefix/bin/evopic"),
                                                 "--target prefix/share/evopic/rose.bmp --preset " +
                                                     std::string(preset) + " --out " + out +
                                                     " --seed 5 --set maxIndividuals=200");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(dir.exists(out + "/best.txt"));
    EXPECT_NE(dir.read(out + "/run.toml").find(dir.file("prefix/share/evopic/") + preset + ".toml"),
              std::string::npos);
  }
}

// The Debian package holds what is installed, and only that is built for
// it: installing does not build every target first (the tests and
// benchmarks took most of the package's time), and cpack builds the
// programs before it installs them. Read from the build system this build
// made, so nothing is packaged here.
TEST(Install, ThePackageBuildsOnlyWhatIsInstalled) {
  ScratchDir dir("package");
  CommandResult installed = evopic::testsupport::runIn(
      dir, EVOPIC_CMAKE, std::string("--install '") + EVOPIC_BUILD_DIR + "' --prefix prefix");
  ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
  for (const auto& entry : std::filesystem::directory_iterator(dir.file("prefix/bin"))) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.rfind("evopic", 0), 0u) << name << " is installed";
  }

  const std::string build = EVOPIC_BUILD_DIR;
  const std::string config = evopic::testsupport::readFile(build + "/CPackConfig.cmake");
  std::smatch commands;
  ASSERT_TRUE(
      std::regex_search(config, commands, std::regex("set\\(CPACK_INSTALL_COMMANDS ([^\n]*)\\)")))
      << "cpack builds nothing before it installs";
  const std::string script = build + "/package-programs.cmake";
  EXPECT_NE(commands[1].str().find(script), std::string::npos) << commands[1];
  EXPECT_NE(evopic::testsupport::readFile(script).find("--target programs"), std::string::npos);
  // Under Make, what installing needs built is the rule of preinstall.
  if (std::filesystem::exists(build + "/Makefile")) {
    const std::string makefile = evopic::testsupport::readFile(build + "/Makefile");
    std::smatch rule;
    ASSERT_TRUE(std::regex_search(makefile, rule, std::regex("\npreinstall:([^\n]*)\n")));
    EXPECT_EQ(rule[1].str().find(" all"), std::string::npos) << "preinstall:" << rule[1];
  }
}

}  // namespace
