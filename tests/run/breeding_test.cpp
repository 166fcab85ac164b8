// The breeding step: which operator slots one draw runs, seen through the
// operator trace.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/run_fixtures.h"

using evopic::testsupport::point;
using evopic::testsupport::SeededRun;

namespace {

std::string slots(unsigned from, unsigned to) {
  std::string log;
  for (unsigned k = from; k <= to; ++k) log += "Operation" + std::to_string(k) + "\n";
  return log;
}

// With an empty population every operator gives up before drawing, so the
// trace shows exactly the slots that ran.
TEST(MakeNewIndividual, RunsTheSlotsThatHoldTheDraw) {
  struct Case {
    std::vector<std::pair<unsigned, double>> weights;  // slots not listed weigh 0
    long double draw;
    std::string expected;
  };
  const Case cases[] = {
      {{}, 0, slots(0, 18)},  // a draw of 0 sits on every boundary
      {{}, 0.3, ""},
      {{}, 1, ""},
      {{{5, 1}}, 0.5, "Operation5\n"},
      {{{5, 1}}, 0, slots(0, 5)},
      {{{5, 1}}, 1, slots(5, 18)},
      {{{0, 0.5}, {17, 0.5}}, 0.3, "Operation0\n"},
      {{{0, 0.5}, {17, 0.5}}, 0.7, "Operation17\n"},
      {{{0, 0.5}, {17, 0.5}}, 0.5, slots(0, 17)},
      {{{0, 0.25}, {1, 0.25}, {2, 0.25}}, 0.6, "Operation2\n"},
      {{{0, 0.25}, {1, 0.25}, {2, 0.25}}, 0.9, ""},  // above the sum: nothing
      {{{3, 2}, {4, 2}}, 0.99, "Operation3\n"},      // beyond 1 is unreachable
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "draw " << static_cast<double>(c.draw));
    SeededRun bench([&c](Parameter& p) {
      p.setTraceOperation(true);
      for (const auto& [slot, weight] : c.weights) p.setOperationWeight(slot, weight);
    });
    bench.run().scriptDraws({c.draw});
    bench.takeLog();
    bench.run().makeNewIndividual();
    EXPECT_EQ(bench.takeLog(), c.expected);
  }
}

TEST(MakeNewIndividual, NamesTheOperatorBeforeItsAdmissionTrace) {
  SeededRun bench([](Parameter& p) {
    p.setTraceInsert(true);
    p.setTraceOperation(true);
    p.setOperationWeight(0, 1);
  });
  bench.run().insertObject(point({0, 0}, {1, 1, 1}));
  // The slot draw, the parent, three colour and two position draws, r.
  bench.run().scriptDraws({0.5, 0.5, 0, 0, 0, 0.5, 0.5, 0});
  bench.takeLog();
  bench.run().makeNewIndividual();
  EXPECT_EQ(bench.takeLog(),
            "Operation0\ninsertIndividual  2 good: 811.688 idv : "
            "conc(p((1,1),(0,0,0)),p((0,0),(1,1,1)))\n");
}

}  // namespace
