#include "program/Program.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "vector/numeric.h"

namespace evopic {

std::string_view classnameOf(NodeKind kind) {
  switch (kind) {
    case NodeKind::kPoint:
      return "Point";
    case NodeKind::kConc:
      return "Conc";
    case NodeKind::kArea:
      return "Area";
    case NodeKind::kFunction:
      return "Function";
  }
  return "";
}

bool Counts::operator==(const Counts& o) const {
  return values == o.values && variables == o.variables && listVectors == o.listVectors &&
         concs == o.concs && functions == o.functions && areas == o.areas &&
         timeNeed == o.timeNeed && timeNeedKept == o.timeNeedKept && digest == o.digest;
}

namespace {

// The digests are made as the tree's elements make theirs, so that both
// name a program alike: a digest of two is 0 when either is 0 (none).
uint64_t mix(uint64_t a, uint64_t b) {
  if (a == 0 || b == 0) return 0;
  uint64_t x = (a ^ (b + 0x9E3779B97F4A7C15u + (a << 6) + (a >> 2))) * 0xBF58476D1CE4E5B9u;
  x ^= x >> 31;
  return x == 0 ? 1 : x;
}

uint32_t saturatedSum(uint32_t a, uint32_t b) { return a > ~0u - b ? ~0u : a + b; }

// The first slot of the vector whose head is at `head`, for the digest: its
// constant, or that it is a variable slot; a vector without slots compares
// equal to any, so it has no digest.
uint64_t firstSlotDigest(const Slot* head) {
  if (head->number == 0) return 0;
  const Slot& s = head[1];
  return s.isValue() ? static_cast<uint64_t>(truncToInt64(s.constant)) << 2 | 1 : 2;
}

// The counts of a Point from its own entries: a position and a colour.
Counts pointCounts(const Slot* entries, const Slot* end) {
  Counts c;
  uint32_t slots = 0;
  for (const Slot* e = entries; e != end; ++e) {
    if (e->isHead()) continue;
    ++slots;
    if (e->isValue()) {
      ++c.values;
    } else {
      ++c.variables;
    }
  }
  const Slot* colorHead = entries + 1 + entries->number;
  c.digest = mix(mix('P', firstSlotDigest(entries)), firstSlotDigest(colorHead));
  c.timeNeed = slots + 1;
  c.timeNeedKept = true;
  return c;
}

Counts concCounts(const Counts& l, const Counts& r) {
  Counts c;
  c.values = l.values + r.values;
  c.variables = l.variables + r.variables;
  c.listVectors = l.listVectors + r.listVectors;
  c.concs = l.concs + r.concs + 1;
  c.functions = l.functions + r.functions;
  c.areas = l.areas + r.areas;
  c.timeNeed = saturatedSum(saturatedSum(l.timeNeed, r.timeNeed), 1);
  c.timeNeedKept = l.timeNeedKept && r.timeNeedKept;
  c.digest = mix(mix(l.digest, r.digest), 'C');
  return c;
}

// An Area or Function over a sub-object with the counts s; entries are its
// own list vectors.
Counts listObjectCounts(NodeKind kind, const Counts& s, const Slot* entries, const Slot* end,
                        uint32_t vectors) {
  Counts c = s;
  uint64_t own = 1;  // what a Function adds to the time need of its sub-object
  uint32_t variables = 0;
  for (const Slot* e = entries; e != end; ++e) {
    if (e->isHead()) continue;
    ++own;
    if (e->isValue()) {
      ++c.values;
    } else {
      ++variables;
    }
  }
  c.variables += variables;
  c.listVectors += vectors;
  c.digest = mix(s.digest, vectors == 0 ? 'e' : 'l');
  if (kind == NodeKind::kArea) {
    c.areas += 1;
    c.digest = mix(c.digest, 'A');
    // The sub-object's time need at every number of every range, which are
    // known where the ranges are constants.
    c.timeNeedKept = s.timeNeedKept && variables == 0;
    uint64_t total = 1;
    for (const Slot* head = entries; head != end; head += head->number + 1) {
      const int64_t a = head->number > 1 ? truncToInt32(head[2].constant) : 0;
      const int64_t b = head->number > 0 ? truncToInt32(head[1].constant) : 0;
      const uint64_t passes = static_cast<uint64_t>(std::max(a, b) - std::min(a, b)) + 1;
      total = passes > (UINT32_MAX - total) / s.timeNeed ? UINT32_MAX : total + passes * s.timeNeed;
    }
    c.timeNeed = static_cast<uint32_t>(total);
  } else {
    c.functions += 1;
    c.digest = mix(c.digest, 'F');
    c.timeNeed = saturatedSum(s.timeNeed, own > ~0u ? ~0u : static_cast<uint32_t>(own));
  }
  return c;
}

// Two entries of two different programs at the same place: a variable slot
// of one never reads the variable of a slot of the other.
bool sameEntry(const Slot& a, const Slot& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Slot::Kind::kValue:
      return a.constant == b.constant;
    case Slot::Kind::kVariable:
      return a.number == kNoVariable && b.number == kNoVariable;
    case Slot::Kind::kHead:
      return a.number == b.number;
  }
  return false;
}

// The vector equality of the tree, asked from the vector at `from` (a head)
// of the vector at `to`: every slot of from against the slot of to at its
// place, a missing one counting as a variable slot that reads no variable.
bool vectorEquals(const Slot* from, const Slot* to) {
  static const Slot missing = Slot::variable(kNoVariable);
  for (uint32_t k = 1; k <= from->number; ++k) {
    if (!sameEntry(from[k], k <= to->number ? to[k] : missing)) return false;
  }
  return true;
}

// The heads of the vectors in [entries, end).
std::vector<const Slot*> headsOf(const Slot* entries, const Slot* end) {
  std::vector<const Slot*> heads;
  for (const Slot* e = entries; e < end; e += e->number + 1) heads.push_back(e);
  return heads;
}

// Every vector of from has one in to that it equals.
bool allFound(const std::vector<const Slot*>& from, const std::vector<const Slot*>& to) {
  return std::all_of(from.begin(), from.end(), [&to](const Slot* f) {
    return std::any_of(to.begin(), to.end(), [f](const Slot* t) { return vectorEquals(f, t); });
  });
}

}  // namespace

