// The scope check used to void moves that would strand a variable slot.

#include "program/scope.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/operator_bench.h"

using evopic::testsupport::point;

namespace {

TEST(ScopeCheck, VariableSlotsMustReferToAnEnclosingElement) {
  struct Case {
    const char* name;
    std::function<PicturObject*()> program;
    bool sound;
  };
  const Case cases[] = {
      {"no variables",
       [] {
         return new Conc(point({1, 2}, {3, 4, 5}), point({6, 7}, {8, 9, 0}));
       },
       true},
      {"a point using the area around it",
       [] {
         auto* area = new Area(point({1, 2}, {3, 4, 5}), {});
         area->setValueToVariable(1, area->definedVariablePointer());
         return area;
       },
       true},
      {"a slot referring to no variable",
       [] {
         Point* p = point({1, 2}, {3, 4, 5});
         p->setValueToVariable(2, nullptr);
         return p;
       },
       true},
      {"a point beside the area whose variable it uses",
       [] {
         auto* area = new Area(point({1, 2}, {3, 4, 5}), {});
         Point* beside = point({1, 2}, {3, 4, 5});
         beside->setValueToVariable(5, area->definedVariablePointer());
         return new Conc(area, beside);
       },
       false},
      {"a list vector using its own element's variable",
       [] {
         auto* function = new Function(point({1, 2}, {3, 4, 5}), {new UnderFunction()});
         function->setValueToVariable(6, function->definedVariablePointer());
         return function;
       },
       false},
      {"a list vector using the variable of an enclosing element",
       [] {
         auto* inner = new Function(point({1, 2}, {3, 4, 5}), {new UnderFunction()});
         auto* outer = new Area(inner, {});
         inner->setValueToVariable(6, outer->definedVariablePointer());
         return outer;
       },
       true},
      {"a variable of an element that is not in the program",
       [] {
         static double elsewhere = 0;
         Point* p = point({1, 2}, {3, 4, 5});
         p->setValueToVariable(1, &elsewhere);
         return p;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PicturObject* program = c.program();
    EXPECT_EQ(evopic::isScopeSound(program), c.sound);
    deleteProgram(program);
  }
}

}  // namespace
