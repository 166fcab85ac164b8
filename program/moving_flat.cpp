// Moving an Area/Function element (X) through a flat program: the element
// tree's moveElement, which the program was once held as, step for step, as
// loops over the array; its rules, gaps included, are kept exactly.
//
// The tree's walk was recursive: it goes down to X and, moving outward, acts
// on every element on the way back up; moving deeper, it lifts X out and
// carries it down, splitting it in two where both children of a Conc read its
// variable (a copy alone, the twin, goes down the right side, whose slots now
// read the twin). Here the way down is a path of nodes, the way back up a
// stack of frames, and the right halves of the splits a stack of their own,
// so nothing recurses on the depth of the program.
//
// Variables. While an element is out of the program, or around another part
// than the one that reads it, the slots that read it name it by a mark (a
// number above every offset), and so do the own slots of an element out of
// the program name the elements they read: the walk may move those too (its
// move point number can come to name another element on the way back up).
// A wrap around a part turns the marks of the wrapping element inside that
// part, and the marks of its own slots that name elements around it, into
// offsets again; the marks left at the end read Program::kLeftBehind, as the
// tree's slots then read the variable of an element that is not around them.
// The tree asks a twin carried further down for its variable by the wrong
// number and gets none: its decisions follow the slots that read no variable
// at all, and so do these.
#include <algorithm>
#include <utility>
#include <vector>

#include "program/numbering.h"
#include "program/structure_edits.h"

namespace evopic {

namespace {

constexpr uint32_t kNone = Program::kNone;
// Marks lie between these; offsets below, the two kinds of no variable above.
constexpr uint32_t kLowestMark = UINT32_MAX / 2;
constexpr uint32_t kFirstMark = Program::kLeftBehind - 1;

bool isOffset(uint32_t number) { return number < kLowestMark; }

class Mover {
 public:
  Mover(Program& program, int& steps) : p_(program), steps_(steps) {}

  bool move(uint32_t movePoint) {
    if (p_.kind(p_.root()) == NodeKind::kPoint || movePoint == 0) return false;
    if (steps_ == 0) return true;
    path_ = {p_.root()};
    const bool result = steps_ > 0 ? deeper(movePoint) : outward(movePoint);
    // What still reads a mark reads an element that is not around it.
    for (uint32_t e = 0; e < p_.slotCount(); ++e) {
      const Slot& s = p_.slot(e);
      if (s.isVariable() && !isOffset(s.number) && s.number < Program::kLeftBehind) {
        p_.setVariableSlot(e, Program::kLeftBehind);
      }
    }
    return result;
  }

 private:
  // An element out of the program: its kind and own entries, whose variable
  // slots carry the marks of the elements they read (or read none); the mark
  // that the slots reading its variable carry; and the variable its moves
  // ask about (its mark, or for a twin none, kNoVariable).
  struct Carried {
    NodeKind kind;
    std::vector<Slot> entries;
    uint32_t vectors;
    uint32_t mark;
    uint32_t asked;
  };

  // Splices part in place of node `place`, a child of the path's end, and
  // keeps the path's nodes; the new subtree's root.
  uint32_t spliceAt(uint32_t place, const Program& part) {
    Path full = path_;
    full.push_back(place);
    p_.splice(full, part, part.root());
    std::copy(full.begin(), full.end() - 1, path_.begin());
    return full.back();
  }

  bool uses(uint32_t at, uint32_t number) const {
    const uint32_t end = p_.slotEnd(at);
    for (uint32_t e = p_.firstSlot(p_.firstOf(at)); e < end; ++e) {
      if (p_.slot(e).isVariable() && p_.slot(e).number == number) return true;
    }
    return false;
  }
  bool ownUses(uint32_t at, uint32_t number) const {
    for (uint32_t e = p_.firstSlot(at); e < p_.slotEnd(at); ++e) {
      if (p_.slot(e).isVariable() && p_.slot(e).number == number) return true;
    }
    return false;
  }
  void rebind(uint32_t at, uint32_t from, uint32_t to) {
    const uint32_t end = p_.slotEnd(at);
    for (uint32_t e = p_.firstSlot(p_.firstOf(at)); e < end; ++e) {
      if (p_.slot(e).isVariable() && p_.slot(e).number == from) p_.setVariableSlot(e, to);
    }
  }

