// The operator table: one row per operator slot, in order, each with a name
// of its own that docs/parameters.md explains.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "run/operators.h"

namespace {

TEST(OperatorTable, OneRowPerSlotInOrderWithNamesOfTheirOwn) {
  // Checked at compile time: a row added or removed stops the build until this count is changed
  // too.
  static_assert(std::size(kOperatorTable) == 19);
  std::set<std::string> plainNames;
  for (unsigned k = 0; k < std::size(kOperatorTable); ++k) {
    const GeneticOperator& op = kOperatorTable[k];
    SCOPED_TRACE(op.plainName);
    EXPECT_EQ(op.number, k);
    EXPECT_EQ(std::string(op.name), "Operation" + std::to_string(k));
    const std::string plain = op.plainName;
    ASSERT_FALSE(plain.empty());
    // The cast is needed because islower and isalnum are undefined for negative char values.
    EXPECT_TRUE(std::islower(static_cast<unsigned char>(plain[0])));
    for (char c : plain) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << plain;
    // The second member is false when the set already holds the name, so the later of two equal
    // rows fails.
    EXPECT_TRUE(plainNames.insert(plain).second) << "named twice";
    EXPECT_NE(std::string(op.description), "");
    ASSERT_NE(op.breed, nullptr);
    // Looking only at earlier rows meets each pair once: row 3 is compared with rows 0, 1 and 2.
    for (unsigned j = 0; j < k; ++j) EXPECT_NE(kOperatorTable[j].breed, op.breed) << j;
    // Crossover alone takes a donor besides its host.
    EXPECT_EQ(op.parents, k == 2 || k == 3 ? 2u : 1u);
  }
}

TEST(OperatorTable, ParameterDocsNameEveryOperator) {
  std::ifstream in(std::string(EVOPIC_SOURCE_DIR) + "/docs/parameters.md");
  // Stops here, since with no text every row below would fail as well.
  ASSERT_TRUE(in) << "docs/parameters.md not found";
  std::stringstream text;
  text << in.rdbuf();
  for (const GeneticOperator& op : kOperatorTable) {
    // The backticks are part of the search, so a name found only inside a longer word does not
    // count.
    EXPECT_NE(text.str().find("`" + std::string(op.plainName) + "`"), std::string::npos)
        << op.plainName;
  }
}

}  // namespace
