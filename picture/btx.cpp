// Btx files, the program's own text form of two-colour pictures, and the
// choice between bmp and btx by file name.
//
// A btx file is a header "H;W;" and then the cells row by row as "0" and "1".
// White space is skipped everywhere; in the body every character other than
// "0" and "1" is skipped too, so only the sequence of those two counts.
//
// The reader refuses (false) a file that cannot be opened, that ends before
// both ";" of the header or before H x W cells, or whose raster is beyond
// PicturMatrix::kMaxCells (each length and the number of cells). The header
// digits are accumulated as they are, a non-digit counting -1 ("1a" is 9), so
// a header that goes below zero is beyond the limit as well.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "picture/PicturMatrix.h"
#include "picture/atomic_file.h"

namespace {

bool isWhiteSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The next character that is not white space; false at the end of the file.
bool nextCharacter(std::istream& in, char* c) {
  int read;
  do {
    read = in.get();
    if (read == std::char_traits<char>::eof()) return false;
  } while (isWhiteSpace(read));
  *c = static_cast<char>(read);
  return true;
}

// One step of the header arithmetic, held in a range where it cannot
// overflow: once a length is above the limit it only grows, and once it is
// below zero it stays there, so the sentinels keep the verdict.
int64_t appendDigit(int64_t length, char c) {
  constexpr int64_t kAbove = static_cast<int64_t>(PicturMatrix::kMaxCells) + 1;
  if (length < 0) return -1;
  if (length >= kAbove) return kAbove;
  const int64_t next = length * 10 + PicturMatrix::charToInt(c);
  return next < 0 ? -1 : std::min(next, kAbove);
}

// The second character of the extension (the text after the last ".", or
// the whole name without one) chooses the format; 0 when there is none.
char formatLetter(const char* fileName) {
  const char* dot = std::strrchr(fileName, '.');
  const char* extension = dot ? dot + 1 : fileName;
  return std::strlen(extension) < 2 ? 0 : extension[1];
}

}  // namespace

bool PicturMatrix::load(const char* fileName, std::string* err) {
  // The name is echoed with no line end; whatever the reader prints follows
  // on the same line.
  std::cout << fileName;
  const char format = formatLetter(fileName);
  std::string why;
  if (format != 'm' && format != 't') {
    why = "its name ends in neither .bmp nor .btx";
  } else if (!std::ifstream(fileName, std::ios::binary)) {
    why = "it cannot be opened";
  } else if (!(format == 'm' ? loadBitmap(fileName) : load_btx(fileName))) {
    why = format == 'm' ? "it is not a bmp picture evopic reads"
                        : "it is not a well-formed btx picture";
  } else {
    return true;
  }
  if (err != nullptr) *err = why;
  return false;
}

bool PicturMatrix::store(const char* fileName) const {
  switch (formatLetter(fileName)) {
    case 'm':
      return saveBitmap(fileName);
    case 't':
      return save_btx(fileName);
    default:
      return false;
  }
}

bool PicturMatrix::load_btx(const char* fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  return readBtx(in);
}

bool PicturMatrix::readBtx(std::istream& in) {
  int64_t lengths[2] = {0, 0};
  for (int64_t& length : lengths) {
    char c;
    for (;;) {
      if (!nextCharacter(in, &c)) return false;
      if (c == ';') break;
      length = appendDigit(length, c);
    }
  }
  const int64_t rows = lengths[0];
  const int64_t columns = lengths[1];
  const int64_t limit = static_cast<int64_t>(kMaxCells);
  if (rows < 0 || columns < 0 || rows > limit || columns > limit || rows * columns > limit) {
    return false;
  }
  // Every cell takes at least one byte: refuse a body the file cannot hold
  // before making its raster.
  const int64_t left = bytesLeft(in);
  if (left >= 0 && left < rows * columns) return false;

  const uint32_t newSize[4] = {static_cast<uint32_t>(rows), static_cast<uint32_t>(columns), 1, 1};
  if (!reshape(newSize, 1)) return false;
  numberOfDimensions = 2;
  colorLimits.assign(1, 2);
  numberOfComponents = 1;
  touch();

  if (columns == 0) return true;
  forgetDrawnCells();  // every cell is about to be filled
  for (uint32_t r = 0; r < newSize[0]; ++r) {
    for (uint32_t c = 0; c < newSize[1]; ++c) {
      int read;
      do {
        read = in.get();
        if (read == std::char_traits<char>::eof()) return false;
      } while (read != '0' && read != '1');
      const int32_t value = read - '0';
      const uint32_t position[4] = {r, c, 0, 0};
      storeCell(indexOf(position), &value, 1);
    }
  }
  return true;
}

bool PicturMatrix::save_btx(const char* fileName) const {
  // Built in memory and put in place whole, so the file is never half written.
  std::ostringstream out(std::ios::out | std::ios::binary);
  out << size[0] << ';' << size[1] << ";\n";
  std::string row;
  for (uint32_t r = 0; r < size[0]; ++r) {
    row.clear();
    for (uint32_t c = 0; c < size[1]; ++c) {
      const uint32_t position[4] = {r, c, 0, 0};
      unsigned n;
      const int32_t* values = colorValuesAt(position, &n);
      row += (n > 0 && values[0] != 0) ? '1' : '0';
    }
    row += '\n';
    out << row;
  }
  return out && evopic::replaceFile(fileName, out.str());
}
