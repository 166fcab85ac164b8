// PicturObject: an element of a picture program. A program is a tree of
// elements: Point (a leaf that draws one coloured position), Conc (joins a left
// and a right child) and the ListObject kinds Area and Function (one
// sub-object, a list of list vectors, and one defined variable).
//
// Numberings. Elements are addressed by numbers counted from 1 (0 names
// nothing; arithmetic on them is unsigned and wraps): value and variable
// numbers (slots in tree order), list vector numbers, move points
// (Area/Function elements in post-order), function and area numbers, conc
// numbers (in-order), object numbers and object points (the child positions of
// Conc elements, two per Conc). A Conc splits a number between its children by
// the count of its left child.
//
// Invariants: a Conc has two children and a ListObject one sub-object, none
// null, except inside an edit and in elements made by a default constructor or
// by copyElement before their children are set. Every element has one parent or
// is a root. A variable slot refers only to the defined variable of an
// enclosing Area/Function (never to the element's own, from its own list
// vectors).
//
// Ownership: an element's destructor releases only what the element itself
// holds (a Point its vectors, an Area/Function its list vectors and its defined
// variable), never its children. deleteObject() releases everything below an
// element; a whole program is released by deleteObject() on the root and then
// deleting the root. An element handed to insertObjectInObject,
// overwriteObjectWithObject, insertObject, insertFunctionVector or
// insertAreaVector belongs to the tree afterwards; cutElement hands the cut
// element back to the caller; copy, copy(n) and copyElement return new
// elements owned by the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>

#include "program/text_form.h"
#include "vector/GraphicObject.h"

class Vector;
class UnderFunction;
class UnderArea;
class PicturMatrix;

class PicturObject : public GraphicObject {
 public:
  PicturObject() = default;
  PicturObject(const PicturObject&) = default;
  // Assignment takes another element through a pointer (see GraphicObject).
  using GraphicObject::operator=;

  PicturObject* copy() const override = 0;
  bool isConc() const { return kind() == Kind::kConc; }
  // An Area or a Function: an element with a list of vectors and a variable.
  bool isListObject() const { return kind() == Kind::kArea || kind() == Kind::kFunction; }

  virtual unsigned getNumberOfListVectors() const = 0;
  virtual unsigned getNumberOfMovePoints() const = 0;
  virtual unsigned getNumberOfObjects() const = 0;
  virtual unsigned getNumberOfConc() const = 0;
  virtual unsigned getNumberOfPoints() const = 0;
  virtual unsigned getNumberOfObjectPoints() const = 0;
  virtual unsigned getNumberOfFunctions() const = 0;
  virtual unsigned getNumberOfArea() const = 0;
  // The cost of drawing the element. Counting may stop early once the running
  // total is above limit; the result is then some total above limit.
  // Sets the defined variables of Area/Function elements as it goes.
  virtual unsigned getTimeNeed(unsigned limit) const = 0;
  virtual PicturObject* getObjectFrom(unsigned objectNumber) const = 0;
  virtual Vector* getListVectorFrom(unsigned listVectorNumber) const = 0;
  // Conc: the left child for true, the right for false; ListObject: the
  // sub-object; Point: null.
  virtual PicturObject* getNext(bool first) const = 0;
  virtual unsigned partObjectToPointPartObject(unsigned objectPoint) const = 0;
  virtual unsigned pointPartObjectToPartObject(unsigned pointNumber) const = 0;
  virtual unsigned movePointToObjectPoint(unsigned movePoint) const = 0;
  virtual bool isDeletableElement() const = 0;
  virtual bool isUsedVariableInElement(const double* variable) const = 0;
  virtual double* getDefinedVariableFrom(unsigned movePoint) const = 0;
  // Defined variables in scope at a move point, value number or variable
  // number, innermost first.
  virtual VariableList getAllDefinedVariableOver(unsigned movePoint) const = 0;
  virtual VariableList getAllDefinedVariableOverValue(unsigned valueNumber) const = 0;
  virtual VariableList getAllDefinedVariableOverVariable(unsigned variableNumber) const = 0;
  // Joins the element at objectNumber and element under a new Conc in its
  // place; element first (left) when elementFirst is true.
  virtual bool insertObjectInObject(unsigned objectNumber, PicturObject* element,
                                    bool elementFirst) = 0;
  virtual bool overwriteObjectWithObject(unsigned objectNumber, PicturObject* element) = 0;
  virtual bool removeObject(unsigned objectPoint) = 0;
  virtual bool removeElement(unsigned movePoint) = 0;
  virtual bool removeListVector(unsigned listVectorNumber) = 0;
  virtual PicturObject* cutElement(unsigned movePoint, bool force) = 0;
  virtual void deleteObject() = 0;
  virtual bool flipObjects(unsigned concNumber) = 0;
  virtual bool moveElement(unsigned movePoint, int steps) = 0;
  virtual bool moveElementTo(unsigned& movePoint, PicturObject* carried, int& steps) = 0;
  virtual bool insertObject(PicturObject* element) = 0;
  virtual bool insertFunctionVector(unsigned functionNumber, UnderFunction* vector) = 0;
  virtual bool insertAreaVector(unsigned areaNumber, UnderArea* vector) = 0;
  // A copy of the part at an object point, wrapped in copies of the
  // Area/Function elements around it inside this element; null where the
  // number names nothing.
  virtual PicturObject* copy(unsigned objectPoint) const = 0;
  virtual PicturObject* copyElement(unsigned objectNumber) const = 0;
  virtual void makeMatrix(PicturMatrix* picture) const = 0;
  virtual void makeMatrixOfObject(PicturMatrix* picture, unsigned objectPoint) const = 0;
  virtual void makeMatrixOfPoint(PicturMatrix* picture, unsigned pointNumber) const = 0;
  virtual bool hasUnderAllObjects() const = 0;

