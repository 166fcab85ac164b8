// Small helpers for tests that read and write picture files: scratch paths,
// whole-file reads and writes, little-endian fields and a bmp builder that
// writes any header, however hostile. Header-only.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "picture/PicturMatrix.h"
#include "tests/support/files.h"
#include "vector/Color.h"

namespace evopic::testsupport {

// The four lengths of a picture.
inline std::vector<uint32_t> lengthsOf(const PicturMatrix& picture) {
  uint32_t* lengths = picture.getSize();
  std::vector<uint32_t> result(lengths, lengths + 4);
  delete[] lengths;
  return result;
}

// A path in the test temp directory, distinct per process and per test, so
// tests run in parallel do not share files.
// Removes every scratch path handed out when the test program ends (latest
// first, so a directory goes after the files made in it).
struct ScratchPaths {
  std::vector<std::string> paths;
  ~ScratchPaths() {
    for (auto path = paths.rbegin(); path != paths.rend(); ++path) std::remove(path->c_str());
  }
};
inline ScratchPaths scratchPaths;

inline std::string scratchPath(const std::string& name) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string test = info ? info->name() : "none";
  for (char& c : test) {
    if (c == '/') c = '_';  // parameterised test names
  }
  std::ostringstream path;
  path << ::testing::TempDir() << "evopic_" << getpid() << "_" << test << "_" << name;
  scratchPaths.paths.push_back(path.str());
  return path.str();
}

inline std::string le16(uint32_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

inline std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// A 54-byte bmp header with the given fields (others as a writer would set
// them), followed by body: the palette or the pixel rows.
inline std::string bmpFile(uint32_t width, uint32_t heightField, uint32_t bits, uint32_t colorsUsed,
                           const std::string& body) {
  std::string file = "BM";
  file += le32(54 + static_cast<uint32_t>(body.size())) + le32(0) + le32(54) + le32(40);
  file += le32(width) + le32(heightField) + le16(1) + le16(bits);
  file += le32(0) + le32(static_cast<uint32_t>(body.size())) + le32(0) + le32(0);
  file += le32(colorsUsed) + le32(0);
  return file + body;
}

inline Color colorOf(const std::vector<int>& values) {
  Color color(static_cast<unsigned>(values.size()));
  unsigned slot = 1;
  for (int v : values) color.setValueToValue(slot++, v);
  return color;
}

// The whole values of a colour, for comparing with EXPECT_EQ.
inline std::vector<int> valuesOf(const Color& color) {
  std::vector<int> values;
  for (unsigned i = 1; i <= color.getNumberOfSlots(); ++i) values.push_back(color.getValue(i));
  return values;
}

// Every component value of the picture, cell by cell.
inline std::vector<int> allValuesOf(const PicturMatrix& picture) {
  std::vector<int> values;
  for (uint64_t i = 0; i < picture.getNumberOfCells(); ++i) {
    unsigned n = 0;
    const int32_t* cell = picture.colorValuesAtIndex(i, &n);
    values.insert(values.end(), cell, cell + n);
  }
  return values;
}

// The values of the colour a picture shows at (row, column): its cell or,
// when empty, its background.
inline std::vector<int> shownAt(const PicturMatrix& picture, uint32_t row, uint32_t column) {
  const uint32_t position[4] = {row, column, 0, 0};
  Color* color = picture.getColorOrBackground(position);
  std::vector<int> values = valuesOf(*color);
  delete color;
  return values;
}

inline bool filledAt(const PicturMatrix& picture, uint32_t row, uint32_t column) {
  const uint32_t position[4] = {row, column, 0, 0};
  return picture.isFilled(position);
}

inline bool paint(PicturMatrix* picture, uint32_t row, uint32_t column, const Color& color) {
  const uint32_t position[4] = {row, column, 0, 0};
  return picture->setColorOnPosition(position, color);
}

// A two-dimensional picture of 8-bit colour components.
inline PicturMatrix rgbPicture(uint32_t rows, uint32_t columns, unsigned components = 3) {
  const uint32_t lengths[4] = {rows, columns, 1, 1};
  const unsigned limits[4] = {256, 256, 256, 256};
  return PicturMatrix(lengths, components, limits);
}

}  // namespace evopic::testsupport
