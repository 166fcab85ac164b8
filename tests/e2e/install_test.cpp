// The installed programs, as `make install PREFIX=...` lays them out: a run
// from a picture started from PREFIX/bin finds its preset in
// PREFIX/share/evopic, far from the source tree.

#include <gtest/gtest.h>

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

}  // namespace
