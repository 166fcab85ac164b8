// Windows bitmap files: the 14-byte file header, the information header
// (40 bytes, or a longer one whose first 40 bytes are the same), then a
// palette or colour masks, then the pixel rows.
//
// The reader takes uncompressed pictures of 24 bits per pixel, of 32 (plain,
// or with bit fields whose masks each cover one byte) and of 1, 4 or 8 bits
// through their palette; every one becomes three 8-bit components in the
// file's byte order (blue, green, red). The palette's first entries are also
// printed, as the log has always shown them. Other depths, compressions and
// the OS/2 header are refused with the kind named. The writer writes 24-bit
// pictures.
//
// The reader never trusts the header: a file that cannot be opened or ends
// early, or whose raster is empty or beyond PicturMatrix::kMaxCells (each
// length and the number of cells), is refused with false. Such checks come
// before the matrix is touched wherever the file's length tells them in
// advance.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/log.h"
#include "picture/PicturMatrix.h"
#include "picture/atomic_file.h"

namespace {

constexpr unsigned kHeaderBytes = 54;

// Each pixel row of a 24-bit file is padded to a multiple of four bytes.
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

bool PicturMatrix::loadBitmap(const char* fileName, std::string* err, Log* log) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    if (err != nullptr) *err = "it cannot be opened";
    return false;
  }
  return readBitmap(in, err, log);
}

// The fields of the two headers that the reader uses.
struct PicturMatrix::BmpHeader {
  uint32_t pixelOffset = 0;
  uint32_t headerSize = 0;
  uint32_t width = 0;
  uint64_t height = 0;
  bool topDown = false;
  unsigned bits = 0;
  uint32_t compression = 0;
  uint32_t colorsUsed = 0;
  int64_t fileBytes = -1;  // the file's length; -1 when the stream cannot tell
};

namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;

// Why the reader cannot take a picture of this header, or "" when it can.
std::string unsupportedKind(uint32_t headerSize, unsigned bits, uint32_t compression) {
  static const char* const kCompressions[] = {"",
                                              "RLE8 compression",
                                              "RLE4 compression",
                                              "",
                                              "JPEG compression",
                                              "PNG compression",
                                              "alpha bit fields"};
  if (headerSize == 12) return "an OS/2 header of 12 bytes";
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
    return std::to_string(bits) + " bits per pixel";
  }
  if (compression == kBiRgb || (compression == kBiBitfields && bits == 32)) return "";
  if (compression < 7 && *kCompressions[compression] != '\0') return kCompressions[compression];
  return "compression " + std::to_string(compression) + " with " + std::to_string(bits) +
         " bits per pixel";
}

// Where a 32-bit pixel keeps each 8-bit component (blue, green, red): the
// shift of each mask, which must cover one whole byte.
bool maskShifts(const uint32_t masks[3], unsigned shifts[3]) {
  for (unsigned k = 0; k < 3; ++k) {
    unsigned shift = 0;
    while (shift < 32 && ((masks[k] >> shift) & 1) == 0) ++shift;
    if (shift > 24 || (masks[k] >> shift) != 0xFF || shift % 8 != 0) return false;
    shifts[k] = shift;
  }
  return true;
}

// Why a file that ends before what its header promises is refused: how long
// it is, against what it should hold.
std::string endsEarly(int64_t fileBytes, const std::string& promise) {
  if (fileBytes == 0) return "it is empty (0 bytes)";
  if (fileBytes < 0) return "it ends early: " + promise;
  return "it ends early: it has " + std::to_string(fileBytes) + " bytes, " + promise;
}

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// Each pixel row is padded to a multiple of four bytes.
uint64_t rowBytesOf(uint64_t width, unsigned bits) { return (width * bits + 31) / 32 * 4; }

// The palette index of pixel c in a row of 1, 4 or 8 bits per pixel, the
// first pixel in the highest bits of its byte.
unsigned paletteIndex(const unsigned char* row, uint32_t c, unsigned bits) {
  const uint64_t bit = uint64_t{c} * bits;
  const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
  return (row[bit / 8] >> shift) & ((1u << bits) - 1);
}

}  // namespace