// Storage ---------------------------------------------------------------------

Program::Program(const Program& other) : Program(other, 0, 0) {}

Program::Program(const Program& other, uint32_t nodeRoom, uint32_t slotRoom) {
  if (other.empty()) return;
  const size_t nodeCapacity = size_t{other.nodeCount_} + nodeRoom;
  const size_t slotCapacity = size_t{other.slotCount_} + slotRoom;
  if (nodeCapacity > UINT32_MAX - 1 || slotCapacity > UINT32_MAX - 1) throw std::bad_alloc();
  block_ = std::malloc(nodeCapacity * sizeof(Node) + slotCapacity * sizeof(Slot));
  if (!block_) throw std::bad_alloc();
  nodeCount_ = other.nodeCount_;
  slotCount_ = other.slotCount_;
  nodeCapacity_ = static_cast<uint32_t>(nodeCapacity);
  slotCapacity_ = static_cast<uint32_t>(slotCapacity);
  std::memcpy(nodes(), other.nodes(), size_t{nodeCount_} * sizeof(Node));
  if (slotCount_ != 0) std::memcpy(slots(), other.slots(), size_t{slotCount_} * sizeof(Slot));
}

Program::Program(Program&& other) noexcept
    : block_(std::exchange(other.block_, nullptr)),
      nodeCount_(std::exchange(other.nodeCount_, 0)),
      nodeCapacity_(std::exchange(other.nodeCapacity_, 0)),
      slotCount_(std::exchange(other.slotCount_, 0)),
      slotCapacity_(std::exchange(other.slotCapacity_, 0)) {}

