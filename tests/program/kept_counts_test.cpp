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

namespace {

using Counts = PicturObject::Counts;

// Every element below root: its kept counts against a fresh count, and the
// count operations against the counts.
void expectCountsHold(const PicturObject* root) {
  EXPECT_EQ(evopic::testsupport::staleCounts(root), "");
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

Point* newPoint(std::mt19937& rng) {
  return evopic::testsupport::point(static_cast<int>(rng() % 16), static_cast<int>(rng() % 16),
                                    static_cast<int>(rng() % 256));
}

// The sub-object of a temporary wrapper, handed back (as the operators do).
PicturObject* release(Function& wrapper) {
  PicturObject* root = wrapper.getNext(true);
  wrapper.insertObject(nullptr);
  return root;
}

// An edit of the program at root with drawn numbers; it may replace root.
using Edit = std::function<void(PicturObject*& root, std::mt19937& rng)>;

unsigned draw(std::mt19937& rng, unsigned count) { return rng() % (count + 1); }

const struct {
  const char* name;
  Edit edit;
} kEdits[] = {
    {"insertObjectInObject",
     [](PicturObject*& root, std::mt19937& rng) {
       Point* p = newPoint(rng);
       if (!root->insertObjectInObject(draw(rng, root->getNumberOfObjects()), p, rng() % 2)) {
         delete p;
       }
     }},
    {"overwriteObjectWithObject",
     [](PicturObject*& root, std::mt19937& rng) {
       const unsigned k = draw(rng, root->getNumberOfObjects());
       PicturObject* old = root->getObjectFrom(k);
       Point* p = newPoint(rng);
       if (old && root->overwriteObjectWithObject(k, p)) {
         deleteProgram(old);
       } else {
         delete p;
       }
     }},
    {"removeObject",
     [](PicturObject*& root, std::mt19937& rng) {
       Function wrapper(root, {});
       wrapper.removeObject(draw(rng, root->getNumberOfObjectPoints()));
       root = release(wrapper);
     }},
    {"removeElement",
     [](PicturObject*& root, std::mt19937& rng) {
       root->removeElement(draw(rng, root->getNumberOfMovePoints()));
     }},
    {"cutElement",
     [](PicturObject*& root, std::mt19937& rng) {
       // Only deletable elements: a forced cut would leave slots referring to
       // the variable of the element deleted here.
       delete root->cutElement(draw(rng, root->getNumberOfMovePoints()), false);
     }},
    {"setValueToVariable",
     [](PicturObject*& root, std::mt19937& rng) {
       const unsigned n = draw(rng, root->getNumberOfValue());
       const VariableList scope = root->getAllDefinedVariableOverValue(n);
       if (!scope.empty()) root->setValueToVariable(n, scope[rng() % scope.size()]);
     }},
    {"setValueToValue",
     [](PicturObject*& root, std::mt19937& rng) {
       root->setValueToValue(draw(rng, root->getNumberOfValue()), static_cast<int>(rng() % 9));
     }},
    {"changeValueAbout",
     [](PicturObject*& root, std::mt19937& rng) {
       root->changeValueAbout(draw(rng, root->getNumberOfValue()), static_cast<int>(rng() % 9) - 4);
     }},
    {"setVariableToVariable",
     [](PicturObject*& root, std::mt19937& rng) {
       const unsigned n = draw(rng, root->getNumberOfVariable());
       const VariableList scope = root->getAllDefinedVariableOverVariable(n);
       if (!scope.empty()) root->setVariableToVariable(n, scope[rng() % scope.size()]);
     }},
    {"setVariableToValue",
     [](PicturObject*& root, std::mt19937& rng) {
       root->setVariableToValue(draw(rng, root->getNumberOfVariable()), 3);
     }},
    {"insertFunctionVector",
     [](PicturObject*& root, std::mt19937& rng) {
       UnderFunction* v = evopic::testsupport::term(1, 2, 1);
       if (!root->insertFunctionVector(draw(rng, root->getNumberOfFunctions()), v)) delete v;
     }},
    {"insertAreaVector",
     [](PicturObject*& root, std::mt19937& rng) {
       UnderArea* v = evopic::testsupport::range(0, 2);
       if (!root->insertAreaVector(draw(rng, root->getNumberOfArea()), v)) delete v;
     }},
    {"removeListVector",
     [](PicturObject*& root, std::mt19937& rng) {
       root->removeListVector(draw(rng, root->getNumberOfListVectors()));
     }},
    {"flipObjects",
     [](PicturObject*& root, std::mt19937& rng) {
       root->flipObjects(draw(rng, root->getNumberOfConc()));
     }},
    {"moveElement",
     [](PicturObject*& root, std::mt19937& rng) {
       Function wrapper(root, {});
       const unsigned m = draw(rng, root->getNumberOfMovePoints());
       wrapper.moveElement(m, static_cast<int>(rng() % 30) - 10);
       root = release(wrapper);
     }},
    {"graft a part",
     [](PicturObject*& root, std::mt19937& rng) {
       // Grafts would double a program again and again; they stop at a size.
       if (root->getNumberOfObjects() > 150) return;
       PicturObject* part = root->copy(draw(rng, root->getNumberOfObjectPoints()));
       if (!part) return;
       if (!root->insertObjectInObject(draw(rng, root->getNumberOfObjects()), part, rng() % 2)) {
         deleteProgram(part);
       }
     }},
    {"wrap into a Function",
     [](PicturObject*& root, std::mt19937& rng) {
       const unsigned n = draw(rng, root->getNumberOfValue());
       auto* f = new Function(root, {evopic::testsupport::term(1, 1, 1)});
       f->setValueToVariable(n, f->definedVariablePointer());
       root = f;
     }},
    {"copy",
     [](PicturObject*& root, std::mt19937&) {
       PicturObject* copy = root->copy();
       deleteProgram(root);
       root = copy;
     }},
};

TEST(KeptCounts, HoldAfterEveryEdit) {
  CheckedCounts checked;
  std::mt19937 rng(91);
  evopic::testsupport::ScopedProgramBuilder builder(rng);
  for (int program = 0; program < 400; ++program) {
    PicturObject* root = builder.build(1 + rng() % 40);
    for (int step = 0; step < 20; ++step) {
      const auto& edit = kEdits[rng() % std::size(kEdits)];
      SCOPED_TRACE(testing::Message()
                   << "program " << program << ", step " << step << ", " << edit.name);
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

// The kept cost of the parts made of points and joins gives the walk's time
// need, the early stop included, at every limit.
TEST(KeptCounts, TimeNeedAsTheWalkGivesIt) {
  std::mt19937 rng(5);
  evopic::testsupport::ScopedProgramBuilder builder(rng);
  for (int i = 0; i < 2000; ++i) {
    evopic::testsupport::Program program(builder.build(1 + rng() % 40));
    // Nested loops over variables can cost billions; the walk stops at the cap.
    const unsigned cap = 100000;
    const unsigned full = referenceTimeNeed(program.get(), cap);
    for (unsigned limit : {0u, full / 3, full / 2, full - 1, full, cap}) {
      EXPECT_EQ(program->getTimeNeed(limit), referenceTimeNeed(program.get(), limit))
          << evopic::testsupport::textOf(program.get()) << " limit " << limit;
    }
  }
}

// Programs of which one is equalValue to the other have the same digest
// (or one has none): small programs over few constants, compared in pairs,
// many of them equal.
TEST(KeptCounts, EqualProgramsHaveTheSameDigest) {
  std::mt19937 rng(4);
  evopic::testsupport::ScopedProgramBuilder builder(rng, 2);
  std::vector<evopic::testsupport::Program> programs;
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
      EXPECT_TRUE(da == db || da == 0 || db == 0) << evopic::testsupport::textOf(a.get()) << " and "
                                                  << evopic::testsupport::textOf(b.get());
    }
  }
  EXPECT_GT(equal, 2 * programs.size());  // more than each with itself and its copy
}

}  // namespace
