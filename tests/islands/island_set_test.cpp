// The islands' set file: it reads back what it writes, and every damage is
// refused with a message that names it.

#include "app/island_set.h"

#include <gtest/gtest.h>

#include <string>

#include "run/checkpoint.h"

namespace {

// The refusal cases below edit this set by searching its written text for values such as 4096 and
// 0123456789abcdef, so a value changed here must be changed there too. The second island's zeros
// check that zero counts are accepted.
evopic::IslandSet sampleSet() {
  evopic::IslandSet set;
  set.migrateEvery = 60;
  set.migrants = 3;
  set.set = 1;
  set.islands = {{"00ff10a0b0c0d0e1", 4096, 7, 9}, {"0123456789abcdef", 0, 0, 0}};
  return set;
}

TEST(IslandSetFile, ReadsBackWhatItWrites) {
  const std::string bytes = evopic::formatIslandSet(sampleSet());
  // Cuts off the checksum line, so the layout is compared exactly without fixing the checksum's
  // value.
  EXPECT_EQ(bytes.substr(0, bytes.rfind("checksum ")),
            "evopic islands checkpoint\n"
            "version 1\n"
            "islands 2\n"
            "migrate-every 60\n"
            "migrants 3\n"
            "set 1\n"
            "island 0 00ff10a0b0c0d0e1 4096 7 9\n"
            "island 1 0123456789abcdef 0 0 0\n");
  evopic::IslandSet read;
  std::string err;
  ASSERT_TRUE(evopic::parseIslandSet(bytes, &read, &err)) << err;
  // Writing the parsed set again compares every written field at once, checksum included.
  EXPECT_EQ(evopic::formatIslandSet(read), bytes);
}

TEST(IslandSetFile, RefusesDamageAndNamesIt) {
  const std::string good = evopic::formatIslandSet(sampleSet());
  std::string flipped = good;
  // 4096 becomes 5096, still a readable number, so the refusal has to come from the checksum.
  flipped[good.find("4096")] = '5';
  // Fields that do not read, each behind a checksum that fits.
  const std::string body = good.substr(0, good.rfind("checksum "));
  // Replaces the first occurrence of from, then adds a new checksum so that parsing gets as far as
  // the edited field. The text must occur in the body: otherwise find returns npos and replace
  // throws std::out_of_range.
  auto withBody = [&](std::string from, const std::string& to) {
    std::string b = body;
    b.replace(b.find(from), from.size(), to);
    return evopic::withChecksum(b);
  };
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  const Case cases[] = {
      {"empty", "", "not an islands checkpoint"},
      {"another file", "evopic checkpoint\nversion 1\n", "not an islands checkpoint"},
      {"cut short", good.substr(0, good.size() / 2), "truncated or corrupted"},
      {"without its checksum", body, "truncated or corrupted"},
      {"a changed byte", flipped, "truncated or corrupted"},
      {"another version", withBody("version 1", "version 2"), "made by another format version"},
      {"too few islands", withBody("islands 2", "islands 3"), "damaged"},
      {"too many islands", withBody("islands 2", "islands 1"), "damaged"},
      {"no islands", withBody("islands 2", "islands 0"), "damaged"},
      {"a third set", withBody("set 1", "set 2"), "damaged"},
      {"a short checksum", withBody("0123456789abcdef", "0123"), "damaged"},
      {"a negative log length", withBody("4096", "-4096"), "damaged"},
      {"islands out of order", withBody("island 1 ", "island 0 "), "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    evopic::IslandSet set;
    std::string err;
    EXPECT_FALSE(evopic::parseIslandSet(c.bytes, &set, &err));
    // Position 0 means the message must begin with the expected words; what follows them is left
    // open.
    EXPECT_EQ(err.find(c.error), 0u) << err;
  }
}

}  // namespace
