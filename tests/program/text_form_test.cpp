// The text form of whole programs: writing, reading back, and refusing texts
// that cannot be read.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

#include "tests/support/list_fixtures.h"

using evopic::testsupport::Program;
using evopic::testsupport::readProgram;
using evopic::testsupport::textOf;
using evopic::testsupport::variableOf;

namespace {

const char* const kReadable[] = {
    "for(x1,{(0,9)},conc(p((x1,5),(255,0,0)),p((3,4),(0,0,255))))",
    "for(x1,{(0,9)},for(x2,{(0,x1)},p((x1,x2),(9,9,9))))",
    "fun(x1,_,p((1,2),(0,0,0)))",
    "conc(p((1,2),(3,4,5)),p((6,7),(8,9,10)))",
    "p((0,0),(0,0,0))",
    "conc(for(x1,_,p((x1,0),(1,1,1))),"
    "for(x2,{(-1,-2),(3,4)},fun(x3,{(1,-2,3),(x2,2,-1)},p((x3,x2),(-5,0,x3)))))",
    // Vectors read back from shorter texts keep their fewer slots.
    "for(x1,{(5)},p((1),(1,2,3)))",
    "fun(x1,{(2,3)},p((0,0),(0,0,0)))",
};

// n nested elements, alternating for and fun, around one point; written as
// the program would write it.
std::string nested(unsigned n) {
  std::string text;
  for (unsigned i = 1; i <= n; ++i) {
    text += (i % 2 ? "for(x" : "fun(x") + std::to_string(i) + (i % 2 ? ",{(0,0)}," : ",_,");
  }
  text += "p((0,0),(0,0,0))";
  return text + std::string(n, ')');
}

// n Concs nested in their left child.
std::string nestedConc(unsigned n) {
  std::string text;
  for (unsigned i = 0; i < n; ++i) text += "conc(";
  text += "p((0,0),(0,0,0))";
  for (unsigned i = 0; i < n; ++i) text += ",p((1,1),(0,0,0)))";
  return text;
}

}  // namespace

TEST(TextFormTest, WriteReadWriteGivesTheSameText) {
  for (const char* text : kReadable) {
    Program p = readProgram(text);
    ASSERT_TRUE(p) << text;
    EXPECT_EQ(textOf(p.get()), text);
    EXPECT_EQ(textOf(p.get()), text) << "writing twice";
  }
}

TEST(TextFormTest, ReadsAndRewrites) {
  struct Case {
    const char* text;
    const char* written;
  } cases[] = {
      // Element numbers are handed out afresh, in pre-order.
      {"for(x7,_,p((x7,0),(1,1,1)))", "for(x1,_,p((x1,0),(1,1,1)))"},
      // Blanks are skipped everywhere, also inside numbers.
      {" for ( x 1 , { ( 0 , 9 ) } , p ( ( x1 , 1 2 ) , ( 3,4,5 ) ) ) ",
       "for(x1,{(0,9)},p((x1,12),(3,4,5)))"},
      {"\tfun(x1,_,\n p((1,2),(0,0,0)))", "fun(x1,_,p((1,2),(0,0,0)))"},
      // An entry that finds no variable leaves its slot a constant 0.
      {"for(x5,_,p((x4,0),(1,1,1)))", "for(x1,_,p((0,0),(1,1,1)))"},
      {"for(x1,_,p((x2,0),(1,1,1)))", "for(x1,_,p((0,0),(1,1,1)))"},
      // Only enclosing elements are in scope: not an element read earlier
      // beside it, and not the element's own list vectors.
      {"conc(for(x1,_,p((x1,1),(0,0,0))),p((x1,2),(0,0,0)))",
       "conc(for(x1,_,p((x1,1),(0,0,0))),p((0,2),(0,0,0)))"},
      {"for(x1,{(0,x1)},p((x1,0),(0,0,0)))", "for(x1,{(0,0)},p((x1,0),(0,0,0)))"},
      // Equal numbers: an entry finds the outermost variable read with it.
      {"for(x1,_,for(x1,_,p((x1,0),(0,0,0))))", "for(x1,_,for(x2,_,p((x1,0),(0,0,0))))"},
      // Extra entries are dropped, empty entries read 0.
      {"p((7),(1,2,3,4))", "p((7),(1,2,3))"},
      {"p((,),(0,0,0))", "p((0,0),(0,0,0))"},
      // Only the characters that tell the kinds apart are looked at.
      {"cxxx(p((1,2),(3,4,5)),p((6,7),(8,9,10)))", "conc(p((1,2),(3,4,5)),p((6,7),(8,9,10)))"},
      {"fo_[x1,_,pq(0,0),(0,0,0)))", "for(x1,_,p((0,0),(0,0,0)))"},
  };
  for (const auto& c : cases) {
    Program p = readProgram(c.text);
    ASSERT_TRUE(p) << c.text;
    EXPECT_EQ(textOf(p.get()), c.written) << c.text;
  }
}

