// Program: a picture program as one flat array of elements.
//
// Nodes. The elements lie in postfix order: every element after the elements
// below it, the root last. Node i keeps `length`, the number of nodes below it,
// so its subtree is the run [i - length, i]. A Conc's right child is node
// i - 1 and its left child the node just before the right child's subtree; an
// Area's or Function's sub-object is node i - 1; a Point has no children.
// This order is the one most numberings count in (the inside first, the
// element last), so they are index arithmetic over the kept counts
// (program/numbering.h).
//
// Slots. The vectors of the elements lie in a second array, in the same
// order as their elements: each vector a head (its slot count) and then its
// slots, slot 1 first. A Point has two vectors, its position and its colour;
// a Conc none; an Area or Function its list vectors in list order. Node i's
// own entries are [firstSlot(i), slotEnd(i)). A value slot holds its constant
// (a whole number, kept as a double); a variable slot
// names the Area/Function whose variable it reads by how many Area/Function
// elements lie between: 0 is the innermost one enclosing the slot's element
// (for the list vectors of an Area/Function, the innermost one enclosing that
// element, never the element itself). A part moved with the elements around
// its variables keeps its slots unchanged; only an edit that adds or takes
// away an Area/Function above a slot changes what the slot must say.
//
// Kept counts. Every node keeps the counts of its subtree, its digest and,
// where it depends on nothing around the subtree, its whole time need
// (Counts below); the element's own counts are the difference to its
// children's. refresh() counts a path again, from the changed node up to the
// root, in one loop. An edit is a splice of ranges of both arrays (a range
// moved, inserted or taken out) followed by that refresh: swapChildren and
// appendListVector below are two.
//
// Variables hold no value between drawings: drawing and the time need set
// them as they go (a stack of the values of the loops they are inside), so a
// program is nothing but its two arrays.
//
// Ownership: one block holds both arrays, nodes first. A copy is one
// allocation and a block copy of each array, a release one free; nodes and
// slots are trivially copyable and named by index, never by pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class PicturMatrix;

namespace evopic {

// The element kinds; classnameOf gives their names as the text form and the
// traces write them.
enum class NodeKind : uint8_t { kPoint, kConc, kArea, kFunction };

std::string_view classnameOf(NodeKind kind);
inline bool isListObject(NodeKind kind) {
  return kind == NodeKind::kArea || kind == NodeKind::kFunction;
}

// A variable slot that reads no variable (it reads as 0).
inline constexpr uint32_t kNoVariable = UINT32_MAX;

// Nodes and slots have no padding, and every byte of them is set: two
// programs alike are alike byte for byte, which equality compares first.

// One entry of the slot array: a vector's head or one of its slots.
struct Slot {
  enum class Kind : uint32_t { kValue, kVariable, kHead };
  Kind kind = Kind::kValue;
  // A variable slot: the Area/Function it reads, as an offset counted
  // outward (0 the innermost), or kNoVariable. A head: the vector's slots.
  uint32_t number = 0;
  // A value slot's constant.
  double constant = 0.0;

  static Slot value(double constant) { return {Kind::kValue, 0, constant}; }
  static Slot variable(uint32_t offset) { return {Kind::kVariable, offset, 0.0}; }
  static Slot head(uint32_t slots) { return {Kind::kHead, slots, 0.0}; }
  bool isValue() const { return kind == Kind::kValue; }
  bool isVariable() const { return kind == Kind::kVariable; }
  bool isHead() const { return kind == Kind::kHead; }
};

// The counts a node keeps of its subtree, summed alike (unsigned, wrapping),
// and its time need.
// The others follow from them: objects = length + 1, move points =
// functions + areas, greatness = values + variables + objects, points =
// concs + 1, object points = 2 * concs.
struct Counts {
  // The digest the duplicate test compares first: a program
  // equal to another has the same digest, or one of them has 0 (none).
  uint64_t digest = 0;
  uint32_t values = 0, variables = 0, listVectors = 0, concs = 0, functions = 0, areas = 0;
  // The whole time need of the subtree (counted without a limit, saturating
  // at the unsigned range), where it depends on nothing around the subtree:
  // every Area in it has constant ranges, or its sub-object's time need does
  // not read its variable. Then the time need at any limit at or above it is
  // this number; timeNeedKept says whether it is.
  uint32_t timeNeed = 0;
  bool timeNeedKept = false;
  uint8_t unused[3] = {};

  bool operator==(const Counts& o) const;
  bool operator!=(const Counts& o) const { return !(*this == o); }
};

struct Node {
  NodeKind kind = NodeKind::kPoint;
  // A Point whose slots are all constants of 32 bits: drawing reads them as
  // they are. Kept with the counts.
  bool plain = false;
  uint8_t unused[2] = {};
  uint32_t length = 0;     // nodes below this one
  uint32_t firstSlot = 0;  // its first own entry in the slot array
  uint32_t vectors = 0;    // its own vectors
  Counts counts;           // kept, of the subtree

