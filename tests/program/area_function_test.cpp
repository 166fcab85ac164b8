// Area and Function: rendering passes, the value of a Function, time needs,
// list vector insertion by area/function number, comparing and copying.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "picture/PicturMatrix.h"
#include "tests/support/list_fixtures.h"
#include "tests/support/program_fixtures.h"

using namespace evopic::testsupport;

namespace {

// A point that, instead of drawing, records the value of a variable each time
// it is drawn: one entry per rendering pass of the elements around it.
class PassRecorder : public Point {
 public:
  PassRecorder(std::vector<double>* passes) : passes_(passes) {}
  void watch(const double* variable) { watched_ = variable; }
  void makeMatrix(PicturMatrix*) const override { passes_->push_back(*watched_); }
  void makeMatrixOfObject(PicturMatrix* picture, unsigned) const override { makeMatrix(picture); }

 private:
  std::vector<double>* passes_;
  const double* watched_ = nullptr;
};

// An UnderArea read from a text such as "(3)", which may leave it shorter.
UnderArea* readRange(const std::string& text) {
  UnderArea* v = new UnderArea();
  std::istringstream in(text);
  VariableList none;
  EXPECT_TRUE(v->restore(in, none)) << text;
  return v;
}

UnderArea* rangeOf(double* first, double* second) {
  UnderArea* v = new UnderArea();
  v->setValueToVariable(1, first);
  v->setValueToVariable(1, second);  // the remaining value slot is now slot 2
  return v;
}

}  // namespace

TEST(AreaTest, RenderingPasses) {
  double low = -2.7, high = 1.9;
  struct Case {
    const char* name;
    std::vector<Vector*> ranges;
    std::vector<double> passes;
  };
  std::vector<double> thousand;
  for (int i = 0; i < 1000; ++i) thousand.push_back(i);
  std::vector<Case> cases = {
      {"ascending", {range(1, 3)}, {1, 2, 3}},
      {"bounds in either order", {range(3, 1)}, {1, 2, 3}},
      {"bounds read through variables, truncated", {rangeOf(&low, &high)}, {-2, -1, 0, 1}},
      {"1000 numbers", {range(0, 999)}, thousand},
      {"1001 numbers: once, at slot 2", {range(0, 1000)}, {1000}},
      {"1001 numbers reversed", {range(1000, 0)}, {0}},
      {"span overflows", {range(INT32_MIN, 5)}, {5}},
      {"ranges one after the other", {range(1, 2), range(5, 5), range(2, 1)}, {1, 2, 5, 1, 2}},
      {"no ranges", {}, {}},
      {"ending at the largest integer",
       {range(INT32_MAX, INT32_MAX - 2)},
       {INT32_MAX - 2.0, INT32_MAX - 1.0, INT32_MAX}},
      {"missing slot 2 reads 0", {readRange("(3)")}, {0, 1, 2, 3}},
  };
  for (Case& c : cases) {
    std::vector<double> passes;
    auto* recorder = new PassRecorder(&passes);
    Area* a = new Area(recorder, c.ranges);
    recorder->watch(a->definedVariablePointer());
    Program owner(a);
    a->makeMatrix(nullptr);
    EXPECT_EQ(passes, c.passes) << c.name;
    passes.clear();
    a->makeMatrixOfObject(nullptr, 0);
    EXPECT_EQ(passes, c.passes) << c.name << " (part)";
    if (!c.passes.empty()) {
      EXPECT_EQ(*a->definedVariablePointer(), c.passes.back()) << c.name;
    }
  }
}

TEST(FunctionTest, Value) {
  struct Case {
    std::vector<Vector*> terms;
    double expected;
  } cases[] = {
      {{}, 0},
      {{term(5, 0, 2)}, 0},
      {{term(5, -2, 2)}, 0},
      {{term(3, 4, 1)}, 12},
      {{term(3, 4, 1), term(2, 1, 7)}, 14},
      // exp(log(b) * e) is not a power function: 5 and 7 come out just below.
      {{term(1, 5, 1)}, 4.999999999999999},
      {{term(1, 7, 1)}, 6.999999999999999},
      {{term(1, 6, 1)}, 6},
      {{term(5, 1, 3)}, 5},
  };
  for (const Case& c : cases) {
    Program f(new Function(point(0, 0), c.terms));
    f->getTimeNeed(0);  // sets the variable as rendering does
    EXPECT_EQ(*variableOf(f.get()), c.expected) << textOf(f.get());
  }
  Program f(function(point(0, 0), {term(2, 3, 2)}));
  EXPECT_NEAR(static_cast<Function*>(f.get())->computeValue(), 18, 1e-12);
}

TEST(FunctionTest, MissingExponentReadsZero) {
  Program f = readProgram("fun(x1,{(2,3)},p((0,0),(0,0,0)))");
  ASSERT_TRUE(f);
  EXPECT_EQ(static_cast<Function*>(f.get())->computeValue(), 2.0);
}