bool PicturMatrix::readBitmap(std::istream& in, std::string* err, Log* log) {
  const auto refuse = [err](const std::string& why) {
    if (err != nullptr) *err = why;
    return false;
  };
  BmpHeader h;
  h.fileBytes = bytesLeft(in);
  readint(&in, 2);  // "BM"
  readint(&in, 4);  // file size
  readint(&in, 4);  // reserved
  h.pixelOffset = readint(&in, 4);
  h.headerSize = readint(&in, 4);
  h.width = readint(&in, 4);
  const uint32_t heightField = readint(&in, 4);
  readint(&in, 2);  // planes
  h.bits = readint(&in, 2);
  h.compression = readint(&in, 4);
  readint(&in, 4);  // image size
  readint(&in, 4);  // horizontal resolution
  readint(&in, 4);  // vertical resolution
  h.colorsUsed = readint(&in, 4);
  readint(&in, 4);  // important colours
  if (!in) {
    return refuse(endsEarly(h.fileBytes, "a bmp header takes " + std::to_string(kHeaderBytes)));
  }

  // A negative height marks a top-down bitmap: the first row in the file is
  // the top row of the picture (row 0) instead of the bottom one.
  const int64_t signedHeight = static_cast<int32_t>(heightField);
  h.topDown = signedHeight < 0;
  h.height = h.topDown ? static_cast<uint64_t>(-signedHeight) : heightField;
  const std::string lengths = checkLengths(h.width, h.height);
  if (!lengths.empty()) return refuse(lengths);
  const std::string kind = unsupportedKind(h.headerSize, h.bits, h.compression);
  if (!kind.empty()) return refuse("unsupported bmp: " + kind);
  return readBitmapPixels(in, h, err, log);
}

namespace {

// How the pixels of a row are stored: the depth, and for 32 bits where each
// component (blue, green, red) sits, for 8 bits and fewer the palette (blue,
// green, red per entry).
struct PixelLayout {
  unsigned bits = 24;
  unsigned shifts[3] = {0, 8, 16};
  std::vector<unsigned char> palette;
};

// Reads the palette's entries (blue, green, red, unused) into layout and
// writes the first ones to log (when not null) as the log has always shown
// them: as many as colours used says, 16 for a 4-bit file that says 0. False
// when the file ends first.
bool readPalette(std::istream& in, uint32_t colorsUsed, PixelLayout* layout, Log* log) {
  const uint64_t kept = uint64_t{1} << layout->bits;
  const uint64_t entries = colorsUsed == 0 ? kept : colorsUsed;
  const uint32_t printed = (colorsUsed == 0 && layout->bits == 4) ? 16 : colorsUsed;
  for (uint64_t i = 0; i < entries; ++i) {
    unsigned char entry[4];
    if (!in.read(reinterpret_cast<char*>(entry), 4)) return false;
    if (log != nullptr && i < printed) {
      *log << "color " << i << "  0;R;G;B " << unsigned{entry[0]} << ";" << unsigned{entry[1]}
           << ";" << unsigned{entry[2]} << ";" << unsigned{entry[3]} << "\n";
    }
    if (i < kept) layout->palette.insert(layout->palette.end(), entry, entry + 3);
  }
  return true;
}

// One row of the file as 8-bit red, green, blue; an index past the palette
// reads as black.
void decodeRow(const unsigned char* row, uint32_t width, const PixelLayout& layout, uint8_t* rgb) {
  for (uint32_t c = 0; c < width; ++c, rgb += 3) {
    uint8_t bgr[3] = {0, 0, 0};
    if (layout.bits == 24) {
      std::copy(row + 3 * c, row + 3 * c + 3, bgr);
    } else if (layout.bits == 32) {
      uint32_t value = 0;
      for (unsigned b = 0; b < 4; ++b) value |= uint32_t{row[4 * c + b]} << (8 * b);
      for (unsigned k = 0; k < 3; ++k) bgr[k] = static_cast<uint8_t>(value >> layout.shifts[k]);
    } else {
      const uint64_t at = 3 * uint64_t{paletteIndex(row, c, layout.bits)};
      if (at < layout.palette.size()) std::copy(&layout.palette[at], &layout.palette[at] + 3, bgr);
    }
    rgb[0] = bgr[2], rgb[1] = bgr[1], rgb[2] = bgr[0];
  }
}

}  // namespace

