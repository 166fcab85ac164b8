// The structural edits on the flat array against the tree's operations of the
// same names, on random programs with loops and functions
// (tests/support/random_programs.h): each edit, with numbers at the edges (0,
// the last, past the end, wrapping) and random ones, is applied to a tree and
// to its array, then again to the results, and the array must be the
// conversion of the tree's result bit for bit, with the same return value and
// kept counts equal to a fresh count.
#include "program/structure_edits.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "program/Area.h"
#include "program/Function.h"
#include "program/Program.h"
#include "program/numbering.h"
#include "program/program_tree.h"
#include "program/scope.h"
#include "tests/support/flat_fixtures.h"
#include "tests/support/program_fixtures.h"
#include "tests/support/random_programs.h"

namespace {

using evopic::testsupport::identical;

using evopic::NodeKind;
using evopic::Program;
using evopic::Slot;
using evopic::testsupport::RandomPrograms;
using evopic::testsupport::textOf;

constexpr unsigned kPrograms = 1500;
constexpr unsigned kEditsEach = 8;

// A text with every variable name and entry written as "x": what reads a
// variable left behind writes whatever value that variable last had.
std::string withoutNames(const std::string& text) {
  std::string out;
  for (size_t k = 0; k < text.size(); ++k) {
    out += text[k];
    if (text[k] != 'x') continue;
    while (k + 1 < text.size() && text[k + 1] >= '0' && text[k + 1] <= '9') ++k;
  }
  return out;
}

// The tree's result of an edit against the array's.
void expectSame(const PicturObject* tree, const Program& flat) {
  ASSERT_EQ(evopic::isScopeSound(tree), evopic::isScopeSound(flat)) << textOf(flat);
  Program converted;
  ASSERT_TRUE(evopic::programFromTree(*tree, &converted)) << textOf(tree);
  EXPECT_TRUE(identical(converted, flat)) << textOf(tree) << "\n" << textOf(flat);
  EXPECT_EQ(textOf(tree), textOf(flat));
  for (uint32_t i = 0; i < flat.size(); ++i) {
    EXPECT_EQ(flat.node(i).counts, flat.countAfresh(i)) << i;
  }
}

// Numbers for a numbering of `count` members: the edges and a few inside.
std::vector<uint32_t> numbersFor(uint32_t count, RandomPrograms& maker) {
  std::vector<uint32_t> numbers{0,         1,         count,      count + 1,
                                count + 2, count - 1, UINT32_MAX, UINT32_MAX - 1};
  for (int k = 0; k < 3; ++k) numbers.push_back(count == 0 ? 0 : 1 + maker.below(count));
  return numbers;
}

// A tree, its array, and the edits applied to both.
struct Pair {
  PicturObject* tree = nullptr;
  Program flat;

