// A full disk, made with a small tmpfs (mounting needs root; elsewhere the
// tests are skipped): the best files keep their last whole version and the
// run warns once for each; a checkpoint that cannot be written is warned of
// and the run goes on to its end.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <memory>
#include <string>

#include "picture/atomic_file.h"
#include "run/Environment.h"
#include "run/checkpoint.h"
#include "tests/support/run_fixtures.h"

namespace {

using evopic::testsupport::RunDir;

// A tmpfs of 64 KiB mounted on a fresh directory while the object lives.
class SmallDisk {
 public:
  SmallDisk() { mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, "size=64k") == 0; }
  ~SmallDisk() {
    if (mounted_) ::umount(dir_.path().c_str());
  }
  bool mounted() const { return mounted_; }
  const RunDir& dir() const { return dir_; }
  // Takes every block that is left.
  void fill() const {
    std::ofstream filler(dir_.file("filler"), std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
           filler.flush()) {
    }
    // The stream may hold back part of a block; a byte at a time takes the rest.
    for (int i = 0; i < 4096 && filler.write("x", 1) && filler.flush(); ++i) {
    }
  }

 private:
  RunDir dir_;
  bool mounted_ = false;
};

TEST(FullDisk, FilesKeepTheirLastWholeVersion) {
  SmallDisk disk;
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const RunDir& dir = disk.dir();
  dir.write("best.txt", "line one\n");
  dir.write("best.bmp", "old picture");
  evopic::RunState state;
  std::string err;
  ASSERT_TRUE(evopic::writeCheckpoint(dir.file("run.checkpoint"), state, &err)) << err;
  const std::string checkpoint = dir.read("run.checkpoint");
  disk.fill();

  EXPECT_FALSE(evopic::appendLine(dir.file("best.txt"), std::string(20000, 'p') + "\n"));
  EXPECT_EQ(dir.read("best.txt"), "line one\n");
  EXPECT_FALSE(evopic::replaceFile(dir.file("best.bmp"), std::string(20000, 'b')));
  EXPECT_EQ(dir.read("best.bmp"), "old picture");
  state.population.assign(100, {1, 1.0, std::string(1000, 'c')});
  EXPECT_FALSE(evopic::writeCheckpoint(dir.file("run.checkpoint"), state, &err));
  EXPECT_EQ(err, "cannot write the checkpoint " + dir.file("run.checkpoint") +
                     ": No space left on device");
  EXPECT_EQ(dir.read("run.checkpoint"), checkpoint);
  // No temporary file is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }
}

TEST(FullDisk, RunWarnsOnceAndGoesOn) {
  SmallDisk disk;
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const RunDir& dir = disk.dir();
  evopic::testsupport::writeBmp24(dir.file("target.bmp"), 6, 8,
                                  std::vector<evopic::testsupport::Pixel>(48, {9, 99, 199}));
  Parameter p = evopic::testsupport::evolvingRunParameters(12, 3000);
  for (unsigned k = 0; k < Parameter::kOperations; ++k) p.setOperationWeight(k, 1.0 / 19);
  p.setAppendBestProgram(true);
  p.setTargetPictureFile(dir.file("target.bmp").c_str());
  p.setBestPictureFile(dir.file("best.bmp").c_str());
  p.setBestProgramFile(dir.file("best.txt").c_str());
  disk.fill();
  evopic::testsupport::WarningRecorder warnings;
  {
    Environment run(p, 3, evopic::testsupport::droppedLog());
    run.setObserver(&warnings);
    // Due at every step boundary.
    run.setCheckpoints(dir.file("run.checkpoint"), 1e-9);
    run.start();
    EXPECT_GE(run.getCreationCounter(), 3000u);
    run.setObserver(nullptr);
  }
  const std::string& text = warnings.warnings;
  const auto count = [&text](const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("cannot write the best picture file " + dir.file("best.bmp") +
                  ": No space left on device"),
            1u)
      << text;
  EXPECT_EQ(count("cannot write the best program file " + dir.file("best.txt") +
                  ": No space left on device"),
            1u)
      << text;
  EXPECT_EQ(count("cannot write the checkpoint " + dir.file("run.checkpoint") +
                  ": No space left on device; the run goes on"),
            1u)
      << text;
  // Whatever reached the disk is whole lines.
  const std::string best = dir.read("best.txt");
  EXPECT_TRUE(best.empty() || best.back() == '\n');
}

}  // namespace