TEST(FunctionTest, SetsItsVariableBeforeDrawingOnce) {
  std::vector<double> passes;
  auto* recorder = new PassRecorder(&passes);
  Program f(function(recorder, {term(3, 4, 1)}));
  recorder->watch(variableOf(f.get()));
  f->makeMatrix(nullptr);
  f->makeMatrixOfObject(nullptr, 0);
  EXPECT_EQ(passes, std::vector<double>({12, 12}));
}

TEST(ListObjectTimeNeedTest, Limits) {
  struct Case {
    const char* text;
    unsigned limit;
    unsigned expected;
  } cases[] = {
      // A point costs 6; an Area 1 plus its sub-object once per number.
      {"for(x1,{(1,3)},p((0,0),(0,0,0)))", 100, 19},
      {"for(x1,{(3,1)},p((0,0),(0,0,0)))", 100, 19},
      {"for(x1,{(1,3)},p((0,0),(0,0,0)))", 10, 13},  // first total above the limit
      {"for(x1,{(1,3)},p((0,0),(0,0,0)))", 0, 7},
      {"for(x1,_,p((0,0),(0,0,0)))", 0, 1},
      {"for(x1,{(0,1000000)},p((0,0),(0,0,0)))", 100, 103},  // no cap of 1000
      {"for(x1,{(2147483646,2147483647)},p((0,0),(0,0,0)))", 1000, 13},
      // The inner bound follows the outer variable: 1 + sum of (1 + 6i), i = 1..3.
      {"for(x1,{(1,3)},for(x2,{(1,x1)},p((0,0),(0,0,0))))", 1000, 40},
      // A Function costs its sub-object + 3 per term + 1, whatever the limit.
      {"fun(x1,{(1,1,1),(2,2,2)},p((0,0),(0,0,0)))", 0, 13},
      // ... and sets its variable first: 6 * 1^1 = 6 passes below it.
      {"fun(x1,{(6,1,1)},for(x2,{(1,x1)},p((0,0),(0,0,0))))", 1000, 41},
  };
  for (const Case& c : cases) {
    Program p = readProgram(c.text);
    ASSERT_TRUE(p) << c.text;
    EXPECT_EQ(p->getTimeNeed(c.limit), c.expected) << c.text << " limit " << c.limit;
  }
}

TEST(ListObjectTest, InsertListVectorAtPostOrderNumber) {
  // Area numbers in post-order: x2 is 1, x4 is 2, x1 is 3; the Function x3 is 1.
  const char* source =
      "for(x1,_,conc(for(x2,_,p((0,0),(0,0,0))),fun(x3,_,for(x4,_,p((0,0),(0,0,0))))))";
  struct Case {
    bool isArea;
    unsigned number;
    const char* expected;  // null: refused
  } cases[] = {
      {true, 1,
       "for(x1,_,conc(for(x2,{(0,0)},p((0,0),(0,0,0))),fun(x3,_,for(x4,_,p((0,0),(0,0,0))))))"},
      {true, 2,
       "for(x1,_,conc(for(x2,_,p((0,0),(0,0,0))),fun(x3,_,for(x4,{(0,0)},p((0,0),(0,0,0))))))"},
      {true, 3,
       "for(x1,{(0,0)},conc(for(x2,_,p((0,0),(0,0,0))),fun(x3,_,for(x4,_,p((0,0),(0,0,0))))))"},
      {true, 4, nullptr},
      {true, 0, nullptr},
      {false, 1,
       "for(x1,_,conc(for(x2,_,p((0,0),(0,0,0))),fun(x3,{(0,0,0)},for(x4,_,p((0,0),(0,0,0))))))"},
      {false, 2, nullptr},
      {false, 0, nullptr},
  };
  for (const Case& c : cases) {
    Program p = readProgram(source);
    ASSERT_TRUE(p);
    bool done;
    if (c.isArea) {
      auto* v = new UnderArea();
      done = p->insertAreaVector(c.number, v);
      if (!done) delete v;
    } else {
      auto* v = new UnderFunction();
      done = p->insertFunctionVector(c.number, v);
      if (!done) delete v;
    }
    EXPECT_EQ(done, c.expected != nullptr) << c.isArea << " " << c.number;
    EXPECT_EQ(textOf(p.get()), c.expected ? c.expected : source) << c.isArea << " " << c.number;
  }

  Program f(function(point(0, 0)));
  auto* v = new UnderArea();
  EXPECT_FALSE(f->insertAreaVector(1, v));
  delete v;
}

