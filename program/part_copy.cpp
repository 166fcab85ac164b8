#include "program/part_copy.h"

#include <vector>

#include "program/ListObject.h"

PartCopier::PartCopier(const PicturObject& program) : program_(program) {
  // Post-order without recursion: a Conc has 2 object points more than its
  // children together, an Area/Function as many as its sub-object, a Point
  // none.
  std::vector<std::pair<const PicturObject*, bool>> pending{{&program, false}};
  while (!pending.empty()) {
    auto [element, childrenDone] = pending.back();
    pending.pop_back();
    const PicturObject* first = element->getNext(true);
    const PicturObject* second = element->isConc() ? element->getNext(false) : nullptr;
    if (!childrenDone) {
      pending.push_back({element, true});
      if (second) pending.push_back({second, false});
      if (first) pending.push_back({first, false});
      continue;
    }
    unsigned count = objectPoints(first) + objectPoints(second);
    if (element->isConc()) count += 2;
    objectPoints_[element] = count;
  }
}

unsigned PartCopier::objectPoints(const PicturObject* element) const {
  if (!element) return 0;
  const auto found = objectPoints_.find(element);
  return found == objectPoints_.end() ? element->getNumberOfObjectPoints() : found->second;
}

PicturObject* PartCopier::copy(unsigned objectPoint) const {
  return copyFrom(program_, objectPoint);
}

PicturObject* PartCopier::copyFrom(const PicturObject& element, unsigned n) const {
  // The numbering of Conc::copy and ListObject::copy, with the counts taken
  // from the table.
  if (element.isConc()) {
    const PicturObject& left = *element.getNext(true);
    const PicturObject& right = *element.getNext(false);
    const unsigned p = objectPoints(&left);
    if (n < p) return copyFrom(left, n);
    if (n == p + 1) return left.copy();
    if (n == p + 2) return right.copy();
    return copyFrom(right, n);
  }
  const auto* list = dynamic_cast<const ListObject*>(&element);
  if (!list) return element.copy(n);  // a Point: no parts
  const PicturObject& object = *list->getNext(true);
  if (n >= objectPoints(&object)) return list->copy();
  // The part keeps the element around it so that its variable stays defined.
  return list->copyAround([&] { return copyFrom(object, n); });
}