  // The mark of the element at node i, given now where it has none.
  uint32_t markOf(uint32_t i) {
    for (const Marked& m : marked_) {
      if (m.node == i) return m.mark;
    }
    marked_.push_back({i, nextMark_--});
    return marked_.back().mark;
  }

  // Takes X, a child of the path's end, out of the program; its sub-object
  // takes its place (returned in *place), its slots that read X carry X's
  // mark, and X's own slots the marks of the elements they read.
  Carried lift(uint32_t x, uint32_t* place) {
    const uint32_t mark = markOf(x);
    Carried c{p_.kind(x), {}, p_.node(x).vectors, mark, mark};
    std::vector<uint32_t> around;  // innermost first
    for (auto i = path_.rbegin(); i != path_.rend(); ++i) {
      if (isListObject(p_.kind(*i))) around.push_back(*i);
    }
    for (uint32_t e = p_.firstSlot(x); e < p_.slotEnd(x); ++e) {
      Slot s = p_.slot(e);
      if (s.isVariable() && isOffset(s.number)) {
        s.number = s.number < around.size() ? markOf(around[s.number]) : Program::kLeftBehind;
      }
      c.entries.push_back(s);
    }
    // X leaves the marked elements; those behind it move one node down.
    for (size_t k = marked_.size(); k-- > 0;) {
      if (marked_[k].node == x) marked_.erase(marked_.begin() + static_cast<std::ptrdiff_t>(k));
    }
    for (Marked& m : marked_) m.node -= m.node > x ? 1 : 0;
    Program rest;
    rest.appendSubtree(p_, x - 1);
    std::vector<std::pair<uint32_t, uint32_t>> rebound;
    forEachVariableAtDepth(rest, rest.root(), [&](uint32_t entry, uint32_t d) {
      const uint32_t n = rest.slot(entry).number;
      if (isOffset(n) && n >= d) rebound.push_back({entry, n == d ? mark : n - 1});
    });
    for (const auto& [entry, number] : rebound) rest.setVariableSlot(entry, number);
    *place = spliceAt(x, rest);
    return c;
  }

  // c around node `place`, a child of the path's end: the slots of the part
  // that carry its mark read it, and its own slots read the elements they
  // name where those are around it.
  void wrap(uint32_t place, const Carried& c) {
    Program part;
    part.appendSubtree(p_, place);
    std::vector<std::pair<uint32_t, uint32_t>> rebound;
    forEachVariableAtDepth(part, part.root(), [&](uint32_t entry, uint32_t d) {
      const uint32_t n = part.slot(entry).number;
      if (n == c.mark) {
        rebound.push_back({entry, d});
      } else if (isOffset(n) && n >= d) {
        rebound.push_back({entry, n + 1});
      }
    });
    for (const auto& [entry, number] : rebound) part.setVariableSlot(entry, number);
    std::vector<Slot> own = c.entries;
    for (Slot& s : own) {
      if (s.isVariable() && !isOffset(s.number)) s.number = offsetOnPath(s.number);
    }
    part.append(c.kind, own.data(), static_cast<uint32_t>(own.size()), c.vectors);
    // The wrapped part keeps its nodes where they were; the element lies
    // right behind it.
    for (Marked& m : marked_) m.node += m.node > place ? 1 : 0;
    marked_.push_back({spliceAt(place, part), c.mark});
  }

  // What a slot carrying `number` reads from below the path's end: the
  // offset of the marked element on the path, or the number as it is.
  uint32_t offsetOnPath(uint32_t number) const {
    if (number == kNoVariable || number == Program::kLeftBehind) return number;
    uint32_t node = kNone;
    for (const Marked& m : marked_) {
      if (m.mark == number) node = m.node;
    }
    uint32_t offset = 0;
    for (auto i = path_.rbegin(); i != path_.rend(); ++i) {
      if (!isListObject(p_.kind(*i))) continue;
      if (*i == node) return offset;
      ++offset;
    }
    return number;
  }

