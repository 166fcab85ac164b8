#include "picture/exif.h"

#include <cstring>
#include <utility>

namespace evopic {

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShort = 3;        // TIFF field type: 16-bit unsigned
constexpr size_t kEntryBytes = 12;    // tag, type, count, value or offset
constexpr char kExif[] = "Exif\0\0";  // 6 bytes with the final NUL
constexpr size_t kExifBytes = sizeof kExif - 1;

// Reads the TIFF data's whole numbers in its byte order. Callers check the
// bounds first.
struct TiffReader {
  const uint8_t* data;
  bool bigEndian;
  uint32_t number(size_t at, unsigned bytes) const {
    uint32_t value = 0;
    for (unsigned i = 0; i < bytes; ++i) {
      const unsigned shift = bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
      value |= uint32_t{data[at + i]} << shift;
    }
    return value;
  }
};

}  // namespace

unsigned exifOrientation(const uint8_t* payload, size_t size) {
  if (size < kExifBytes + 8 || std::memcmp(payload, kExif, kExifBytes) != 0) return 1;
  const uint8_t* tiff = payload + kExifBytes;
  const uint64_t n = size - kExifBytes;
  TiffReader read{tiff, false};
  if (tiff[0] == 'M' && tiff[1] == 'M') {
    read.bigEndian = true;
  } else if (tiff[0] != 'I' || tiff[1] != 'I') {
    return 1;
  }
  if (read.number(2, 2) != 42) return 1;
  const uint64_t directory = read.number(4, 4);
  if (directory + 2 > n) return 1;
  const uint64_t entries = read.number(directory, 2);
  if (directory + 2 + entries * kEntryBytes > n) return 1;  // it runs past the block
  for (uint64_t i = 0; i < entries; ++i) {
    const uint64_t entry = directory + 2 + i * kEntryBytes;
    if (read.number(entry, 2) != kOrientationTag) continue;
    // One short, held in the entry itself.
    if (read.number(entry + 2, 2) != kShort || read.number(entry + 4, 4) != 1) return 1;
    const unsigned orientation = read.number(entry + 8, 2);
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
  }
  return 1;
}

const char* orientationText(unsigned orientation) {
  static const char* const kTexts[] = {
      "",
      "",
      "mirrored left to right",
      "turned 180°",
      "mirrored top to bottom",
      "turned 90° clockwise and mirrored left to right",
      "turned 90° clockwise",
      "turned 90° clockwise and mirrored top to bottom",
      "turned 90° counter-clockwise",
  };
  return orientation <= 8 ? kTexts[orientation] : "";
}

std::string orientationNote(const std::string& what, unsigned orientation) {
  const std::string text = orientationText(orientation);
  if (text.empty()) return "";
  return what + " is set upright by its EXIF orientation (" + std::to_string(orientation) + ": " +
         text + ")";
}

void uprightLengths(unsigned orientation, uint32_t* width, uint32_t* height) {
  if (orientation >= 5 && orientation <= 8) std::swap(*width, *height);
}

void placeRowUpright(unsigned orientation, uint32_t width, uint32_t height, uint32_t row,
                     const uint8_t* pixels, uint8_t* upright) {
  const int64_t w = width, h = height, r = row;
  // Stored pixel (r, c) goes to upright pixel first + c * across (pixel
  // numbers, rows top first); turned sideways, the upright picture is h
  // pixels wide.
  struct Place {
    int64_t first, across;
  };
  const Place places[9] = {
      {r * w, 1},                     // none: as stored
      {r * w, 1},                     // 1: as stored
      {r * w + w - 1, -1},            // 2: mirrored left to right
      {(h - 1 - r) * w + w - 1, -1},  // 3: turned 180°
      {(h - 1 - r) * w, 1},           // 4: mirrored top to bottom
      {r, h},                         // 5: turned clockwise, mirrored left to right
      {h - 1 - r, h},                 // 6: turned 90° clockwise
      {(w - 1) * h + h - 1 - r, -h},  // 7: turned clockwise, mirrored top to bottom
      {(w - 1) * h + r, -h},          // 8: turned 90° counter-clockwise
  };
  const Place& place = places[orientation <= 8 ? orientation : 1];
  if (place.across == 1) {
    std::memcpy(upright + 3 * place.first, pixels, 3 * static_cast<size_t>(width));
    return;
  }
  int64_t to = place.first;
  for (int64_t c = 0; c < w; ++c, to += place.across, pixels += 3) {
    std::memcpy(upright + 3 * to, pixels, 3);
  }
}

}  // namespace evopic
