// The best-program line: what the run writes, the report and the tests read
// back field for field.
#include "run/best_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The two rows differ where it counts: the first has time need and greatness both 6, so only the
// second, with greatness 9 and time need 121, would show the two swapped.
TEST(BestLine, ReadsBackWhatItWrites) {
  const struct {
    std::string text;
    double goodness;
    Score score;
    unsigned ident;
    const char* goodnessText;
    const char* written;
  } cases[] = {
      {"p((0,0),(255,255,255))",
       2127.659574,
       {470, 6, 6, 0, true},
       1,
       "2127.66",
       "p((0,0),(255,255,255));goodness : 2127.66 distance to original : 470 time need : 6 "
       "greatness : 6 idv : 1\n"},
      {"for(x1,{(0,99)},p((x1,0),(9,9,9)))",
       1e-10,
       {1235, 9, 121, 0, false},
       4294967295u,
       "1e-10",
       "for(x1,{(0,99)},p((x1,0),(9,9,9)));goodness : 1e-10 distance to original : 1235 "
       "time need : 121 greatness : 9 idv : 4294967295\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The score lists distance, greatness and time need in that order, while the line puts time
    // need before greatness.
    const std::string line = formatBestLine(c.text, c.goodness, c.score, c.ident);
    EXPECT_EQ(line, c.written);
    BestProgramLine read;
    // formatBestLine ends its line with a newline; the parser gets the line without it, hence the
    // last character is cut off.
    ASSERT_TRUE(parseBestLine(line.substr(0, line.size() - 1), &read));
    EXPECT_EQ(read.text, c.text);
    // The goodness is read back as text, since writing rounds it: 2127.659574 becomes 2127.66 and
    // the full double cannot be recovered.
    EXPECT_EQ(read.goodness, c.goodnessText);
    EXPECT_EQ(read.distance, std::to_string(c.score.distance));
    EXPECT_EQ(read.timeNeed, std::to_string(c.score.timeNeed));
    EXPECT_EQ(read.greatness, std::to_string(c.score.greatness));
    EXPECT_EQ(read.ident, std::to_string(c.ident));
  }
}

// The rows fail on an empty line, missing fields, an empty program text, a negative distance, a
// missing identifier and a word after the identifier.
TEST(BestLine, RefusesOtherShapes) {
  const char* const rows[] = {
      "",
      "p((0,0),(1,1,1))",
      ";goodness : 1 distance to original : 7 time need : 1 greatness : 1 idv : 1",  // no text
      "p((0,0),(1,1,1));goodness : 1 distance to original : -7 time need : 1 greatness : 1 idv : 1",
      "p((0,0),(1,1,1));goodness : 1 distance to original : 7 time need : 1 greatness : 1",
      "p((0,0),(1,1,1));goodness : 1 distance to original : 7 time need : 1 greatness : 1 idv : 1 "
      "x",
  };
  for (const char* row : rows) {
    BestProgramLine line;
    EXPECT_FALSE(parseBestLine(row, &line)) << row;
  }
  BestProgramLine line;
  // Blanks and tabs at the end are the one kind of trailing text accepted here, and they must not
  // end up in the identifier.
  EXPECT_TRUE(
      parseBestLine("p((0,0),(1,1,1));goodness : 1 distance to original : 7 time need : 1 "
                    "greatness : 1 idv : 1 \t",
                    &line));
  EXPECT_EQ(line.ident, "1");
}

}  // namespace
