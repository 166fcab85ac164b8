// Builders for small picture programs with areas and functions, and helpers to
// write and read their text form. Every builder returns new elements owned by
// the caller; Program owns a whole tree and releases it with deleteProgram.
#pragma once

#include <initializer_list>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "program/Area.h"
#include "program/Conc.h"
#include "program/Function.h"
#include "program/Point.h"
#include "program/Program.h"
#include "program/text_form.h"

namespace evopic::testsupport {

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

// The text of a whole program held by pointer (evopic::textOf).
inline std::string textOf(const PicturObject* root) { return evopic::textOf(*root); }
using evopic::textOf;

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

// The first element below root (root included) whose kept counts differ from
// a count of its whole sub-tree, described with both; "" when all hold.
inline std::string staleCounts(const PicturObject* root) {
  const auto show = [](const PicturObject::Counts& c) {
    std::ostringstream out;
    out << "values " << c.values << " variables " << c.variables << " list vectors "
        << c.listVectors << " move points " << c.movePoints << " objects " << c.objects << " concs "
        << c.concs << " functions " << c.functions << " areas " << c.areas << " greatness "
        << c.greatness << " fixed time need " << c.fixedTimeNeed;
    return out.str();
  };
  std::vector<const PicturObject*> pending{root};
  while (!pending.empty()) {
    const PicturObject* e = pending.back();
    pending.pop_back();
    const PicturObject::Counts kept = e->getCounts();
    const PicturObject::Counts fresh = e->countAfresh();
    if (kept != fresh) {
      return textOf(e) + "\n kept:  " + show(kept) + "\n fresh: " + show(fresh);
    }
    if (e->classnameOf() == "Point") continue;
    if (e->getNext(true)) pending.push_back(e->getNext(true));
    if (e->classnameOf() == "Conc" && e->getNext(false)) pending.push_back(e->getNext(false));
  }
  return "";
}

// Builds random programs in which every variable slot refers to the variable
// of an enclosing Area/Function (never, from its list vectors, to the
// element's own).
class ScopedProgramBuilder {
 public:
  // Each value slot in the scope of a variable refers to one with a chance of
  // one in linkOneIn.
  explicit ScopedProgramBuilder(std::mt19937& rng, unsigned linkOneIn = 3)
      : rng_(rng), linkOneIn_(linkOneIn) {}

  // A program of about `size` elements (at least 1).
  PicturObject* build(unsigned size) {
    if (size <= 1) return makePoint();
    if (size == 2 || rng_() % 5 < 2) return makeListObject(size - 1);
    const unsigned leftSize = 1 + rng_() % (size - 2);
    PicturObject* left = build(leftSize);
    return new Conc(left, build(size - 1 - leftSize));
  }

 private:
  // Turns some value slots into references to variables in scope; going from
  // the last slot down keeps the numbers of the slots still to visit.
  void referToScope(Vector& vector) {
    if (scope_.empty()) return;
    for (unsigned n = vector.getNumberOfValue(); n >= 1; --n) {
      if (rng_() % linkOneIn_ == 0) {
        vector.setValueToVariable(n, scope_[rng_() % scope_.size()]);
      }
    }
  }

  PicturObject* makePoint() {
    Position position(2);
    Color color(3);
    for (unsigned n = 1; n <= 2; ++n) position.setValueToValue(n, static_cast<int>(rng_() % 64));
    for (unsigned n = 1; n <= 3; ++n) color.setValueToValue(n, static_cast<int>(rng_() % 256));
    referToScope(position);
    referToScope(color);
    return new Point(position, color);
  }

  PicturObject* makeListObject(unsigned subSize) {
    const bool isArea = rng_() % 2 == 0;
    ListObject* element = isArea ? static_cast<ListObject*>(new Area()) : new Function();
    const unsigned vectors = rng_() % 3;
    for (unsigned i = 0; i < vectors; ++i) {
      Vector* vector = isArea ? static_cast<Vector*>(new UnderArea()) : new UnderFunction();
      for (unsigned n = 1; n <= vector->getNumberOfValue(); ++n) {
        vector->setValueToValue(n, static_cast<int>(rng_() % 4));
      }
      referToScope(*vector);
      element->insertVector(vector);
    }
    scope_.push_back(element->definedVariablePointer());
    element->insertObject(build(subSize));
    scope_.pop_back();
    return element;
  }

  std::mt19937& rng_;
  unsigned linkOneIn_;
  VariableList scope_;
};

}  // namespace evopic::testsupport
