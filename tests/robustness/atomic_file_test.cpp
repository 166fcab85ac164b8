// Whole-file writes: a replaced file appears at once with its full content
// and no temporary left beside it; a replacement that cannot be made leaves
// the old file (or folder) as it was; appended lines arrive whole.

#include "picture/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/command_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchDir;

std::vector<std::string> namesIn(const ScratchDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReplaceFile, PutsTheWholeContentInPlace) {
  ScratchDir dir("atomic_replace");
  const std::string path = dir.file("best.bmp");
  const std::string big(1 << 20, 'x');
  for (const std::string& content : {std::string("old"), big, std::string()}) {
    ASSERT_TRUE(evopic::replaceFile(path, content));
    EXPECT_EQ(dir.read("best.bmp"), content);
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"best.bmp"});
  }
  // The permissions a plain create would give (0666 under the umask).
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0666 & ~mask));
}

TEST(ReplaceFile, FailureLeavesTheOldStateAndNoTemporary) {
  ScratchDir dir("atomic_fail");
  fs::create_directory(dir.file("folder"));
  dir.write("folder/inside", "kept");
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"destination is a folder", dir.file("folder")},
      {"folder does not exist", dir.file("missing/best.btx")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(evopic::replaceFile(c.path, "new"));
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"folder"});
    EXPECT_EQ(dir.read("folder/inside"), "kept");
  }
}

TEST(AppendLine, AddsWholeLinesAndCreatesTheFile) {
  ScratchDir dir("atomic_append");
  const std::string path = dir.file("best.txt");
  EXPECT_TRUE(evopic::appendLine(path, "p((1,2),(3,4,5));goodness : 1\n"));
  EXPECT_TRUE(evopic::appendLine(path, "p((0,0),(0,0,0));goodness : 2\n"));
  EXPECT_EQ(dir.read("best.txt"), "p((1,2),(3,4,5));goodness : 1\np((0,0),(0,0,0));goodness : 2\n");
  EXPECT_FALSE(evopic::appendLine(dir.file("missing/best.txt"), "x\n"));
}

}  // namespace
