// Whole-file writes: a replaced file appears at once with its full content
// and no temporary left beside it; a replacement that cannot be made leaves
// the old file (or folder) as it was, with the system's reason in errno;
// appended lines arrive whole. Whether a file can be written is known
// before writing. Whole-file reads stop at their limits.

#include "picture/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/named_file.h"
#include "tests/support/command_run.h"

namespace {

namespace fs = std::filesystem;
using evopic::testsupport::ScratchDir;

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
    int reason;  // errno after the failure
  } cases[] = {
      {"destination is a folder", dir.file("folder"), EISDIR},
      {"folder does not exist", dir.file("missing/best.btx"), ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    errno = 0;
    EXPECT_FALSE(evopic::replaceFile(c.path, "new"));
    EXPECT_EQ(errno, c.reason);
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"folder"});
    EXPECT_EQ(dir.read("folder/inside"), "kept");
  }
}

// Whether a file can be written is known before a run starts, in the
// system's words, and finding out writes nothing.
TEST(WritableCheck, NamesTheReasonAndWritesNothing) {
  ScratchDir dir("atomic_check");
  fs::create_directory(dir.file("folder"));
  fs::create_directory(dir.file("locked"));
  fs::permissions(dir.file("locked"), fs::perms::owner_read | fs::perms::owner_exec);
  dir.write("file.txt", "kept");
  // Root writes into a folder without write permission.
  const std::string locked = geteuid() == 0 ? "" : "Permission denied";
  const struct {
    std::string path;
    std::string replace;  // whyCannotReplace
    std::string append;   // whyCannotAppend
  } cases[] = {
      {dir.file("new.txt"), "", ""},
      {dir.file("file.txt"), "", ""},
      {"relative-name-in-the-current-folder.txt", "", ""},
      {dir.file("folder"), "Is a directory", "Is a directory"},
      {dir.file("missing/best.bmp"), "No such file or directory", "No such file or directory"},
      {dir.file("file.txt/best.bmp"), "Not a directory", "Not a directory"},
      {dir.file("locked/best.bmp"), locked, locked},
      {"/dev/null", "it is not a plain file", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(evopic::whyCannotReplace(c.path), c.replace) << c.path;
    EXPECT_EQ(evopic::whyCannotAppend(c.path), c.append) << c.path;
  }
  EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"file.txt", "folder", "locked"}));
  EXPECT_EQ(dir.read("file.txt"), "kept");
  fs::permissions(dir.file("locked"), fs::perms::owner_all);
}

// A file read whole stops at its limits, at a refusal of its first bytes
// and at a stop, with the reason; a folder is refused as it is opened.
TEST(BoundedRead, StopsAtEachLimitWithTheReason) {
  ScratchDir dir("bounded_read");
  dir.write("two-lines", "abc\ndefg\n");
  const std::string twoLines = dir.file("two-lines");
  const std::sig_atomic_t stopped = SIGINT;
  const auto startsWithX = [](const std::string& read) -> std::string {
    return read[0] == 'x' ? "" : "it does not start with x";
  };
  const struct {
    const char* what;
    std::string path;
    evopic::ReadLimits limits;
    const char* why;  // empty: read whole
  } cases[] = {
      {"within every limit", twoLines, {10, 4, nullptr, nullptr}, ""},
      {"exactly at the size limit", twoLines, {9, 4, nullptr, nullptr}, ""},
      {"one byte more", twoLines, {8, 4, nullptr, nullptr}, "it is larger than 8 bytes"},
      {"a line too long",
       twoLines,
       {10, 3, nullptr, nullptr},
       "it holds a line longer than 3 bytes"},
      {"refused by its first bytes",
       twoLines,
       {10, 4, nullptr, startsWithX},
       "it does not start with x"},
      {"a stop", twoLines, {10, 4, &stopped, nullptr}, "reading it was broken off"},
      {"a device without end",
       "/dev/zero",
       {1 << 20, UINT64_MAX, nullptr, nullptr},
       "it is larger than 1 MiB"},
      {"a folder", dir.path(), {}, "it cannot be opened: Is a directory"},
      {"no file", dir.file("missing"), {}, "it cannot be opened: No such file or directory"},
  };
  for (const auto& c : cases) {
    std::string content = "left over", why;
    const bool read = evopic::readWholeFile(c.path, c.limits, &content, &why);
    EXPECT_EQ(read, *c.why == '\0') << c.what;
    EXPECT_EQ(read ? "" : why, c.why) << c.what;
    EXPECT_EQ(content, read ? "abc\ndefg\n" : "") << c.what;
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