Program& Program::operator=(const Program& other) {
  if (this == &other) return *this;
  if (other.nodeCount_ > nodeCapacity_ || other.slotCount_ > slotCapacity_) {
    Program copy(other);
    *this = std::move(copy);
    return *this;
  }
  // The block is big enough: it is reused.
  nodeCount_ = other.nodeCount_;
  slotCount_ = other.slotCount_;
  if (nodeCount_ != 0) std::memcpy(nodes(), other.nodes(), size_t{nodeCount_} * sizeof(Node));
  if (slotCount_ != 0) std::memcpy(slots(), other.slots(), size_t{slotCount_} * sizeof(Slot));
  return *this;
}

Program& Program::operator=(Program&& other) noexcept {
  if (this == &other) return *this;
  std::free(block_);
  block_ = std::exchange(other.block_, nullptr);
  nodeCount_ = std::exchange(other.nodeCount_, 0);
  nodeCapacity_ = std::exchange(other.nodeCapacity_, 0);
  slotCount_ = std::exchange(other.slotCount_, 0);
  slotCapacity_ = std::exchange(other.slotCapacity_, 0);
  return *this;
}

Program::~Program() { std::free(block_); }

void Program::reserve(size_t nodeRoom, size_t slotRoom) {
  if (nodeRoom <= nodeCapacity_ && slotRoom <= slotCapacity_) return;
  // Indices are 32 bits; kNone is never a node.
  constexpr size_t kLargest = UINT32_MAX - 1;
  if (nodeRoom > kLargest || slotRoom > kLargest) throw std::bad_alloc();
  const auto grown = [kLargest](size_t wanted, size_t capacity) {
    if (wanted <= capacity) return capacity;
    return std::min(kLargest, std::max({wanted, capacity * 2, size_t{8}}));
  };
  const size_t nodeCapacity = grown(nodeRoom, nodeCapacity_);
  const size_t slotCapacity = grown(slotRoom, slotCapacity_);
  void* block = std::malloc(nodeCapacity * sizeof(Node) + slotCapacity * sizeof(Slot));
  if (!block) throw std::bad_alloc();
  if (nodeCount_ != 0) std::memcpy(block, nodes(), size_t{nodeCount_} * sizeof(Node));
  if (slotCount_ != 0) {
    std::memcpy(static_cast<char*>(block) + nodeCapacity * sizeof(Node), slots(),
                size_t{slotCount_} * sizeof(Slot));
  }
  std::free(block_);
  block_ = block;
  nodeCapacity_ = static_cast<uint32_t>(nodeCapacity);
  slotCapacity_ = static_cast<uint32_t>(slotCapacity);
}

void Program::clear() {
  nodeCount_ = 0;
  slotCount_ = 0;
}

void Program::append(NodeKind kind, const Slot* entries, uint32_t entryCount, uint32_t vectors) {
  reserve(size_t{nodeCount_} + 1, size_t{slotCount_} + entryCount);
  if (entryCount != 0) std::memcpy(slots() + slotCount_, entries, entryCount * sizeof(Slot));
  const uint32_t i = nodeCount_;
  Node& n = nodes()[i];
  n = Node();
  n.kind = kind;
  n.firstSlot = slotCount_;
  n.vectors = vectors;
  if (kind == NodeKind::kConc) {
    const uint32_t right = nodes()[i - 1].length + 1;
    n.length = right + nodes()[i - 1 - right].length + 1;
  } else if (kind != NodeKind::kPoint) {
    n.length = nodes()[i - 1].length + 1;
  }
  ++nodeCount_;
  slotCount_ += entryCount;
  recount(i);
}

