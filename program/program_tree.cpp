#include "program/program_tree.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "program/Area.h"
#include "program/Conc.h"
#include "program/Function.h"
#include "program/Point.h"

namespace evopic {

namespace {

// Appends a vector's head and slots; variable slots are named by their
// place in scope, the variables of the Area/Function elements around the
// vector's element (outermost first). False for a variable out of scope.
bool appendVector(const Vector& v, const VariableList& scope, std::vector<Slot>& out) {
  out.push_back(Slot::head(v.getNumberOfSlots()));
  for (unsigned k = 0; k < v.getNumberOfSlots(); ++k) {
    const VectorSlot& s = v.slot(k);
    if (s.isValue) {
      out.push_back(Slot::value(s.constant));
      continue;
    }
    if (!s.variable) {
      out.push_back(Slot::variable(kNoVariable));
      continue;
    }
    const auto found = std::find(scope.rbegin(), scope.rend(), s.variable);
    if (found == scope.rend()) return false;
    out.push_back(Slot::variable(static_cast<uint32_t>(found - scope.rbegin())));
  }
  return true;
}

// A value slot's constant is a whole number that the vector's setters reach
// in steps of an int.
void setConstant(Vector& v, unsigned valueNumber, double constant) {
  if (constant >= INT_MIN && constant <= INT_MAX) {
    v.setValueToValue(valueNumber, static_cast<int>(constant));
    return;
  }
  constexpr double kStep = 1 << 30;
  v.setValueToValue(valueNumber, 0);
  for (double at = 0; at != constant;) {
    const double step = std::clamp(constant - at, -kStep, kStep);
    v.changeValueAbout(valueNumber, static_cast<int>(step));
    at += step;
  }
}

// Fills v, made with as many slots as the vector at head, with its slots;
// scope as in appendVector.
void fillVector(Vector& v, const Slot* head, const std::vector<ListObject*>& scope) {
  for (uint32_t k = 1; k <= head->number; ++k) {
    if (head[k].isValue()) setConstant(v, k, head[k].constant);
  }
  // From the last slot down, so that slot k is still value slot k.
  for (uint32_t k = head->number; k >= 1; --k) {
    if (!head[k].isVariable()) continue;
    const uint32_t offset = head[k].number;
    double* variable = offset < scope.size()
                           ? scope[scope.size() - 1 - offset]->definedVariablePointer()
                           : nullptr;
    v.setValueToVariable(k, variable);
  }
}

// A list vector of the given kind with the slots of the vector at head. Its
// kind makes it with 2 or 3 slots; one read back from a shorter text has
// fewer, which only an assignment from a vector of that length gives it.
template <typename Kind>
Vector* listVector(const Slot* head, const std::vector<ListObject*>& scope) {
  Kind* v = new Kind();
  if (v->getNumberOfSlots() == head->number) {
    fillVector(*v, head, scope);
    return v;
  }
  Color carrier(head->number);
  fillVector(carrier, head, scope);
  v->Vector::operator=(&carrier);
  return v;
}

// Builds the tree in the order of the text: an Area/Function is made before
// the elements below it, whose slots refer to its variable.
class TreeBuilder {
 public:
  explicit TreeBuilder(const Program& program) : program_(program) {}

  void open(uint32_t i) {
    const Slot* own = program_.slotData() + program_.firstSlot(i);
    switch (program_.kind(i)) {
      case NodeKind::kPoint: {
        const Slot* colorHead = own + own->number + 1;
        Position position(own->number);
        Color color(colorHead->number);
        fillVector(position, own, scope_);
        fillVector(color, colorHead, scope_);
        built_.push_back(new Point(position, color));
        break;
      }
      case NodeKind::kConc:
        break;
      default: {
        const bool area = program_.kind(i) == NodeKind::kArea;
        ListObject* element = area ? static_cast<ListObject*>(new Area()) : new Function();
        for (uint32_t k = 0; k < program_.node(i).vectors; ++k) {
          element->insertVector(area ? listVector<UnderArea>(own, scope_)
                                     : listVector<UnderFunction>(own, scope_));
          own += own->number + 1;
        }
        scope_.push_back(element);
      }
    }
  }
  void between(uint32_t) {}
  void close(uint32_t i) {
    switch (program_.kind(i)) {
      case NodeKind::kPoint:
        break;
      case NodeKind::kConc: {
        PicturObject* right = built_.back();
        built_.pop_back();
        built_.back() = new Conc(built_.back(), right);
        break;
      }
      default: {
        ListObject* element = scope_.back();
        scope_.pop_back();
        element->insertObject(built_.back());
        built_.back() = element;
      }
    }
  }

  PicturObject* result() { return built_.back(); }

 private:
  const Program& program_;
  // The Area/Function elements around the element being built, outermost
  // first, and the elements built whose parents are not yet.
  std::vector<ListObject*> scope_;
  std::vector<PicturObject*> built_;
};

}  // namespace

bool programFromTree(const PicturObject& root, Program* out,
                     std::vector<const PicturObject*>* elements) {
  out->clear();
  if (elements) elements->clear();
  // A walk in postfix order with a stack: an Area/Function puts its variable
  // in scope on the way down and takes it out before its own list vectors,
  // which do not see it.
  struct Frame {
    const PicturObject* element;
    int stage;
  };
  std::vector<Frame> stack{{&root, 0}};
  VariableList scope;
  std::vector<Slot> entries;
  while (!stack.empty()) {
    const Frame f = stack.back();
    const PicturObject* e = f.element;
    entries.clear();
    if (e->kind() == GraphicObject::Kind::kConc) {
      if (f.stage < 2) {
        const PicturObject* child = e->getNext(f.stage == 0);
        if (!child) break;
        stack.back().stage = f.stage + 1;
        stack.push_back({child, 0});
        continue;
      }
      out->append(NodeKind::kConc, nullptr, 0, 0);
    } else if (e->kind() == GraphicObject::Kind::kPoint) {
      const Point* p = static_cast<const Point*>(e);
      if (!appendVector(p->getPosition(), scope, entries) ||
          !appendVector(p->getColor(), scope, entries)) {
        break;
      }
      out->append(NodeKind::kPoint, entries.data(), static_cast<uint32_t>(entries.size()), 2);
    } else {
      const ListObject* l = static_cast<const ListObject*>(e);
      if (f.stage == 0) {
        if (!l->getNext(true)) break;
        scope.push_back(l->definedVariablePointer());
        stack.back().stage = 1;
        stack.push_back({l->getNext(true), 0});
        continue;
      }
      scope.pop_back();
      bool inScope = true;
      for (const Vector* v : *l->getVectorList())
        inScope = inScope && appendVector(*v, scope, entries);
      if (!inScope) break;
      const NodeKind kind =
          e->kind() == GraphicObject::Kind::kArea ? NodeKind::kArea : NodeKind::kFunction;
      out->append(kind, entries.data(), static_cast<uint32_t>(entries.size()),
                  static_cast<uint32_t>(l->getVectorList()->size()));
    }
    if (elements) elements->push_back(e);
    stack.pop_back();
  }
  if (stack.empty()) return true;
  out->clear();
  if (elements) elements->clear();
  return false;
}

PicturObject* treeFromProgram(const Program& program) {
  if (program.empty()) return nullptr;
  TreeBuilder builder(program);
  walkInTextOrder(program, program.root(), builder);
  return builder.result();
}

}  // namespace evopic
