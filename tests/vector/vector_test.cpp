/*
 * Exercises the slot vectors Color, Position, UnderArea and UnderFunction through their public
 * calls. A slot holds either a whole number or a pointer to a double that the test owns. The calls
 * that read or change one slot take its number among the slots of the same kind, counted from 1,
 * so changing one slot's kind renumbers the later ones; the order of the set calls in these tests
 * depends on that. Many checks compare the text that textOf gets from store, because it shows the
 * order, kind and content of the slots at once.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <sstream>
#include <string>

#include "vector/Color.h"
#include "vector/Position.h"
#include "vector/UnderArea.h"
#include "vector/UnderFunction.h"

namespace {

// The counter only serves the call to store; its value afterwards is not looked at.
std::string textOf(const Vector& v) {
  std::ostringstream out;
  unsigned counter = 0;
  v.store(counter, out);
  return out.str();
}

// A position whose slot 1 refers to x and whose slot 2 holds 5.
struct MixedPosition {
  // x and y hold the same number, so the text of a vector cannot tell which of them a slot refers
  // to; tests have to compare the pointers.
  double x = 3.0;
  double y = 3.0;
  Position position;
  MixedPosition() {
    // Slot 2 is set first, while both slots are values and it is still value number 2. Once slot 1
    // is a variable, slot 2 is value number 1 and a call for number 2 would be refused.
    position.setValueToValue(2, 5);
    position.setValueToVariable(1, &x);
  }
};

TEST(Vector, NewVectorsCountTheirSlots) {
  struct Case {
    std::unique_ptr<Vector> v;
    unsigned slots;
  };
  // Without an argument the class decides the slot count; with one, the argument does.
  Case cases[] = {{std::make_unique<Color>(), 3},
                  {std::make_unique<Position>(), 2},
                  {std::make_unique<UnderFunction>(), 3},
                  {std::make_unique<Color>(6), 6},
                  {std::make_unique<Position>(1), 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.v->classnameOf()) + " of " + std::to_string(c.slots));
    EXPECT_EQ(c.v->getNumberOfValue(), c.slots);
    EXPECT_EQ(c.v->getNumberOfVariable(), 0u);
    EXPECT_EQ(c.v->getGreatness(), c.slots);
    EXPECT_EQ(c.v->getTimeNeed(), c.slots);
    // A new vector consists of value slots holding 0, numbered from 1.
    for (unsigned n = 1; n <= c.slots; ++n) EXPECT_EQ(c.v->getValue(n), 0);
  }
}

TEST(Vector, NumbersCountOnlySlotsOfTheirKind) {
  MixedPosition m;
  Position& p = m.position;
  EXPECT_EQ(p.getNumberOfValue(), 1u);
  EXPECT_EQ(p.getNumberOfVariable(), 1u);
  EXPECT_EQ(p.getValue(1), 5);
  // A number outside the range reads as 0, or as nullptr for variables, just as a slot that really
  // holds 0 would; callers that must tell them apart have to ask for the counts.
  EXPECT_EQ(p.getValue(0), 0);
  EXPECT_EQ(p.getValue(2), 0);
  EXPECT_EQ(p.getVariable(1), &m.x);
  EXPECT_EQ(p.getVariable(0), nullptr);
  EXPECT_EQ(p.getVariable(2), nullptr);

  // Value number 1 is slot 2.
  EXPECT_TRUE(p.setValueToValue(1, 9));
  EXPECT_EQ(textOf(p), "(x3,9)");
  // There is one slot of each kind here, so number 2 is past the end and number 0 before the
  // start. Each of these calls returns false, and the text checked after them shows that the
  // vector stays as it was.
  EXPECT_FALSE(p.setValueToValue(2, 1));
  EXPECT_FALSE(p.changeValueAbout(0, 1));
  EXPECT_FALSE(p.setVariableToVariable(2u, &m.y));
  EXPECT_FALSE(p.setVariableToValue(0, 1));
  EXPECT_FALSE(p.setValueToVariable(0, &m.y));
  EXPECT_EQ(textOf(p), "(x3,9)");
}

TEST(Vector, SlotsChangeKind) {
  MixedPosition m;
  Position& p = m.position;
  // The fixture leaves one value slot, slot 2, so value number 1 means that slot, and afterwards
  // both slots refer to x.
  ASSERT_TRUE(p.setValueToVariable(1, &m.x));
  EXPECT_EQ(p.getNumberOfValue(), 0u);
  EXPECT_EQ(p.getNumberOfVariable(), 2u);
  EXPECT_TRUE(p.isUsedVariable(&m.x));

  // Every slot referring to the old variable moves to the new one.
  EXPECT_EQ(p.setVariableToVariable(&m.x, &m.y), 2u);
  EXPECT_FALSE(p.isUsedVariable(&m.x));
  EXPECT_EQ(p.setVariableToVariable(&m.x, &m.y), 0u);

  // The unsigned number selects the overload that changes a single slot. The overload taking two
  // pointers replaces every match and returns how many it changed, 0 when there is none.
  EXPECT_TRUE(p.setVariableToVariable(2u, &m.x));
  EXPECT_EQ(p.getVariable(2), &m.x);

  // Back to a value slot; the variable itself is left alone.
  EXPECT_TRUE(p.setVariableToValue(1, 4));
  EXPECT_EQ(p.getValue(1), 4);
  // Slot 1 has stopped counting as a variable, so slot 2, until now variable number 2, answers to
  // number 1.
  EXPECT_EQ(p.getVariable(1), &m.x);
  EXPECT_EQ(m.x, 3.0);
  EXPECT_EQ(textOf(p), "(4,x3)");
}

TEST(Vector, ChangeValueAbout) {
  Color c;
  c.setValueToValue(2, 2);
  // The second argument is added to the value: 2 + -3 = -1. Number 4 is refused below because a
  // Color has three slots by default.
  EXPECT_TRUE(c.changeValueAbout(2, -3));
  EXPECT_EQ(c.getValue(2), -1);
  EXPECT_FALSE(c.changeValueAbout(4, 1));
  EXPECT_EQ(textOf(c), "(0,-1,0)");
}

// Constants are only ever written with whole numbers, so fractions reach a
// vector through variables: reading them truncates toward zero.
TEST(Vector, CopyValueTruncatesVariablesTowardZero) {
  struct Case {
    double variable;
    int expected;
  };
  // 1e12 does not fit an int and is expected to end at INT_MAX; -0.5 becomes 0, not -1.
  const Case cases[] = {{12.9, 12}, {-1.7, -1}, {-0.5, 0}, {1e12, INT_MAX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    double x = c.variable;
    Color color;
    color.setValueToValue(1, 7);
    // Value number 3 has to be written before slot 2 becomes a variable; after that only two value
    // slots are left.
    color.setValueToValue(3, -2);
    color.setValueToVariable(2, &x);
    // The caller owns the vector that copyValue returns, hence the unique_ptr. The variable slot
    // has become a constant in it, so it counts three values.
    std::unique_ptr<Color> values(color.copyValue());
    EXPECT_EQ(values->getNumberOfValue(), 3u);
    EXPECT_EQ(values->getValue(1), 7);
    EXPECT_EQ(values->getValue(2), c.expected);
    EXPECT_EQ(values->getValue(3), -2);
  }
}

TEST(Vector, EqualValueComparesConstantsAndVariableIdentity) {
  // Equal numbers in x and y make sure that only the identity of the variables can make px and py
  // differ.
  double x = 5.0, y = 5.0;
  Color a, b;
  for (unsigned n = 1; n <= 3; ++n) {
    a.setValueToValue(n, static_cast<int>(n));
    b.setValueToValue(n, static_cast<int>(n));
  }
  EXPECT_TRUE(a.equalValue(&b));
  b.changeValueAbout(3, 1);
  EXPECT_FALSE(a.equalValue(&b));

  // Same slots, different kinds of vector.
  Color c2(2);
  Position p2;
  EXPECT_FALSE(c2.equalValue(&p2));
  EXPECT_FALSE(p2.equalValue(&c2));

  Position px, py, px2, pv;
  px.setValueToVariable(1, &x);
  py.setValueToVariable(1, &y);
  px2.setValueToVariable(1, &x);
  // The constant 5 equals what x holds, yet a value slot never matches a variable slot.
  pv.setValueToValue(1, 5);
  EXPECT_FALSE(px.equalValue(&py));
  EXPECT_TRUE(px.equalValue(&px2));
  EXPECT_FALSE(px.equalValue(&pv));

  // Only this vector's slots are compared; a slot missing in the other one
  // counts as a variable slot without variable.
  Position one(1);
  // The result depends on which side is asked: one has a single slot, 0, which p2 matches, while
  // p2 has a second value slot that one lacks.
  EXPECT_TRUE(one.equalValue(&p2));
  EXPECT_FALSE(p2.equalValue(&one));
}

TEST(Vector, CopyDuplicatesConstantsAndSharesVariables) {
  double x = 1.0;
  for (unsigned slots : {3u, 6u}) {
    SCOPED_TRACE(slots);
    Color source(slots);
    source.setValueToValue(1, 4);
    source.setValueToVariable(2, &x);
    std::unique_ptr<Color> copy(source.copy());
    EXPECT_TRUE(copy->equalValue(&source));
    // Slot 2 is variable number 1, and the copy points to the same double, which therefore has to
    // outlive both vectors.
    EXPECT_EQ(copy->getVariable(1), &x);
    copy->setValueToValue(1, 8);
    EXPECT_EQ(source.getValue(1), 4);

    // Assignment takes the other's slot count, in both directions.
    Color other(9 - slots);
    // With 3 slots in the source the target starts with 6, and with 6 it starts with 3, so
    // assignment has to shrink once and grow once. The qualified name is needed because a derived
    // class's own assignment hides the one in Vector.
    other.Vector::operator=(&source);
    EXPECT_EQ(other.getNumberOfSlots(), slots);
    EXPECT_TRUE(other.equalValue(&source));
    EXPECT_TRUE(source.equalValue(&other));
  }
}

TEST(Vector, UnderAreaTimeNeedIsTheSpanOfItsRange) {
  struct Case {
    int first, second;
    unsigned expected;
  };
  // Both ends count and their order does not matter: 3..7 and 7..3 both give 5. INT_MIN..-1
  // differs by 2147483647, which still fits an int, and gives that plus one as an unsigned number.
  // In the rows where the difference is larger, the expected need is 1000000.
  const Case cases[] = {
      {3, 7, 5},
      {7, 3, 5},
      {0, 0, 1},
      {-3, 4, 8},
      {-2147483000, 1000, 1000000},
      {INT_MIN, INT_MAX, 1000000},
      {INT_MAX, -2, 1000000},
      {INT_MIN, -1, 2147483648u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.second));
    UnderArea range;
    range.setValueToValue(1, c.first);
    range.setValueToValue(2, c.second);
    EXPECT_EQ(range.getTimeNeed(), c.expected);
  }
}

TEST(Vector, UnderAreaTimeNeedReadsVariables) {
  double x = 10.9;
  UnderArea range;
  range.setValueToValue(1, 3);
  range.setValueToVariable(2, &x);
  // The upper end 10.9 counts as 10, and 3..10 holds eight numbers.
  EXPECT_EQ(range.getTimeNeed(), 8u);
}

TEST(Vector, StoreWritesWholeNumbersAndVariableValues) {
  double x = 12.7, negative = -7.9;
  Position p(4);
  p.setValueToValue(1, -7);
  p.setValueToValue(2, INT_MIN);
  // This turns slot 2 into a variable and replaces INT_MIN. Slot 3 thereby becomes value number 2,
  // so the next call, with the same number, changes slot 3.
  p.setValueToVariable(2, &x);
  p.setValueToVariable(2, &negative);
  // A variable is written as x and its whole part, but a negative one as x0: 12.7 gives x12 and
  // -7.9 gives x0. Without a variable, as checked next, only the x remains.
  EXPECT_EQ(textOf(p), "(-7,x12,x0,0)");
  p.setVariableToVariable(1u, nullptr);
  EXPECT_EQ(textOf(p), "(-7,x,x0,0)");
}

// A vector longer than the writer's buffer, with the widest numbers a slot
// holds and variables among them, reads as the plain spelling.
TEST(Vector, StoreWritesLongVectorsWhole) {
  // Both variables lie outside the range of an unsigned 32-bit number: three times 2^32 is
  // expected as 4294967295 and -1 as 0.
  double big = 4294967296.0 * 3, small = -1.0;
  const auto valueAt = [](unsigned i) {
    return i % 3 ? INT_MIN + static_cast<int>(i) : INT_MAX - static_cast<int>(i);
  };
  Position v(300);
  for (unsigned i = 1; i <= 300; ++i) v.setValueToValue(i, valueAt(i));
  // Slots are numbered among the slots of their kind: turned from the back,
  // the slots before i are all still values.
  for (unsigned i = 294; i >= 7; i -= 7) v.setValueToVariable(i, i % 2 ? &big : &small);
  std::ostringstream expected;
  expected << '(';
  for (unsigned i = 1; i <= 300; ++i) {
    if (i > 1) expected << ',';
    if (i % 7 == 0) {
      expected << 'x' << (i % 2 ? 4294967295u : 0u);
    } else {
      expected << valueAt(i);
    }
  }
  expected << ')';
  EXPECT_EQ(textOf(v), expected.str());
}

TEST(Vector, RestoreReadsEntries) {
  double one = 1.0, two = 2.9;
  struct Case {
    const char* text;
    unsigned slots;  // of the Position read into
    bool ok;
    // A nullptr here means that the row leaves open what the vector holds after a refusal.
    const char* stored;  // the vector's text afterwards
  };
  // The vector takes its slot count from the entries but does not grow past its own: three entries
  // leave two slots in a Position of 2 and three in one of 6. An empty entry reads as 0. An x
  // entry that matches no variable, such as x4 here, becomes the constant 0.
  const Case cases[] = {
      {"(7)", 2, true, "(7)"},
      {"(1,2,3)", 2, true, "(1,2)"},
      {"()", 2, true, "(0)"},
      {"(,)", 3, true, "(0,0)"},
      {" ( 1 , - 2 )\n", 2, true, "(1,-2)"},
      {"(1 2,3)", 2, true, "(12,3)"},
      {"(-7,4)", 2, true, "(-7,4)"},
      {"(x1,x2)", 2, true, "(x1,x2)"},
      {"(x4,6)", 2, true, "(0,6)"},
      {"(1,2,3,4,5,6)", 6, true, "(1,2,3,4,5,6)"},
      {"(1,2,3)", 6, true, "(1,2,3)"},
      {"(2147483647,-2147483648)", 2, true, "(2147483647,-2147483648)"},
      {"(1.5,0)", 2, true, "(95,0)"},
      // Refused: no "(", a number too long for 32 bits, the end of the text.
      {"7,8)", 2, false, "(0,0)"},
      {"(99999999999,1)", 2, false, nullptr},
      {"(2147483648,1)", 2, false, nullptr},
      {"(1,2", 2, false, nullptr},
      {"(x1", 2, false, nullptr},
      {"(-", 2, false, nullptr},
      {"", 2, false, "(0,0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // An x entry is matched by whole part, so x2 finds the variable holding 2.9.
    VariableList variables{&one, &two};
    Position p(c.slots);
    std::istringstream in(c.text);
    EXPECT_EQ(p.restore(in, variables), c.ok);
    if (c.stored) {
      EXPECT_EQ(textOf(p), c.stored);
    }
  }
}

TEST(Vector, RestoredVariableEntryFindsTheFirstMatchingVariable) {
  // Both variables have the whole part 3 and b stands first in the list, so both entries refer to
  // b although a is exactly 3. The text does not keep which variable was meant, only its number.
  double a = 3.0, b = 3.5;
  VariableList variables{&b, &a};
  Position p;
  std::istringstream in("(x3,x3)");
  ASSERT_TRUE(p.restore(in, variables));
  EXPECT_EQ(p.getVariable(1), &b);
  EXPECT_EQ(p.getVariable(2), &b);
}

TEST(Vector, CharToInt) {
  EXPECT_EQ(GraphicObject::charToInt('0'), 0);
  EXPECT_EQ(GraphicObject::charToInt('9'), 9);
  // -1 marks a character that is no digit, which keeps it apart from the digit 0.
  EXPECT_EQ(GraphicObject::charToInt('x'), -1);
  EXPECT_EQ(GraphicObject::charToInt('.'), -1);
}

}  // namespace