void Program::insertSlots(uint32_t owner, uint32_t at, uint32_t count) {
  reserve(nodeCount_, size_t{slotCount_} + count);
  Slot* s = slots();
  std::memmove(s + at + count, s + at, size_t{slotCount_ - at} * sizeof(Slot));
  slotCount_ += count;
  Node* n = nodes();
  for (uint32_t j = owner + 1; j < nodeCount_; ++j) n[j].firstSlot += count;
}

// Kept counts -------------------------------------------------------------------

void Program::recount(uint32_t i) {
  Node& n = nodes()[i];
  const Slot* own = slots() + n.firstSlot;
  const Slot* end = slots() + slotEnd(i);
  switch (n.kind) {
    case NodeKind::kPoint:
      n.counts = pointCounts(own, end);
      n.plain = std::all_of(own, end, [](const Slot& s) {
        return s.isHead() || (s.isValue() && s.constant >= INT32_MIN && s.constant <= INT32_MAX);
      });
      break;
    case NodeKind::kConc:
      n.counts = concCounts(node(leftOf(i)).counts, node(rightOf(i)).counts);
      break;
    default:
      n.counts = listObjectCounts(n.kind, node(i - 1).counts, own, end, n.vectors);
  }
}

void Program::refresh(const std::vector<uint32_t>& path) {
  for (auto i = path.rbegin(); i != path.rend(); ++i) recount(*i);
}

void Program::refreshAll() {
  for (uint32_t i = 0; i < nodeCount_; ++i) recount(i);
}

Counts Program::countAfresh(uint32_t i) const {
  // The subtree read as the postfix expression it is: each element takes the
  // counts of the elements it closes from a stack, without the lengths or any
  // kept count.
  std::vector<Counts> stack;
  for (uint32_t j = firstOf(i); j <= i; ++j) {
    const Slot* own = slots() + firstSlot(j);
    const Slot* end = slots() + slotEnd(j);
    switch (kind(j)) {
      case NodeKind::kPoint:
        stack.push_back(pointCounts(own, end));
        break;
      case NodeKind::kConc: {
        const Counts r = stack.back();
        stack.pop_back();
        stack.back() = concCounts(stack.back(), r);
        break;
      }
      default:
        stack.back() = listObjectCounts(kind(j), stack.back(), own, end, node(j).vectors);
    }
  }
  return stack.back();
}

// Equality ----------------------------------------------------------------------

