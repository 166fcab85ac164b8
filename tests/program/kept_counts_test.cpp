// Kept counts (KeptCounts): after any sequence of edits through the element
// interface, every element's counts equal those of a walk over its whole
// sub-tree, and no query on the way ever read counts that no longer held.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "program/Area.h"
#include "program/Conc.h"
#include "program/Function.h"
#include "program/Point.h"
#include "tests/support/list_fixtures.h"
#include "tests/support/program_edits.h"

namespace {

using Counts = PicturObject::Counts;

// Every element below root: its kept counts against a fresh count, and the
// count operations against the counts.
void expectCountsHold(const PicturObject* root) {
  EXPECT_EQ(testsupport::staleCounts(root), "");
  const Counts fresh = root->countAfresh();
  EXPECT_EQ(root->getNumberOfValue(), fresh.values);
  EXPECT_EQ(root->getNumberOfVariable(), fresh.variables);
  EXPECT_EQ(root->getNumberOfListVectors(), fresh.listVectors);
  EXPECT_EQ(root->getNumberOfObjects(), fresh.objects);
  EXPECT_EQ(root->getNumberOfMovePoints(), fresh.movePoints);
  EXPECT_EQ(root->getNumberOfConc(), fresh.concs);
  EXPECT_EQ(root->getNumberOfPoints(), fresh.concs + 1);
  EXPECT_EQ(root->getNumberOfObjectPoints(), 2 * fresh.concs);
  EXPECT_EQ(root->getNumberOfFunctions(), fresh.functions);
  EXPECT_EQ(root->getNumberOfArea(), fresh.areas);
  EXPECT_EQ(root->getGreatness(), fresh.greatness);
}

// Turns the check of every kept count at every query on for a test's life.
class CheckedCounts {
 public:
  CheckedCounts() : before_(KeptCounts::mismatches()) { KeptCounts::check(true); }
  ~CheckedCounts() { KeptCounts::check(false); }
  unsigned long mismatches() const { return KeptCounts::mismatches() - before_; }

 private:
  unsigned long before_;
};


TEST(KeptCounts, HoldAfterEveryEdit) {
  CheckedCounts checked;
  std::mt19937 rng(91);
  testsupport::ScopedProgramBuilder builder(rng);
  for (int program = 0; program < 400; ++program) {
    PicturObject* root = builder.build(1 + rng() % 40);
    for (int step = 0; step < 20; ++step) {
      const auto& edit = testsupport::kProgramEdits[rng() % std::size(testsupport::kProgramEdits)];
      SCOPED_TRACE(testing::Message() << "program " << program << ", step " << step << ", "
                                      << edit.name);
      edit.edit(root, rng);
      expectCountsHold(root);
      ASSERT_EQ(checked.mismatches(), 0u) << "a query read counts that no longer held";
      if (testing::Test::HasFailure()) break;
    }
    deleteProgram(root);
    if (testing::Test::HasFailure()) return;
  }
}

// The time need by the rules alone, walking every element (no kept count).
unsigned referenceTimeNeed(const PicturObject* e, unsigned limit) {
  const auto saturated = [](uint64_t t) { return t > UINT32_MAX ? UINT32_MAX : unsigned(t); };
  const std::string_view kind = e->classnameOf();
  if (kind == "Point") {
    const auto* p = static_cast<const Point*>(e);
    return p->getPosition().getTimeNeed() + p->getColor().getTimeNeed() + 1;
  }
  if (kind == "Conc") {
    const unsigned t = referenceTimeNeed(e->getNext(true), limit);
    if (t > limit) return t;
    return saturated(uint64_t{t} + referenceTimeNeed(e->getNext(false), limit) + 1);
  }
  const auto* list = static_cast<const ListObject*>(e);
  double* variable = list->definedVariablePointer();
  if (kind == "Function") {
    uint64_t own = 1;
    for (const Vector* v : *list->getVectorList()) own += v->getTimeNeed();
    *variable = static_cast<const Function*>(e)->computeValue();
    return saturated(own + referenceTimeNeed(e->getNext(true), limit));
  }
  uint64_t total = 1;
  for (const Vector* v : *list->getVectorList()) {
    const int64_t a = static_cast<int32_t>(v->slotValue(1));
    const int64_t b = static_cast<int32_t>(v->slotValue(0));
    for (int64_t i = std::min(a, b); i <= std::max(a, b); ++i) {
      *variable = static_cast<double>(i);
      total = saturated(total + referenceTimeNeed(e->getNext(true), limit));
      if (total > limit) return static_cast<unsigned>(total);
    }
  }
  return static_cast<unsigned>(total);
}

// The kept cost of the parts without ranges over variables gives the walk's time
// need, the early stop included, at every limit.
TEST(KeptCounts, TimeNeedAsTheWalkGivesIt) {
  std::mt19937 rng(5);
  testsupport::ScopedProgramBuilder builder(rng);
  for (int i = 0; i < 2000; ++i) {
    testsupport::Program program(builder.build(1 + rng() % 40));
    // Nested loops over variables can cost billions; the walk stops at the cap.
    const unsigned cap = 100000;
    const unsigned full = referenceTimeNeed(program.get(), cap);
    for (unsigned limit : {0u, full / 3, full / 2, full - 1, full, cap}) {
      EXPECT_EQ(program->getTimeNeed(limit), referenceTimeNeed(program.get(), limit))
          << testsupport::textOf(program.get()) << " limit " << limit;
    }
  }
}

// Programs of which one is equalValue to the other have the same digest
// (or one has none): small programs over few constants, compared in pairs,
// many of them equal.
TEST(KeptCounts, EqualProgramsHaveTheSameDigest) {
  std::mt19937 rng(4);
  testsupport::ScopedProgramBuilder builder(rng, 2);
  std::vector<testsupport::Program> programs;
  for (int i = 0; i < 300; ++i) {
    PicturObject* p = builder.build(1 + rng() % 5);
    // Few constants, so that many programs come out alike.
    for (unsigned n = 1; n <= p->getNumberOfValue(); ++n) p->setValueToValue(n, rng() % 2);
    programs.emplace_back(p);
    programs.emplace_back(p->copy());
  }
  unsigned equal = 0;
  for (const auto& a : programs) {
    for (const auto& b : programs) {
      if (!a->equalValue(b.get())) continue;
      ++equal;
      const uint64_t da = a->getCounts().digest, db = b->getCounts().digest;
      EXPECT_TRUE(da == db || da == 0 || db == 0) << testsupport::textOf(a.get()) << " and "
                                                  << testsupport::textOf(b.get());
    }
  }
  EXPECT_GT(equal, 2 * programs.size());  // more than each with itself and its copy
}

}  // namespace
