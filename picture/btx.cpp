// Btx files, the program's own text form of two-colour pictures.
//
// A btx file is a header "H;W;" and then the cells row by row as "0" and "1".
// White space is skipped everywhere; in the body every character other than
// "0" and "1" is skipped too, so only the sequence of those two counts.
//
// The reader refuses (false) a file that cannot be opened, that ends before
// both ";" of the header or before H x W cells, whose raster is empty (a
// length of 0) or beyond PicturMatrix::kMaxCells (each length and the number
// of cells). The header digits are accumulated as they are, a non-digit
// counting -1 ("1a" is 9); a header that goes below zero is malformed.
#include <algorithm>
#include <cstring>
#include <fstream>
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

}  // namespace

bool PicturMatrix::load_btx(const char* fileName, std::string* err) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    if (err != nullptr) *err = "it cannot be opened";
    return false;
  }
  return readBtx(in, err);
}

bool PicturMatrix::readBtx(std::istream& in, std::string* err) {
  const auto refuse = [err](const std::string& why) {
    if (err != nullptr) *err = why;
    return false;
  };
  const char* malformed = "it is not a well-formed btx picture";
  int64_t lengths[2] = {0, 0};
  for (int64_t& length : lengths) {
    char c;
    for (;;) {
      if (!nextCharacter(in, &c)) return refuse(malformed);
      if (c == ';') break;
      length = appendDigit(length, c);
    }
  }
  const int64_t rows = lengths[0];
  const int64_t columns = lengths[1];
  if (rows < 0 || columns < 0) return refuse(malformed);
  const std::string refusal =
      checkLengths(static_cast<uint64_t>(columns), static_cast<uint64_t>(rows));
  if (!refusal.empty()) return refuse(refusal);
  // Every cell takes at least one byte: refuse a body the file cannot hold
  // before making its raster.
  const int64_t left = bytesLeft(in);
  if (left >= 0 && left < rows * columns) return refuse(malformed);

  const uint32_t newSize[4] = {static_cast<uint32_t>(rows), static_cast<uint32_t>(columns), 1, 1};
  if (!reshape(newSize, 1)) return refuse("there is not enough memory for its pixels");
  numberOfDimensions = 2;
  colorLimits.assign(1, 2);
  numberOfComponents = 1;
  touch();

  forgetDrawnCells();  // every cell is about to be filled
  for (uint32_t r = 0; r < newSize[0]; ++r) {
    for (uint32_t c = 0; c < newSize[1]; ++c) {
      int read;
      do {
        read = in.get();
        if (read == std::char_traits<char>::eof()) return refuse(malformed);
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
