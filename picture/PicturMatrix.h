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
#include <string>
#include <vector>

#include "vector/Color.h"
#include "vector/numeric.h"

class Log;
namespace evopic {
struct RgbPicture;
}

class PicturMatrix {
 public:
  // Largest number of cells a picture file may declare; larger files are refused.
  static constexpr uint64_t kMaxCells = uint64_t{1} << 26;

  PicturMatrix();
  // dimensions: how many of the lengths its pictures use, as a picture file's
  // use 2 (rows and columns, the others of length 1); 0 counts the lengths
  // that are not 0.
  PicturMatrix(const uint32_t* size, unsigned numberOfComponents, const unsigned* colorLimits,
               unsigned dimensions = 0);
  // withColors true: a full copy, every empty cell of other filled with a copy
  // of other's background. False: an empty canvas of the same shape with a
  // black three-slot background.
  PicturMatrix(const PicturMatrix& other, bool withColors = true);
  // Loads the file as load does, without a log.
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
  // a coordinate is not below its length. Every point of every evaluation
  // comes through here, so the usual case is inline below.
  inline bool setColorOnPosition(const uint32_t* position, const Color& color);
  // The same for a colour already cut to its n whole values (what
  // setColorOnPosition stores for a colour of n slots): a loop that draws one
  // colour over many cells cuts it once.
  inline bool setValuesOnPosition(const uint32_t* position, const int32_t* values, unsigned n);
  // setValuesOnPosition at position with its coordinate in dimension d
  // taking each whole value from `from` to `last` in turn, cut to 32 bits as
  // a coordinate is: one row or column of a box in one go.
  void fillRun(const uint32_t* position, unsigned d, int64_t from, int64_t last,
               const int32_t* values, unsigned n);
  // Whether position lies inside the raster and its cell holds a colour.
  bool isFilled(const uint32_t* position) const;
  // The whole values of the colour at position without making a Color: the
  // cell's (components past its slot count read 0), or the background's,
  // truncated, when the cell is empty or position lies outside; *n says how
  // many may be read. Valid until the matrix next changes.
  const int32_t* colorValuesAt(const uint32_t* position, unsigned* n) const;
  // The same by flat index (d3 varying fastest), for walks over every cell.
  // REQUIRES: index < getNumberOfCells().
  const int32_t* colorValuesAtIndex(uint64_t index, unsigned* n) const {
    if (isFilledAt(index)) {
      *n = stride;
      return cellAt(index) + kCellHeader;
    }
    *n = static_cast<unsigned>(backgroundValues.size());
    return backgroundValues.data();
  }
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

  // The distance to a canvas described cell by cell instead of drawn: for a
  // canvas of this picture's size, made empty and then drawn into,
  //   distanceTo(canvas) = emptyCanvasDistance(canvas) + sum(with) - sum(without)
  // over the cells drawn, where drawnCellTerms gives a cell's terms for the
  // colour it ends with (its n whole values, missing ones read as 0). Both
  // terms are 0 where this picture's cell is empty.
  uint64_t emptyCanvasDistance(const PicturMatrix& canvas) const;
  void drawnCellTerms(uint64_t index, const int32_t* values, unsigned n, const PicturMatrix& canvas,
                      uint64_t* with, uint64_t* without) const;
  // The flat index of position (d3 varying fastest); false when it lies outside.
  bool flatIndexOf(const uint32_t* position, uint64_t* index) const {
    if (!contains(position)) return false;
    *index = indexOf(position);
    return true;
  }
  uint64_t distanceOfArea(const PicturMatrix& other, const uint32_t* from,
                          const uint32_t* to) const;
  // The terms of the distance to canvas, cell by cell, for columns
  // col0..col1 of row `row`: each cell's term, as distanceTo sums it, goes
  // to out[column - col0], and their sum is returned. REQUIRES: termsFit(),
  // canvas of this picture's lengths, lengths 2 and 3 of 1, the cells inside
  // the picture.
  uint64_t rowTerms(const PicturMatrix& canvas, uint32_t row, uint32_t col0, uint32_t col1,
                    uint32_t* out) const;
  // The flat indices of the cells filled since the last clear, when they are
  // still listed (see distanceTo); null when most of the picture was filled.
  const std::vector<uint64_t>* drawnCells() const { return drawnComplete ? &drawn : nullptr; }
  // Whether every cell's term fits 32 bits (the full penalty does).
  bool termsFit() const { return fullPenalty() <= UINT32_MAX; }
  void resize(const uint32_t* newSize);
  void clear();
  static int charToInt(char c) { return (c >= '0' && c <= '9') ? c - '0' : -1; }