  ~Pair() { deleteProgram(tree); }
  void take(PicturObject* newTree, Program newFlat) {
    if (newTree != tree) deleteProgram(tree);
    tree = newTree;
    flat = std::move(newFlat);
  }
};

// The tree's removeObject as the run calls it, through a Function around the
// root, so that a root that lost a child gives way to the other one.
bool treeRemoveObject(PicturObject*& root, uint32_t objectPoint) {
  Function wrapper(root, {});
  const bool removed = wrapper.removeObject(objectPoint);
  root = wrapper.getNext(true);
  wrapper.insertObject(nullptr);
  return removed;
}

// A part to insert: a copy of some part of the program itself or a new
// random program, as a tree and as an array.
struct Part {
  PicturObject* tree;
  Program flat;
};
Part makePart(const Pair& pair, RandomPrograms& maker) {
  Part part;
  if (maker.below(2) == 0) {
    const uint32_t n = maker.below(pair.tree->getNumberOfObjectPoints() + 2);
    part.tree = pair.tree->copy(n);
    part.flat = evopic::copy(pair.flat, n);
    if (part.tree) return part;
  }
  part.tree = maker.make(1 + maker.below(6));
  EXPECT_TRUE(evopic::programFromTree(*part.tree, &part.flat));
  return part;
}

// One random edit on both; the tree goes on with its result.
void editBoth(Pair& pair, RandomPrograms& maker) {
  PicturObject* tree = pair.tree->copy();
  Program flat = pair.flat;
  const unsigned op = maker.below(8);
  SCOPED_TRACE("operation " + std::to_string(op) + " on " + textOf(pair.flat));
  std::vector<uint32_t> numbers;
  switch (op) {
    case 0:
    case 1:
      numbers = numbersFor(tree->getNumberOfObjects(), maker);
      break;
    case 2:
    case 6:
      numbers = numbersFor(tree->getNumberOfObjectPoints(), maker);
      break;
    case 3:
    case 4:
      numbers = numbersFor(tree->getNumberOfMovePoints(), maker);
      break;
    case 5:
      numbers = numbersFor(tree->getNumberOfConc(), maker);
      break;
    default:
      numbers = {0};
  }
  const uint32_t n = numbers[maker.below(static_cast<unsigned>(numbers.size()))];
  SCOPED_TRACE("number " + std::to_string(n));
  switch (op) {
    case 0: {  // insertObjectInObject
      Part part = makePart(pair, maker);
      const bool first = maker.below(2) == 0;
      const bool done = tree->insertObjectInObject(n, part.tree, first);
      EXPECT_EQ(done, evopic::insertObjectInObject(flat, n, part.flat, first));
      if (!done) {
        // The run joins the part with the whole program then.
        tree = first ? new Conc(part.tree, tree) : new Conc(tree, part.tree);
        flat = first ? evopic::join(part.flat, flat) : evopic::join(flat, part.flat);
      }
      break;
    }
    case 1: {  // overwriteObjectWithObject: the tree leaves the old element to the caller
      Part part = makePart(pair, maker);
      PicturObject* old = tree->getObjectFrom(n);
      const bool done = tree->overwriteObjectWithObject(n, part.tree);
      EXPECT_EQ(done, evopic::overwriteObjectWithObject(flat, n, part.flat));
      if (done) {
        deleteProgram(old);
      } else {
        deleteProgram(part.tree);
      }
      break;
    }
    case 2:
      EXPECT_EQ(treeRemoveObject(tree, n), evopic::removeObject(flat, n));
      break;
    case 3:
      EXPECT_EQ(tree->removeElement(n), evopic::removeElement(flat, n));
      break;
    case 4: {  // cutElement, forced or not
      const bool force = maker.below(2) == 0;
      PicturObject* cut = tree->cutElement(n, force);
      const Program flatCut = evopic::cutElement(flat, n, force);
      ASSERT_EQ(cut == nullptr, flatCut.empty());
      if (!cut) break;
      EXPECT_EQ(evopic::isScopeSound(tree), evopic::isScopeSound(flat));
      EXPECT_EQ(withoutNames(textOf(cut)), withoutNames(textOf(flatCut)));
      // What read the cut element's variable reads nothing in both, so that
      // both can be compared exactly and edited further.
      ListObject* element = static_cast<ListObject*>(cut);
      tree->setVariableToVariable(element->definedVariablePointer(), nullptr);
      for (uint32_t e = 0; e < flat.slotCount(); ++e) {
        if (flat.slot(e).isVariable() && flat.slot(e).number == Program::kLeftBehind) {
          flat.setVariableSlot(e, evopic::kNoVariable);
        }
      }
      element->insertObject(nullptr);
      delete element;
      break;
    }
    case 5:
      EXPECT_EQ(tree->flipObjects(n), evopic::flipObjects(flat, n));
      break;
    case 6: {  // copy(objectPoint) goes on with the part
      PicturObject* part = tree->copy(n);
      Program flatPart = evopic::copy(flat, n);
      ASSERT_EQ(part == nullptr, flatPart.empty());
      if (part) {
        deleteProgram(tree);
        tree = part;
        flat = std::move(flatPart);
      }
      break;
    }
    default: {  // insertObject on a root Area/Function
      Part part = makePart(pair, maker);
      const bool list = tree->isListObject();
      PicturObject* old = list ? tree->getNext(true) : nullptr;
      EXPECT_EQ(tree->insertObject(part.tree), evopic::insertObject(flat, part.flat));
      if (list) {
        deleteProgram(old);
      } else {
        deleteProgram(part.tree);
      }
    }
  }
  expectSame(tree, flat);
  // Equality with the program before the edit: where an edit changes
  // nothing that equality sees, both say so.
  EXPECT_EQ(tree->equalValue(pair.tree), flat.equalValue(pair.flat));
  pair.take(tree, std::move(flat));
}

TEST(StructureEdits, EveryEditAsTheTreeMakesItOnRandomPrograms) {
  for (unsigned seed = 1; seed <= kPrograms; ++seed) {
    RandomPrograms maker(seed);
    Pair pair;
    pair.tree = maker.make(1 + maker.below(40));
    ASSERT_TRUE(evopic::programFromTree(*pair.tree, &pair.flat)) << textOf(pair.tree);
    for (unsigned k = 0; k < kEditsEach && !::testing::Test::HasFailure(); ++k) {
      editBoth(pair, maker);
    }
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(StructureEdits, QueriesAsTheTreeAnswersThem) {
  for (unsigned seed = 1; seed <= kPrograms; ++seed) {
    RandomPrograms maker(seed);
    evopic::testsupport::Tree tree(maker.make(1 + maker.below(40)));
    Program flat;
    std::vector<const PicturObject*> elements;
    ASSERT_TRUE(evopic::programFromTree(*tree, &flat, &elements));
    for (uint32_t i = 0; i < flat.size(); ++i) {
      EXPECT_EQ(elements[i]->isDeletableElement(), evopic::isDeletableElement(flat, i)) << i;
    }
    for (uint32_t n : numbersFor(tree->getNumberOfObjects(), maker)) {
      const PicturObject* alone = tree->copyElement(n);
      const Program flatAlone = evopic::copyElement(flat, n);
      ASSERT_EQ(alone->kind() == GraphicObject::Kind::kPoint, !flatAlone.empty());
      if (!flatAlone.empty()) {
        EXPECT_EQ(withoutNames(textOf(alone)), withoutNames(textOf(flatAlone)));
      }
      const_cast<PicturObject*>(alone)->deleteObject();
      delete alone;
    }
    if (::testing::Test::HasFailure()) return;
  }
}

// Slots of the tree that read a variable of no Area/Function around them read
// none afterwards (the array's kLeftBehind, made kNoVariable alike), so that
// a move that leaves slots behind can be compared exactly. The test trees are
// small: a plain recursive walk.
void dropLeftBehind(PicturObject* element, VariableList& scope) {
  const auto drop = [&scope](GraphicObject& holder) {
    for (unsigned n = 1; n <= holder.getNumberOfVariable(); ++n) {
      double* v = holder.getVariable(n);
      if (v && std::find(scope.begin(), scope.end(), v) == scope.end()) {
        holder.setVariableToVariable(n, nullptr);
      }
    }
  };
  if (element->isConc()) {
    dropLeftBehind(element->getNext(true), scope);
    dropLeftBehind(element->getNext(false), scope);
  } else if (element->isListObject()) {
    auto* list = static_cast<ListObject*>(element);
    for (Vector* v : *list->getVectorList()) drop(*v);
    scope.push_back(list->definedVariablePointer());
    dropLeftBehind(list->getNext(true), scope);
    scope.pop_back();
  } else {
    drop(*element);
  }
}
void dropLeftBehind(Program& flat) {
  for (uint32_t e = 0; e < flat.slotCount(); ++e) {
    if (flat.slot(e).isVariable() && flat.slot(e).number == Program::kLeftBehind) {
      flat.setVariableSlot(e, evopic::kNoVariable);
    }
  }
}

// moveElement on the root, or as the run calls it, on a Function without
// list vectors around the root.
bool treeMove(PicturObject*& root, uint32_t movePoint, int steps, bool wrapped) {
  if (!wrapped) return root->moveElement(movePoint, steps);
  Function wrapper(root, {});
  const bool result = wrapper.moveElement(movePoint, steps);
  root = wrapper.getNext(true);
  wrapper.insertObject(nullptr);
  return result;
}
bool flatMove(Program& program, uint32_t movePoint, int steps, bool wrapped) {
  if (!wrapped) return evopic::moveElement(program, movePoint, steps);
  program.append(NodeKind::kFunction, nullptr, 0, 0);
  const bool result = evopic::moveElement(program, movePoint, steps);
  Program moved;
  moved.appendSubtree(program, program.root() - 1);
  program = std::move(moved);
  return result;
}

TEST(StructureEdits, MovesAsTheTreeMovesOnRandomPrograms) {
  unsigned leftBehind = 0;
  for (unsigned seed = 1; seed <= kPrograms; ++seed) {
    RandomPrograms maker(seed);
    Pair pair;
    pair.tree = maker.make(1 + maker.below(40));
    ASSERT_TRUE(evopic::programFromTree(*pair.tree, &pair.flat)) << textOf(pair.tree);
    for (unsigned k = 0; k < kEditsEach; ++k) {
      const std::vector<uint32_t> numbers = numbersFor(pair.tree->getNumberOfMovePoints(), maker);
      const uint32_t m = numbers[maker.below(static_cast<unsigned>(numbers.size()))];
      const int edges[] = {0, 1, -1, 2, -2, 1000, -1000};
      const int steps = maker.below(4) == 0 ? edges[maker.below(7)] : maker.between(-12, 22);
      const bool wrapped = maker.below(3) != 0;
      SCOPED_TRACE("move " + std::to_string(m) + " by " + std::to_string(steps) +
                   (wrapped ? " wrapped, " : ", ") + textOf(pair.flat));
      PicturObject* tree = pair.tree->copy();
      Program flat = pair.flat;
      ASSERT_EQ(treeMove(tree, m, steps, wrapped), flatMove(flat, m, steps, wrapped));
      const bool sound = evopic::isScopeSound(tree);
      ASSERT_EQ(sound, evopic::isScopeSound(flat)) << textOf(tree) << "\n" << textOf(flat);
      if (!sound) {
        ++leftBehind;
        EXPECT_EQ(withoutNames(textOf(tree)), withoutNames(textOf(flat)));
        VariableList scope;
        dropLeftBehind(tree, scope);
        dropLeftBehind(flat);
      }
      expectSame(tree, flat);
      EXPECT_EQ(tree->equalValue(pair.tree), flat.equalValue(pair.flat));
      pair.take(tree, std::move(flat));
      if (::testing::Test::HasFailure()) return;
    }
  }
  // The walk's known gaps leave slots behind now and then; they are met.
  EXPECT_GT(leftBehind, 0u);
}

// A paint program's joins form a chain thousands deep, and loops can nest
// deep too: the edits walk and splice without recursion.
// Runs body on a thread with a small stack (256 KiB), on which a walk that
// recursed on the depth of a deep program would overflow.
void onSmallStack(void (*body)()) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attributes,
                [](void* b) -> void* {
                  reinterpret_cast<void (*)()>(b)();
                  return nullptr;
                },
                reinterpret_cast<void*>(body)),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

void editDeepPrograms() {
  constexpr uint32_t kDepth = 20000;
  const Slot point[] = {Slot::head(2),   Slot::value(1),  Slot::value(2), Slot::head(3),
                        Slot::value(10), Slot::value(20), Slot::value(30)};
  const Slot range[] = {Slot::head(2), Slot::value(0), Slot::value(1)};
  Program chain;
  chain.append(NodeKind::kPoint, point, 7, 2);
  for (uint32_t k = 0; k < kDepth; ++k) {
    chain.append(NodeKind::kPoint, point, 7, 2);
    chain.append(NodeKind::kConc, nullptr, 0, 0);
  }
  // Loops around a point that reads the outermost loop.
  const Slot reading[] = {Slot::head(2),   Slot::variable(kDepth - 1),
                          Slot::value(2),  Slot::head(3),
                          Slot::value(10), Slot::value(20),
                          Slot::value(30)};
  Program loops;
  loops.append(NodeKind::kPoint, reading, 7, 2);
  for (uint32_t k = 0; k < kDepth; ++k) loops.append(NodeKind::kArea, range, 3, 1);
  Program part;
  part.append(NodeKind::kPoint, point, 7, 2);

  // The deepest object of the chain is its first point, object 1.
  ASSERT_TRUE(evopic::insertObjectInObject(chain, 1, part, true));
  EXPECT_EQ(chain.size(), 2 * kDepth + 3);
  ASSERT_TRUE(evopic::removeObject(chain, 1));
  EXPECT_EQ(chain.size(), 2 * kDepth + 1);
  EXPECT_TRUE(evopic::flipObjects(chain, 1));
  EXPECT_EQ(chain.node(chain.root()).counts, chain.countAfresh(chain.root()));

  EXPECT_TRUE(evopic::isScopeSound(loops));
  // The innermost loop goes; the point still reads the outermost one, now
  // one element closer.
  EXPECT_TRUE(evopic::removeElement(loops, 1));
  EXPECT_EQ(loops.size(), kDepth);
  EXPECT_EQ(loops.slot(1).number, kDepth - 2);
  EXPECT_EQ(loops.node(loops.root()).counts, loops.countAfresh(loops.root()));
  EXPECT_TRUE(evopic::isScopeSound(loops));
  // So does the root's child; the root, which the point reads, stays.
  EXPECT_TRUE(evopic::removeElement(loops, kDepth - 2));
  EXPECT_EQ(loops.slot(1).number, kDepth - 3);
  EXPECT_FALSE(evopic::removeElement(loops, kDepth - 2));
  EXPECT_EQ(loops.size(), kDepth - 1);
  EXPECT_TRUE(evopic::isScopeSound(loops));

  // Moves at the bottom of the chain and through the nest of loops.
  Program bottom;
  bottom.append(NodeKind::kPoint, point, 7, 2);
  bottom.append(NodeKind::kFunction, nullptr, 0, 0);
  ASSERT_TRUE(evopic::overwriteObjectWithObject(chain, 1, bottom));
  for (const int steps : {-3, 4}) {
    EXPECT_TRUE(evopic::moveElement(chain, 1, steps));
    EXPECT_EQ(chain.size(), 2 * kDepth + 2);
    EXPECT_EQ(chain.node(chain.root()).counts, chain.countAfresh(chain.root()));
  }
  for (const auto& [movePoint, steps] : {std::pair{1u, -6}, std::pair{kDepth - 3, 6}}) {
    EXPECT_TRUE(evopic::moveElement(loops, movePoint, steps));
    EXPECT_EQ(loops.size(), kDepth - 1);
    EXPECT_EQ(loops.node(loops.root()).counts, loops.countAfresh(loops.root()));
    EXPECT_TRUE(evopic::isScopeSound(loops));
  }
}

TEST(StructureEdits, DeepProgramsAreEditedWithoutRecursion) { onSmallStack(editDeepPrograms); }

}  // namespace