  Carried twinOf(const Carried& c) {
    Carried twin = c;
    twin.mark = nextMark_--;
    twin.asked = kNoVariable;
    return twin;
  }
  // The element that the path's end, E, cuts at movePoint (force acting on
  // E's children alone), out of the program; false where E cuts nothing.
  bool cut(uint32_t movePoint, bool force, Carried* out) {
    const uint32_t at = path_.back();
    Path down;
    const Place place = locate(p_, at, Counted::kMovePoints, movePoint, &down);
    if (place.node == kNone || place.node == at) return false;
    const bool forced = force && down.size() == 2;
    if (!forced) {
      bool reads = false;
      forEachEscape(p_, place.node - 1, [&reads](uint32_t, uint32_t escape) {
        if (escape == 0) reads = true;
      });
      if (reads) return false;
    }
    const size_t keep = path_.size();
    path_.insert(path_.end(), down.begin() + 1, down.end() - 1);
    uint32_t unused;
    *out = lift(place.node, &unused);
    path_.resize(keep);
    return true;
  }

  // Moving deeper ---------------------------------------------------------------

  bool deeper(uint32_t n) {
    for (;;) {
      const uint32_t at = path_.back();
      if (n == 0 || p_.kind(at) == NodeKind::kPoint) return false;
      if (p_.kind(at) == NodeKind::kConc) {
        const uint32_t left = p_.leftOf(at), right = p_.rightOf(at);
        const uint32_t leftMoves = p_.node(left).movePoints();
        const uint32_t rightMoves = p_.node(right).movePoints();
        if (n == leftMoves) {
          if (p_.kind(left) != NodeKind::kConc) return lower(left);
          path_.push_back(left);
        } else if (n == leftMoves + rightMoves) {
          if (p_.kind(right) != NodeKind::kConc) return lower(right);
          path_.push_back(right);
          n -= leftMoves;
        } else if (n < leftMoves) {
          path_.push_back(left);
        } else if (n < leftMoves + rightMoves) {
          path_.push_back(right);
          n -= leftMoves;
        } else {
          return true;  // past every move point: nothing is carried
        }
        continue;
      }
      const uint32_t subMoves = p_.node(at - 1).movePoints();
      if (subMoves == n && p_.kind(at - 1) != NodeKind::kConc) return lower(at - 1);
      if (subMoves < n) return true;
      path_.push_back(at - 1);
    }
  }

  // X is the child x of the path's end: it lets go of its sub-object S, which
  // takes its place, and goes down into S, unless S's own slots read it.
  bool lower(uint32_t x) {
    if (ownUses(x - 1, 0)) return true;
    uint32_t s;
    Carried element = lift(x, &s);
    --steps_;
    if (p_.kind(s) == NodeKind::kPoint) {
      steps_ = 0;
      place(element);
      return true;
    }
    path_.push_back(s);
    carry(element);
    return true;
  }

  // The carried element settles at the path's end: around the child of a
  // Conc that reads it (both, the right one through a twin), or directly
  // below an Area/Function.
  void place(const Carried& c) {
    const uint32_t at = path_.back();
    if (p_.kind(at) != NodeKind::kConc) {
      wrap(at - 1, c);
      return;
    }
    const bool usedLeft = uses(p_.leftOf(at), c.asked);
    const bool usedRight = uses(p_.rightOf(at), c.asked);
    if (usedLeft && usedRight) {
      const Carried twin = twinOf(c);
      rebind(p_.rightOf(at), c.asked, twin.mark);
      wrap(p_.leftOf(at), c);
      wrap(p_.rightOf(path_.back()), twin);
    } else if (usedRight) {
      wrap(p_.rightOf(at), c);
    } else {
      wrap(p_.leftOf(at), c);
    }
  }

  // The right half of a split, waiting: the depth of its Conc on the path
  // and the twin that goes down there.
  struct Half {
    size_t depth;
    Carried twin;
  };

  // Carries c down from the path's end, which is no Point; steps is at
  // least 0. The right halves of splits wait on a stack, the deepest last.
  void carry(const Carried& c) {
    std::vector<Half> halves;
    descend(c, halves);
    while (!halves.empty()) {
      const Half half = std::move(halves.back());
      halves.pop_back();
      path_.resize(half.depth + 1);
      const uint32_t right = p_.rightOf(path_.back());
      // The twin's first step checks its own variable; further down it asks
      // for none.
      if (!ownUses(right, half.twin.mark)) {
        --steps_;
        if (p_.kind(right) != NodeKind::kPoint && steps_ >= 0) {
          path_.push_back(right);
          descend(half.twin, halves);
          continue;
        }
      }
      wrap(right, half.twin);
    }
  }

