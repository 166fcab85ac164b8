#include "program/scope.h"

#include <algorithm>

#include "program/ListObject.h"

namespace evopic {
namespace {

using Enclosing = std::vector<const double*>;

bool slotsInScope(const GraphicObject& holder, const Enclosing& enclosing) {
  const unsigned count = holder.getNumberOfVariable();
  for (unsigned n = 1; n <= count; ++n) {
    const double* variable = holder.getVariable(n);
    if (variable != nullptr &&
        std::find(enclosing.begin(), enclosing.end(), variable) == enclosing.end()) {
      return false;
    }
  }
  return true;
}

// enclosing holds the variables of the Area/Function elements above element;
// it is restored before returning.
bool isSoundBelow(const PicturObject* element, Enclosing& enclosing) {
  if (element == nullptr) return true;
  if (element->isConc()) {
    return isSoundBelow(element->getNext(true), enclosing) &&
           isSoundBelow(element->getNext(false), enclosing);
  }
  if (element->isListObject()) {
    const auto* list = static_cast<const ListObject*>(element);
    // The element's own list vectors are outside its scope.
    for (const Vector* vector : *list->getVectorList()) {
      if (!slotsInScope(*vector, enclosing)) return false;
    }
    enclosing.push_back(list->definedVariablePointer());
    const bool sound = isSoundBelow(list->getNext(true), enclosing);
    enclosing.pop_back();
    return sound;
  }
  return slotsInScope(*element, enclosing);  // a Point: its position and colour
}

}  // namespace

bool isScopeSound(const PicturObject* program) {
  Enclosing enclosing;
  return isSoundBelow(program, enclosing);
}

}  // namespace evopic
