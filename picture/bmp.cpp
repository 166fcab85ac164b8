// Windows bitmap files: the 14-byte file header, the 40-byte information
// header, then a palette or, for 24 bits per pixel, the pixel rows. Only
// uncompressed 24-bit files carry pixels in either direction; for other bit
// depths the reader takes the shape and the colour range from the header and
// prints the palette.
//
// The reader never trusts the header: a file that cannot be opened or ends
// early, or whose raster is beyond PicturMatrix::kMaxCells (each length and
// the number of cells), is refused with false. Such checks come before the
// matrix is touched wherever the file's length tells them in advance.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "picture/PicturMatrix.h"
#include "picture/atomic_file.h"

namespace {

constexpr unsigned kHeaderBytes = 54;

// Each pixel row is padded to a multiple of four bytes.
uint64_t paddedRowBytes(uint64_t width) { return (3 * width + 3) / 4 * 4; }

}  // namespace

int64_t PicturMatrix::bytesLeft(std::istream& in) {
  const std::streampos here = in.tellg();
  if (here == std::streampos(-1)) return -1;
  in.seekg(0, std::ios::end);
  const std::streampos end = in.tellg();
  in.clear();
  in.seekg(here);
  if (end == std::streampos(-1)) return -1;
  return static_cast<int64_t>(end - here);
}

unsigned PicturMatrix::readint(std::istream* in, unsigned short n) const {
  unsigned value = 0;
  for (unsigned i = 0; i < n; ++i) {
    const int c = in->get();
    if (c == std::char_traits<char>::eof()) break;  // the stream now reports the failure
    if (i < 4) value |= static_cast<unsigned>(c) << (8 * i);
  }
  return value;
}

void PicturMatrix::writeint(std::ostream* out, unsigned short n, int value) const {
  // Least significant byte first; taking the bits of the unsigned value gives
  // value mod 256 for each byte of a non-negative value.
  uint32_t bits = static_cast<uint32_t>(value);
  for (unsigned i = 0; i < n; ++i) {
    out->put(static_cast<char>(bits & 0xFF));
    bits >>= 8;
  }
}

bool PicturMatrix::loadBitmap(const char* fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  return readBitmap(in);
}

bool PicturMatrix::readBitmap(std::istream& in) {
  readint(&in, 1);  // "B"
  readint(&in, 1);  // "M"
  readint(&in, 4);  // file size
  readint(&in, 4);  // reserved
  readint(&in, 4);  // pixel offset
  readint(&in, 4);  // information header size
  const uint32_t width = readint(&in, 4);
  const uint32_t heightField = readint(&in, 4);
  readint(&in, 2);  // planes
  const unsigned bits = readint(&in, 2);
  readint(&in, 4);  // compression
  readint(&in, 4);  // image size
  readint(&in, 4);  // horizontal resolution
  readint(&in, 4);  // vertical resolution
  const uint32_t colorsUsed = readint(&in, 4);
  readint(&in, 4);  // important colours
  if (!in) return false;

  // A negative height marks a top-down bitmap: the first row in the file is
  // the top row of the picture (row 0) instead of the bottom one.
  const int64_t signedHeight = static_cast<int32_t>(heightField);
  const bool topDown = signedHeight < 0;
  const uint64_t height = topDown ? static_cast<uint64_t>(-signedHeight) : heightField;
  if (width > kMaxCells || height > kMaxCells || width * height > kMaxCells) return false;

  std::vector<unsigned> limits;
  switch (bits) {
    case 1:
      limits = {2};
      break;
    case 4:
      limits = {16};
      break;
    case 8:
      limits = {256};
      break;
    case 16:
      limits = {256, 256};
      break;
    case 24:
      limits = {256, 256, 256};
      break;
    case 32:
      limits = {256, 256, 65536};
      break;
    // A depth we do not know still leaves a usable one-component picture.
    default:
      limits = {256};
      break;
  }

  const uint64_t rowBytes = paddedRowBytes(width);
  if (bits == 24) {
    // Refuse a pixel block the file cannot hold before making its raster.
    const int64_t left = bytesLeft(in);
    if (left >= 0 && static_cast<uint64_t>(left) < rowBytes * height) return false;
  }
  const uint32_t lengths[4] = {static_cast<uint32_t>(height), width, 1, 1};
  if (!reshape(lengths, static_cast<unsigned>(limits.size()))) return false;
  numberOfDimensions = 2;
  numberOfComponents = static_cast<unsigned>(limits.size());
  colorLimits = std::move(limits);
  touch();

  if (bits != 24) {
    const uint32_t entries = (colorsUsed == 0 && bits == 4) ? 16 : colorsUsed;
    for (uint32_t i = 0; i < entries; ++i) {
      unsigned char entry[4];
      if (!in.read(reinterpret_cast<char*>(entry), 4)) return false;
      std::cout << "color " << i << "  0;R;G;B " << unsigned{entry[0]} << ";" << unsigned{entry[1]}
                << ";" << unsigned{entry[2]} << ";" << unsigned{entry[3]} << "\n";
    }
    return true;
  }

  if (width > 0 && height > 0) {
    forgetDrawnCells();  // every cell is about to be filled
    std::vector<unsigned char> row(rowBytes);
    for (uint64_t fileRow = 0; fileRow < height; ++fileRow) {
      if (!in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(rowBytes))) {
        return false;
      }
      const uint32_t r = static_cast<uint32_t>(topDown ? fileRow : height - 1 - fileRow);
      for (uint32_t c = 0; c < width; ++c) {
        const int32_t pixel[3] = {row[3 * c], row[3 * c + 1], row[3 * c + 2]};
        const uint32_t position[4] = {r, c, 0, 0};
        storeCell(indexOf(position), pixel, 3);
      }
    }
  }
  setBackground(new Color(3));
  return true;
}