bool PicturMatrix::readBitmapPixels(std::istream& in, const BmpHeader& h, std::string* err,
                                    Log* log) {
  const auto refuse = [err](const std::string& why) {
    if (err != nullptr) *err = why;
    return false;
  };
  const char* broken = "it is not a bmp picture evopic reads";
  const auto cutShort = [&](const std::string& promise) {
    return refuse(endsEarly(h.fileBytes, "its header promises " + promise));
  };
  PixelLayout layout;
  layout.bits = h.bits;
  const bool bitfields = h.compression == kBiBitfields;
  if (bitfields) {
    // Right after the 40 bytes read, in a longer header as after a 40-byte one.
    uint32_t masks[3];  // blue, green, red; the file has red first
    for (unsigned k = 3; k-- > 0;) masks[k] = readint(&in, 4);
    if (!in) return cutShort("colour masks up to byte " + std::to_string(kHeaderBytes + 12));
    if (!maskShifts(masks, layout.shifts)) {
      return refuse("unsupported bmp: 32-bit bit fields with masks " + hex(masks[2]) + ", " +
                    hex(masks[1]) + ", " + hex(masks[0]) + " (red, green, blue)");
    }
  }
  if (h.bits <= 8) {
    // The palette follows the information header, whatever its size.
    const uint32_t header = h.headerSize >= 40 && h.headerSize <= 124 ? h.headerSize : 40;
    in.seekg(static_cast<std::streamoff>(14 + header));
    if (!readPalette(in, h.colorsUsed, &layout, log)) {
      const uint64_t entries = h.colorsUsed == 0 ? uint64_t{1} << h.bits : h.colorsUsed;
      return cutShort("a palette of " + std::to_string(entries) + " entries up to byte " +
                      std::to_string(14 + header + 4 * entries));
    }
  }
  // The pixels follow, or start later where the header says so.
  const std::streamoff here = in.tellg();
  if (here < 0) return refuse(broken);
  if (h.pixelOffset > here) in.seekg(static_cast<std::streamoff>(h.pixelOffset));

  const uint64_t rowBytes = rowBytesOf(h.width, h.bits);
  const uint64_t start = std::max<uint64_t>(h.pixelOffset, static_cast<uint64_t>(here));
  const std::string pixels = std::to_string(start + rowBytes * h.height) + " (pixels from byte " +
                             std::to_string(start) + ": " + std::to_string(h.height) + " rows of " +
                             std::to_string(rowBytes) + " bytes)";
  // Refuse a pixel block the file cannot hold before making its raster.
  const int64_t left = bytesLeft(in);
  if (!in || (left >= 0 && static_cast<uint64_t>(left) < rowBytes * h.height)) {
    return cutShort(pixels);
  }
  if (!startTrueColor(h.height, h.width, err)) return false;
  std::vector<unsigned char> row(rowBytes);
  std::vector<uint8_t> rgb(uint64_t{h.width} * 3);
  for (uint64_t fileRow = 0; fileRow < h.height; ++fileRow) {
    if (!in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(rowBytes))) {
      return cutShort(pixels);
    }
    decodeRow(row.data(), h.width, layout, rgb.data());
    storeRgbRow(static_cast<uint32_t>(h.topDown ? fileRow : h.height - 1 - fileRow), rgb.data(), 3);
  }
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
    pixel(backgroundValues.data(), static_cast<unsigned>(backgroundValues.size()), background);
    const uint64_t step = layer * cellWords();
    for (uint32_t r = size[0]; r-- > 0; at += rowBytes) {
      const int32_t* cell = cellAt(uint64_t{r} * size[1] * layer);
      char* to = at;
      for (uint32_t c = 0; c < size[1]; ++c, cell += step, to += 3) {
        // A raster with an empty third or fourth dimension has no cells.
        if (layer != 0 && static_cast<uint32_t>(cell[0]) == currentStamp) {
          pixel(cell + kCellHeader, stride, to);
        } else {
          std::copy(background, background + 3, to);
        }
      }
    }
  }
  return out && evopic::replaceFile(fileName, content);
}