bool Program::equalValue(const Program& other) const {
  if (this == &other) return true;
  if (nodeCount_ != other.nodeCount_) return false;
  if (empty()) return true;
  const uint64_t mine = node(root()).counts.digest;
  const uint64_t theirs = other.node(root()).counts.digest;
  if (mine != 0 && theirs != 0 && mine != theirs) return false;
  // Alike byte for byte: equal, unless a slot reads a variable (of one
  // program, which is never the other's).
  if (slotCount_ == other.slotCount_ &&
      std::memcmp(nodes(), other.nodes(), size_t{nodeCount_} * sizeof(Node)) == 0 &&
      (slotCount_ == 0 ||
       std::memcmp(slots(), other.slots(), size_t{slotCount_} * sizeof(Slot)) == 0)) {
    return node(root()).counts.variables == 0 ||
           std::none_of(slots(), slots() + slotCount_,
                        [](const Slot& s) { return s.isVariable() && s.number != kNoVariable; });
  }
  // The same kinds in postfix order are the same shape.
  for (uint32_t i = 0; i < nodeCount_; ++i) {
    if (kind(i) != other.kind(i)) return false;
  }
  // One pass over the entries of each element: where they agree entry for
  // entry the element is equal. A Point whose vectors have the same slot
  // counts and differ in a slot is not; anything else (vectors of other
  // lengths, list vectors in another order) is left to the rules below.
  bool byRules = false;
  for (uint32_t i = 0; i < nodeCount_ && !byRules; ++i) {
    const Slot* a = slots() + firstSlot(i);
    const Slot* b = other.slots() + other.firstSlot(i);
    const uint32_t na = slotEnd(i) - firstSlot(i);
    const uint32_t nb = other.slotEnd(i) - other.firstSlot(i);
    if (na == nb && std::equal(a, a + na, b, sameEntry)) continue;
    if (kind(i) == NodeKind::kPoint && na == nb && a->number == b->number) return false;
    byRules = true;
  }
  if (!byRules) return true;

  // The rules, element by element. The tree compares an Area's or Function's
  // sub-object from the other side (the other's sub-object is asked whether
  // it equals this one's), so below each Area/Function the two programs
  // change roles; flipped[i] says whether they have at node i.
  std::vector<char> flipped(nodeCount_, 0);
  for (uint32_t i = nodeCount_; i-- > 0;) {
    if (kind(i) == NodeKind::kConc) {
      flipped[leftOf(i)] = flipped[i];
      flipped[rightOf(i)] = flipped[i];
    } else if (kind(i) != NodeKind::kPoint) {
      flipped[i - 1] = !flipped[i];
    }
  }
  for (uint32_t i = 0; i < nodeCount_; ++i) {
    if (kind(i) == NodeKind::kConc) continue;
    // x.equalValue(y) is asked at this node.
    const Program& x = flipped[i] ? other : *this;
    const Program& y = flipped[i] ? *this : other;
    const Slot* xs = x.slots() + x.firstSlot(i);
    const Slot* ys = y.slots() + y.firstSlot(i);
    if (kind(i) == NodeKind::kPoint) {
      // A point's vectors are compared by the other point's.
      const Slot* xColor = xs + 1 + xs->number;
      const Slot* yColor = ys + 1 + ys->number;
      if (!vectorEquals(ys, xs) || !vectorEquals(yColor, xColor)) return false;
      continue;
    }
    if ((x.node(i).vectors == 0) != (y.node(i).vectors == 0)) return false;
    const std::vector<const Slot*> xList = headsOf(xs, x.slots() + x.slotEnd(i));
    const std::vector<const Slot*> yList = headsOf(ys, y.slots() + y.slotEnd(i));
    if (!allFound(yList, xList) || !allFound(xList, yList)) return false;
  }
  return true;
}

// Parts -------------------------------------------------------------------------

Program Program::copyPart(uint32_t i, const std::vector<uint32_t>& around) const {
  Program part;
  const uint32_t first = firstOf(i);
  const uint32_t nodeCount = i - first + 1;
  const uint32_t slotFirst = firstSlot(first);
  const uint32_t slotCount = slotEnd(i) - slotFirst;
  size_t aroundSlots = 0;
  for (uint32_t a : around) aroundSlots += slotEnd(a) - firstSlot(a);
  part.reserve(size_t{nodeCount} + around.size(), size_t{slotCount} + aroundSlots);
  // The subtree keeps its lengths and kept counts; only where its entries
  // lie changes.
  std::memcpy(part.nodes(), nodes() + first, size_t{nodeCount} * sizeof(Node));
  if (slotCount != 0) std::memcpy(part.slots(), slots() + slotFirst, slotCount * sizeof(Slot));
  for (uint32_t j = 0; j < nodeCount; ++j) part.nodes()[j].firstSlot -= slotFirst;
  part.nodeCount_ = nodeCount;
  part.slotCount_ = slotCount;
  for (auto a = around.rbegin(); a != around.rend(); ++a) {
    part.append(kind(*a), slots() + firstSlot(*a), slotEnd(*a) - firstSlot(*a), node(*a).vectors);
  }
  return part;
}

// Edits -------------------------------------------------------------------------