  // One chain of the carry: down from the path's end until c settles.
  void descend(const Carried& c, std::vector<Half>& halves) {
    for (;;) {
      const uint32_t at = path_.back();
      if (steps_ == 0) {
        place(c);
        return;
      }
      enum class Way { kHalf, kInto, kBelow } way;
      uint32_t child;
      if (p_.kind(at) == NodeKind::kConc) {
        const bool usedLeft = uses(p_.leftOf(at), c.asked);
        const bool usedRight = uses(p_.rightOf(at), c.asked);
        if (usedLeft && usedRight) {
          Carried twin = twinOf(c);
          rebind(p_.rightOf(at), c.asked, twin.mark);
          halves.push_back({path_.size() - 1, std::move(twin)});
          way = Way::kHalf;
          child = p_.leftOf(at);
        } else {
          way = Way::kInto;
          child = usedRight ? p_.rightOf(at) : p_.leftOf(at);
        }
      } else {
        way = Way::kBelow;
        child = at - 1;
      }
      bool goes = !ownUses(child, c.asked);
      if (goes) {
        --steps_;
        goes = p_.kind(child) != NodeKind::kPoint && steps_ >= 0;
      }
      if (goes) {
        path_.push_back(child);
        continue;
      }
      if (way == Way::kHalf) {
        wrap(child, c);
      } else {
        steps_ = 0;
        place(c);
      }
      return;
    }
  }

  // Moving outward ---------------------------------------------------------------

  bool outward(uint32_t movePoint) {
    // Each frame is an element on the path whose child moves X first; n[k]
    // are the move point numbers the frames pass down (a Conc passes its
    // right child a number of its own).
    enum class Frame : uint8_t { kLeft, kRight, kBelow };
    struct Pending {
      Frame frame;
      uint32_t number;  // the element's number in numbers
      uint32_t inChild;
    };
    std::vector<Pending> frames;
    std::vector<uint32_t> numbers{movePoint};
    uint32_t k = 0;
    bool result;
    for (;;) {
      const uint32_t at = path_.back();
      const uint32_t n = numbers[k];
      if (n == 0 || p_.kind(at) == NodeKind::kPoint) {
        result = false;
        break;
      }
      if (p_.kind(at) == NodeKind::kConc) {
        const uint32_t left = p_.leftOf(at), right = p_.rightOf(at);
        const uint32_t leftMoves = p_.node(left).movePoints();
        const uint32_t rightMoves = p_.node(right).movePoints();
        if (n < leftMoves) {
          frames.push_back({Frame::kLeft, k, k});
          path_.push_back(left);
          continue;
        }
        if (n == leftMoves) {
          result = aroundRight(k, &numbers);
        } else if (n == leftMoves + rightMoves) {
          result = true;
        } else if (n > leftMoves + rightMoves) {
          result = false;
        } else {
          numbers.push_back(n - leftMoves);
          frames.push_back({Frame::kRight, k, static_cast<uint32_t>(numbers.size() - 1)});
          k = static_cast<uint32_t>(numbers.size() - 1);
          path_.push_back(right);
          continue;
        }
        break;
      }
      const uint32_t subMoves = p_.node(at - 1).movePoints();
      if (subMoves < n) {
        result = false;
      } else if (subMoves == n) {
        result = p_.kind(at - 1) != NodeKind::kConc || hoist(k, &numbers);
      } else {
        frames.push_back({Frame::kBelow, k, k});
        path_.push_back(at - 1);
        continue;
      }
      break;
    }
    while (!frames.empty()) {
      const Pending f = frames.back();
      frames.pop_back();
      path_.resize(frames.size() + 1);
      if (!result) continue;
      if (steps_ > 0) {
        result = true;
        continue;
      }
      const uint32_t at = path_.back();
      switch (f.frame) {
        case Frame::kLeft:
          result = outOfLeft(f.number, &numbers);
          break;
        case Frame::kRight:
          result = outOfRight(f.number, numbers[f.inChild], &numbers);
          break;
        case Frame::kBelow: {
          const uint32_t n = numbers[f.number];
          const uint32_t object = at - 1;
          const uint32_t objectNumber = movePointToObjectPointAt(p_, object, n);
          if (objectNumber + 1 != p_.node(object).objects()) {
            result = hoist(f.number, &numbers);
          } else {
            result = exchange(f.number, &numbers);
          }
        }
      }
    }
    return result;
  }