  // Picture files. The name chooses the format: the extension bmp, btx, png,
  // jpg or jpeg in any case, or else, as always, the second character of the
  // extension ("m": bmp, "t": btx). load with a log names the file there, as
  // the run's log shows it (a bmp's palette follows, as the log has always
  // shown it); without one it writes nothing. On failure it sets *err (when
  // err is not null) to
  // why: not found, named for another format than its data, unsupported, too
  // large. PNG and JPEG pictures become three 8-bit components like a 24-bit
  // bmp (component 1 blue, 3 red), grey ones three equal components; alpha is
  // dropped. store writes bmp, btx, png and JPEG (quality 92); builds without
  // libpng or libjpeg refuse those formats with a message saying so. A store
  // that fails leaves errno at the system's reason where a system call
  // failed.
  enum class FileFormat { kNone, kBmp, kBtx, kPng, kJpeg };
  static FileFormat formatOf(const char* fileName);
  // The kind of picture the first bytes of a file show ("PNG", "JPEG", "GIF",
  // "WebP", "TIFF" or "BMP"; 12 bytes tell them all), or "" for none of these.
  static std::string kindOfData(const std::string& head);
  bool load(const char* fileName, Log& log, std::string* err = nullptr);
  bool load(const char* fileName, std::string* err = nullptr) {
    return loadFile(fileName, nullptr, err);
  }
  bool store(const char* fileName) const;
  bool load_btx(const char* fileName, std::string* err = nullptr);
  bool save_btx(const char* fileName) const;
  bool loadBitmap(const char* fileName, std::string* err = nullptr, Log* log = nullptr);
  bool saveBitmap(const char* fileName) const;
  bool loadPng(const char* fileName, std::string* err = nullptr);
  bool savePng(const char* fileName) const;
  bool loadJpeg(const char* fileName, std::string* err = nullptr);
  bool saveJpeg(const char* fileName) const;
  // The readers behind loadBitmap and load_btx, for a file already open (or
  // held in memory) as a binary stream.
  bool loadBitmap(std::istream& in, std::string* err = nullptr, Log* log = nullptr) {
    return readBitmap(in, err, log);
  }
  bool load_btx(std::istream& in, std::string* err = nullptr) { return readBtx(in, err); }
  // Makes this the picture of 8-bit pixels, as load makes it from a PNG or
  // JPEG file of them: three 8-bit components (blue, green, red), a black
  // background, every cell filled. False, with *err, when the lengths are
  // refused or the raster cannot be had.
  bool takePixels(const evopic::RgbPicture& picture, std::string* err = nullptr);
  // The first layer's pixels as 8-bit red, green and blue, rows top first,
  // as the PNG and JPEG writers take them.
  std::vector<uint8_t> rgbPixels() const;
  // The Exif orientation (2 to 8, picture/exif.h) the last JPEG loaded was
  // set upright by; 1 when a load turned nothing.
  unsigned exifOrientation() const { return lastExifOrientation; }
  // Why a picture of these lengths is refused ("too large: ..." or "empty:
  // ..."), or an empty string when it fits.
  static std::string checkLengths(uint64_t width, uint64_t height);
  unsigned readint(std::istream* in, unsigned short n) const;
  void writeint(std::ostream* out, unsigned short n, int value) const;

