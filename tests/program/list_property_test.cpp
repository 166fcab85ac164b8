// Properties over random programs of points, joins, areas and functions whose
// variable slots respect scope: counts agree with a walk of the tree, the text
// form reads back to the same text, copies are self-contained, and edits keep
// every variable slot inside the element that defines its variable.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "tests/support/list_fixtures.h"

using evopic::testsupport::Program;
using evopic::testsupport::readProgram;
using evopic::testsupport::textOf;

namespace {

class RandomProgram {
 public:
  explicit RandomProgram(unsigned seed) : rng_(seed) {}

  PicturObject* make(unsigned depth = 0) {
    const int kind = depth >= kMaxDepth ? 0 : uniform(0, 99);
    if (kind < 35) {
      Point* p = new Point();
      fill(*p, -5, 300);
      return p;
    }
    if (kind < 65) {
      PicturObject* left = make(depth + 1);
      return new Conc(left, make(depth + 1));
    }
    ListObject* e = kind < 82 ? static_cast<ListObject*>(new Area()) : new Function();
    for (int n = uniform(0, 2); n > 0; --n) {
      Vector* v = kind < 82 ? static_cast<Vector*>(new UnderArea()) : new UnderFunction();
      fill(*v, -3, 4);  // before the element's own variable is in scope
      e->insertVector(v);
    }
    scope_.push_back(e->definedVariablePointer());
    e->insertObject(make(depth + 1));
    scope_.pop_back();
    return e;
  }

  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

 private:
  static constexpr unsigned kMaxDepth = 7;

  // Random constants, then some slots turned into variables in scope.
  void fill(GraphicObject& g, int lo, int hi) {
    for (unsigned n = 1; n <= g.getNumberOfValue(); ++n) g.setValueToValue(n, uniform(lo, hi));
    if (scope_.empty()) return;
    for (int k = uniform(0, 2); k > 0 && g.getNumberOfValue() > 0; --k) {
      const unsigned n = uniform(1, static_cast<int>(g.getNumberOfValue()));
      g.setValueToVariable(n, scope_[uniform(0, static_cast<int>(scope_.size()) - 1)]);
    }
  }

  std::mt19937 rng_;
  VariableList scope_;
};

struct Tally {
  unsigned objects = 0, conc = 0, points = 0, areas = 0, functions = 0, listVectors = 0, values = 0,
           variables = 0, greatness = 0, outOfScope = 0;
};

void tallyVector(const Vector& v, const VariableList& scope, Tally& t) {
  for (unsigned i = 0; i < v.getNumberOfSlots(); ++i) {
    const VectorSlot& s = v.slot(i);
    if (s.isValue) {
      ++t.values;
    } else {
      ++t.variables;
      if (std::find(scope.begin(), scope.end(), s.variable) == scope.end()) ++t.outOfScope;
    }
  }
  t.greatness += v.getNumberOfSlots();
}

// Walks the tree by its structure alone; scope holds the variables of the
// elements enclosing e.
void walk(const PicturObject* e, VariableList& scope, Tally& t) {
  ++t.objects;
  ++t.greatness;
  const std::string_view kind = e->classnameOf();
  if (kind == "Point") {
    const Point* p = static_cast<const Point*>(e);
    ++t.points;
    tallyVector(p->getPosition(), scope, t);
    tallyVector(p->getColor(), scope, t);
  } else if (kind == "Conc") {
    ++t.conc;
    walk(e->getNext(true), scope, t);
    walk(e->getNext(false), scope, t);
  } else {
    const ListObject* l = static_cast<const ListObject*>(e);
    ++(kind == "Area" ? t.areas : t.functions);
    for (const Vector* v : *l->getVectorList()) {
      ++t.listVectors;
      tallyVector(*v, scope, t);
    }
    scope.push_back(l->definedVariablePointer());
    walk(e->getNext(true), scope, t);
    scope.pop_back();
  }
}

// Counts by the interface agree with the walk, and every variable slot
// refers to an enclosing element's variable.
void expectSound(const PicturObject* root, const std::string& what) {
  SCOPED_TRACE(what);
  Tally t;
  VariableList scope;
  walk(root, scope, t);
  EXPECT_EQ(t.outOfScope, 0u);
  EXPECT_EQ(root->getNumberOfObjects(), t.objects);
  EXPECT_EQ(root->getNumberOfConc(), t.conc);
  EXPECT_EQ(root->getNumberOfPoints(), t.points);
  EXPECT_EQ(root->getNumberOfObjectPoints(), 2 * t.conc);
  EXPECT_EQ(root->getNumberOfArea(), t.areas);
  EXPECT_EQ(root->getNumberOfFunctions(), t.functions);
  EXPECT_EQ(root->getNumberOfMovePoints(), t.areas + t.functions);
  EXPECT_EQ(root->getNumberOfListVectors(), t.listVectors);
  EXPECT_EQ(root->getNumberOfValue(), t.values);
  EXPECT_EQ(root->getNumberOfVariable(), t.variables);
  EXPECT_EQ(root->getGreatness(), t.greatness);
  for (unsigned n = 1; n <= t.variables; ++n) EXPECT_NE(root->getVariable(n), nullptr) << n;
  for (unsigned n = 1; n <= t.listVectors; ++n) {
    EXPECT_NE(root->getListVectorFrom(n), nullptr) << n;
  }
  EXPECT_EQ(root->getListVectorFrom(t.listVectors + 1), nullptr);
}

// No slot of copy refers to a variable of source.
void expectSelfContained(const PicturObject* copy, const PicturObject* source) {
  for (unsigned m = 1; m <= source->getNumberOfMovePoints(); ++m) {
    EXPECT_FALSE(copy->isUsedVariable(source->getDefinedVariableFrom(m))) << m;
  }
}

constexpr unsigned kPrograms = 300;

}  // namespace

