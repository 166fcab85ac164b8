#include "program/text_form.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <sstream>

#include "program/Area.h"
#include "program/Conc.h"
#include "program/Function.h"
#include "program/ListObject.h"
#include "program/Point.h"

namespace {

// Consumes n characters without looking at them; false at the end of the text.
bool skip(std::istream& in, int n) {
  char c;
  for (int i = 0; i < n; ++i) {
    if (!(in >> c)) return false;
  }
  return true;
}

// Numbers after "x" in a body beyond this make the text malformed; it is the
// same bound the vectors apply to their entries, so every number an element
// can be given can also be found by a variable entry.
constexpr int64_t kLargestElementNumber = 4294967295LL;

}  // namespace

// The reader of every element kind ---------------------------------------

PicturObject* PicturObject::restoreElementTyp(std::istream& in) {
  // Only the characters that tell the kinds apart are compared; the rest of a
  // prefix ("conc(", "p(", "fun(", "for(") is consumed unseen.
  char c;
  if (!(in >> c)) return nullptr;
  switch (c) {
    case 'c':
      return skip(in, 4) ? new Conc() : nullptr;
    case 'p':
      return skip(in, 1) ? new Point() : nullptr;
    case 'f': {
      char d;
      if (!(in >> d) || (d != 'u' && d != 'o') || !skip(in, 2)) return nullptr;
      if (d == 'u') return new Function();
      return new Area();
    }
    default:
      return nullptr;
  }
}

PicturObject* PicturObject::restoreProgram(std::istream& in) {
  PicturObject* program = restoreElementTyp(in);
  if (!program) return nullptr;
  VariableList variables;
  if (!program->restore(in, variables)) {
    deleteProgram(program);
    return nullptr;
  }
  return program;
}

namespace evopic {

std::string textOf(const PicturObject& program) {
  std::ostringstream text;
  unsigned counter = 0;
  program.store(counter, text);
  return text.str();
}

}  // namespace evopic

// Point: "p(" position "," colour ")" ------------------------------------

bool Point::store(unsigned& counter, std::ostream& out) const {
  out << "p(";
  position.store(counter, out);
  out << ',';
  color.store(counter, out);
  out << ')';
  return true;
}

bool Point::restore(std::istream& in, VariableList& variables) {
  changed();
  // Both vectors are read even when the first one fails.
  char c;
  bool ok = position.restore(in, variables);
  ok = static_cast<bool>(in >> c) && ok;
  ok = color.restore(in, variables) && ok;
  ok = static_cast<bool>(in >> c) && ok;
  return ok;
}

// Conc: "conc(" left "," right ")" ---------------------------------------

bool Conc::store(unsigned& counter, std::ostream& out) const {
  out << "conc(";
  left->store(counter, out);
  out << ',';
  right->store(counter, out);
  out << ')';
  return true;
}

bool Conc::restore(std::istream& in, VariableList& variables) {
  const KeptCounts::Edit edit(keptCounts);
  // Each child's text is followed by one character, "," after the left and
  // ")" after the right, which is consumed without looking at it.
  TextDepthGuard depth;
  if (!depth.ok()) return false;
  bool ok = true;
  for (PicturObject** place : {&left, &right}) {
    PicturObject* child = PicturObject::restoreElementTyp(in);
    *place = child;
    if (!child) {
      ok = false;
    } else if (ok) {
      ok = child->restore(in, variables);
    }
    char c;
    if (!(in >> c)) ok = false;
  }
  return ok;
}

// Area and Function: the prefix, then "x" number "," list vectors ","
// sub-object ")" (ListObject) ----------------------------------------------

bool Area::store(unsigned& counter, std::ostream& out) const {
  out << "for(";
  return ListObject::store(counter, out);
}

bool Function::store(unsigned& counter, std::ostream& out) const {
  out << "fun(";
  return ListObject::store(counter, out);
}

bool ListObject::store(unsigned& counter, std::ostream& out) const {
  // The element's number is also its variable's value while the text is
  // written, so that variable entries inside it write this number.
  ++counter;
  definedVariable = counter;
  out << 'x' << counter << ',';
  if (vectorList.empty()) {
    out << "_,";
  } else {
    out << '{';
    for (size_t i = 0; i < vectorList.size(); ++i) {
      if (i > 0) out << ',';
      vectorList[i]->store(counter, out);
    }
    out << "},";
  }
  if (object) object->store(counter, out);
  out << ')';
  return true;
}

bool ListObject::restore(std::istream& in, VariableList& variables) {
  const KeptCounts::Edit edit(keptCounts);
  TextDepthGuard depth;
  if (!depth.ok()) return false;
  char c;
  // The "x" is consumed unseen; the number runs up to the next ",".
  if (!(in >> c) || !(in >> c)) return false;
  int64_t number = 0;
  while (c != ',') {
    number = number * 10 + charToInt(c);
    if (number > kLargestElementNumber || number < -kLargestElementNumber) return false;
    if (!(in >> c)) return false;
  }
  definedVariable = static_cast<double>(number);

  // Entries find only variables in scope: those of the enclosing elements.
  // The element's own variable is offered to its sub-object alone, and is
  // withdrawn once the sub-object is read, so neither the own list vectors
  // nor elements read later can refer to it. A slot referring to a variable
  // outside its scope would be left dangling by copies and edits.
  if (!(in >> c)) return false;
  if (c != '_' && c != '}') {
    do {
      Vector* v = newListVector();
      insertVector(v);
      if (!v->restore(in, variables)) return false;
      if (!(in >> c)) return false;
    } while (c != '}');
  }
  if (!(in >> c)) return false;  // ","
  PicturObject* sub = restoreElementTyp(in);
  if (!sub) return false;
  object = sub;
  variables.push_back(&definedVariable);
  const bool subRead = sub->restore(in, variables);
  variables.pop_back();
  return subRead && static_cast<bool>(in >> c);  // ")"
}
