// Builders for small picture programs with areas and functions, and helpers to
// write and read their text form. Every builder returns new elements owned by
// the caller; Program owns a whole tree and releases it with deleteProgram.
#pragma once

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

#include "program/Area.h"
#include "program/Conc.h"
#include "program/Function.h"
#include "program/Point.h"

namespace testsupport {

struct ProgramDeleter {
  void operator()(PicturObject* root) const { deleteProgram(root); }
};
using Program = std::unique_ptr<PicturObject, ProgramDeleter>;

// A point at (x, y) with colour (r, g, b).
inline Point* point(int x, int y, int r = 0, int g = 0, int b = 0) {
  Point* p = new Point();
  const int values[] = {x, y, r, g, b};
  for (unsigned n = 1; n <= 5; ++n) p->setValueToValue(n, values[n - 1]);
  return p;
}

inline UnderArea* range(int first, int second) {
  UnderArea* v = new UnderArea();
  v->setValueToValue(1, first);
  v->setValueToValue(2, second);
  return v;
}

inline UnderFunction* term(int c, int b, int e) {
  UnderFunction* v = new UnderFunction();
  v->setValueToValue(1, c);
  v->setValueToValue(2, b);
  v->setValueToValue(3, e);
  return v;
}

// An Area around sub (which may be set later with insertObject).
inline Area* area(PicturObject* sub, std::initializer_list<Vector*> ranges = {}) {
  return new Area(sub, ListObject::VectorList(ranges));
}

inline Function* function(PicturObject* sub, std::initializer_list<Vector*> terms = {}) {
  return new Function(sub, ListObject::VectorList(terms));
}

inline double* variableOf(const PicturObject* listObject) {
  return static_cast<const ListObject*>(listObject)->definedVariablePointer();
}

// The text of a whole program.
inline std::string textOf(const PicturObject* root) {
  std::ostringstream out;
  unsigned counter = 0;
  root->store(counter, out);
  return out.str();
}

// Reads a whole program; null when the text is refused (the partly read
// element is released).
inline Program readProgram(const std::string& text) {
  std::istringstream in(text);
  Program root(PicturObject::restoreElementTyp(in));
  if (!root) return nullptr;
  VariableList variables;
  if (!root->restore(in, variables)) return nullptr;
  return root;
}

}  // namespace testsupport