  // Every count of the element's sub-tree at once: the results of the count
  // operations above (sums wrap alike) and getGreatness.
  struct Counts {
    unsigned values = 0, variables = 0, listVectors = 0, movePoints = 0, objects = 0, concs = 0,
             functions = 0, areas = 0, greatness = 0;
    // getTimeNeed of a sub-tree without Area elements, which depends on
    // nothing but its shape: the full sum, saturating at the unsigned range
    // as getTimeNeed does. No meaning for a sub-tree with an Area.
    unsigned fixedTimeNeed = 0;
    // A digest of the kinds of the elements, of whether each Area/Function
    // has list vectors, and of the first slot of each point's position and
    // colour (a constant, or that it is a variable slot): two programs of
    // which one is equalValue to the other have the same digest, or one of
    // them has the digest 0, which stands for none (a vector without slots,
    // which compares equal to any, lies below).
    uint64_t digest = 0;

    // A digest made of two; 0 when either is none.
    static uint64_t mix(uint64_t a, uint64_t b) {
      if (a == 0 || b == 0) return 0;
      uint64_t x = (a ^ (b + 0x9E3779B97F4A7C15u + (a << 6) + (a >> 2))) * 0xBF58476D1CE4E5B9u;
      x ^= x >> 31;
      return x == 0 ? 1 : x;
    }

    static unsigned saturatedSum(unsigned a, unsigned b) { return a > ~0u - b ? ~0u : a + b; }
    bool operator==(const Counts& o) const;
    bool operator!=(const Counts& o) const { return !(*this == o); }
  };
  // Conc, Area and Function keep their counts and count again only after an
  // edit (see KeptCounts); a Point counts its slots.
  virtual Counts getCounts() const = 0;
  // The same counts taken over the whole sub-tree without any kept count: the
  // straightforward computation, for checks.
  virtual Counts countAfresh() const = 0;
  // Draws what makeMatrix draws, leaving out the drawings that later ones
  // cover: a sub-tree whose slots refer to no variable draws the same every
  // time it is drawn, so it is drawn only when last is true for it (its own
  // last is true and so is the last pass of every loop on the way to it).
  // The picture ends the same as with makeMatrix; the defined variables too.
  virtual void makeMatrixLast(PicturMatrix* picture, bool /*last*/) const { makeMatrix(picture); }

  // The text form (program/text_form.h, where both are defined).
  // Reads an element's prefix and returns a new empty element of that kind
  // (owned by the caller), or null when the prefix names no kind.
  static PicturObject* restoreElementTyp(std::istream& in);
  // Reads a whole program: its prefix, then its text with an empty variable
  // list. Returns the program (owned by the caller), or null when the text
  // cannot be read; nothing is left behind then.
  static PicturObject* restoreProgram(std::istream& in);
};

// The counts an element with children keeps (PicturObject::Counts).
//
// Every operation of the element that may change its sub-tree marks them
// stale, on entry and on exit (KeptCounts::Edit), and the next query counts
// again from the children's counts, so a query costs O(1) on a sub-tree that
// has not changed since, and after an edit the recount walks only the edited
// path. An edit reaches an element below the root only through the
// operations of the elements above it, which are all marked on the way.
// REQUIRES: the sub-tree of an element whose counts were taken is changed
// only through that element's operations (an element reached with
// getObjectFrom or getNext and changed directly leaves the elements above it
// with counts that no longer hold).
//
// A copy of an element takes its source's counts along: the copy is built
// alike, so they hold for it too.
class KeptCounts {
 public:
  using Counts = PicturObject::Counts;

  class Edit {
   public:
    explicit Edit(const KeptCounts& kept) : kept_(kept) { kept_.fresh_ = false; }
    ~Edit() { kept_.fresh_ = false; }
    Edit(const Edit&) = delete;
    Edit& operator=(const Edit&) = delete;

   private:
    const KeptCounts& kept_;
  };

  // The counts, counted again by recount() (from the children's counts) when
  // stale. While checking is on, kept counts are compared with afresh() (the
  // whole sub-tree counted again) at every query, and each difference is
  // counted in mismatches().
  template <typename Recount, typename Afresh>
  const Counts& get(Recount recount, Afresh afresh) const {
    if (!fresh_) {
      counts_ = recount();
      fresh_ = true;
    } else if (checking_ && counts_ != afresh()) {
      ++mismatches_;
    }
    return counts_;
  }

  // For tests: turns the comparison at every query on or off.
  static void check(bool on) { checking_ = on; }
  static unsigned long mismatches() { return mismatches_; }

 private:
  mutable Counts counts_;
  mutable bool fresh_ = false;
  static inline bool checking_ = false;
  static inline unsigned long mismatches_ = 0;
};

// Releases a whole program: everything below root, then root itself.
inline void deleteProgram(PicturObject* root) {
  if (!root) return;
  root->deleteObject();
  delete root;
}