 private:
  // Tests set the stamp (to reach its wrap-around) and ask which distance
  // path a pair of pictures takes.
  friend class PicturMatrixTestPeer;

  // Layout of one cell in the block, in int32 words: the stamp, the colour's
  // slot count, then stride component values. Values past the slot count are
  // kept at 0, so a short colour reads as 0 in its missing components.
  static constexpr unsigned kCellHeader = 2;
  // fillRun keeps up to this many values of its colour in registers.
  static constexpr unsigned kHeldValues = 8;
  struct FreeDeleter {
    void operator()(int32_t* block) const;
  };
  using CellBlock = std::unique_ptr<int32_t[], FreeDeleter>;

  unsigned cellWords() const { return kCellHeader + stride; }
  int32_t* cellAt(uint64_t index) const { return cells.get() + index * cellWords(); }
  bool isFilledAt(uint64_t index) const {
    return static_cast<uint32_t>(cellAt(index)[0]) == currentStamp;
  }
  // Flat index of an in-range position; d3 varies fastest.
  uint64_t indexOf(const uint32_t* position) const {
    return ((uint64_t{position[0]} * size[1] + position[1]) * size[2] + position[2]) * size[3] +
           position[3];
  }
  bool contains(const uint32_t* position) const {
    return position[0] < size[0] && position[1] < size[1] && position[2] < size[2] &&
           position[3] < size[3];
  }

  // A new zeroed block of cells for the given lengths; false when the block
  // cannot be had (the cell count overflows or memory runs out).
  static bool allocateCells(const uint32_t* lengths, unsigned stride, CellBlock* block,
                            uint64_t* count);
  // Sets the raster to lengths with every cell empty; an empty 0 x 0 x 0 x 0
  // raster when the block cannot be had.
  void initCells(const uint32_t* lengths);
  // Reshapes the raster as resize() does and widens the cells to at least
  // minStride values; false (nothing changed) when the block cannot be had.
  bool reshape(const uint32_t* newSize, unsigned minStride);
  // Marks the cell at index filled with an n-slot colour and returns its
  // values for the caller to write. REQUIRES: n <= stride.
  inline int32_t* fillCell(uint64_t index, unsigned n);
  // Lists a newly filled cell among the drawn cells, or gives the list up
  // once it would cover half the raster.
  void noteDrawn(uint64_t index) {
    if (!drawnComplete) return;
    if ((drawn.size() + 1) * 2 > cellCount) {
      forgetDrawnCells();
    } else {
      drawn.push_back(index);
    }
  }
  // Fills the cell at index with n whole values; false when the cells could
  // not be widened to n values.
  bool storeCell(uint64_t index, const int32_t* values, unsigned n);
  void setBackground(Color* color);
  // Stops listing drawn cells until the next clear(); for pictures that are
  // about to be filled whole.
  void forgetDrawnCells();
  // The picture changed: the cached empty-canvas distance is stale.
  void touch() { baseValid = false; }

  // Distance terms, always with this matrix's components and limits.
  uint64_t fullPenalty() const;
  uint64_t cellCost(const int32_t* a, unsigned na, const int32_t* b, unsigned nb) const;
  // Cost of one position of this matrix (index is its flat index) against
  // other: the full penalty when this cell is empty or position lies outside
  // other; an empty cell of other reads as other's background.
  uint64_t costAt(const uint32_t* position, uint64_t index, const PicturMatrix& other,
                  uint64_t penalty) const;
  // This picture against an empty canvas of its own size with the given
  // background values; cached for the last background asked for.
  uint64_t distanceToEmpty(const int32_t* values, unsigned n) const;
  bool canUseDrawnCells(const PicturMatrix& other) const;
  // distanceTo for an other of this picture's size, each cell costed by
  // cost(mine, theirs, their slot count) and other's empty cells read as
  // background; drawnCells is canUseDrawnCells(other).
  template <typename Cost>
  uint64_t distanceOfSameSize(const PicturMatrix& other, bool drawnCells, const int32_t* background,
                              unsigned backgroundSlots, Cost cost) const;

