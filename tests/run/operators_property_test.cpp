// Properties of the value, variable, function, area and structural operators
// over thousands of random programs: parents stay unchanged, and every program
// admitted keeps every variable slot inside the scope of its variable.

#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "program/Program.h"
#include "program/structure_edits.h"
#include "tests/support/operator_bench.h"

namespace {

using Operator = unsigned;  // a row of the operator table

struct NamedOperator {
  const char* name;
  Operator op;
};

const NamedOperator kOperators[] = {
    {"Operation4", 4},   {"Operation5", 5},   {"Operation6", 6},   {"Operation7", 7},
    {"Operation8", 8},   {"Operation9", 9},   {"Operation10", 10}, {"Operation11", 11},
    {"Operation12", 12}, {"Operation13", 13}, {"Operation14", 14}, {"Operation15", 15},
    {"Operation16", 16},
};

// Random programs whose variable slots all lie in scope: points, joins and
// Area/Function elements with short ranges and small terms; slots refer to the
// variables of enclosing elements now and then.
class ProgramMaker {
 public:
  explicit ProgramMaker(unsigned seed) : rng_(seed) {}

  evopic::Program make(int depth) {
    evopic::Program program;
    append(&program, depth, 0);
    return program;
  }
  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

 private:
  bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

  // A vector of `slots` slots inside `scope` Area/Function elements, filled
  // from the last slot down.
  void fill(std::vector<evopic::Slot>* entries, uint32_t slots, uint32_t scope, int hi,
            double link) {
    entries->push_back(evopic::Slot::head(slots));
    const size_t first = entries->size();
    entries->resize(first + slots);
    for (uint32_t k = slots; k >= 1; --k) {
      if (scope != 0 && chance(link)) {
        const uint32_t outermostFirst = static_cast<uint32_t>(uniform(0, scope - 1));
        (*entries)[first + k - 1] = evopic::Slot::variable(scope - 1 - outermostFirst);
      } else {
        (*entries)[first + k - 1] = evopic::Slot::value(uniform(0, hi));
      }
    }
  }

  void append(evopic::Program* program, int depth, uint32_t scope) {
    const int kind = depth == 0 ? 0 : uniform(0, 5);
    std::vector<evopic::Slot> entries;
    if (kind <= 1) {
      fill(&entries, 2, scope, 15, 0.35);
      fill(&entries, 3, scope, 255, 0.2);
      program->append(evopic::NodeKind::kPoint, entries.data(),
                      static_cast<uint32_t>(entries.size()), 2);
      return;
    }
    if (kind <= 3) {
      append(program, depth - 1, scope);
      append(program, depth - 1, scope);
      program->append(evopic::NodeKind::kConc, nullptr, 0, 0);
      return;
    }
    uint32_t vectors = 0;
    for (int i = uniform(0, 2); i > 0; --i, ++vectors) {
      fill(&entries, kind == 4 ? 2 : 3, scope, kind == 4 ? 6 : 3, 0.2);
    }
    append(program, depth - 1, scope + 1);
    program->append(kind == 4 ? evopic::NodeKind::kArea : evopic::NodeKind::kFunction,
                    entries.data(), static_cast<uint32_t>(entries.size()), vectors);
  }

  std::mt19937 rng_;
};

// A quiet run on a 16 x 16 target with a small population, fed a fresh random
// program before every step.
class PropertyRun {
 public:
  explicit PropertyRun(unsigned seed) : maker_(seed) {
    std::vector<evopic::testsupport::Pixel> pixels(16 * 16);
    for (size_t i = 0; i < pixels.size(); ++i) {
      pixels[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(3 * i), 90};
    }
    evopic::testsupport::writeBmp24(dir_.file("target.bmp"), 16, 16, pixels);
    Parameter p = evopic::testsupport::operatorParameters(dir_.file("target.bmp"), false);
    p.setPopulationSize(20);
    run_ = std::make_unique<Environment>(p, static_cast<int32_t>(seed),
                                         evopic::testsupport::droppedLog());
  }

