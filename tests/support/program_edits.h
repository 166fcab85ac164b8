// Edits of a whole program through the element interface with drawn numbers,
// every kind of change the operators make; each may replace the root. Shared
// by the property tests of kept counts and of changed cells.
#pragma once

#include <functional>
#include <random>

#include "program/Area.h"
#include "program/Conc.h"
#include "program/Function.h"
#include "program/Point.h"
#include "tests/support/list_fixtures.h"

namespace testsupport {

// Gives tests a table of small random edits on a program tree, each a name paired with a function
// that takes the root by reference and a generator. An edit draws an element or slot number from
// the tree's current counts, makes any new part it needs and calls the element interface. Edits
// that can exchange the top element write the new one back through the reference, so callers must
// go on with root as the call leaves it. A new part that the tree refuses is deleted within the
// edit.
inline Point* newPoint(std::mt19937& rng) {
  return point(static_cast<int>(rng() % 16), static_cast<int>(rng() % 16),
               static_cast<int>(rng() % 256));
}

// The sub-object of a temporary wrapper, handed back (as the operators do).
inline PicturObject* release(Function& wrapper) {
  // The pointer is read before the slot is cleared, because afterwards the wrapper no longer leads
  // to the program. Clearing it detaches the program before the wrapper goes out of scope.
  PicturObject* root = wrapper.getNext(true);
  wrapper.insertObject(nullptr);
  return root;
}

// An edit of the program at root with drawn numbers; it may replace root.
struct ProgramEdit {
  const char* name;
  // May leave the program unchanged, for instance when an insertion is refused or no variable is
  // in scope.
  std::function<void(PicturObject*& root, std::mt19937& rng)> edit;
};

// Returns a number from 0 to count, both included: a count of 4 gives 0 to 4. The added one also
// keeps the modulus from being zero when the count is 0.
inline unsigned draw(std::mt19937& rng, unsigned count) { return rng() % (count + 1); }

inline const ProgramEdit kProgramEdits[] = {
    {"insertObjectInObject",
     [](PicturObject*& root, std::mt19937& rng) {
       Point* p = newPoint(rng);
       if (!root->insertObjectInObject(draw(rng, root->getNumberOfObjects()), p, rng() % 2)) {
         delete p;
       }
     }},
    {"overwriteObjectWithObject",
     [](PicturObject*& root, std::mt19937& rng) {
       const unsigned k = draw(rng, root->getNumberOfObjects());
       // Fetched before the overwrite, while k still leads to the old part. On success that part
       // is released here as a whole subtree; otherwise the unused point is.
       PicturObject* old = root->getObjectFrom(k);
       Point* p = newPoint(rng);
       if (old && root->overwriteObjectWithObject(k, p)) {
         deleteProgram(old);
       } else {
         delete p;
       }
     }},
    {"removeObject",
     [](PicturObject*& root, std::mt19937& rng) {
       // The temporary parent lets the root itself be removed or replaced like an inner element,
       // so root must be read back from it afterwards.
       Function wrapper(root, {});
       wrapper.removeObject(draw(rng, root->getNumberOfObjectPoints()));
       root = release(wrapper);
     }},
    {"removeElement",
     [](PicturObject*& root, std::mt19937& rng) {
       root->removeElement(draw(rng, root->getNumberOfMovePoints()));
     }},
    {"cutElement",
     [](PicturObject*& root, std::mt19937& rng) {
       // Only deletable elements: a forced cut would leave slots referring to
       // the variable of the element deleted here.
       delete root->cutElement(draw(rng, root->getNumberOfMovePoints()), false);
     }},
    {"setValueToVariable",
     [](PicturObject*& root, std::mt19937& rng) {
       const unsigned n = draw(rng, root->getNumberOfValue());
       const VariableList scope = root->getAllDefinedVariableOverValue(n);
       // An empty scope is skipped, since it offers nothing to pick and would make the modulus
       // zero.
       if (!scope.empty()) root->setValueToVariable(n, scope[rng() % scope.size()]);
     }},
    {"setValueToValue",
     [](PicturObject*& root, std::mt19937& rng) {
       root->setValueToValue(draw(rng, root->getNumberOfValue()), static_cast<int>(rng() % 9));
     }},
    {"changeValueAbout",
     [](PicturObject*& root, std::mt19937& rng) {
       // The cast comes before the subtraction so that the result can be negative: draws of 0 to 8
       // become changes of -4 to 4.
       root->changeValueAbout(draw(rng, root->getNumberOfValue()), static_cast<int>(rng() % 9) - 4);
     }},
    {"setVariableToVariable",
     [](PicturObject*& root, std::mt19937& rng) {
       const unsigned n = draw(rng, root->getNumberOfVariable());
       const VariableList scope = root->getAllDefinedVariableOverVariable(n);
       if (!scope.empty()) root->setVariableToVariable(n, scope[rng() % scope.size()]);
     }},
    {"setVariableToValue",
     [](PicturObject*& root, std::mt19937& rng) {
       root->setVariableToValue(draw(rng, root->getNumberOfVariable()), 3);
     }},
    {"insertFunctionVector",
     [](PicturObject*& root, std::mt19937& rng) {
       UnderFunction* v = term(1, 2, 1);
       if (!root->insertFunctionVector(draw(rng, root->getNumberOfFunctions()), v)) delete v;
     }},
    {"insertAreaVector",
     [](PicturObject*& root, std::mt19937& rng) {
       UnderArea* v = range(0, 2);
       if (!root->insertAreaVector(draw(rng, root->getNumberOfArea()), v)) delete v;
     }},
    {"removeListVector",
     [](PicturObject*& root, std::mt19937& rng) {
       root->removeListVector(draw(rng, root->getNumberOfListVectors()));
     }},
    {"flipObjects",
     [](PicturObject*& root, std::mt19937& rng) {
       root->flipObjects(draw(rng, root->getNumberOfConc()));
     }},
    {"moveElement",
     [](PicturObject*& root, std::mt19937& rng) {
       Function wrapper(root, {});
       const unsigned m = draw(rng, root->getNumberOfMovePoints());
       // Distances run from -10 to 19, so moves go in both directions.
       wrapper.moveElement(m, static_cast<int>(rng() % 30) - 10);
       root = release(wrapper);
     }},
    {"graft a part",
     [](PicturObject*& root, std::mt19937& rng) {
       // Grafts would double a program again and again; they stop at a size.
       if (root->getNumberOfObjects() > 150) return;
       PicturObject* part = root->copy(draw(rng, root->getNumberOfObjectPoints()));
       if (!part) return;
       if (!root->insertObjectInObject(draw(rng, root->getNumberOfObjects()), part, rng() % 2)) {
         deleteProgram(part);
       }
     }},
    {"wrap into a Function",
     [](PicturObject*& root, std::mt19937& rng) {
       // Drawn from the old root's count, before f is put around it.
       const unsigned n = draw(rng, root->getNumberOfValue());
       auto* f = new Function(root, {term(1, 1, 1)});
       f->setValueToVariable(n, f->definedVariablePointer());
       root = f;
     }},
    {"copy",
     [](PicturObject*& root, std::mt19937&) {
       // The copy is complete before the original is released, and root is then pointed at it.
       PicturObject* copy = root->copy();
       deleteProgram(root);
       root = copy;
     }},
};

}  // namespace testsupport