TEST(ListObjectTest, EqualValueComparesListVectorsAsSets) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"for(x1,{(1,2),(3,4)},p((1,1),(0,0,0)))", "for(x1,{(3,4),(1,2)},p((1,1),(0,0,0)))", true},
      {"for(x1,{(1,2),(1,2),(3,4)},p((1,1),(0,0,0)))", "for(x1,{(3,4),(1,2)},p((1,1),(0,0,0)))",
       true},
      {"for(x1,{(1,2)},p((1,1),(0,0,0)))", "for(x1,{(3,4),(1,2)},p((1,1),(0,0,0)))", false},
      {"for(x1,_,p((1,1),(0,0,0)))", "for(x1,{(1,2)},p((1,1),(0,0,0)))", false},
      {"for(x1,_,p((1,1),(0,0,0)))", "for(x1,_,p((1,1),(0,0,0)))", true},
      {"for(x1,_,p((1,1),(0,0,0)))", "for(x1,_,p((1,2),(0,0,0)))", false},
      {"for(x1,_,p((1,1),(0,0,0)))", "fun(x1,_,p((1,1),(0,0,0)))", false},
      {"fun(x1,{(1,2,3)},p((1,1),(0,0,0)))", "fun(x1,{(1,2,3)},p((1,1),(0,0,0)))", true},
      {"fun(x1,{(1,2,3)},p((1,1),(0,0,0)))", "fun(x1,{(1,2,4)},p((1,1),(0,0,0)))", false},
  };
  for (const Case& c : cases) {
    Program a = readProgram(c.a), b = readProgram(c.b);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->equalValue(b.get()), c.equal) << c.a << " vs " << c.b;
    EXPECT_EQ(b->equalValue(a.get()), c.equal) << c.b << " vs " << c.a;
  }
}

TEST(ListObjectTest, AssignmentTakesTheOtherListVectors) {
  Program a = readProgram("for(x1,{(1,2)},p((1,1),(0,0,0)))");
  Program b = readProgram("for(x1,{(5,6),(7,8)},p((2,2),(0,0,0)))");
  Program f = readProgram("fun(x1,{(1,2,3)},p((1,1),(0,0,0)))");
  // (An element's own copy assignment hides the pointer form; reach it
  // through the interface, as the run would.)
  auto assign = [](PicturObject* to, const PicturObject* from) {
    static_cast<GraphicObject&>(*to) = from;
  };
  assign(a.get(), b.get());
  EXPECT_EQ(textOf(a.get()), "for(x1,{(5,6),(7,8)},p((1,1),(0,0,0)))");
  EXPECT_NE(a->getListVectorFrom(1), b->getListVectorFrom(1));
  assign(a.get(), f.get());  // another kind: nothing happens
  assign(a.get(), a.get());
  EXPECT_EQ(textOf(a.get()), "for(x1,{(5,6),(7,8)},p((1,1),(0,0,0)))");
  assign(f.get(), b.get());
  EXPECT_EQ(textOf(f.get()), "fun(x1,{(1,2,3)},p((1,1),(0,0,0)))");
}

// Drawing into a real picture: the points decide the cells.
TEST(ListObjectTest, DrawsIntoAPicture) {
  const uint32_t size[4] = {12, 12, 1, 1};
  const unsigned limits[3] = {256, 256, 256};
  struct Case {
    const char* text;
    std::vector<std::pair<uint32_t, uint32_t>> filled;
  } cases[] = {
      {"for(x1,{(0,3)},conc(p((x1,5),(255,0,0)),p((3,4),(0,0,255))))",
       {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {3, 4}}},
      // 5 comes out just below and truncates to 4.
      {"fun(x1,{(1,5,1)},p((x1,x1),(1,1,1)))", {{4, 4}}},
      {"fun(x1,{(1,6,1)},p((x1,x1),(1,1,1)))", {{6, 6}}},
      {"for(x1,{(0,1)},for(x2,{(x1,2)},p((x1,x2),(1,1,1))))",
       {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}}},
  };
  for (const Case& c : cases) {
    Program p = readProgram(c.text);
    ASSERT_TRUE(p) << c.text;
    PicturMatrix picture(size, 3, limits);
    p->makeMatrix(&picture);
    std::vector<std::pair<uint32_t, uint32_t>> got;
    for (uint32_t row = 0; row < size[0]; ++row) {
      for (uint32_t column = 0; column < size[1]; ++column) {
        const uint32_t at[4] = {row, column, 0, 0};
        if (picture.isFilled(at)) got.push_back({row, column});
      }
    }
    std::sort(got.begin(), got.end());
    auto want = c.filled;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << c.text;
  }
}

// Leaving out the drawings that later ones cover changes nothing in the
// picture: random programs with loops and functions, few and many links to
// variables, drawn both ways.
TEST(AreaTest, DrawingOnlyTheLastOfRepeatedDrawingsEndsTheSame) {
  std::mt19937 rng(77);
  for (unsigned linkOneIn : {2u, 4u, 16u}) {
    evopic::testsupport::ScopedProgramBuilder builder(rng, linkOneIn);
    for (int i = 0; i < 300; ++i) {
      Program program(builder.build(1 + rng() % 60));
      const auto all = evopic::testsupport::makeCanvas(64, 64);
      const auto last = evopic::testsupport::makeCanvas(64, 64);
      program->makeMatrix(all.get());
      program->makeMatrixLast(last.get(), true);
      ASSERT_EQ(evopic::testsupport::drawnCells(*last), evopic::testsupport::drawnCells(*all))
          << textOf(program.get());
    }
  }
}