  // One step: a fresh program joins, op breeds, the population is cut back.
  // Fails the test when a parent changed or an admitted program is unsound.
  void step(Operator op) {
    testing::internal::CaptureStderr();
    run_->insertObject(maker_.make(maker_.uniform(1, 5)));
    std::vector<std::string> before;
    for (const Individual* individual : run_->getPopulation()) {
      before.push_back(evopic::testsupport::textOf(individual->program));
    }
    const unsigned created = run_->getCreationCounter();
    run_->applyOperator(op);
    const auto& population = run_->getPopulation();
    for (size_t i = 0; i < before.size(); ++i) {
      ASSERT_EQ(evopic::testsupport::textOf(population[i]->program), before[i])
          << "a parent changed";
    }
    if (run_->getCreationCounter() != created) {
      ASSERT_TRUE(evopic::isScopeSound(population.back()->program))
          << evopic::testsupport::textOf(population.back()->program);
      ++admitted_;
    }
    run_->eraseIndividual();
    testing::internal::GetCapturedStderr();
  }

  unsigned admitted() const { return admitted_; }
  const std::vector<Individual*>& population() const { return run_->getPopulation(); }
  // The goodness of the program drawn point by point on a fresh canvas.
  double goodnessOf(const evopic::Program& program) {
    return evopic::testsupport::referenceGoodness(*run_, program);
  }

 private:
  evopic::testsupport::RunDir dir_;
  ProgramMaker maker_;
  std::unique_ptr<Environment> run_;
  unsigned admitted_ = 0;
};

TEST(OperatorProperties, EachOperatorKeepsParentsAndScope) {
  for (const NamedOperator& named : kOperators) {
    SCOPED_TRACE(named.name);
    PropertyRun run(17);
    for (int i = 0; i < 1000; ++i) {
      run.step(named.op);
      if (testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(run.admitted(), 0u);
  }
}

// Operators applied one after another build deeper nests of areas and
// functions, which the moves then rearrange.
TEST(OperatorProperties, MixedOperatorsKeepParentsAndScope) {
  PropertyRun run(23);
  std::mt19937 pick(5);
  for (int i = 0; i < 3000; ++i) {
    run.step(kOperators[pick() % std::size(kOperators)].op);
    if (testing::Test::HasFatalFailure()) return;
  }
  EXPECT_GT(run.admitted(), 1000u);
}

// Every program of the population keeps counts that hold and the goodness
// that drawing it point by point gives (an unchanged copy takes its parent's
// without being scored), whichever of the nineteen operators made it.
TEST(OperatorProperties, KeptCountsAndGoodnessHoldAfterEveryOperator) {
  using Op = unsigned;
  const Op all[] = {
      0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
  };
  PropertyRun run(29);
  std::mt19937 pick(11);
  for (int i = 0; i < 1500; ++i) {
    const unsigned k = pick() % std::size(all);
    run.step(all[k]);
    if (testing::Test::HasFatalFailure()) break;
    for (const Individual* individual : run.population()) {
      ASSERT_EQ(evopic::testsupport::staleCounts(individual->program), "")
          << "after Operation" << k;
      ASSERT_EQ(individual->goodness, run.goodnessOf(individual->program))
          << "after Operation" << k;
    }
  }
}

TEST(OperatorProperties, EveryOperatorNeedsAParent) {
  for (const NamedOperator& named : kOperators) {
    SCOPED_TRACE(named.name);
    Environment run(evopic::testsupport::operatorParameters("", false), 3,
                    evopic::testsupport::droppedLog());
    run.scriptDraws({0.25L});
    run.applyOperator(named.op);
    EXPECT_EQ(static_cast<double>(run.getRandom(1)), 0.25);  // nothing was drawn
    EXPECT_TRUE(run.getPopulation().empty());
    EXPECT_EQ(run.getCreationCounter(), 0u);
  }
}

}  // namespace
