// ListObject behaviour shared by Area and Function: counts, the numberings
// through the element, scope lists and the structural edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/list_fixtures.h"

using namespace evopic::testsupport;

namespace {

Program mustRead(const std::string& text) {
  Program p = readProgram(text);
  EXPECT_TRUE(p) << text;
  return p;
}

struct Counts {
  unsigned value, variable, listVectors, movePoints, objects, conc, points, objectPoints, functions,
      areas, greatness;
};

Counts countsOf(const PicturObject& e) {
  return {e.getNumberOfValue(),
          e.getNumberOfVariable(),
          e.getNumberOfListVectors(),
          e.getNumberOfMovePoints(),
          e.getNumberOfObjects(),
          e.getNumberOfConc(),
          e.getNumberOfPoints(),
          e.getNumberOfObjectPoints(),
          e.getNumberOfFunctions(),
          e.getNumberOfArea(),
          e.getGreatness()};
}

}  // namespace

TEST(ListObjectTest, Counts) {
  struct Case {
    const char* text;
    Counts expected;
  } cases[] = {
      // A bare point has 5 values and greatness 6; the function adds itself.
      {"fun(x1,_,p((0,0),(0,0,0)))", {5, 0, 0, 1, 2, 0, 1, 0, 1, 0, 7}},
      {"for(x1,{(1,2),(3,4)},conc(p((0,0),(0,0,0)),p((x1,0),(0,0,0))))",
       {13, 1, 2, 1, 4, 1, 2, 2, 0, 1, 18}},
      {"fun(x1,{(1,2,3)},for(x2,{(0,x1)},fun(x3,_,p((x2,x3),(0,0,0)))))",
       {7, 3, 2, 3, 4, 0, 1, 0, 2, 1, 14}},
  };
  for (const Case& c : cases) {
    Program p = mustRead(c.text);
    const Counts got = countsOf(*p);
    const Counts& want = c.expected;
    EXPECT_EQ(std::vector<unsigned>({got.value, got.variable, got.listVectors, got.movePoints,
                                     got.objects, got.conc, got.points, got.objectPoints,
                                     got.functions, got.areas, got.greatness}),
              std::vector<unsigned>({want.value, want.variable, want.listVectors, want.movePoints,
                                     want.objects, want.conc, want.points, want.objectPoints,
                                     want.functions, want.areas, want.greatness}))
        << c.text;
  }
}

TEST(ListObjectTest, ElementWithoutSubObject) {
  Area empty;
  EXPECT_EQ(empty.getNumberOfMovePoints(), 0u);
  EXPECT_FALSE(empty.hasUnderAllObjects());
  // With no sub-object the element's own move point number is 0.
  EXPECT_EQ(empty.getDefinedVariableFrom(0), empty.definedVariablePointer());
  EXPECT_EQ(empty.getDefinedVariableFrom(1), nullptr);
  empty.deleteObject();  // nothing below it
  EXPECT_EQ(empty.getNext(true), nullptr);
}