  uint32_t objects() const { return length + 1; }
  uint32_t movePoints() const { return counts.functions + counts.areas; }
  uint32_t greatness() const { return counts.values + counts.variables + objects(); }
};

static_assert(sizeof(Slot) == 16 && std::has_unique_object_representations_v<Node>,
              "nodes and slots hold no padding");

class Program {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  Program() = default;
  Program(const Program& other);
  // A copy with room for nodeRoom more nodes and slotRoom more entries, so
  // that an edit that adds up to that many moves no more than what lies
  // behind its place.
  Program(const Program& other, uint32_t nodeRoom, uint32_t slotRoom);
  Program(Program&& other) noexcept;
  Program& operator=(const Program& other);
  Program& operator=(Program&& other) noexcept;
  ~Program();

  // Nodes -----------------------------------------------------------------
  uint32_t size() const { return nodeCount_; }
  bool empty() const { return nodeCount_ == 0; }
  // REQUIRES: !empty().
  uint32_t root() const { return nodeCount_ - 1; }
  const Node& node(uint32_t i) const { return nodes()[i]; }
  NodeKind kind(uint32_t i) const { return nodes()[i].kind; }
  // The first node of i's subtree.
  uint32_t firstOf(uint32_t i) const { return i - nodes()[i].length; }
  // REQUIRES: i is a Conc.
  uint32_t rightOf(uint32_t i) const { return i - 1; }
  uint32_t leftOf(uint32_t i) const { return i - 2 - nodes()[i - 1].length; }
  // REQUIRES: i is an Area or a Function.
  uint32_t subObjectOf(uint32_t i) const { return i - 1; }

  // Slots -----------------------------------------------------------------
  uint32_t slotCount() const { return slotCount_; }
  const Slot& slot(uint32_t e) const { return slots()[e]; }
  const Slot* slotData() const { return slots(); }
  uint32_t firstSlot(uint32_t i) const { return nodes()[i].firstSlot; }
  uint32_t slotEnd(uint32_t i) const {
    return i + 1 < nodeCount_ ? nodes()[i + 1].firstSlot : slotCount_;
  }

  // Building --------------------------------------------------------------
  // Appends an element over the subtrees that end the array (a Conc takes
  // the last two, an Area or Function the last one, a Point none) with the
  // given own entries (heads and slots; `vectors` heads among them), and
  // takes its counts. REQUIRES: the subtrees are there, and the entries are
  // whole vectors.
  void append(NodeKind kind, const Slot* entries, uint32_t entryCount, uint32_t vectors);
  void clear();

  // Kept counts ------------------------------------------------------------
  // Counts node i again from its children's kept counts and its own entries.
  void recount(uint32_t i);
  // Counts every node on path again, deepest (the last) first.
  void refresh(const std::vector<uint32_t>& path);
  // Counts every node again, in one loop from the first.
  void refreshAll();
  // The counts of i's subtree taken from its entries alone, without any kept
  // count: the straightforward computation, for checks.
  Counts countAfresh(uint32_t i) const;

  // The measures of the whole program -----------------------------------------
  // REQUIRES: !empty().
  uint32_t getGreatness() const { return node(root()).greatness(); }
  // The cost of drawing the program (its time need): counting may stop
  // early once the running total is above limit, and the result is then a
  // total above limit, the same one the rules' order of counting reaches.
  uint32_t getTimeNeed(uint32_t limit) const;
  // The same for the subtree of node at, counted as a program of its own.
  // REQUIRES: no Area/Function encloses at.
  uint32_t timeNeedOf(uint32_t at, uint32_t limit) const;
  // Draws the program into picture, as the drawing rules draw it (joins left
  // before right, loops pass by pass). Drawings that later ones cover are left out: a
  // subtree whose slots read no variable draws the same at every pass of the
  // loops around it, so it is drawn at their last pass only.
  void makeMatrix(PicturMatrix* picture) const;

  // Equality --------------------------------------------------------------
  // Whether this program equals other as the duplicate test sees it: the same
  // elements in the same places with equal vectors, a Point's vectors
  // compared over the other's slots, an Area's or Function's list vectors as
  // sets. Variable slots compare by the variable they read, so a slot that
  // reads a variable never equals one of another program. The digests are
  // compared first.
  bool equalValue(const Program& other) const;

  // Parts ---------------------------------------------------------------------
  // A new program of the subtree at node i inside copies of the Area/Function
  // elements `around` (outermost first), which must be the Area/Function
  // elements above i, as a copy of the part at an object point is made
  // (numbering.h, partAt): the slots need no change, since the same elements
  // enclose each.
  Program copyPart(uint32_t i, const std::vector<uint32_t>& around) const;

  // Edits (each keeps the counts on its path) --------------------------------
  // Swaps the children of the Conc at node c; path leads from the root to c.
  void swapChildren(const std::vector<uint32_t>& path);
  // Appends a vector of the given slots to the own list of the Area/Function
  // at path.back(). REQUIRES: the slots are slots, no heads.
  void appendListVector(const std::vector<uint32_t>& path, const Slot* slots, uint32_t count);