TEST(TextFormTest, ReadingBuildsTheSharingOfVariables) {
  Program p = readProgram("for(x1,{(0,9)},conc(p((x1,5),(255,0,0)),p((3,4),(0,0,255))))");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->classnameOf(), "Area");
  EXPECT_EQ(*variableOf(p.get()), 1.0);
  const Vector* range = p->getListVectorFrom(1);
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->classnameOf(), "UnderArea");
  EXPECT_EQ(range->getValue(2), 9);
  EXPECT_EQ(p->getNumberOfVariable(), 1u);
  EXPECT_EQ(p->getVariable(1), variableOf(p.get()));
  EXPECT_EQ(p->getNext(true)->getNext(true)->getVariable(1), variableOf(p.get()));

  // Variables are found by their current value, here one the caller passes
  // in; the list is left as the caller passed it.
  double outer = 4;
  VariableList variables{&outer};
  std::istringstream in("for(x1,{(x4,9)},p((x4,x1),(0,0,0)))");
  Program q(PicturObject::restoreElementTyp(in));
  ASSERT_TRUE(q && q->restore(in, variables));
  EXPECT_EQ(variables, VariableList{&outer});
  EXPECT_EQ(q->getVariable(1), &outer);
  EXPECT_EQ(q->getVariable(2), variableOf(q.get()));
  EXPECT_EQ(q->getVariable(3), &outer);
}

TEST(TextFormTest, StoreCounterNumbersInPreOrder) {
  Program p = readProgram(
      "conc(for(x1,_,p((x1,0),(0,0,0))),for(x2,_,fun(x3,{(x2,1,1)},p((x2,x3),(0,0,0)))))");
  ASSERT_TRUE(p);
  std::ostringstream out;
  unsigned counter = 5;  // writing goes on from the caller's counter
  p->store(counter, out);
  EXPECT_EQ(out.str(),
            "conc(for(x6,_,p((x6,0),(0,0,0))),for(x7,_,fun(x8,{(x7,1,1)},p((x7,x8),(0,0,0)))))");
  EXPECT_EQ(counter, 8u);
  // Writing leaves every variable holding its element's number.
  EXPECT_EQ(*p->getDefinedVariableFrom(1), 6.0);
  EXPECT_EQ(*p->getDefinedVariableFrom(2), 8.0);
  EXPECT_EQ(*p->getDefinedVariableFrom(3), 7.0);
}

TEST(TextFormTest, ElementPrefixes) {
  using Kind = GraphicObject::Kind;
  struct Case {
    const char* text;
    const char* kind;  // null: no element
    Kind kindValue;
  } cases[] = {
      {"conc(", "Conc", Kind::kConc},
      {"p(", "Point", Kind::kPoint},
      {" fun(", "Function", Kind::kFunction},
      {"for(", "Area", Kind::kArea},
      {"fa(", nullptr, {}},
      {"q(", nullptr, {}},
      {"", nullptr, {}},
      {"co", nullptr, {}},
      {"f", nullptr, {}},
      {"fu", nullptr, {}},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    Program e(PicturObject::restoreElementTyp(in));
    if (c.kind) {
      ASSERT_TRUE(e) << c.text;
      EXPECT_EQ(e->classnameOf(), c.kind);
      EXPECT_EQ(e->kind(), c.kindValue);
      EXPECT_EQ(e->isConc(), c.kindValue == Kind::kConc);
      EXPECT_EQ(e->isListObject(), c.kindValue == Kind::kArea || c.kindValue == Kind::kFunction);
    } else {
      EXPECT_FALSE(e) << c.text;
    }
  }
}

TEST(TextFormTest, RefusesMalformedTexts) {
  const char* const cases[] = {
      "",
      "q((1,2),(3,4,5))",
      "conc(q((1,2),(3,4,5)),p((1,2),(3,4,5)))",
      "conc(p((1,2),(3,4,5)),q((1,2),(3,4,5)))",
      "fun(x1,_,q((1,2),(3,4,5)))",
      "fx(x1,_,p((0,0),(0,0,0)))",
      "for(x1,{[0,1]},p((0,0),(0,0,0)))",
      // Numbers too long for their type.
      "for(x99999999999,_,p((0,0),(0,0,0)))",
      "for(x1,{(99999999999,0)},p((0,0),(0,0,0)))",
      "p((0,-99999999999),(0,0,0))",
      "for(x1,_,p((x99999999999,0),(0,0,0)))",
  };
  for (const char* text : cases) EXPECT_FALSE(readProgram(text)) << text;
}

// Every unfinished text is refused: reading stops at the end of the text.
TEST(TextFormTest, RefusesEveryTruncatedText) {
  for (const char* text : kReadable) {
    const std::string full = text;
    for (size_t n = 0; n < full.size(); ++n) {
      EXPECT_FALSE(readProgram(full.substr(0, n))) << full.substr(0, n);
    }
  }
}

TEST(TextFormTest, NestingIsBounded) {
  // A program at the limit can still be walked whole: written, copied,
  // compared, measured and released.
  const std::string deepest = nested(kMaxTextDepth);
  for (const std::string& text : {deepest, nestedConc(kMaxTextDepth)}) {
    Program p = readProgram(text);
    ASSERT_TRUE(p);
    EXPECT_EQ(textOf(p.get()), text);
    EXPECT_GT(p->getTimeNeed(UINT32_MAX), kMaxTextDepth);
    if (text == deepest) continue;  // (a deep copy costs the square of the nesting)
    Program copy(p->copy());
    EXPECT_TRUE(copy->equalValue(p.get()));
  }
  EXPECT_FALSE(readProgram(nested(kMaxTextDepth + 1)));
  EXPECT_FALSE(readProgram(nestedConc(kMaxTextDepth + 1)));
  EXPECT_FALSE(readProgram("conc(" + nested(kMaxTextDepth) + ",p((0,0),(0,0,0)))"));
  // Refusals leave no depth behind.
  EXPECT_TRUE(readProgram(deepest));
}
