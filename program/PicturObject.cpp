#include "program/PicturObject.h"

#include "program/Area.h"
#include "program/Conc.h"
#include "program/Function.h"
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

}  // namespace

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

bool PicturObject::Counts::operator==(const Counts& o) const {
  return values == o.values && variables == o.variables && listVectors == o.listVectors &&
         movePoints == o.movePoints && objects == o.objects && concs == o.concs &&
         functions == o.functions && areas == o.areas && greatness == o.greatness &&
         areaBoundVariables == o.areaBoundVariables && fixedTimeNeed == o.fixedTimeNeed &&
         digest == o.digest && box == o.box && openBox == o.openBox;
}