void Program::swapChildren(const std::vector<uint32_t>& path) {
  const uint32_t c = path.back();
  const uint32_t first = firstOf(c);
  const uint32_t rightFirst = leftOf(c) + 1;
  const uint32_t slotFirst = firstSlot(first);
  const uint32_t slotMiddle = firstSlot(rightFirst);
  const uint32_t slotLast = firstSlot(c);
  // Both children keep their insides; only where they lie changes, so the
  // right child's entries move down by the left child's and the left child's
  // up by the right child's. No variable slot changes: the same elements
  // enclose each.
  Node* n = nodes();
  std::rotate(n + first, n + rightFirst, n + c);
  std::rotate(slots() + slotFirst, slots() + slotMiddle, slots() + slotLast);
  const uint32_t rightNodes = c - rightFirst;
  for (uint32_t j = first; j < first + rightNodes; ++j) n[j].firstSlot -= slotMiddle - slotFirst;
  for (uint32_t j = first + rightNodes; j < c; ++j) n[j].firstSlot += slotLast - slotMiddle;
  refresh(path);
}

void Program::appendListVector(const std::vector<uint32_t>& path, const Slot* slotsOfVector,
                               uint32_t count) {
  const uint32_t owner = path.back();
  const uint32_t at = slotEnd(owner);
  insertSlots(owner, at, count + 1);
  Slot* s = slots() + at;
  s[0] = Slot::head(count);
  std::copy(slotsOfVector, slotsOfVector + count, s + 1);
  nodes()[owner].vectors += 1;
  refresh(path);
}

// Slot edits ----------------------------------------------------------------------

void Program::eraseListVector(const std::vector<uint32_t>& path, uint32_t head) {
  const uint32_t owner = path.back();
  const uint32_t count = slots()[head].number + 1;
  Slot* s = slots();
  std::memmove(s + head, s + head + count, size_t{slotCount_ - head - count} * sizeof(Slot));
  slotCount_ -= count;
  Node* n = nodes();
  for (uint32_t j = owner + 1; j < nodeCount_; ++j) n[j].firstSlot -= count;
  n[owner].vectors -= 1;
  refresh(path);
}

// Splicing ----------------------------------------------------------------------

void Program::joinInPlace(std::vector<uint32_t>& path, const Program& part, bool partFirst) {
  const uint32_t x = path.back();
  const uint32_t first = firstOf(x);
  const uint32_t partNodes = part.nodeCount_;
  const uint32_t partSlots = part.slotCount_;
  // The part goes before the subtree or right behind it, the Conc behind both.
  const uint32_t at = partFirst ? first : x + 1;
  const uint32_t slotAt = partFirst ? firstSlot(first) : slotEnd(x);
  const uint32_t subtreeSlotEnd = slotEnd(x);
  reserve(size_t{nodeCount_} + partNodes + 1, size_t{slotCount_} + partSlots);
  Node* n = nodes();
  Slot* s = slots();
  std::memmove(n + x + 2 + partNodes, n + x + 1, size_t{nodeCount_ - x - 1} * sizeof(Node));
  std::memmove(n + at + partNodes, n + at, size_t{x + 1 - at} * sizeof(Node));
  std::memcpy(n + at, part.nodes(), size_t{partNodes} * sizeof(Node));
  std::memmove(s + slotAt + partSlots, s + slotAt, size_t{slotCount_ - slotAt} * sizeof(Slot));
  if (partSlots != 0) std::memcpy(s + slotAt, part.slots(), size_t{partSlots} * sizeof(Slot));
  nodeCount_ += partNodes + 1;
  slotCount_ += partSlots;
  const uint32_t conc = x + 1 + partNodes;
  for (uint32_t j = at; j < at + partNodes; ++j) n[j].firstSlot += slotAt;
  for (uint32_t j = at + partNodes; j < nodeCount_; ++j) {
    if (j != conc) n[j].firstSlot += partSlots;
  }
  n[conc] = Node{};
  n[conc].kind = NodeKind::kConc;
  n[conc].length = x - first + 1 + partNodes;
  n[conc].firstSlot = subtreeSlotEnd + partSlots;
  recount(conc);
  // Every node behind the new Conc that holds it lies on the path.
  for (size_t k = 0; k + 1 < path.size(); ++k) {
    path[k] += partNodes + 1;
    n[path[k]].length += partNodes + 1;
  }
  path.back() = conc;
  for (size_t k = path.size() - 1; k-- > 0;) recount(path[k]);
}

