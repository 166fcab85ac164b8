// The orientation a camera records in a JPEG's Exif block (an APP1 segment
// that starts "Exif\0\0" and holds a TIFF header and its first directory,
// IFD0): how the stored pixels must be turned or mirrored to be seen upright.
// Phones store a picture taken upright as the sensor saw it, on its side, and
// set this tag to 6.
//
// The block is untrusted: every offset and count is checked against its
// length before it is read, and only IFD0 is read, so no chain of offsets is
// ever followed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace evopic {

// The orientation (tag 0x0112 of IFD0, 1 to 8) recorded in an APP1 payload
// of size bytes; 1, "as stored", when the payload is no Exif block, holds no
// orientation, or cannot be trusted.
unsigned exifOrientation(const uint8_t* payload, size_t size);

// What orientation does to the stored picture, "turned 90° clockwise"; "" for
// 1 and for values outside 1 to 8.
const char* orientationText(unsigned orientation);

// "WHAT is set upright by its EXIF orientation (6: turned 90° clockwise)",
// or "" for an orientation that changes nothing.
std::string orientationNote(const std::string& what, unsigned orientation);

// The lengths of a stored *width x *height picture once set upright as
// orientation says: orientations 5 to 8 swap them, others keep them.
void uprightLengths(unsigned orientation, uint32_t* width, uint32_t* height);

// Puts row `row` of a stored width x height picture (pixels: width pixels of
// 3 bytes) where orientation sets it in upright, the upright picture's
// pixels (3 bytes a pixel, rows top first, uprightLengths long), so that a
// picture can be set upright as it is decoded, without a second copy.
// Values outside 2 to 8 put the row where it is stored.
// REQUIRES: row < height.
void placeRowUpright(unsigned orientation, uint32_t width, uint32_t height, uint32_t row,
                     const uint8_t* pixels, uint8_t* upright);

}  // namespace evopic