  // Text form (program/program_text.cpp) -------------------------------------
  // Writes (appends to out) the program's text (docs/text-form.md), with
  // the counter starting at 0.
  void store(std::ostream& out) const;
  void store(std::string& out) const;
  // Reads a whole program from its text, refusing a text that is not one
  // whole program (docs/text-form.md says what is read and what refused); on
  // false the program is empty.
  bool restore(std::istream& in);

  // Slot edits (program/slot_edits.h) ---------------------------------------
  // Entry e, to change in place. The caller counts the path from the root to
  // its element again (refresh). REQUIRES: a slot stays a slot; a head is
  // never written.
  Slot& slotAt(uint32_t e) { return slots()[e]; }
  // Takes the own vector whose head is at entry `head` out of the list of the
  // Area/Function at path.back() and counts the path again; path leads from
  // the root to that element.
  void eraseListVector(const std::vector<uint32_t>& path, uint32_t head);

  // Splicing (the structural edits, program/structure_edits.h) ---------------
  // A variable slot whose Area/Function an edit took away from around it
  // while the slot stayed (an element cut out by force): it reads no variable
  // of the program any more, and a scope check finds it.
  static constexpr uint32_t kLeftBehind = UINT32_MAX - 1;
  // Appends the subtree of node `at` of source at the end, its nodes and
  // entries as they are: a postfix array followed by another is both
  // subtrees, ready for the element that joins them (append). REQUIRES:
  // source is another program.
  void appendSubtree(const Program& source, uint32_t at);
  // Replaces the subtree of node path.back() and its entries by the subtree
  // of node `at` of source, copied as it is (its slots read the same
  // offsets, so the caller rebinds what must read otherwise, with
  // setVariableSlot, before or after). path leads from the root to the
  // replaced node; afterwards it leads to the new subtree's root, and the
  // nodes above it have their lengths and kept counts again. source may be
  // this program.
  void splice(std::vector<uint32_t>& path, const Program& source, uint32_t at);
  // Puts a new Conc in place of the subtree at path.back(), with that
  // subtree and a copy of the whole program part as its children, part on
  // the left when partFirst. Only what lies behind the place moves; part's
  // slots are copied as they are. path leads from the root to the subtree;
  // afterwards it leads to the new Conc, and every node on it has its counts
  // again. REQUIRES: part is another, non-empty program.
  void joinInPlace(std::vector<uint32_t>& path, const Program& part, bool partFirst);
  // Makes variable slot `entry` read the Area/Function at the given offset
  // (kNoVariable, kLeftBehind). Counts do not depend on it: no refresh.
  void setVariableSlot(uint32_t entry, uint32_t offset) { slots()[entry].number = offset; }

 private:
  Node* nodes() const { return static_cast<Node*>(block_); }
  Slot* slots() const {
    return reinterpret_cast<Slot*>(static_cast<char*>(block_) +
                                   size_t{nodeCapacity_} * sizeof(Node));
  }
  // Makes room for at least the given numbers of nodes and slots.
  void reserve(size_t nodeRoom, size_t slotRoom);
  // Opens a gap of count entries at slot index at, moving the entries behind
  // it and the firstSlot of every node after node `owner`.
  void insertSlots(uint32_t owner, uint32_t at, uint32_t count);

  void* block_ = nullptr;
  uint32_t nodeCount_ = 0, nodeCapacity_ = 0;
  uint32_t slotCount_ = 0, slotCapacity_ = 0;
};

// The text of a whole program (store into a string).
std::string textOf(const Program& program);

// Visits the subtree of node `at` in the order of its text: visitor.open(i)
// where an element's text begins, visitor.between(i) after a Conc's left
// child, visitor.close(i) where it ends. No recursion: a program may be far
// deeper than a thread's stack.
template <typename Visitor>
void walkInTextOrder(const Program& program, uint32_t at, Visitor& visitor) {
  struct Frame {
    uint32_t node;
    uint8_t stage;
  };
  std::vector<Frame> stack{{at, 0}};
  while (!stack.empty()) {
    const Frame f = stack.back();
    const NodeKind kind = program.kind(f.node);
    if (f.stage == 0) visitor.open(f.node);
    if (kind == NodeKind::kPoint || (f.stage == 1 && kind != NodeKind::kConc) || f.stage == 2) {
      visitor.close(f.node);
      stack.pop_back();
      continue;
    }
    stack.back().stage = static_cast<uint8_t>(f.stage + 1);
    if (kind != NodeKind::kConc) {
      stack.push_back({f.node - 1, 0});
    } else if (f.stage == 0) {
      stack.push_back({program.leftOf(f.node), 0});
    } else {
      visitor.between(f.node);
      stack.push_back({program.rightOf(f.node), 0});
    }
  }
}

}  // namespace evopic
