// PicturMatrix: a raster of colours over four dimensions (the run uses two:
// dimension 0 is the row from the top, dimension 1 the column from the left;
// dimensions 2 and 3 have length 1). A cell is empty or holds a colour whose
// components are whole numbers. The matrix also knows how many colour
// components its pictures have and the number of values each can take
// (colorLimits), and the colour that stands for an empty cell (background).
//
// Representation: all cells live in one flat block, d3 varying fastest, each
// cell a stamp, a slot count and its component values (32-bit whole numbers,
// saturated; a colour's missing components read as 0). A cell is filled when
// its stamp equals the matrix's current stamp, so clear() is O(1). The matrix
// remembers the cells filled since it was last cleared (or made empty), so a
// canvas can be compared with a reference picture in time proportional to
// what was drawn: see distanceTo.
//
// Distances are summed in 64 bits.
//
// Ownership: the matrix owns its cells and background; getSize() returns a new
// array that the caller deletes with delete[].
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "program/Color.h"

class PicturMatrix {
 public:
  // Largest number of cells a picture file may declare; larger files are refused.
  static constexpr uint64_t kMaxCells = uint64_t{1} << 26;

  PicturMatrix();
  PicturMatrix(const uint32_t* size, unsigned numberOfComponents, const unsigned* colorLimits);
  // withColors true: a full copy, every empty cell of other filled with a copy
  // of other's background. False: an empty canvas of the same shape with a
  // black three-slot background.
  PicturMatrix(const PicturMatrix& other, bool withColors = true);
  explicit PicturMatrix(const char* fileName);
  ~PicturMatrix();
  PicturMatrix& operator=(const PicturMatrix&) = delete;

  // A new array of the four lengths; the caller deletes it with delete[].
  uint32_t* getSize() const;
  uint32_t getLength(unsigned dimension) const { return size[dimension]; }
  uint64_t getNumberOfCells() const;
  unsigned getNumberOfComponents() const { return numberOfComponents; }
  unsigned getColorLimit(unsigned component) const { return colorLimits[component]; }
  const std::vector<unsigned>& getColorLimits() const { return colorLimits; }
  unsigned getNumberOfDimensions() const { return numberOfDimensions; }
  const Color& getBackground() const { return *background; }

  // Stores a value-only copy of color at position; false (and no change) when
  // a coordinate is not below its length.
  bool setColorOnPosition(const uint32_t* position, const Color& color);
  // Whether position lies inside the raster and its cell holds a colour.
  bool isFilled(const uint32_t* position) const;
  // A new colour (owned by the caller): a copy of the cell's colour, or of
  // the background when the cell is empty or position lies outside.
  Color* getColorOrBackground(const uint32_t* position) const;

  void overlap(const PicturMatrix& other);
  // The distance from this picture (the reference) to other. Equal to the
  // straightforward walk of every cell; when other is an empty canvas of the
  // same size that has only been drawn into since it was made or cleared, the
  // cost follows the number of cells drawn instead of the picture size.
  uint64_t distanceTo(const PicturMatrix& other) const;
  // The straightforward walk of every cell, kept as the reference.
  uint64_t distanceToByWalk(const PicturMatrix& other) const;
  uint64_t distanceOfArea(const PicturMatrix& other, const uint32_t* from,
                          const uint32_t* to) const;
  void resize(const uint32_t* newSize);
  void clear();
  static int charToInt(char c) { return (c >= '0' && c <= '9') ? c - '0' : -1; }

  // Picture files. load and store choose the format by the second character of
  // the extension ("m": bmp, "t": btx) and return false when it selects none or
  // the file cannot be read.
  bool load(const char* fileName);
  bool store(const char* fileName) const;
  bool load_btx(const char* fileName);
  bool save_btx(const char* fileName) const;
  bool loadBitmap(const char* fileName);
  bool saveBitmap(const char* fileName) const;
  unsigned readint(std::istream* in, unsigned short n) const;
  void writeint(std::ostream* out, unsigned short n, int value) const;

 private:
  // implementation details are free; see picture/PicturMatrix.cpp
  uint32_t size[4];
  std::vector<unsigned> colorLimits;
  unsigned numberOfComponents;
  unsigned numberOfDimensions;
  std::unique_ptr<Color> background;
};