// Values run through the sub-object first, then the own list vectors in
// order; the first list vector here has a variable slot in the middle.
TEST(ListObjectTest, ValueAndVariableNumbers) {
  double outer = 0;
  Point* sub = new Point(Position(1), Color(2));
  for (unsigned n = 1; n <= 3; ++n) sub->setValueToValue(n, 10 + n);
  UnderFunction* first = term(21, 22, 23);
  first->setValueToVariable(2, &outer);
  Program f(function(sub, {first, term(31, 32, 33)}));

  const int expected[] = {0, 11, 12, 13, 21, 23, 31, 32, 33, 0};
  for (unsigned n = 0; n < std::size(expected); ++n) EXPECT_EQ(f->getValue(n), expected[n]) << n;
  EXPECT_EQ(f->getVariable(1), &outer);
  EXPECT_EQ(f->getVariable(2), nullptr);

  EXPECT_FALSE(f->setValueToValue(9, 1));
  EXPECT_FALSE(f->changeValueAbout(9, 1));
  EXPECT_FALSE(f->setValueToVariable(9, &outer));
  EXPECT_TRUE(f->setValueToValue(5, 99));  // slot 3 of the first vector
  EXPECT_EQ(first->getValue(2), 99);
  EXPECT_TRUE(f->changeValueAbout(6, -1));
  EXPECT_EQ(f->getValue(6), 30);

  double other = 0;
  EXPECT_TRUE(f->setValueToVariable(8, &other));  // slot 3 of the second vector
  EXPECT_EQ(f->getNumberOfVariable(), 2u);
  EXPECT_EQ(f->getVariable(2), &other);
  EXPECT_TRUE(f->setVariableToVariable(2, &outer));
  EXPECT_EQ(f->getVariable(2), &outer);
  EXPECT_FALSE(f->setVariableToVariable(3, &outer));
  EXPECT_EQ(f->setVariableToVariable(&outer, &other), 2u);
  EXPECT_TRUE(f->setVariableToValue(1, 7));
  EXPECT_EQ(f->getValue(5), 7);
  EXPECT_FALSE(f->setVariableToValue(2, 7));
}

TEST(ListObjectTest, ListVectorNumbersPutTheOwnVectorsLast) {
  Program f = mustRead("fun(x1,{(1,1,1),(2,2,2)},for(x2,{(3,3)},p((0,0),(0,0,0))))");
  const Vector* inner = f->getNext(true)->getListVectorFrom(1);
  EXPECT_EQ(f->getListVectorFrom(1), inner);
  EXPECT_EQ(f->getListVectorFrom(2)->getValue(1), 1);
  EXPECT_EQ(f->getListVectorFrom(3)->getValue(1), 2);
  EXPECT_EQ(f->getListVectorFrom(4), nullptr);
  EXPECT_EQ(f->getListVectorFrom(0), nullptr);

  EXPECT_FALSE(f->removeListVector(4));
  EXPECT_TRUE(f->removeListVector(3));
  EXPECT_TRUE(f->removeListVector(1));
  EXPECT_EQ(textOf(f.get()), "fun(x1,{(1,1,1)},for(x2,_,p((0,0),(0,0,0))))");
}

TEST(ListObjectTest, MovePointsAndObjectNumbers) {
  // Move points in post-order: the Area is 1, the Function 2.
  Program f = mustRead("fun(x1,_,conc(for(x2,_,p((1,0),(0,0,0))),p((2,0),(0,0,0))))");
  PicturObject* conc = f->getNext(true);
  PicturObject* a = conc->getNext(true);
  EXPECT_EQ(f->getDefinedVariableFrom(1), variableOf(a));
  EXPECT_EQ(f->getDefinedVariableFrom(2), variableOf(f.get()));
  EXPECT_EQ(f->getDefinedVariableFrom(0), nullptr);
  EXPECT_EQ(f->getDefinedVariableFrom(3), nullptr);

  EXPECT_EQ(f->movePointToObjectPoint(1), 2u);
  EXPECT_EQ(f->movePointToObjectPoint(2), 5u);
  EXPECT_EQ(f->getObjectFrom(2), a);
  EXPECT_EQ(f->getObjectFrom(4), conc);  // the sub-object is its own count
  EXPECT_EQ(f->getObjectFrom(1), a->getNext(true));
  EXPECT_EQ(f->getObjectFrom(0), nullptr);
}

