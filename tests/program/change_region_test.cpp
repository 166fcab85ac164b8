// Drawing only where an edit can reach, against drawing everything: every cell
// a part draws lies in its kept box, every cell whose colour an edit of a copy
// changed lies in the copy's changed cells, and a drawing limited to some cells
// gives there what the whole drawing gives, and nothing elsewhere. On random
// programs with loops and functions, after every kind of edit.
#include "program/change_region.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "picture/PicturMatrix.h"
#include "program/scope.h"
#include "tests/support/program_edits.h"
#include "tests/support/program_fixtures.h"

namespace {

// The builder's points lie within 64 x 64; the canvas is larger, so that
// parts drawn past it are seen too.
constexpr uint32_t kSide = 96;

// A cell's colour, or nothing for an empty cell.
std::vector<int32_t> cellAt(const PicturMatrix& picture, const uint32_t* position) {
  if (!picture.isFilled(position)) return {};
  unsigned n;
  const int32_t* values = picture.colorValuesAt(position, &n);
  return std::vector<int32_t>(values, values + n);
}

// Calls visit for every cell of a kSide x kSide picture.
template <typename Visit>
void forEachCell(Visit visit) {
  for (uint32_t r = 0; r < kSide; ++r) {
    for (uint32_t c = 0; c < kSide; ++c) {
      const uint32_t position[4] = {r, c, 0, 0};
      visit(position);
    }
  }
}

std::string where(const uint32_t* position) {
  return "(" + std::to_string(position[0]) + "," + std::to_string(position[1]) + ")";
}

std::unique_ptr<PicturMatrix> drawing(const PicturObject& program) {
  auto canvas = testsupport::makeCanvas(kSide, kSide);
  program.makeMatrix(canvas.get());
  return canvas;
}

// Every element below root (root included) whose kept box does not depend on
// the elements around it draws, alone, only inside that box.
void expectBoxesHold(const PicturObject& root) {
  std::vector<const PicturObject*> pending{&root};
  while (!pending.empty()) {
    const PicturObject* e = pending.back();
    pending.pop_back();
    for (const bool first : {true, false}) {
      const PicturObject* child = e->getNext(first);
      if (child && (first || e->isConc())) pending.push_back(child);
    }
    const PicturObject::Counts counts = e->getCounts();
    if (counts.openBox) continue;
    const auto canvas = drawing(*e);
    forEachCell([&](const uint32_t* position) {
      if (canvas->isFilled(position)) {
        EXPECT_TRUE(counts.box.contains(position))
            << where(position) << " outside the box of " << testsupport::textOf(e);
      }
    });
  }
}

TEST(ChangeRegion, KeptBoxesHoldEveryDrawnCell) {
  std::mt19937 rng(12);
  testsupport::ScopedProgramBuilder builder(rng);
  for (int program = 0; program < 150; ++program) {
    PicturObject* root = builder.build(1 + rng() % 30);
    for (int step = 0; step < 6; ++step) {
      const auto& edit = testsupport::kProgramEdits[rng() % std::size(testsupport::kProgramEdits)];
      SCOPED_TRACE(testing::Message() << "program " << program << ", after " << edit.name);
      edit.edit(root, rng);
      if (!evopic::isScopeSound(root)) break;
      expectBoxesHold(*root);
      if (testing::Test::HasFailure()) break;
    }
    deleteProgram(root);
    if (testing::Test::HasFailure()) return;
  }
}

// An edited copy against its source: the cells whose colour differs lie in the
// changed cells, and the copy drawn within them matches its whole drawing
// there and leaves every other cell empty.
TEST(ChangeRegion, ChangedCellsHoldEveryChangeOfEveryEdit) {
  std::mt19937 rng(21);
  testsupport::ScopedProgramBuilder builder(rng);
  unsigned narrowed = 0;
  unsigned tried = 0;
  for (int program = 0; program < 100; ++program) {
    PicturObject* source = builder.build(1 + rng() % 30);
    for (int step = 0; step < 6; ++step) {
      const auto& edit = testsupport::kProgramEdits[rng() % std::size(testsupport::kProgramEdits)];
      PicturObject* copy = source->copy();
      edit.edit(copy, rng);
      if (!evopic::isScopeSound(copy)) {
        deleteProgram(copy);
        continue;
      }
      SCOPED_TRACE(testing::Message() << edit.name << " made " << testsupport::textOf(copy)
                                      << " from " << testsupport::textOf(source));
      const CellBox region = changedCells(*copy, *source);
      ++tried;
      if (region.cells() < uint64_t{kSide} * kSide) ++narrowed;
      const auto before = drawing(*source);
      const auto after = drawing(*copy);
      auto within = testsupport::makeCanvas(kSide, kSide);
      copy->drawWithin(within.get(), region, true);
      forEachCell([&](const uint32_t* position) {
        const std::vector<int32_t> now = cellAt(*after, position);
        if (!region.contains(position)) {
          EXPECT_EQ(now, cellAt(*before, position)) << where(position) << " changed outside";
          EXPECT_FALSE(within->isFilled(position)) << where(position) << " drawn outside";
        } else {
          EXPECT_EQ(cellAt(*within, position), now) << where(position) << " drawn otherwise";
        }
      });
      deleteProgram(source);
      source = copy;
      if (testing::Test::HasFailure()) break;
    }
    deleteProgram(source);
    if (testing::Test::HasFailure()) return;
  }
  // Most edits reach a small part of the picture.
  EXPECT_GT(narrowed, tried / 2);
}

// The usual edits of a run, by hand: where each leaves the changed cells.
TEST(ChangeRegion, NarrowsToThePartThatChanged) {
  const auto box = [](uint32_t r0, uint32_t r1, uint32_t c0, uint32_t c1) {
    CellBox b;
    b.lo[0] = r0, b.hi[0] = r1, b.lo[1] = c0, b.hi[1] = c1;
    b.lo[2] = b.hi[2] = b.lo[3] = b.hi[3] = 0;
    return b;
  };
  const std::string loop = "for(x1,{(2,5)},p((x1,9),(1,2,3)))";  // rows 2 to 5, column 9
  const std::string program = "conc(conc(p((1,2),(10,20,30)),p((3,4),(40,50,60)))," + loop + ")";
  const struct {
    const char* name;
    std::function<void(PicturObject*&)> edit;
    CellBox expected;
  } cases[] = {
      {"nothing", [](PicturObject*&) {}, CellBox()},
      {"a colour", [](PicturObject*& p) { p->changeValueAbout(3, 5); }, box(1, 1, 2, 2)},
      {"a coordinate", [](PicturObject*& p) { p->changeValueAbout(6, 2); }, box(3, 5, 4, 4)},
      {"a range", [](PicturObject*& p) { p->changeValueAbout(16, 3); }, box(2, 8, 9, 9)},
      {"a point joined",
       [](PicturObject*& p) { p->insertObjectInObject(1, testsupport::point(7, 8, 9), true); },
       box(7, 7, 8, 8)},
      {"a point joined at the top",
       [](PicturObject*& p) { p = new Conc(p, testsupport::point(7, 8, 9)); }, box(7, 7, 8, 8)},
      {"a part removed",
       [](PicturObject*& p) {
         Function wrapper(p, {});
         wrapper.removeObject(4);
         p = testsupport::release(wrapper);
       },
       box(2, 5, 9, 9)},
      {"a join flipped", [](PicturObject*& p) { p->flipObjects(1); }, box(1, 3, 2, 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const testsupport::Tree source = testsupport::readTree(program);
    PicturObject* copy = source->copy();
    c.edit(copy);
    EXPECT_EQ(changedCells(*copy, *source), c.expected) << testsupport::textOf(copy);
    deleteProgram(copy);
  }
}

}  // namespace
