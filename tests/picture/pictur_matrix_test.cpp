/*
 * Exercises a grid of colour cells with up to four coordinates: its shape, painting, copying,
 * resizing, clearing and, above all, the distance from a reference picture to another one. Most
 * tests build a small picture, paint chosen cells and compare what is shown with numbers worked
 * out by hand. Distances go through a helper that sets the quick computation against a plain walk
 * over the cells. A peer class opens two private details, the clear stamp and the choice of the
 * drawn-cell path. The closing test repeats the comparison on random pictures while canvas and
 * reference change between distances.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "picture/PicturMatrix.h"
#include "tests/support/picture_files.h"

// Reaches what the public interface hides: the clear stamp, and whether a
// distance may use the cells drawn since the last clear.
class PicturMatrixTestPeer {
 public:
  // A cell counts as filled only while its own stamp matches the picture's current one. Setting
  // the stamp directly brings a test to the wrap without billions of clears.
  static void setStamp(PicturMatrix* picture, uint32_t stamp) { picture->currentStamp = stamp; }
  // Only tells whether the quick path would be taken, so a test can prove that path really ran;
  // equal distances alone would not show it.
  static bool usesDrawnCells(const PicturMatrix& reference, const PicturMatrix& other) {
    return reference.canUseDrawnCells(other);
  }
};

namespace {

using namespace evopic::testsupport;

// The two ends of what a cell can store; their difference does not fit in 32 signed bits.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
// The largest limit a component can have. Two such components already sum past 32 bits, so
// penalties must be added up in 64.
constexpr unsigned kHuge = std::numeric_limits<unsigned>::max();

// One limit per component, so the size of the list sets the number of components. The last two
// lengths stay 1, which makes a flat picture.
PicturMatrix pictureWithLimits(uint32_t rows, uint32_t columns,
                               const std::vector<unsigned>& limits) {
  const uint32_t lengths[4] = {rows, columns, 1, 1};
  return PicturMatrix(lengths, static_cast<unsigned>(limits.size()), limits.data());
}

// Every way to compute a distance must agree.
uint64_t checkedDistance(const PicturMatrix& reference, const PicturMatrix& other) {
  // The walk serves as the yardstick. A full copy has no empty cell and is refused by the
  // drawn-cell path, so the second check reaches the same number by another route. The result is
  // returned because agreement alone could hide an error shared by all routes; callers compare it
  // with a known value.
  const uint64_t walked = reference.distanceToByWalk(other);
  EXPECT_EQ(reference.distanceTo(other), walked);
  EXPECT_EQ(reference.distanceTo(PicturMatrix(other, true)), walked) << "full copy of other";
  return walked;
}

TEST(PicturMatrix, DefaultIsOneEmptyCellWithoutComponents) {
  PicturMatrix picture;
  EXPECT_EQ(lengthsOf(picture), (std::vector<uint32_t>{1, 1, 1, 1}));
  EXPECT_EQ(picture.getNumberOfComponents(), 0u);
  // One limit of 0 is reported even with no components, so the size of this list is not the
  // component count here.
  EXPECT_EQ(picture.getColorLimits(), std::vector<unsigned>{0});
  EXPECT_EQ(picture.getNumberOfDimensions(), 0u);
  EXPECT_EQ(valuesOf(picture.getBackground()), std::vector<int>{0});
  EXPECT_FALSE(filledAt(picture, 0, 0));
}

TEST(PicturMatrix, ShapedMatrixIsEmptyWithBlackBackground) {
  // In these cases the dimensions are the lengths that are not zero: {0, 5, 0, 1} gives 2. The
  // zero lengths are still handed back as they were passed.
  const struct {
    uint32_t lengths[4];
    unsigned dimensions;
  } cases[] = {{{2, 3, 1, 1}, 4}, {{2, 3, 0, 0}, 2}, {{0, 0, 0, 0}, 0}, {{0, 5, 0, 1}, 2}};
  const unsigned limits[2] = {16, 2};
  for (const auto& c : cases) {
    PicturMatrix picture(c.lengths, 2, limits);
    EXPECT_EQ(picture.getNumberOfDimensions(), c.dimensions);
    EXPECT_EQ(lengthsOf(picture), std::vector<uint32_t>(c.lengths, c.lengths + 4));
    EXPECT_EQ(picture.getColorLimits(), (std::vector<unsigned>{16, 2}));
    EXPECT_EQ(valuesOf(picture.getBackground()), (std::vector<int>{0, 0, 0}));
    // An empty reference cell costs the sum of the limits, 16 + 2 = 18, even against itself. The 2
    // x 3 picture is therefore 6 * 18 = 108 away from itself, not 0.
    EXPECT_EQ(picture.distanceTo(picture), 18u * picture.getNumberOfCells());
  }
}

TEST(PicturMatrix, SetColorOnPositionRefusesEveryCoordinateAtOrPastItsLength) {
  const struct {
    uint32_t position[4];
    bool stored;
  } cases[] = {
      {{1, 2, 0, 0}, true},
      {{0, 0, 0, 0}, true},
      {{2, 0, 0, 0}, false},
      {{0, 3, 0, 0}, false},
      {{0, 0, 1, 0}, false},
      {{0, 0, 0, 1}, false},
      {{4294967295u, 0, 0, 0}, false},
  };
  for (const auto& c : cases) {
    // A new picture for each case, so that a cell filled by an earlier case cannot hide a wrong
    // store.
    PicturMatrix picture = rgbPicture(2, 3);
    EXPECT_EQ(picture.setColorOnPosition(c.position, colorOf({1, 2, 3})), c.stored);
    EXPECT_EQ(picture.isFilled(c.position), c.stored);
    // Counting the whole grid catches a refused position that lands in another cell: in a
    // row-by-row layout, column 3 of row 0 would be column 0 of row 1.
    uint64_t filled = 0;
    for (uint32_t r = 0; r < 2; ++r) {
      for (uint32_t col = 0; col < 3; ++col) filled += filledAt(picture, r, col);
    }
    EXPECT_EQ(filled, c.stored ? 1u : 0u);
  }
}

TEST(PicturMatrix, StoresPlainNumbersAndTheLastColourWins) {
  PicturMatrix picture = rgbPicture(2, 2);
  double x = 12.9;
  double big = 1e12;
  Color color = colorOf({4, 0, 7, 0});
  // The number counts the slots that still hold a plain value. Binding slot 2 takes it out of that
  // count, which is why the next call reaches the fourth slot with 3.
  color.setValueToVariable(2, &x);
  color.setValueToVariable(3, &big);  // value slot 3 is slot 4 now
  ASSERT_TRUE(paint(&picture, 0, 1, color));
  // The cell must hold the numbers read when it was painted, 12.9 cut to 12 and 1e12 held at the
  // 32-bit maximum. Only painting again picks up the new values of the variables.
  x = 99;
  big = -1e12;
  EXPECT_EQ(shownAt(picture, 0, 1), (std::vector<int>{4, 12, 7, kMax}));
  ASSERT_TRUE(paint(&picture, 0, 1, color));
  EXPECT_EQ(shownAt(picture, 0, 1), (std::vector<int>{4, 99, 7, kMin}));

  // A colour with another slot count replaces the cell's whole colour, and a
  // wider one than any before leaves the other cells as they were.
  ASSERT_TRUE(paint(&picture, 0, 1, colorOf({5})));
  EXPECT_EQ(shownAt(picture, 0, 1), std::vector<int>{5});
  // Six slots are more than any cell has needed so far, so room per cell has to grow without
  // disturbing the colour at (0, 1).
  ASSERT_TRUE(paint(&picture, 1, 0, colorOf({1, 2, 3, 4, 5, 6})));
  EXPECT_EQ(shownAt(picture, 1, 0), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(shownAt(picture, 0, 1), std::vector<int>{5});
  EXPECT_FALSE(filledAt(picture, 1, 1));
  EXPECT_EQ(shownAt(picture, 1, 1), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(shownAt(picture, 9, 9), (std::vector<int>{0, 0, 0})) << "outside reads as background";
}

TEST(PicturMatrix, FullCopyHasNoEmptyCellAndCanvasHasNoFilledOne) {
  PicturMatrix source;  // one-slot background {0}, no components
  const uint32_t lengths[4] = {1, 2, 1, 1};
  source.resize(lengths);
  ASSERT_TRUE(paint(&source, 0, 0, colorOf({7, 8})));

  PicturMatrix copy(source, true);
  EXPECT_EQ(lengthsOf(copy), lengthsOf(source));
  EXPECT_EQ(copy.getColorLimits(), source.getColorLimits());
  EXPECT_TRUE(filledAt(copy, 0, 0));
  EXPECT_TRUE(filledAt(copy, 0, 1));
  EXPECT_EQ(shownAt(copy, 0, 0), (std::vector<int>{7, 8}));
  // The empty cell is filled with the source's own background, which has one slot, and not with a
  // three-slot black.
  EXPECT_EQ(shownAt(copy, 0, 1), std::vector<int>{0});
  EXPECT_EQ(valuesOf(copy.getBackground()), std::vector<int>{0});

  PicturMatrix canvas(source, false);
  EXPECT_EQ(lengthsOf(canvas), lengthsOf(source));
  EXPECT_EQ(canvas.getNumberOfDimensions(), source.getNumberOfDimensions());
  EXPECT_FALSE(filledAt(canvas, 0, 0));
  EXPECT_FALSE(filledAt(canvas, 0, 1));
  // A canvas takes the shape but not the background: the source has {0}, the canvas starts with
  // three-slot black.
  EXPECT_EQ(valuesOf(canvas.getBackground()), (std::vector<int>{0, 0, 0}));
}

TEST(PicturMatrix, ResizeCropsAndExtendsWithoutResampling) {
  PicturMatrix picture = rgbPicture(3, 3);
  for (uint32_t r = 0; r < 3; ++r) {
    for (uint32_t c = 0; c < 3; ++c) paint(&picture, r, c, colorOf({int(r), int(c), 9}));
  }
  // Drops row 2 and adds column 3 at once. As the row length changes, each kept cell must be found
  // by its coordinates and not by its old place in the storage.
  const uint32_t newSize[4] = {2, 4, 1, 1};
  picture.resize(newSize);
  EXPECT_EQ(lengthsOf(picture), (std::vector<uint32_t>{2, 4, 1, 1}));
  for (uint32_t r = 0; r < 2; ++r) {
    for (uint32_t c = 0; c < 3; ++c) {
      EXPECT_EQ(shownAt(picture, r, c), (std::vector<int>{int(r), int(c), 9}));
    }
    EXPECT_FALSE(filledAt(picture, r, 3));
  }
  // Row 2 no longer exists; asking about it must answer empty.
  EXPECT_FALSE(filledAt(picture, 2, 0));
}

TEST(PicturMatrix, ClearEmptiesEveryCellAlsoWhenTheStampWraps) {
  PicturMatrix picture = rgbPicture(2, 2);
  paint(&picture, 0, 0, colorOf({1, 1, 1}));  // stamped 1
  PicturMatrixTestPeer::setStamp(&picture, std::numeric_limits<uint32_t>::max());
  paint(&picture, 1, 1, colorOf({2, 2, 2}));
  // Nothing was erased here: the cell is stamped 1 and merely no longer matches the current stamp.
  EXPECT_FALSE(filledAt(picture, 0, 0));
  EXPECT_TRUE(filledAt(picture, 1, 1));

  picture.clear();  // the stamp wraps to 1: the cell stamped 1 must not come back
  EXPECT_EQ(lengthsOf(picture), (std::vector<uint32_t>{2, 2, 1, 1}));
  for (uint32_t r = 0; r < 2; ++r) {
    for (uint32_t c = 0; c < 2; ++c) EXPECT_FALSE(filledAt(picture, r, c));
  }
  // Drawing after the wrap must fill its own cell only; old stamps left in place would match the
  // new one again.
  paint(&picture, 0, 1, colorOf({3, 3, 3}));
  EXPECT_TRUE(filledAt(picture, 0, 1));
  EXPECT_FALSE(filledAt(picture, 0, 0));
}

// One reference cell against one cell of an empty canvas (black background)
// of the same shape.
TEST(PicturMatrixDistance, OneCellRules) {
  using Values = std::optional<std::vector<int>>;
  const std::vector<unsigned> rgb = {256, 256, 256};
  // Each component costs its absolute difference, at most its limit, and a missing slot counts as
  // 0: {5, 7, 9} against {5} gives 0 + 7 + 9 = 16. An empty reference cell costs all limits, 3 *
  // 256 = 768, whatever the other shows. The 32-bit cases saturate the signed difference first, so
  // kMax - kMin gives 2147483647 and the reverse gives 2147483648.
  const struct {
    const char* name;
    std::vector<unsigned> limits;
    // An empty vector is not the same as no value: it paints a colour without slots, and the cell
    // is then filled.
    Values reference;  // nullopt: empty cell
    Values other;      // nullopt: empty cell, read as black
    uint64_t expected;
  } cases[] = {
      {"identical", rgb, std::vector<int>{10, 20, 30}, std::vector<int>{10, 20, 30}, 0},
      {"white against the black background", rgb, std::vector<int>{255, 255, 255}, {}, 765},
      {"difference capped at the limit", rgb, std::vector<int>{300, 0, 0}, {}, 256},
      {"negative difference", rgb, std::vector<int>{1, 2, 3}, std::vector<int>{4, 4, 4}, 6},
      {"empty reference cell", rgb, {}, std::vector<int>{1, 2, 3}, 768},
      {"empty reference against background", rgb, {}, {}, 768},
      {"other colour short of slots", rgb, std::vector<int>{5, 7, 9}, std::vector<int>{5}, 16},
      {"other colour without slots", rgb, std::vector<int>{5, 7, 9}, std::vector<int>{}, 21},
      {"reference colour short of slots", rgb, std::vector<int>{4}, std::vector<int>{0, 2, 0}, 6},
      {"two-value limit", {2}, std::vector<int>{1}, {}, 1},
      {"difference beyond 32 bits saturates",
       {kHuge},
       std::vector<int>{kMax},
       std::vector<int>{kMin},
       2147483647u},
      {"negative difference beyond 32 bits",
       {kHuge},
       std::vector<int>{kMin},
       std::vector<int>{kMax},
       2147483648u},
      {"penalty summed without wrapping", {kHuge, kHuge}, {}, {}, 2 * uint64_t{kHuge}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PicturMatrix reference = pictureWithLimits(1, 1, c.limits);
    if (c.reference) paint(&reference, 0, 0, colorOf(*c.reference));
    PicturMatrix canvas(reference, false);
    if (c.other) paint(&canvas, 0, 0, colorOf(*c.other));
    EXPECT_EQ(checkedDistance(reference, canvas), c.expected);
  }
}

TEST(PicturMatrixDistance, FractionsAreCutBeforeTheyAreCompared) {
  // Cutting goes toward zero, so both signs cost 3; rounding down would turn -3.7 into -4 and cost
  // 4.
  for (double value : {3.7, -3.7}) {
    PicturMatrix reference = rgbPicture(1, 1);
    paint(&reference, 0, 0, colorOf({0, 0, 0}));
    PicturMatrix canvas(reference, false);
    Color color = colorOf({0, 0, 0});
    color.setValueToVariable(1, &value);
    paint(&canvas, 0, 0, color);
    EXPECT_EQ(checkedDistance(reference, canvas), 3u) << value;
  }
}

TEST(PicturMatrixDistance, ColourDrawnOverALongerOneLacksItsMissingComponents) {
  PicturMatrix reference = rgbPicture(1, 2);
  paint(&reference, 0, 0, colorOf({9, 9, 9}));
  // The shorter colour must leave nothing of the 9s behind. Against the empty canvas cell this one
  // costs 5 + 0 + 0; leftover slots would make it 5 + 9 + 9 = 23.
  paint(&reference, 0, 0, colorOf({5}));
  paint(&reference, 0, 1, colorOf({0, 0, 0}));
  PicturMatrix canvas(reference, false);
  paint(&canvas, 0, 1, colorOf({9, 9, 9}));
  paint(&canvas, 0, 1, colorOf({6}));
  EXPECT_EQ(checkedDistance(reference, canvas), 5u + 6u);
}

TEST(PicturMatrixDistance, DrawnCellPathServesCanvasesDrawnSinceEmpty) {
  PicturMatrix target = rgbPicture(4, 4);
  PicturMatrix canvas(target, false);
  EXPECT_TRUE(PicturMatrixTestPeer::usesDrawnCells(target, canvas));
  // Nine of the 16 cells is more than half, where the drawn-cell path is no longer chosen.
  for (uint32_t i = 0; i < 9; ++i) paint(&canvas, i / 4, i % 4, colorOf({1, 2, 3}));
  EXPECT_FALSE(PicturMatrixTestPeer::usesDrawnCells(target, canvas)) << "most cells drawn";
  canvas.clear();
  EXPECT_TRUE(PicturMatrixTestPeer::usesDrawnCells(target, canvas));
  // A full copy has every cell filled without having been drawn since empty, so a list of drawn
  // cells could not describe it.
  EXPECT_FALSE(PicturMatrixTestPeer::usesDrawnCells(target, PicturMatrix(canvas, true)));
  EXPECT_FALSE(PicturMatrixTestPeer::usesDrawnCells(target, rgbPicture(4, 3)));
}

TEST(PicturMatrixDistance, SizesThatDifferCountThePenaltyOutsideTheOther) {
  PicturMatrix target = rgbPicture(2, 2);
  for (uint32_t r = 0; r < 2; ++r) {
    for (uint32_t c = 0; c < 2; ++c) paint(&target, r, c, colorOf({255, 255, 255}));
  }
  PicturMatrix smaller = rgbPicture(1, 1);
  paint(&smaller, 0, 0, colorOf({255, 255, 250}));
  // Three target cells lie outside the smaller picture and cost the full 768 each, although they
  // are white and would cost only 765 against black. The shared cell adds 255 - 250 = 5, for 2309
  // in all.
  EXPECT_EQ(checkedDistance(target, smaller), 3 * 768u + 5);

  PicturMatrix larger = rgbPicture(3, 3);
  paint(&larger, 2, 2, colorOf({0, 0, 0}));  // outside the target: not looked at
  EXPECT_EQ(checkedDistance(target, larger), 4 * 765u);
  EXPECT_EQ(checkedDistance(target, PicturMatrix(target, true)), 0u);
}

TEST(PicturMatrixDistance, AreaSumsTheBoxOnly) {
  PicturMatrix target = rgbPicture(3, 3);
  for (uint32_t r = 0; r < 3; ++r) {
    // Against a black canvas each cell costs exactly its red value, 10 * r + c, so a sum shows
    // which cells were counted.
    for (uint32_t c = 0; c < 3; ++c) paint(&target, r, c, colorOf({int(10 * r + c), 0, 0}));
  }
  PicturMatrix canvas(target, false);
  // Both corners belong to the box: (1, 1) to (2, 2) covers four cells, 11 + 12 + 21 + 22 = 66. A
  // box starting past a length, as in the last case, or ending before it starts sums to 0.
  const struct {
    uint32_t from[4];
    uint32_t to[4];
    uint64_t expected;
  } cases[] = {
      {{1, 1, 0, 0}, {2, 2, 0, 0}, 11 + 12 + 21 + 22},
      {{0, 0, 0, 0}, {2, 2, 0, 0}, target.distanceToByWalk(canvas)},
      {{2, 0, 0, 0}, {9, 0, 0, 0}, 20},  // cut at the border
      {{2, 0, 0, 0}, {1, 2, 0, 0}, 0},   // empty box
      {{0, 0, 1, 0}, {2, 2, 1, 0}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(target.distanceOfArea(canvas, c.from, c.to), c.expected);
}

TEST(PicturMatrix, OverlapFillsOnlyEmptyCellsInsideTheOther) {
  PicturMatrix picture = rgbPicture(2, 3);
  paint(&picture, 0, 0, colorOf({1, 1, 1}));
  // The other picture has one component, and its colour is taken over as it is, with one slot.
  PicturMatrix other = pictureWithLimits(1, 2, {2});
  paint(&other, 0, 0, colorOf({5}));
  paint(&other, 0, 1, colorOf({6}));
  picture.overlap(other);
  EXPECT_EQ(shownAt(picture, 0, 0), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(shownAt(picture, 0, 1), std::vector<int>{6});
  EXPECT_FALSE(filledAt(picture, 0, 2));
  EXPECT_FALSE(filledAt(picture, 1, 0));

  PicturMatrix blank(other, false);  // empty cells read as its black background
  PicturMatrix fresh = rgbPicture(1, 1);
  // Empty cells of the other picture count too: the fresh cell becomes filled with black instead
  // of staying empty. The second column of the other picture has no counterpart and is ignored.
  fresh.overlap(blank);
  EXPECT_TRUE(filledAt(fresh, 0, 0));
  EXPECT_EQ(shownAt(fresh, 0, 0), (std::vector<int>{0, 0, 0}));
}

// The distance through the drawn cells against the full walk, over random
// pictures: cells drawn several times, colours of any slot count, values up
// to the 32-bit limits, empty reference cells, odd backgrounds, other sizes,
// clears, resizes and changes of the reference between distances.
TEST(PicturMatrixDistance, DrawnCellsAgreeWithTheFullWalk) {
  // The fixed seed makes a failing round come back the same on the next run.
  std::mt19937 random(20240611);
  // n must not be 0, as it is the divisor; callers with a count that may be 0 add 1.
  auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  const int32_t pool[] = {0, 1, 7, 128, 255, 256, 300, -1, -4, 65535, kMax, kMin, kMax - 1};
  auto randomColor = [&]() {
    // Zero to five slots, while the references have one to four components, so colours come out
    // too short, exact and too long.
    Color color(below(6));
    for (unsigned i = 1; i <= color.getNumberOfSlots(); ++i) {
      color.setValueToValue(
          i, below(3) == 0 ? pool[below(std::size(pool))] : static_cast<int>(below(256)));
    }
    return color;
  };
  auto randomPosition = [&](const PicturMatrix& picture, uint32_t* p) {
    // The result may equal the length, one past the last cell. Such a draw is refused and changes
    // nothing, which is why the callers do not check it.
    for (unsigned k = 0; k < 4; ++k) p[k] = below(picture.getLength(k) + 1);  // may be outside
  };

  int fastCases = 0;
  for (int round = 0; round < 400; ++round) {
    const uint32_t lengths[4] = {1 + below(6), 1 + below(6), 1 + below(2), 1 + below(2)};
    std::vector<unsigned> limits(1 + below(4));
    for (unsigned& limit : limits) {
      limit = below(4) == 0 ? kHuge : 1 + below(300);
    }
    PicturMatrix reference(lengths, static_cast<unsigned>(limits.size()), limits.data());
    // Positions repeat and may fall outside, so even the highest count usually leaves some
    // reference cells empty, and those cost the penalty.
    const uint32_t filled = below(static_cast<uint32_t>(reference.getNumberOfCells()) + 1);
    for (uint32_t i = 0; i < filled; ++i) {
      uint32_t p[4];
      randomPosition(reference, p);
      reference.setColorOnPosition(p, randomColor());
    }

    // The canvas: of the reference's shape, or cleared after a full copy of
    // some picture (a background that is not black), or of another size.
    std::unique_ptr<PicturMatrix> canvas;
    switch (below(4)) {
      case 0: {
        PicturMatrix odd;
        // The full copy keeps the one-slot background of the default picture. The clear below then
        // empties the cell the copy had filled, so the canvas can count as drawn since empty
        // again.
        canvas = std::make_unique<PicturMatrix>(odd, true);
        canvas->resize(lengths);
        canvas->clear();
        break;
      }
      case 1: {
        const uint32_t other[4] = {1 + below(6), 1 + below(6), 1, 1 + below(2)};
        const unsigned rgb[3] = {256, 256, 256};
        canvas = std::make_unique<PicturMatrix>(other, 3, rgb);
        break;
      }
      default:
        canvas = std::make_unique<PicturMatrix>(reference, false);
    }
    for (int step = 0; step < 6; ++step) {
      // Up to twice as many draws as cells: some cells are painted repeatedly, and canvases fall
      // on both sides of the switch between the two paths.
      const uint32_t draws = below(2 * static_cast<uint32_t>(canvas->getNumberOfCells()) + 1);
      for (uint32_t i = 0; i < draws; ++i) {
        uint32_t p[4];
        randomPosition(*canvas, p);
        canvas->setColorOnPosition(p, randomColor());
      }
      // Asked before the distance is computed, on the same state, so it counts the path this very
      // comparison may use.
      fastCases += PicturMatrixTestPeer::usesDrawnCells(reference, *canvas);
      ASSERT_EQ(reference.distanceTo(*canvas), reference.distanceToByWalk(*canvas))
          << "round " << round << " step " << step;
      // One change, or none, before the next step. The same two pictures are compared again, so
      // anything kept from the last distance that has gone stale shows up as a mismatch.
      switch (below(4)) {
        case 0:
          canvas->clear();
          break;
        case 1: {
          const uint32_t shrunk[4] = {canvas->getLength(0), canvas->getLength(1), 1,
                                      canvas->getLength(3)};
          // Either cuts the third length to 1 or gives the canvas the reference's shape, so a
          // canvas can leave the drawn-cell path and come back to it.
          canvas->resize(below(2) ? shrunk : lengths);
          break;
        }
        case 2: {
          uint32_t p[4];
          randomPosition(reference, p);  // the cached base must follow the reference
          reference.setColorOnPosition(p, randomColor());
          break;
        }
        default:
          break;
      }
    }
    // Reference and other are the same object here. The distance need not be 0, since empty cells
    // still cost their penalty.
    EXPECT_EQ(reference.distanceTo(reference), reference.distanceToByWalk(reference));
  }
  // Guards the test itself: of 400 * 6 = 2400 comparisons, more than a third must qualify for the
  // drawn-cell path, or the agreement would prove little.
  EXPECT_GT(fastCases, 800) << "the drawn-cell path was hardly taken";
}

}  // namespace
