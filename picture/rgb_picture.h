// A picture as plain 8-bit pixels: 3 bytes a pixel (red, green, blue), rows
// top first. PNG and JPEG files decode to this and PNG files are encoded from
// it. It takes a sixth of the room of a PicturMatrix of the same picture
// (five 32-bit words a cell), so a large photograph is read, brought down to
// the size a run works at, and compared in this form; only a picture the
// run itself works on becomes a PicturMatrix.
//
// A PicturMatrix read from the same file holds the same levels as three
// 8-bit components in a bmp's order: component 1 is blue, 3 is red.
//
// The picture owns its pixels; width * height * 3 == pixels.size() whenever
// a reader or writer here has filled it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace evopic {

struct RgbPicture {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;

  // The pixel at row r, column c. REQUIRES: r < height, c < width.
  const uint8_t* at(uint32_t r, uint32_t c) const {
    return pixels.data() + (uint64_t{r} * width + c) * 3;
  }
  uint8_t* at(uint32_t r, uint32_t c) { return pixels.data() + (uint64_t{r} * width + c) * 3; }
};

// Whether loadRgbPicture reads the file: its name is that of a PNG or a JPEG.
bool readsAsRgb(const char* fileName);

// Reads a PNG or JPEG file as PicturMatrix::load reads it (a JPEG set upright
// by its Exif orientation, grey widened to three equal components, alpha
// dropped), refusing what load refuses with the same reasons in *err (when
// err is not null). *orientation, when not null, gets the Exif orientation
// the picture was set upright by, 1 when none.
bool loadRgbPicture(const char* fileName, RgbPicture* picture, std::string* err = nullptr,
                    unsigned* orientation = nullptr);

// Writes the picture as a PNG, byte for byte as PicturMatrix::store writes
// the PicturMatrix that holds its levels; false when it cannot (errno then
// says why where a system call failed, as for store).
bool storePng(const char* fileName, const RgbPicture& picture);
// The same PNG stream in *bytes instead of a file; false when it cannot be
// made (a build without libpng, an empty picture).
bool encodePng(const RgbPicture& picture, std::string* bytes);

// The decoders behind loadRgbPicture, for a file already checked: false,
// with the reason in *err, when the data cannot be read.
bool readJpegPixels(const char* fileName, RgbPicture* picture, unsigned* orientation,
                    std::string* err);
bool readPngPixels(const char* fileName, RgbPicture* picture, std::string* err);

}  // namespace evopic