// Scope lists of a Function around an Area around a Point. The point's
// position refers to the Area's variable, its colour to the Function's.
TEST(ListObjectTest, ScopeListsUseTheStrictComparison) {
  Program f = mustRead("fun(x1,{(1,1,1)},for(x2,{(1,2)},p((x2,3),(x1,4,5))))");
  double* fv = variableOf(f.get());
  double* av = variableOf(f->getNext(true));
  const VariableList both{av, fv}, outer{fv}, none{};
  struct Case {
    const char* what;
    unsigned n;
    const VariableList& expected;
  } cases[] = {
      // values: point 1..3, the Area's range 4..5, the Function's term 6..8
      {"value", 0, both},    {"value", 2, both},    {"value", 3, outer}, {"value", 4, outer},
      {"value", 5, none},    {"value", 6, none},    {"value", 9, none},  {"variable", 0, both},
      {"variable", 1, both}, {"variable", 2, none}, {"move", 0, outer},  {"move", 1, none},
      {"move", 2, none},
  };
  for (const Case& c : cases) {
    const std::string what = c.what;
    const VariableList got = what == "value"      ? f->getAllDefinedVariableOverValue(c.n)
                             : what == "variable" ? f->getAllDefinedVariableOverVariable(c.n)
                                                  : f->getAllDefinedVariableOver(c.n);
    EXPECT_EQ(got, c.expected) << what << " " << c.n;
  }
}

TEST(ListObjectTest, VariableUseAndDeletability) {
  Program f = mustRead("fun(x1,_,conc(for(x2,{(0,x1)},p((1,0),(0,0,0))),p((x1,0),(0,0,0))))");
  PicturObject* a = f->getNext(true)->getNext(true);
  double* fv = variableOf(f.get());
  EXPECT_TRUE(a->isUsedVariableInElement(fv));
  EXPECT_FALSE(f->isUsedVariableInElement(fv));
  EXPECT_TRUE(f->isUsedVariable(fv));
  EXPECT_FALSE(f->isDeletableElement());
  EXPECT_TRUE(a->isDeletableElement());
}

TEST(ListObjectTest, InsertAndOverwriteAtTheSubObject) {
  for (bool elementFirst : {true, false}) {
    Point* old = point(1, 1);
    Point* added = point(4, 4);
    Program a(area(old, {range(0, 1)}));
    EXPECT_FALSE(a->insertObjectInObject(0, added, elementFirst));
    EXPECT_FALSE(a->insertObjectInObject(2, added, elementFirst));
    ASSERT_TRUE(a->insertObjectInObject(1, added, elementFirst));
    PicturObject* conc = a->getNext(true);
    EXPECT_EQ(conc->classnameOf(), "Conc");
    EXPECT_EQ(conc->getNext(true), elementFirst ? added : old);
    EXPECT_EQ(conc->getNext(false), elementFirst ? old : added);
  }

  Program a(area(point(1, 1)));
  Program kept(a->getNext(true));
  Point* replacement = point(2, 2);
  Point* stray = point(9, 9);
  EXPECT_FALSE(a->overwriteObjectWithObject(2, stray));
  delete stray;
  ASSERT_TRUE(a->overwriteObjectWithObject(1, replacement));
  EXPECT_EQ(a->getNext(true), replacement);
}

// The Conc directly above a removed part goes; when that Conc is the
// sub-object, the element puts the remaining child in its place.
TEST(ListObjectTest, RemoveObjectRepairsTheSubObject) {
  const char* source = "fun(x1,_,conc(conc(p((1,0),(0,0,0)),p((2,0),(0,0,0))),p((3,0),(0,0,0))))";
  struct Case {
    unsigned objectPoint;
    const char* expected;  // null: refused, tree unchanged
  } cases[] = {
      {1, "fun(x1,_,conc(p((2,0),(0,0,0)),p((3,0),(0,0,0))))"},
      // The left child's last object point is sent to the right child.
      {2, nullptr},
      {3, "fun(x1,_,p((3,0),(0,0,0)))"},
      {4, "fun(x1,_,conc(p((1,0),(0,0,0)),p((2,0),(0,0,0))))"},
      {5, nullptr},
      {0, nullptr},
  };
  for (const Case& c : cases) {
    Program f = mustRead(source);
    EXPECT_EQ(f->removeObject(c.objectPoint), c.expected != nullptr) << c.objectPoint;
    EXPECT_EQ(textOf(f.get()), c.expected ? c.expected : source) << c.objectPoint;
  }
}

