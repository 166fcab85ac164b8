// Builders for picture programs made of points and joins only: points with
// given constants, the small sample trees below, and a seeded generator of
// random trees. Every builder returns new elements owned by the caller; Tree
// owns a whole program and releases it with deleteProgram.
//
// Sample trees (the points have distinct constants, so their texts tell them
// apart): C1 = Conc(P1, P2), T = Conc(C1, P3), V = Conc(P3, C1).
#pragma once

#include <initializer_list>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "picture/PicturMatrix.h"
#include "program/Conc.h"
#include "program/Point.h"
#include "tests/support/flat_fixtures.h"
#include "tests/support/list_fixtures.h"

namespace evopic::testsupport {

struct TreeDeleter {
  void operator()(PicturObject* root) const { deleteProgram(root); }
};
using Tree = std::unique_ptr<PicturObject, TreeDeleter>;

// A point with one position slot per coordinate and one colour slot per
// component, all value slots.
inline Point* makePoint(std::initializer_list<int> coordinates,
                        std::initializer_list<int> components) {
  Position position(static_cast<unsigned>(coordinates.size()));
  Color color(static_cast<unsigned>(components.size()));
  unsigned n = 1;
  for (int v : coordinates) position.setValueToValue(n++, v);
  n = 1;
  for (int v : components) color.setValueToValue(n++, v);
  return new Point(position, color);
}

// The sample points P1..P4 and their texts.
inline Point* samplePoint(int i) {
  switch (i) {
    case 1:
      return makePoint({1, 2}, {10, 20, 30});
    case 2:
      return makePoint({3, 4}, {40, 50, 60});
    case 3:
      return makePoint({5, 6}, {70, 80, 90});
    default:
      return makePoint({7, 8}, {11, 12, 13});
  }
}

inline const std::string kP1 = "p((1,2),(10,20,30))";
inline const std::string kP2 = "p((3,4),(40,50,60))";
inline const std::string kP3 = "p((5,6),(70,80,90))";
inline const std::string kP4 = "p((7,8),(11,12,13))";

inline std::string concText(const std::string& left, const std::string& right) {
  return "conc(" + left + "," + right + ")";
}

// A sample tree with its parts named; the pointers stay valid as long as the
// tree is not edited.
struct SampleTree {
  Point* p1;
  Point* p2;
  Point* p3;
  Conc* c1;
  Tree root;
};

// T = Conc(C1, P3) when c1First, else V = Conc(P3, C1).
inline SampleTree buildSample(bool c1First) {
  SampleTree t;
  t.p1 = samplePoint(1);
  t.p2 = samplePoint(2);
  t.p3 = samplePoint(3);
  t.c1 = new Conc(t.p1, t.p2);
  t.root.reset(c1First ? new Conc(t.c1, t.p3) : new Conc(t.p3, t.c1));
  return t;
}
inline SampleTree buildT() { return buildSample(true); }
inline SampleTree buildV() { return buildSample(false); }

// Like textOf, but a Conc may lack children: a missing child is written "-".
inline std::string describe(const PicturObject* element) {
  if (!element) return "-";
  if (element->classnameOf() != "Conc") return textOf(element);
  return "conc(" + describe(element->getNext(true)) + "," + describe(element->getNext(false)) + ")";
}

// Reads a whole program; null when the text is refused (what was read is
// released).
inline Tree readTree(const std::string& text) {
  std::istringstream in(text);
  Tree root(PicturObject::restoreElementTyp(in));
  if (!root) return nullptr;
  VariableList variables;
  if (!root->restore(in, variables)) return nullptr;
  return root;
}

// A random point: mostly 2 coordinates and 3 components, sometimes fewer, and
// with wideVectors sometimes up to 6 of either (more than a point read from a
// text can hold, and past the vectors' inline slots); constants in [lo, hi].
inline Point* randomPoint(std::mt19937& rng, int lo = -20, int hi = 300, bool wideVectors = true) {
  std::uniform_int_distribution<int> value(lo, hi);
  const bool unusual = rng() % 8 == 0;
  const unsigned coordinates =
      unusual ? std::uniform_int_distribution<unsigned>(1, wideVectors ? 6 : 2)(rng) : 2;
  const unsigned components =
      unusual ? std::uniform_int_distribution<unsigned>(1, wideVectors ? 6 : 3)(rng) : 3;
  Position position(coordinates);
  Color color(components);
  for (unsigned n = 1; n <= coordinates; ++n) position.setValueToValue(n, value(rng));
  for (unsigned n = 1; n <= components; ++n) color.setValueToValue(n, value(rng));
  return new Point(position, color);
}

// A random tree of joins over the given number of points (at least 1), of
// any shape.
inline PicturObject* randomTree(std::mt19937& rng, unsigned points, int lo = -20, int hi = 300,
                                bool wideVectors = true) {
  if (points <= 1) return randomPoint(rng, lo, hi, wideVectors);
  const unsigned leftPoints = std::uniform_int_distribution<unsigned>(1, points - 1)(rng);
  PicturObject* left = randomTree(rng, leftPoints, lo, hi, wideVectors);
  PicturObject* right = randomTree(rng, points - leftPoints, lo, hi, wideVectors);
  return new Conc(left, right);
}

}  // namespace evopic::testsupport
