// JPEG in memory, for measuring what a JPEG of a picture costs: pictures as
// 8-bit red, green and blue (3 bytes a pixel, rows top first), encoded at a
// chosen quality with the writer's settings and decoded back. Without
// libjpeg (no EVOPIC_HAVE_JPEG) both refuse.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace evopic {

// Whether this build reads and writes JPEG.
bool haveJpeg();

// rgb (width x height pixels) as a JPEG of quality 1 to 100 into *out; false
// when libjpeg gave up or the lengths exceed JPEG's.
bool encodeJpeg(const uint8_t* rgb, uint32_t width, uint32_t height, int quality, std::string* out);

// The JPEG in data decoded to rgb with its lengths; false when it cannot be
// read. Its Exif orientation is not applied.
bool decodeJpeg(const std::string& data, std::vector<uint8_t>* rgb, uint32_t* width,
                uint32_t* height);

}  // namespace evopic