TEST(ListObjectTest, CutElementHonoursForceOnlyForTheDirectSubObject) {
  struct Case {
    const char* text;
    unsigned movePoint;
    bool force;
    const char* expected;  // text after the cut; null: nothing cut
  } cases[] = {
      // The Area's point uses its variable: cut only when forced and direct.
      {"fun(x1,_,for(x2,_,p((x2,0),(0,0,0))))", 1, false, nullptr},
      {"fun(x1,_,conc(for(x2,_,p((x2,0),(0,0,0))),p((1,1),(1,1,1))))", 1, true, nullptr},
      {"fun(x1,_,for(x2,_,for(x3,_,p((x3,0),(0,0,0)))))", 1, true, nullptr},
      // Deletable elements are cut wherever they are.
      {"fun(x1,_,for(x2,{(1,2)},p((x1,0),(0,0,0))))", 1, false, "fun(x1,_,p((x1,0),(0,0,0)))"},
      {"fun(x1,_,conc(for(x2,_,p((1,0),(0,0,0))),p((2,2),(0,0,0))))", 1, false,
       "fun(x1,_,conc(p((1,0),(0,0,0)),p((2,2),(0,0,0))))"},
      {"fun(x1,_,for(x2,_,for(x3,_,p((x2,0),(0,0,0)))))", 1, false,
       "fun(x1,_,for(x2,_,p((x2,0),(0,0,0))))"},
      // 0 and numbers beyond the sub-object's move points name nothing.
      {"fun(x1,_,for(x2,_,p((1,0),(0,0,0))))", 0, true, nullptr},
      {"fun(x1,_,p((1,0),(0,0,0)))", 0, true, nullptr},
      {"fun(x1,_,for(x2,_,p((1,0),(0,0,0))))", 2, true, nullptr},
  };
  for (const Case& c : cases) {
    Program f = mustRead(c.text);
    PicturObject* cut = f->cutElement(c.movePoint, c.force);
    EXPECT_EQ(cut != nullptr, c.expected != nullptr) << c.text;
    if (cut) {
      EXPECT_EQ(cut->classnameOf(), "Area");
      EXPECT_EQ(f->getObjectFrom(cut->getNumberOfObjects() - 1), cut->getNext(true))
          << "the cut element still points at its former sub-object, now in its place";
      delete cut;
    }
    EXPECT_EQ(textOf(f.get()), c.expected ? c.expected : c.text) << c.text;
  }

  // Forced on the direct sub-object: the point is left referring to the cut
  // Area's variable, which the caller now holds.
  Program f = mustRead("fun(x1,_,for(x2,_,p((x2,0),(0,0,0))))");
  PicturObject* cut = f->cutElement(1, true);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(f->getNext(true)->getVariable(1), variableOf(cut));
  delete cut;
}

TEST(ListObjectTest, RemoveElementKeepsItsSubObject) {
  Program f = mustRead("fun(x1,_,conc(for(x2,{(1,2)},p((1,0),(0,0,0))),p((2,2),(0,0,0))))");
  EXPECT_FALSE(f->removeElement(0));
  EXPECT_FALSE(f->removeElement(2));  // the Function itself
  EXPECT_TRUE(f->removeElement(1));
  EXPECT_EQ(textOf(f.get()), "fun(x1,_,conc(p((1,0),(0,0,0)),p((2,2),(0,0,0))))");
}

TEST(ListObjectTest, DeleteObjectReleasesEverythingBelow) {
  Program f =
      mustRead("fun(x1,{(1,1,1)},conc(for(x2,{(0,1)},p((x2,0),(0,0,0))),p((1,1),(0,0,0))))");
  f->deleteObject();
  EXPECT_EQ(f->getNext(true), nullptr);
  EXPECT_FALSE(f->hasUnderAllObjects());
  EXPECT_EQ(f->getNumberOfObjects(), 1u);
}