  // Bytes from the read position to the end of the file; -1 when the stream
  // cannot tell (a pipe, say).
  static int64_t bytesLeft(std::istream& in);
  // load, naming the file in log when log is not null.
  bool loadFile(const char* fileName, Log* log, std::string* err);
  // The bmp reader; the palette is written to log when log is not null.
  bool readBitmap(std::istream& in, std::string* err, Log* log);
  // The palette and pixels of a bmp whose header (bmp.cpp) was read and
  // accepted.
  struct BmpHeader;
  bool readBitmapPixels(std::istream& in, const BmpHeader& header, std::string* err, Log* log);
  bool readBtx(std::istream& in, std::string* err);
  // Makes this an empty height x width picture of three 8-bit components,
  // black background, ready for storeRgbRow; false with *err when the lengths
  // are refused or the raster cannot be had.
  bool startTrueColor(uint64_t height, uint64_t width, std::string* err);
  // Stores row r of a true-colour picture from 8-bit pixels of `channels`
  // bytes, red first (one or two channels: grey, then alpha; three or four:
  // red, green, blue, then alpha). Alpha is dropped.
  void storeRgbRow(uint32_t r, const uint8_t* pixels, unsigned channels);

  uint32_t size[4];
  std::vector<unsigned> colorLimits;  // at least numberOfComponents entries
  unsigned numberOfComponents;
  unsigned numberOfDimensions;
  std::unique_ptr<Color> background;
  std::vector<int32_t> backgroundValues;  // background's slots, truncated

  CellBlock cells;
  uint64_t cellCount = 0;
  unsigned stride = 1;        // component values per cell, >= every stored slot count
  uint32_t currentStamp = 1;  // never 0, so a zeroed cell is empty
  unsigned lastExifOrientation = 1;
  // Cells filled since the last clear, each once, in order of first fill.
  // Kept only while it lists every filled cell and stays below half the
  // raster; past that a full walk costs about as much as the list would.
  std::vector<uint64_t> drawn;
  bool drawnComplete = true;

  // The distance to an empty canvas, cached by the const distanceTo (so two
  // threads must not share a reference picture; the run has one thread).
  mutable bool baseValid = false;
  mutable std::vector<int32_t> baseKey;
  mutable uint64_t baseDistance = 0;
  // Each filled cell's term in baseDistance (empty when the full penalty exceeds
  // 32 bits).
  mutable std::vector<uint32_t> baseTerms;
};

inline int32_t* PicturMatrix::fillCell(uint64_t index, unsigned n) {
  int32_t* cell = cellAt(index);
  if (static_cast<uint32_t>(cell[0]) != currentStamp) {
    cell[0] = static_cast<int32_t>(currentStamp);
    noteDrawn(index);
  }
  cell[1] = static_cast<int32_t>(n);
  for (unsigned m = n; m < stride; ++m) cell[kCellHeader + m] = 0;
  touch();
  return cell + kCellHeader;
}

inline bool PicturMatrix::setValuesOnPosition(const uint32_t* position, const int32_t* values,
                                              unsigned n) {
  if (!contains(position)) return false;
  if (n > stride && !reshape(size, n)) return false;
  int32_t* cell = fillCell(indexOf(position), n);
  for (unsigned i = 0; i < n; ++i) cell[i] = values[i];
  return true;
}

inline bool PicturMatrix::setColorOnPosition(const uint32_t* position, const Color& color) {
  if (!contains(position)) return false;
  const unsigned n = color.getNumberOfSlots();
  if (n > stride && !reshape(size, n)) return false;
  // The cell keeps plain numbers: a slot that follows a loop variable is
  // stored with the value it has now.
  int32_t* values = fillCell(indexOf(position), n);
  for (unsigned i = 0; i < n; ++i) values[i] = evopic::truncToInt32(color.slot(i).current());
  return true;
}
