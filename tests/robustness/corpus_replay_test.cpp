// Replays every input of the fuzz corpora (fuzz/corpus/<target>/) through the
// same entries the fuzz programs call, so an input that once crashed a reader
// or failed a check stays fixed. Under the sanitizer build a leak, an invalid
// access or undefined behaviour in any reader fails here too.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/targets.h"
#include "tests/support/files.h"

namespace evopic::fuzz {

// Test names and messages show the target's name.
void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

}  // namespace evopic::fuzz

namespace {

namespace fs = std::filesystem;

class CorpusReplay : public testing::TestWithParam<evopic::fuzz::Target> {};

TEST_P(CorpusReplay, EveryInputIsReadSafely) {
  const evopic::fuzz::Target& target = GetParam();
  const fs::path folder = fs::path(EVOPIC_SOURCE_DIR) / "fuzz" / "corpus" / target.name;
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  std::vector<fs::path> inputs;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  }
  ASSERT_FALSE(inputs.empty()) << "no seed inputs in " << folder;
  for (const fs::path& input : inputs) {
    const std::string bytes = evopic::testsupport::readFile(input.string());
    EXPECT_TRUE(target.entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
        << input;
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay, testing::ValuesIn(evopic::fuzz::kTargets),
                         [](const testing::TestParamInfo<evopic::fuzz::Target>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