// copy(n) wraps the part in copies of the elements around it, whose variables
// the copied part, and the inner copies' own vectors, then refer to.
TEST(ListObjectTest, CopyOfAPartKeepsItsEnclosingElements) {
  Program source =
      mustRead("for(x1,{(0,3)},fun(x2,{(x1,2,3)},conc(p((x1,x2),(0,0,0)),p((2,2),(x2,0,0)))))");
  struct Case {
    unsigned objectPoint;
    const char* expected;  // null: names nothing
  } cases[] = {
      {1, "for(x1,{(0,3)},fun(x2,{(x1,2,3)},p((x1,x2),(0,0,0))))"},
      {0, nullptr},
      // From the sub-object's count of object points on, the whole element.
      {2, "for(x1,{(0,3)},fun(x2,{(x1,2,3)},conc(p((x1,x2),(0,0,0)),p((2,2),(x2,0,0)))))"},
      {3, "for(x1,{(0,3)},fun(x2,{(x1,2,3)},conc(p((x1,x2),(0,0,0)),p((2,2),(x2,0,0)))))"},
  };
  for (const Case& c : cases) {
    Program part(source->copy(c.objectPoint));
    EXPECT_EQ(part != nullptr, c.expected != nullptr) << c.objectPoint;
    if (!part) continue;
    EXPECT_EQ(textOf(part.get()), c.expected);
    // Every variable slot refers to a variable of the copy, none of the source.
    const VariableList own{variableOf(part.get()), variableOf(part->getNext(true))};
    for (unsigned n = 1; n <= part->getNumberOfVariable(); ++n) {
      EXPECT_NE(std::find(own.begin(), own.end(), part->getVariable(n)), own.end())
          << c.objectPoint << " variable " << n;
    }
  }
}

TEST(ListObjectTest, DeepCopySharesNoVariable) {
  Program source =
      mustRead("for(x1,{(0,3)},conc(p((x1,0),(0,0,0)),fun(x2,{(x1,1,1)},p((x2,x1),(0,0,0)))))");
  const std::string text = textOf(source.get());
  Program copy(source->copy());
  EXPECT_EQ(textOf(copy.get()), text);
  EXPECT_FALSE(copy->equalValue(source.get())) << "variables compare by identity";
  for (unsigned m = 1; m <= source->getNumberOfMovePoints(); ++m) {
    EXPECT_FALSE(copy->isUsedVariable(source->getDefinedVariableFrom(m))) << m;
    EXPECT_TRUE(copy->isUsedVariable(copy->getDefinedVariableFrom(m))) << m;
  }
}

TEST(ListObjectTest, CopyElementCopiesTheElementAlone) {
  Program source = mustRead("for(x1,_,fun(x2,{(x1,2,3)},p((x2,0),(0,0,0))))");
  const PicturObject* f = source->getNext(true);
  Program alone(source->copyElement(2));
  ASSERT_EQ(alone->classnameOf(), "Function");
  EXPECT_EQ(alone->getNext(true), nullptr);
  const auto* list = static_cast<const ListObject*>(alone.get())->getVectorList();
  ASSERT_EQ(list->size(), 1u);
  EXPECT_NE(list->front(), static_cast<const ListObject*>(f)->getVectorList()->front());
  EXPECT_EQ(list->front()->getVariable(1), variableOf(source.get()))
      << "copied slots refer to the same variables";
  EXPECT_NE(variableOf(alone.get()), variableOf(f));

  Program outer(source->copyElement(3));
  EXPECT_EQ(outer->classnameOf(), "Area");
  EXPECT_EQ(outer->getNext(true), nullptr);
  Program leaf(source->copyElement(1));
  EXPECT_EQ(leaf->classnameOf(), "Point");
}
