// The insertion and crossover operators and the choice of a part object, on
// small programs with scripted draws.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/run_fixtures.h"

using evopic::testsupport::point;
using evopic::testsupport::SeededRun;
using evopic::testsupport::textOf;
using evopic::testsupport::whole;

namespace {

using Operator = unsigned;  // a row of the operator table
constexpr long double kSentinel = 0.314159L;

const std::string P1 = "p((0,0),(1,1,1))";
const std::string P2 = "p((1,0),(2,2,2))";
const std::string P3 = "p((1,1),(3,3,3))";
evopic::Program makeP1() { return point({0, 0}, {1, 1, 1}); }
evopic::Program makeP2() { return point({1, 0}, {2, 2, 2}); }
evopic::Program makeP3() { return point({1, 1}, {3, 3, 3}); }
std::string conc(const std::string& left, const std::string& right) {
  return "conc(" + left + "," + right + ")";
}

// Runs op on the scripted draws; returns the text of the program it admitted
// ("" when none) and checks that it used exactly those draws and left every
// parent as it was.
std::string offspring(Environment& run, Operator op, std::deque<long double> draws) {
  std::vector<std::string> parents;
  for (const Individual* i : run.getPopulation()) parents.push_back(textOf(i->program));
  draws.push_back(kSentinel);
  run.scriptDraws(draws);
  run.applyOperator(op);
  EXPECT_EQ(static_cast<double>(run.getRandom(1)), static_cast<double>(kSentinel));
  const auto& population = run.getPopulation();
  for (size_t i = 0; i < parents.size(); ++i) EXPECT_EQ(textOf(population[i]->program), parents[i]);
  return population.size() > parents.size() ? textOf(population.back()->program) : "";
}

TEST(InsertionOperators, JoinANewPointWithACopyOfTheParent) {
  struct Case {
    const char* what;
    Operator op;
    bool concParent;  // conc(P1, P2) instead of P1
    std::deque<long double> draws;
    std::string expected;
  };
  const std::string drawn = "p((1,1),(128,64,0))";
  const std::string parent = conc(P1, P2);
  const Case cases[] = {
      // The parent, three colour components, two coordinates, then r.
      {"0 on a point", 0, false, {0.5, 0.5, 0.25, 0, 0.5, 0.75, 0}, conc(drawn, P1)},
      {"1 on a point", 1, false, {0.5, 0.5, 0.25, 0, 0.5, 0.75, 0}, conc(P1, drawn)},
      {"0 at object 1",
       0,
       true,
       {0.5, 0.5, 0.25, 0, 0.5, 0.75, whole(1, 3)},
       conc(conc(drawn, P1), P2)},
      {"1 at object 1",
       1,
       true,
       {0.5, 0.5, 0.25, 0, 0.5, 0.75, whole(1, 3)},
       conc(conc(P1, drawn), P2)},
      {"0 at object 2, which names nothing",
       0,
       true,
       {0.5, 0.5, 0.25, 0, 0.5, 0.75, whole(2, 3)},
       conc(drawn, parent)},
      // The parent, two coordinates, then r; the colour is the target's.
      {"17 on a point", 17, false, {0.5, 0, 0.5, 0}, conc("p((0,1),(0,0,200))", P1)},
      {"18 outside the target", 18, false, {0.5, 1, 0, 0}, conc(P1, "p((2,0),(0,0,0))")},
      {"18 at object 1",
       18,
       true,
       {0.5, 0.5, 0.5, whole(1, 3)},
       conc(conc(P1, "p((1,1),(90,90,90))"), P2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SeededRun bench;
    bench.run().insertObject(c.concParent ? evopic::join(makeP1(), makeP2()) : makeP1());
    EXPECT_EQ(offspring(bench.run(), c.op, c.draws), c.expected);
  }
}

TEST(InsertionOperators, DoNothingWithoutAParent) {
  for (Operator op : {0, 1, 2, 3, 17, 18}) {
    SeededRun bench;
    EXPECT_EQ(offspring(bench.run(), op, {}), "");
    EXPECT_EQ(bench.run().getCreationCounter(), 0u);
  }
}

// Weighed by greatness alone (goodness 1000000 / greatness): A = conc(P1, P2)
// scores 1000000 / 13 and comes first, B = P3 scores 1000000 / 6. A draw of 0
// selects A, a draw of 1 selects B. The parts of A are A, P1 and P2.
TEST(Crossover, GraftsAPartOfTheFirstParentIntoACopyOfTheSecond) {
  struct Case {
    const char* what;
    Operator op;
    std::deque<long double> draws;  // donor, host, part, r
    std::string expected;
  };
  const std::string A = conc(P1, P2);
  const Case cases[] = {
      {"the whole donor, part first", 2, {0, 1, 0, 0}, conc(A, P3)},
      {"the whole donor, part second", 3, {0, 1, 0, 0}, conc(P3, A)},
      {"the last part", 2, {0, 1, 0.99, 0}, conc(P2, P3)},
      {"into a copy of itself", 2, {0, 0, 0.99, whole(1, 3)}, conc(conc(P2, P1), P2)},
      {"into a copy of itself, second", 3, {0, 0, 0.99, whole(1, 3)}, conc(conc(P1, P2), P2)},
      {"no part taken: nothing else drawn", 2, {0, 1, 1.5}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SeededRun bench([](Parameter& p) {
      p.setDistanceWeight(0);
      p.setGreatnessWeight(1);
    });
    bench.run().insertObject(evopic::join(makeP1(), makeP2()));
    bench.run().insertObject(makeP3());
    EXPECT_EQ(offspring(bench.run(), c.op, c.draws), c.expected);
  }
}

// conc(L, R) with greatness 6, 2 and 3 and the greatness weight 1000000 / 6
// scores (1, 3, 2): the whole, object point 1 (L), object point 2 (R).
TEST(SelectPartObject, ChoosesInProportionToGoodness) {
  struct Case {
    long double x;  // of the total 6
    std::string expected;
  };
  const std::string L = "p((),(7))";
  const std::string R = "p((5),(7))";
  const std::string whole = conc(L, R);
  const Case cases[] = {{0.5, whole}, {1, whole}, {2.7, L}, {4.5, R}, {6, R}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.x));
    SeededRun bench([](Parameter& p) {
      p.setDistanceWeight(0);
      p.setGreatnessWeight(1000000.0 / 6);
      p.setTraceGoodness(true);
    });
    const evopic::Program program = evopic::join(point({}, {7}), point({5}, {7}));
    ASSERT_EQ(textOf(program), whole);
    bench.run().scriptDraws({c.x / 6});
    bench.takeLog();
    evopic::operators::Breeding breeding = bench.run().breeding();
    const std::optional<evopic::Program> part = evopic::operators::selectPart(program, breeding);
    // Every candidate is scored once, the parts as programs of their own.
    EXPECT_EQ(bench.takeLog(),
              "goodness of : " + whole + "\ngoodness of : " + L + "\ngoodness of : " + R + "\n");
    ASSERT_TRUE(part.has_value());
    EXPECT_EQ(textOf(*part), c.expected);
  }
}

TEST(SelectPartObject, AProgramWithoutConcIsItsOnlyCandidate) {
  SeededRun bench;
  const evopic::Program program = makeP3();
  for (long double draw : {0.0L, 0.5L, 1.0L}) {
    bench.run().scriptDraws({draw});
    evopic::operators::Breeding breeding = bench.run().breeding();
    const std::optional<evopic::Program> part = evopic::operators::selectPart(program, breeding);
    ASSERT_TRUE(part.has_value());
    EXPECT_EQ(textOf(*part), P3);
  }
}

}  // namespace
