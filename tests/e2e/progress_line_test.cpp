// The progress line's text: what a person reads while the run breeds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/progress.h"

namespace {

TEST(ProgressLine, ShowsTheCountersRmseAndTimes) {
  struct Case {
    const char* what;
    unsigned created;
    double maxIndividuals;
    RunProgress::Figures figures;
    const char* line;
  };
  const Case cases[] = {
      {"no RMSE measured yet, no budget",
       4408,
       20000,
       {1740.4, 3.2, -1, -1, 40},
       "4408/20000 individuals  1740/s  best 0.498748  population 100  0:03"},
      {"RMSE and its ratio to a flat colour",
       4408,
       20000,
       {1740.4, 3.2, -1, 23.456, 46.9},
       "4408/20000 individuals  1740/s  best 0.498748  RMSE 23.46 (0.500 of flat)  population "
       "100  0:03"},
      {"a flat target has no ratio",
       7,
       20000,
       {2, 61, 59.2, 0, 0},
       "7/20000 individuals  2/s  best 0.498748  RMSE 0.00  population 100  1:01  1:00 left"},
      {"a stop count the counter never reaches is left out",
       12,
       1e12,
       {0, 3725, -1, -1, 0},
       "12 individuals  0/s  best 0.498748  population 100  1:02:05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RunProgress::formatLine(c.created, c.maxIndividuals, 0.498748, 100, c.figures),
              c.line);
  }
}

}  // namespace
