// The scope check used to void moves that would strand a variable slot.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/Program.h"
#include "program/structure_edits.h"
#include "tests/support/operator_bench.h"

namespace {

using evopic::Slot;

// The point p((1,2),(3,4,5)) with its slot k (from 0) replaced by s.
evopic::Program pointWith(int k, Slot s) {
  // Heads sit at indexes 0 and 3 and the values at 1, 2, 4, 5 and 6.
  std::vector<Slot> entries{Slot::head(2),  Slot::value(1), Slot::value(2), Slot::head(3),
                            Slot::value(3), Slot::value(4), Slot::value(5)};
  // Skips the heads: k = 1 goes to index 2 and k = 4 to index 6. A negative k leaves the point
  // unchanged.
  if (k >= 0) entries[k < 2 ? 1 + k : 2 + k] = s;
  evopic::Program program;
  program.append(evopic::NodeKind::kPoint, entries.data(), 7, 2);
  return program;
}

// A Function with one term around sub, the term's first slot replaced by s.
evopic::Program functionAround(evopic::Program sub, Slot s) {
  // The slot s sits in the Function's own list, outside its body, so it must not read the variable
  // that this Function introduces.
  const Slot term[] = {Slot::head(3), s, Slot::value(1), Slot::value(1)};
  sub.append(evopic::NodeKind::kFunction, term, 4, 1);
  return sub;
}

TEST(ScopeCheck, VariableSlotsMustReadAnEnclosingElement) {
  const auto text = evopic::testsupport::programOf;
  struct Case {
    const char* name;
    evopic::Program program;
    bool sound;
  };
  // Variables are numbered by the element that introduces them, from 0, so 0 means the only For or
  // Function in a program and 3 names none. The unsound programs are put together by hand from
  // slots. Position decides as well as existence: the joined point reads a variable that exists,
  // but beside its area and not inside it.
  const Case cases[] = {
      {"no variables", text("conc(p((1,2),(3,4,5)),p((6,7),(8,9,0)))"), true},
      {"a point reading the area around it", text("for(x1,_,p((x1,2),(3,4,5)))"), true},
      {"a slot reading no variable", pointWith(1, Slot::variable(evopic::kNoVariable)), true},
      {"a point beside the area whose variable it reads",
       evopic::join(text("for(x1,_,p((1,2),(3,4,5)))"), pointWith(4, Slot::variable(0))), false},
      {"a list vector reading its own element's variable",
       functionAround(pointWith(-1, {}), Slot::variable(0)), false},
      {"a list vector reading the variable of an enclosing element",
       text("for(x1,_,fun(x2,{(x1,1,1)},p((1,2),(3,4,5))))"), true},
      {"a variable of an element that is not in the program", pointWith(0, Slot::variable(3)),
       false},
      {"a slot left behind by an element cut out",
       pointWith(0, Slot::variable(evopic::Program::kLeftBehind)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(evopic::isScopeSound(c.program), c.sound);
  }
}

}  // namespace
