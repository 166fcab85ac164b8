// PartCopier: the parts of one program at each of its object points, as
// PicturObject::copy(objectPoint) gives them, for callers that take many parts
// of the same program (crossover weighs every one). The object-point counts of
// every element are taken once, in one walk, so each part costs the depth of
// its place plus its own size instead of a count of every subtree on the way.
//
// The copier keeps pointers into the program: the program must not change
// while the copier is in use. Parts returned are new programs owned by the
// caller.
#pragma once

#include <unordered_map>

#include "program/PicturObject.h"

class PartCopier {
 public:
  explicit PartCopier(const PicturObject& program);

  // The same as program.copy(objectPoint): null where the number names nothing.
  PicturObject* copy(unsigned objectPoint) const;

 private:
  PicturObject* copyFrom(const PicturObject& element, unsigned objectPoint) const;
  unsigned objectPoints(const PicturObject* element) const;

  const PicturObject& program_;
  std::unordered_map<const PicturObject*, unsigned> objectPoints_;
};
