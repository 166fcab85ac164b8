// PartCopier must give, for every object point of a program, the same part as
// the program's own copy(objectPoint): the same text, and a variable slot in
// the part refers to a variable defined inside the part. The programs come
// from a seeded run with every operator, so they hold Areas and Functions,
// moved elements and variable slots.

#include "program/part_copy.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_fixtures.h"

namespace {

using evopic::testsupport::SeededRun;
using evopic::testsupport::textOf;

TEST(PartCopier, GivesTheProgramsOwnPartAtEveryObjectPoint) {
  SeededRun bench(
      [](Parameter& p) {
        p.setPopulationSize(30);
        p.setRandomPointSeeds(10);
        p.setMaxIndividuals(1500);
        p.setTargetGoodness(1e30);
        p.setGreatnessWeight(0.01);
        for (unsigned k = 0; k < Parameter::kOperations; ++k) p.setOperationWeight(k, 1.0 / 19);
      },
      5);
  bench.run().start();
  unsigned withLists = 0, parts = 0;
  for (const Individual* individual : bench.run().getPopulation()) {
    const std::unique_ptr<PicturObject, void (*)(PicturObject*)> tree(
        evopic::treeFromProgram(individual->program), &deleteProgram);
    const PicturObject& program = *tree;
    if (textOf(program).find('{') != std::string::npos) ++withLists;
    const PartCopier copier(program);
    // One past the last number and a wrapped one name nothing or the whole.
    const unsigned n = program.getNumberOfObjectPoints();
    for (unsigned i : {0u, n + 1, n + 7, ~0u}) {
      PicturObject* expected = program.copy(i);
      PicturObject* part = copier.copy(i);
      EXPECT_EQ(part ? textOf(*part) : "-", expected ? textOf(*expected) : "-") << i;
      deleteProgram(expected);
      deleteProgram(part);
    }
    for (unsigned i = 1; i <= n; ++i) {
      PicturObject* expected = program.copy(i);
      PicturObject* part = copier.copy(i);
      ASSERT_EQ(part == nullptr, expected == nullptr) << textOf(program) << " at " << i;
      if (part) {
        ++parts;
        EXPECT_EQ(textOf(*part), textOf(*expected)) << textOf(program) << " at " << i;
        // The part's variables are its own: the part draws after the program is gone.
        for (unsigned v = 1; v <= part->getNumberOfVariable(); ++v) {
          EXPECT_FALSE(program.isUsedVariable(part->getVariable(v)));
        }
      }
      deleteProgram(expected);
      deleteProgram(part);
    }
  }
  // The comparison must have met the elements that wrap parts.
  EXPECT_GT(withLists, 5u);
  EXPECT_GT(parts, 100u);
}

}  // namespace