bool PicturMatrix::saveBitmap(const char* fileName) const {
  // Built in memory and put in place whole, so the file is never half written.
  std::ostringstream out(std::ios::out | std::ios::binary);
  const bool trueColor = numberOfComponents >= 3 && colorLimits[0] == 256 &&
                         colorLimits[1] == 256 && colorLimits[2] == 256;
  const uint64_t rowBytes = trueColor ? paddedRowBytes(size[1]) : 0;
  const uint64_t imageBytes = rowBytes * size[0];
  // Fields are 32 bits wide; a picture too large for them keeps the low bits.
  auto field = [](uint64_t value) { return static_cast<int>(static_cast<uint32_t>(value)); };

  out.put('B');
  out.put('M');
  writeint(&out, 4, field(kHeaderBytes + imageBytes));
  writeint(&out, 4, 0);
  writeint(&out, 4, kHeaderBytes);
  writeint(&out, 4, 40);
  writeint(&out, 4, field(size[1]));
  writeint(&out, 4, field(size[0]));
  writeint(&out, 2, 1);
  writeint(&out, 2, trueColor ? 24 : 0);
  writeint(&out, 4, 0);
  writeint(&out, 4, field(imageBytes));
  writeint(&out, 4, 0);
  writeint(&out, 4, 0);
  writeint(&out, 4, 0);
  writeint(&out, 4, 0);

  std::string content = out.str();
  if (trueColor && size[0] > 0 && size[1] > 0) {
    // Rows bottom-up, each pixel blue, green, red; the padding stays 0. The
    // pixels are the first layer (d2 = d3 = 0): along a row, one cell every
    // size[2] * size[3] cells.
    content.resize(kHeaderBytes + imageBytes, '\0');
    char* at = content.data() + kHeaderBytes;
    const uint64_t layer = uint64_t{size[2]} * size[3];
    // Each component is written clamped to 0..255, a missing one as 0.
    const auto pixel = [](const int32_t* values, unsigned n, char* to) {
      for (unsigned m = 0; m < 3; ++m) {
        to[m] = static_cast<char>(m < n ? std::clamp(values[m], 0, 255) : 0);
      }
    };
    char background[3];
    pixel(backgroundValues_.data(), static_cast<unsigned>(backgroundValues_.size()), background);
    const uint64_t step = layer * cellWords();
    for (uint32_t r = size[0]; r-- > 0; at += rowBytes) {
      const int32_t* cell = cellAt(uint64_t{r} * size[1] * layer);
      char* to = at;
      for (uint32_t c = 0; c < size[1]; ++c, cell += step, to += 3) {
        // A raster with an empty third or fourth dimension has no cells.
        if (layer != 0 && static_cast<uint32_t>(cell[0]) == stamp_) {
          pixel(cell + kCellHeader, stride_, to);
        } else {
          std::copy(background, background + 3, to);
        }
      }
    }
  }
  return out && evopic::replaceFile(fileName, content);
}