void Program::appendSubtree(const Program& source, uint32_t at) {
  const uint32_t first = source.firstOf(at);
  const uint32_t nodeCount = at - first + 1;
  const uint32_t slotFirst = source.firstSlot(first);
  const uint32_t slotCount = source.slotEnd(at) - slotFirst;
  reserve(size_t{nodeCount_} + nodeCount, size_t{slotCount_} + slotCount);
  std::memcpy(nodes() + nodeCount_, source.nodes() + first, size_t{nodeCount} * sizeof(Node));
  if (slotCount != 0) {
    std::memcpy(slots() + slotCount_, source.slots() + slotFirst, size_t{slotCount} * sizeof(Slot));
  }
  // Lengths and kept counts hold as they are; only where the entries lie
  // changes.
  for (uint32_t j = nodeCount_; j < nodeCount_ + nodeCount; ++j) {
    nodes()[j].firstSlot = nodes()[j].firstSlot - slotFirst + slotCount_;
  }
  nodeCount_ += nodeCount;
  slotCount_ += slotCount;
}

void Program::splice(std::vector<uint32_t>& path, const Program& source, uint32_t at) {
  if (&source == this) {
    Program part;
    part.appendSubtree(*this, at);
    splice(path, part, part.root());
    return;
  }
  const uint32_t old = path.back();
  const uint32_t first = firstOf(old);
  const uint32_t oldNodes = old - first + 1;
  const uint32_t slotFirst = firstSlot(first);
  const uint32_t oldSlots = slotEnd(old) - slotFirst;
  const uint32_t sourceFirst = source.firstOf(at);
  const uint32_t newNodes = at - sourceFirst + 1;
  const uint32_t sourceSlotFirst = source.firstSlot(sourceFirst);
  const uint32_t newSlots = source.slotEnd(at) - sourceSlotFirst;
  reserve(size_t{nodeCount_} - oldNodes + newNodes, size_t{slotCount_} - oldSlots + newSlots);
  Node* n = nodes();
  Slot* s = slots();
  // What lies behind the old subtree moves to its place behind the new one.
  std::memmove(n + first + newNodes, n + old + 1, size_t{nodeCount_ - old - 1} * sizeof(Node));
  std::memmove(s + slotFirst + newSlots, s + slotFirst + oldSlots,
               size_t{slotCount_ - slotFirst - oldSlots} * sizeof(Slot));
  std::memcpy(n + first, source.nodes() + sourceFirst, size_t{newNodes} * sizeof(Node));
  if (newSlots != 0) {
    std::memcpy(s + slotFirst, source.slots() + sourceSlotFirst, size_t{newSlots} * sizeof(Slot));
  }
  for (uint32_t j = first; j < first + newNodes; ++j) {
    n[j].firstSlot = n[j].firstSlot - sourceSlotFirst + slotFirst;
  }
  // Unsigned differences: adding them wraps to the right index either way.
  const uint32_t nodeShift = newNodes - oldNodes;
  const uint32_t slotShift = newSlots - oldSlots;
  nodeCount_ += nodeShift;
  slotCount_ += slotShift;
  for (uint32_t j = first + newNodes; j < nodeCount_; ++j) n[j].firstSlot += slotShift;
  // Every node behind the subtree that holds it lies on the path.
  path.back() = first + newNodes - 1;
  for (size_t k = 0; k + 1 < path.size(); ++k) {
    path[k] += nodeShift;
    n[path[k]].length += nodeShift;
  }
  for (size_t k = path.size() - 1; k-- > 0;) recount(path[k]);
}

}  // namespace evopic
