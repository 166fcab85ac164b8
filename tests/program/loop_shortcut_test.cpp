// A loop whose body is one point draws a row of cells at once, and a loop
// whose passes all cost the same counts its time need a range at once. Both
// must give exactly what the pass-by-pass walk gives: the same cells in the
// same colours as the plain recursive drawing, and the time need the walk
// counts pass by pass up to where it passes the limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "picture/PicturMatrix.h"
#include "program/Program.h"
#include "tests/support/flat_fixtures.h"
#include "tests/support/reference_walk.h"

using evopic::testsupport::drawnCells;
using evopic::testsupport::makeCanvas;
using evopic::testsupport::referenceDrawing;

namespace {

evopic::Program arrayOf(const std::string& text) {
  std::istringstream in(text);
  evopic::Program program;
  EXPECT_TRUE(program.restore(in)) << text;
  return program;
}

std::string randomRanges(std::mt19937& rng) {
  std::uniform_int_distribution<int> bound(-6, 14);
  std::string text = "{";
  const unsigned n = 1 + rng() % 3;
  for (unsigned k = 0; k < n; ++k) {
    if (k) text += ',';
    text += "(" + std::to_string(bound(rng)) + "," + std::to_string(bound(rng)) + ")";
  }
  return text + "}";
}

// A coordinate or colour slot: a constant, the loop's own variable x1, or
// the variable x0 of a loop around it.
std::string randomSlot(std::mt19937& rng, bool outer) {
  const unsigned pick = rng() % 6;
  if (pick == 0) return "x1";
  if (pick == 1 && outer) return "x0";
  return std::to_string(static_cast<int>(rng() % 12) - 2);
}

std::string randomPointText(std::mt19937& rng, bool outer) {
  const unsigned coordinates = 1 + rng() % 3;
  const unsigned components = rng() % 6 == 0 ? 1 + rng() % 10 : 3;
  std::string text = "p((";
  for (unsigned k = 0; k < coordinates; ++k) text += (k ? "," : "") + randomSlot(rng, outer);
  text += "),(";
  for (unsigned k = 0; k < components; ++k) {
    // Colours read the loop's own variable now and then only.
    text +=
        (k ? "," : "") + (rng() % 4 == 0 ? randomSlot(rng, outer) : std::to_string(rng() % 256));
  }
  return text + "))";
}

// A loop over one point, sometimes inside another loop.
std::string randomLoopText(std::mt19937& rng) {
  const bool outer = rng() % 3 == 0;
  const std::string loop = "for(x1," + randomRanges(rng) + "," + randomPointText(rng, outer) + ")";
  return outer ? "for(x0," + randomRanges(rng) + "," + loop + ")" : loop;
}

}  // namespace

TEST(LoopShortcut, ALoopOverAPointDrawsWhatItsPassesDraw) {
  std::mt19937 rng(11);
  std::vector<std::string> texts = {
      "for(x1,{(0,4)},p((x1,2),(10,20,30)))",                  // one row, along the first length
      "for(x1,{(9,-3)},p((2,x1),(10,20,30)))",                 // reversed, cut at both ends
      "for(x1,{(0,3),(2,5)},p((1,x1),(1,2,3)))",               // two ranges over the same cells
      "for(x1,{(0,3)},p((x1,x1,1),(5,6,7)))",                  // a diagonal
      "for(x1,{(0,1)},p((1,2,x1),(5,6,7)))",                   // along the third length
      "for(x1,{(0,4)},p((x1,9),(1,2,3)))",                     // the other coordinate outside
      "for(x1,{(0,4)},p((x1,2),(x1,20,30)))",                  // the colour follows the loop
      "for(x1,{(0,4)},p((x1,2),(1,2,3,4,5,6,7,8,9)))",         // a colour of nine slots
      "for(x1,{(-2147483647,2147483647)},p((x1,1),(1,2,3)))",  // a range too long to walk
      "for(x0,{(0,4)},for(x1,{(1,3)},p((x0,x1),(x0,7,8))))",
  };
  for (int i = 0; i < 300; ++i) texts.push_back(randomLoopText(rng));
  for (const std::string& text : texts) {
    const evopic::Program program = arrayOf(text);
    auto a = makeCanvas(7, 6, 3);
    auto b = makeCanvas(7, 6, 3);
    program.makeMatrix(a.get());
    referenceDrawing(program, b.get());  // every pass, one point at a time
    EXPECT_EQ(drawnCells(*a), drawnCells(*b)) << text;
  }
}

TEST(LoopShortcut, EqualPassesCountAsThePassByPassWalk) {
  std::mt19937 rng(5);
  std::vector<std::string> texts = {
      "for(x1,{(1,3)},p((0,0),(0,0,0)))",
      "for(x1,{(4,-2),(0,0),(7,9)},conc(p((x1,1),(1,2,3)),p((1),(4))))",
      "for(x1,_,p((0,0),(0,0,0)))",
      "for(x1,{(-1000000,1000000),(1,5)},p((0,0),(0,0,0)))",
  };
  for (int i = 0; i < 200; ++i) {
    texts.push_back("for(x1," + randomRanges(rng) + ",conc(" + randomPointText(rng, false) + "," +
                    randomPointText(rng, false) + "))");
  }
  for (const std::string& text : texts) {
    const evopic::Program program = arrayOf(text);
    // The body's passes all cost the same (points and their join cost what
    // their slots number, whatever the slots read): the body read alone (its
    // x1 then reads nothing) costs a pass at each limit. And the number of
    // passes of every range, counted in 64 bits.
    const size_t bodyAt =
        text.rfind("for(x1,_,", 0) == 0 ? std::string("for(x1,_,").size() : text.find(")},") + 3;
    const evopic::Program body = arrayOf(text.substr(bodyAt, text.size() - bodyAt - 1));
    uint64_t passes = 0;
    for (uint32_t v = 0, e = program.firstSlot(program.root());
         v < program.node(program.root()).vectors; ++v, e += program.slot(e).number + 1) {
      const int64_t first = static_cast<int32_t>(program.slot(e + 1).constant);
      const int64_t second = static_cast<int32_t>(program.slot(e + 2).constant);
      passes += static_cast<uint64_t>(std::max(first, second) - std::min(first, second) + 1);
    }
    for (const unsigned limit : {0u, 1u, 6u, 7u, 13u, 25u, 100u, 1000u, 5000000u, UINT_MAX - 1,
                                 static_cast<unsigned>(UINT_MAX)}) {
      // Pass by pass, each pass counted before the total is looked at, up to
      // the first total past the limit; the total saturates at the unsigned
      // range.
      uint64_t total = 1;
      for (uint64_t k = 0; k < passes; ++k) {
        total = std::min<uint64_t>(total + body.getTimeNeed(limit), UINT32_MAX);
        if (total > limit) break;
      }
      EXPECT_EQ(program.getTimeNeed(limit), total) << text << " limit " << limit;
    }
  }
}