  // X, cut out of the left side of the Conc at the path's end, goes around
  // its right child; no step is used up.
  bool aroundRight(uint32_t k, std::vector<uint32_t>* numbers) {
    Carried element;
    if (!cut((*numbers)[k], true, &element)) return false;
    wrap(p_.rightOf(path_.back()), element);
    (*numbers)[k] = p_.node(path_.back()).movePoints();
    return true;
  }

  // X, somewhere inside the sub-object of the Area/Function at the path's
  // end, goes around that whole sub-object; no step is used up.
  bool hoist(uint32_t k, std::vector<uint32_t>* numbers) {
    Carried element;
    if (!cut((*numbers)[k], true, &element)) return false;
    wrap(path_.back() - 1, element);
    (*numbers)[k] = p_.node(path_.back() - 1).movePoints();
    return true;
  }

  bool outOfLeft(uint32_t k, std::vector<uint32_t>* numbers) {
    const uint32_t at = path_.back();
    const uint32_t left = p_.leftOf(at);
    const uint32_t n = (*numbers)[k];
    const uint32_t objectNumber = movePointToObjectPointAt(p_, left, n);
    if (objectNumber + 1 != p_.node(left).objects()) return aroundRight(k, numbers);
    // The left child is an Area/Function O whose sub-object is X; X stays
    // where its own slots read O.
    if (ownUses(left - 1, 0)) {
      steps_ = 1;
      return true;
    }
    Carried element;
    if (!cut(n, true, &element)) return false;
    if (steps_ == -1) {
      wrap(p_.leftOf(path_.back()), element);
      steps_ = 1;
      (*numbers)[k] = n + 1;
      return true;
    }
    wrap(p_.rightOf(path_.back()), element);
    steps_ += 1;
    (*numbers)[k] = p_.node(path_.back()).movePoints();
    return true;
  }

  bool outOfRight(uint32_t k, uint32_t inRight, std::vector<uint32_t>* numbers) {
    const uint32_t right = p_.rightOf(path_.back());
    const uint32_t objectNumber = movePointToObjectPointAt(p_, right, inRight);
    if (objectNumber + 1 != p_.node(right).objects()) return true;
    if (ownUses(right - 1, 0)) {
      steps_ = 1;
      return true;
    }
    path_.push_back(right);
    Carried element;
    const bool cutOut = cut(inRight, true, &element);
    path_.pop_back();
    if (!cutOut) return false;
    wrap(p_.rightOf(path_.back()), element);
    steps_ += 1;
    (*numbers)[k] = p_.node(path_.back()).movePoints();
    return true;
  }

  // The sub-object O of the Area/Function at the path's end is an
  // Area/Function whose sub-object is X: they change places, one step used
  // up, unless X's own slots read O.
  bool exchange(uint32_t k, std::vector<uint32_t>* numbers) {
    const uint32_t object = path_.back() - 1;
    if (ownUses(object - 1, 0)) {
      steps_ = 1;
      return true;
    }
    const uint32_t n = (*numbers)[k];
    Carried element;
    if (!cut(n, true, &element)) return false;
    wrap(path_.back() - 1, element);
    if (steps_ == -1) {
      steps_ = 1;
      (*numbers)[k] = n + 1;
    } else {
      steps_ += 1;
      (*numbers)[k] = p_.node(path_.back() - 1).movePoints();
    }
    return true;
  }

  // The elements of the program that have marks: those this walk has put
  // in (an element cut out again takes its mark along) and those that the
  // own slots of an element out of the program read.
  struct Marked {
    uint32_t node, mark;
  };

  Program& p_;
  int& steps_;
  Path path_;
  std::vector<Marked> marked_;
  uint32_t nextMark_ = kFirstMark;
};

}  // namespace

bool moveElement(Program& program, uint32_t movePoint, int steps) {
  Mover mover(program, steps);
  return mover.move(movePoint);
}

}  // namespace evopic