TEST(ListPropertyTest, TextFormReadsBackToTheSameText) {
  for (unsigned seed = 1; seed <= kPrograms; ++seed) {
    SCOPED_TRACE(seed);
    Program source(RandomProgram(seed).make());
    expectSound(source.get(), "generated");
    const std::string text = textOf(source.get());
    Program read = readProgram(text);
    ASSERT_TRUE(read) << text;
    EXPECT_EQ(textOf(read.get()), text);
    expectSound(read.get(), "read back");
    expectSelfContained(read.get(), source.get());
  }
}

TEST(ListPropertyTest, CopiesAreSelfContained) {
  for (unsigned seed = 1; seed <= kPrograms; ++seed) {
    SCOPED_TRACE(seed);
    Program source(RandomProgram(seed).make());
    const std::string text = textOf(source.get());
    Program copy(source->copy());
    EXPECT_EQ(textOf(copy.get()), text);
    expectSound(copy.get(), "copy");
    expectSelfContained(copy.get(), source.get());
    // Variable slots compare by identity, so a copy equals its source exactly
    // when it has none.
    EXPECT_EQ(copy->equalValue(source.get()), source->getNumberOfVariable() == 0) << text;

    for (unsigned n = 1; n <= source->getNumberOfObjectPoints(); ++n) {
      Program part(source->copy(n));
      if (!part) continue;
      expectSound(part.get(), "part " + std::to_string(n));
      expectSelfContained(part.get(), source.get());
    }
    EXPECT_EQ(textOf(source.get()), text) << "copying leaves the source as it was";
  }
}

// Edits through a temporary Function around the root, as the operators make
// them, keep the program sound.
TEST(ListPropertyTest, EditsKeepVariablesInScope) {
  for (unsigned seed = 1; seed <= kPrograms; ++seed) {
    SCOPED_TRACE(seed);
    RandomProgram maker(seed);
    Program wrapper(new Function(maker.make(), {}));
    for (int step = 0; step < 6; ++step) {
      const unsigned objects = wrapper->getNumberOfObjects();
      const unsigned objectPoints = wrapper->getNumberOfObjectPoints();
      const unsigned movePoints = wrapper->getNumberOfMovePoints();
      std::string what;
      switch (maker.uniform(0, 3)) {
        case 0:
          wrapper->removeObject(maker.uniform(0, static_cast<int>(objectPoints)));
          what = "removeObject";
          break;
        case 1:
          wrapper->removeElement(maker.uniform(0, static_cast<int>(movePoints) - 1));
          what = "removeElement";
          break;
        case 2: {
          const bool force = maker.uniform(0, 1) == 1;
          PicturObject* direct = wrapper->getNext(true);
          PicturObject* cut =
              wrapper->cutElement(maker.uniform(0, static_cast<int>(movePoints) - 1), force);
          if (cut &&
              wrapper->isUsedVariable(cut->getDefinedVariableFrom(cut->getNumberOfMovePoints()))) {
            // Only a forced cut of the direct sub-object may leave slots
            // referring to the cut element's variable; put it back.
            EXPECT_TRUE(force && cut == direct);
            wrapper->insertObject(cut);
          } else {
            delete cut;
          }
          what = "cutElement";
          break;
        }
        default: {
          Point* p = new Point();
          if (!wrapper->insertObjectInObject(maker.uniform(0, static_cast<int>(objects) - 1), p,
                                             maker.uniform(0, 1) == 1)) {
            delete p;
          }
          what = "insertObjectInObject";
        }
      }
      expectSound(wrapper.get(), what);
      if (::testing::Test::HasFailure()) return;
    }
  }
}
