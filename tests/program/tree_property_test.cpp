// Properties of random trees of points and joins, checked against oracles
// that do not share the numbering code: counts against a walk of the tree,
// object numbers against post-order ranks, conc numbers against in-order
// ranks, drawing against a list of the points in drawing order.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/program_fixtures.h"

namespace {

using namespace evopic::testsupport;

constexpr int kTrees = 2000;
constexpr unsigned kMaxPoints = 24;

bool isConc(const PicturObject* e) { return e && e->isConc(); }

// Gathers the leaves from left to right. Anything that is not a Conc is cast to Point unchecked,
// so this holds only for trees without for and fun elements.
void collectPoints(const PicturObject* e, std::vector<const Point*>& points) {
  if (!e) return;
  if (isConc(e)) {
    collectPoints(e->getNext(true), points);
    collectPoints(e->getNext(false), points);
  } else {
    points.push_back(static_cast<const Point*>(e));
  }
}

// Left subtree, the Conc itself, then the right subtree: in conc(conc(a,b),c) the inner Conc comes
// first and the root second.
void collectConcsInOrder(PicturObject* e, std::vector<PicturObject*>& concs) {
  if (!isConc(e)) return;
  collectConcsInOrder(e->getNext(true), concs);
  concs.push_back(e);
  collectConcsInOrder(e->getNext(false), concs);
}

void collectNodes(const PicturObject* e, std::set<const PicturObject*>& nodes) {
  if (!e) return;
  nodes.insert(e);
  collectNodes(e->getNext(true), nodes);
  if (isConc(e)) collectNodes(e->getNext(false), nodes);
}

void collectSubtreeTexts(const PicturObject* e, std::set<std::string>& texts) {
  texts.insert(textOf(e));
  if (!isConc(e)) return;
  collectSubtreeTexts(e->getNext(true), texts);
  collectSubtreeTexts(e->getNext(false), texts);
}

// An element's object number is its post-order rank plus the number of right
// children on its path from the root. A Conc and its right child get the same
// number; the number then names the one nearer the root, never the root.
struct Numbered {
  const PicturObject* element;
  unsigned number;
  unsigned depth;
};

// rank is shared by the whole walk and grows as each element is left, while rightEdges grows only
// on the way into a right child. In conc(a,conc(b,c)) the ranks 1 to 5 go to a, b, c, the inner
// Conc and the root; the right edges add 0, 1, 2, 1 and 0, which gives the numbers 1, 3, 5, 5 and
// 5.
void numberElements(const PicturObject* e, unsigned& rank, unsigned rightEdges, unsigned depth,
                    std::vector<Numbered>& out) {
  if (isConc(e)) {
    numberElements(e->getNext(true), rank, rightEdges, depth + 1, out);
    numberElements(e->getNext(false), rank, rightEdges + 1, depth + 1, out);
  }
  ++rank;
  out.push_back({e, rank + rightEdges, depth});
}

const PicturObject* expectedObject(const std::vector<Numbered>& numbered, unsigned k) {
  const Numbered* best = nullptr;
  for (const Numbered& n : numbered) {
    // Depth 0 is the root, which is never named. Among equal numbers the smallest depth wins: in
    // conc(a,conc(b,c)) number 5 gives the inner Conc, not c, and 2 and 4 give null.
    if (n.depth > 0 && n.number == k && (!best || n.depth < best->depth)) best = &n;
  }
  return best ? best->element : nullptr;
}

// Every Conc has both children, except that the root may have lost its right.
bool wellFormed(const PicturObject* e, bool isRoot) {
  if (!isConc(e)) return e != nullptr;
  const PicturObject* right = e->getNext(false);
  if (isRoot && !right) return wellFormed(e->getNext(true), false);
  return wellFormed(e->getNext(true), false) && wellFormed(right, false);
}

std::vector<const Point*> pointsOf(const PicturObject* root) {
  std::vector<const Point*> points;
  collectPoints(root, points);
  return points;
}

// after holds the points of before, by value, with one non-empty run of
// neighbours taken out.
bool isRunRemoved(const std::vector<const Point*>& before, const std::vector<const Point*>& after) {
  if (after.size() >= before.size()) return false;
  size_t head = 0;
  while (head < after.size() && after[head]->equalValue(before[head])) ++head;
  // Taking the longest common head is enough even when neighbours are equal, because a cut that
  // fits at an earlier place fits there too. With a,b,c,d before and a,d after, head is 1 and
  // removed is 2, so after[1] is compared with before[3].
  const size_t removed = before.size() - after.size();
  for (size_t i = head; i < after.size(); ++i) {
    if (!after[i]->equalValue(before[i + removed])) return false;
  }
  return true;
}

class TreeProperty : public ::testing::Test {
 protected:
  // Runs check on count trees made from a fixed seed, so a failure comes back on the next run.
  // check shares the generator, so whatever it draws changes the trees that follow.
  template <typename Check>
  void forEachTree(int count, int lo, int hi, Check check, bool wideVectors = true) {
    std::mt19937 rng(20240611);
    for (int i = 0; i < count; ++i) {
      const unsigned points = 1 + rng() % kMaxPoints;
      Tree tree(randomTree(rng, points, lo, hi, wideVectors));
      SCOPED_TRACE(textOf(tree.get()));
      check(tree, rng);
      // An ASSERT inside check leaves only check, so the loop has to look for failures itself. It
      // ends at the first failing tree.
      if (HasFatalFailure() || HasFailure()) return;
    }
  }
};

TEST_F(TreeProperty, CountsAgree) {
  forEachTree(kTrees, -20, 300, [](Tree& tree, std::mt19937& rng) {
    std::vector<const Point*> points;
    collectPoints(tree.get(), points);
    unsigned slots = 0;
    for (const Point* p : points) {
      slots += p->getPosition().getNumberOfSlots() + p->getColor().getNumberOfSlots();
    }
    // n points joined by Concs with two children need n - 1 Concs. There is at least one point, so
    // this does not wrap.
    const unsigned concs = static_cast<unsigned>(points.size()) - 1;
    EXPECT_EQ(tree->getNumberOfPoints(), points.size());
    EXPECT_EQ(tree->getNumberOfConc(), concs);
    EXPECT_EQ(tree->getNumberOfObjectPoints(), 2 * concs);
    EXPECT_EQ(tree->getNumberOfObjects(), points.size() + concs);
    EXPECT_EQ(tree->getNumberOfValue(), slots);
    EXPECT_EQ(tree->getNumberOfVariable(), 0u);

    // One for each slot and each element: two points with 2 position and 3 colour slots each,
    // under one Conc, give 10 + 2 + 1 = 13.
    const unsigned greatness = slots + static_cast<unsigned>(points.size()) + concs;
    EXPECT_EQ(tree->getGreatness(), greatness);
    EXPECT_EQ(tree->getTimeNeed(UINT_MAX), greatness);
    // Measuring may stop early, but only once the total is over the limit.
    const unsigned limit = rng() % (greatness + 2);
    // limit lies between 0 and greatness + 1, so a total equal to the limit and one just under it
    // come up too.
    const unsigned t = tree->getTimeNeed(limit);
    EXPECT_LE(t, greatness);
    EXPECT_TRUE(t > limit || t == greatness) << "limit " << limit << " gave " << t;
  });
}

TEST_F(TreeProperty, ObjectNumbersFollowPostOrder) {
  forEachTree(kTrees, -20, 300, [](Tree& tree, std::mt19937&) {
    std::vector<Numbered> numbered;
    unsigned rank = 0;
    numberElements(tree.get(), rank, 0, 0, numbered);
    const unsigned objects = tree->getNumberOfObjects();
    unsigned named = 0;
    // No element's number exceeds the root's, which equals the object count, so both 0 and objects
    // + 1 must name nothing.
    for (unsigned k = 0; k <= objects + 1; ++k) {
      const PicturObject* found = tree->getObjectFrom(k);
      EXPECT_EQ(found, expectedObject(numbered, k)) << "object number " << k;
      named += found != nullptr;
    }
    // Everything but the root and the right children of inner Concs.
    const unsigned concs = tree->getNumberOfConc();
    // That leaves out 1 + (concs - 1) elements. A lone point is itself the root, so nothing is
    // named.
    EXPECT_EQ(named, concs == 0 ? 0 : objects - concs);
  });
}

TEST_F(TreeProperty, ConcNumbersFollowInOrder) {
  forEachTree(kTrees, -20, 300, [](Tree& tree, std::mt19937&) {
    const unsigned concs = tree->getNumberOfConc();
    for (unsigned c = 1; c <= concs; ++c) {
      Tree flipped(tree->copy());
      std::vector<PicturObject*> inOrder;
      collectConcsInOrder(flipped.get(), inOrder);
      // Conc numbers start at 1, the vector at 0. The pointers are taken before the flip, so the
      // checks see the very same children change sides.
      PicturObject* join = inOrder[c - 1];
      PicturObject* left = join->getNext(true);
      PicturObject* right = join->getNext(false);
      ASSERT_TRUE(flipped->flipObjects(c));
      EXPECT_EQ(join->getNext(true), right) << "conc number " << c;
      EXPECT_EQ(join->getNext(false), left) << "conc number " << c;
    }
    const std::string text = textOf(tree.get());
    EXPECT_FALSE(tree->flipObjects(0));
    EXPECT_FALSE(tree->flipObjects(concs + 1));
    EXPECT_EQ(textOf(tree.get()), text);
  });
}

TEST_F(TreeProperty, CopiesAreEqualAndIndependent) {
  forEachTree(kTrees, -20, 300, [](Tree& tree, std::mt19937&) {
    const std::string text = textOf(tree.get());
    Tree copy(tree->copy());
    EXPECT_TRUE(copy->equalValue(tree.get()));
    EXPECT_TRUE(tree->equalValue(copy.get()));
    std::set<const PicturObject*> mine, theirs;
    collectNodes(tree.get(), mine);
    collectNodes(copy.get(), theirs);
    for (const PicturObject* e : theirs) EXPECT_EQ(mine.count(e), 0u);
    copy->changeValueAbout(copy->getNumberOfValue(), 1);
    EXPECT_FALSE(copy->equalValue(tree.get()));
    EXPECT_EQ(textOf(tree.get()), text);

    // Every part copied at an object point is a copy of a part of the tree.
    std::set<std::string> parts;
    collectSubtreeTexts(tree.get(), parts);
    for (unsigned n = 0; n <= tree->getNumberOfObjectPoints() + 1; ++n) {
      Tree part(tree->copy(n));
      if (part) {
        EXPECT_EQ(parts.count(textOf(part.get())), 1u) << "object point " << n;
      }
    }
  });
}

TEST_F(TreeProperty, TextReadsBackToTheSameText) {
  // Reading drops the entries a vector has no room for, as (1,2,3,4) read as a colour becomes
  // (1,2,3). A tree with wider vectors would not give its text back.
  forEachTree(
      kTrees, -20, 300,
      [](Tree& tree, std::mt19937&) {
        const std::string text = textOf(tree.get());
        Tree read = readTree(text);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(textOf(read.get()), text);
        EXPECT_TRUE(read->equalValue(tree.get()));
      },
      /*wideVectors=*/false);
}

TEST_F(TreeProperty, RemoveObjectLeavesAWellFormedTree) {
  forEachTree(kTrees, -20, 300, [](Tree& tree, std::mt19937&) {
    // These pointers reach into tree itself, which must stay unchanged and alive: each removal
    // works on a copy of its own.
    const std::vector<const Point*> before = pointsOf(tree.get());
    for (unsigned n = 0; n <= tree->getNumberOfObjectPoints() + 1; ++n) {
      SCOPED_TRACE(n);
      Tree edited(tree->copy());
      if (!edited->removeObject(n)) {
        EXPECT_TRUE(edited->equalValue(tree.get()));
        continue;
      }
      EXPECT_TRUE(wellFormed(edited.get(), true)) << describe(edited.get());
      EXPECT_TRUE(isRunRemoved(before, pointsOf(edited.get()))) << describe(edited.get());
    }
  });
}

TEST_F(TreeProperty, LaterPointsWinWhereTheyMeet) {
  // Small values let many points share a cell of the 8 by 8 canvas, while -1 and 8 fall just
  // outside it.
  forEachTree(300, -1, 8, [](Tree& tree, std::mt19937&) {
    std::vector<const Point*> points;
    collectPoints(tree.get(), points);
    std::map<std::array<uint32_t, 4>, std::string> cells;
    for (const Point* p : points) {
      std::array<uint32_t, 4> at{0, 0, 0, 0};
      const Position& position = p->getPosition();
      for (unsigned k = 0; k < position.getNumberOfSlots() && k < 4; ++k) {
        at[k] = static_cast<uint32_t>(position.getValue(k + 1));
      }
      // A -1 has become 4294967295 in the cast, so it fails here like a coordinate past the far
      // edge.
      if (at[0] < 8 && at[1] < 8 && at[2] == 0 && at[3] == 0) {
        std::ostringstream colour;
        unsigned counter = 0;
        p->getColor().store(counter, colour);
        // points is in drawing order, so a later point overwrites the colour an earlier one left
        // in the cell.
        cells[at] = colour.str();
      }
    }
    std::string expected;
    for (const auto& [at, colour] : cells) {
      if (!expected.empty()) expected += ' ';
      expected += std::to_string(at[0]) + "," + std::to_string(at[1]) + ",0,0=" + colour;
    }
    auto canvas = makeCanvas(8, 8);
    tree->makeMatrix(canvas.get());
    EXPECT_EQ(drawnCells(*canvas), expected);
  });
}

}  // namespace
