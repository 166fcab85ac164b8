// make-photo: writes a JPEG that stands in for a phone's photograph, for
// measuring what reading a large picture costs (docs/performance.md): soft
// gradients, overlapping blurred discs and fine grain, so that it compresses
// about as a photograph does, and optionally an Exif block with an
// orientation, as a phone writes a picture taken upright (6: the stored
// pixels are on their side). The same arguments always give the same file.
//   make-photo OUT.jpg WIDTH HEIGHT [ORIENTATION [QUALITY]]
// WIDTH x HEIGHT are the stored lengths; ORIENTATION 1 (the default) writes
// no Exif block; QUALITY defaults to 90.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "picture/jpeg_codec.h"
#include "tests/support/encoded_pictures.h"

namespace {

// A hash of a whole-number pair to [0, 1): the grain.
double grain(uint32_t x, uint32_t y) {
  uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return (h & 0xFFFFFF) / 16777216.0;
}

uint8_t level(double v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v + 0.5); }

std::vector<uint8_t> photograph(uint32_t width, uint32_t height) {
  struct Disc {
    double x, y, radius, r, g, b;
  };
  std::vector<Disc> discs;
  for (uint32_t i = 0; i < 40; ++i) {
    discs.push_back({grain(i, 1) * width, grain(i, 2) * height,
                     (0.03 + 0.2 * grain(i, 3)) * std::min(width, height), 255 * grain(i, 4),
                     255 * grain(i, 5), 255 * grain(i, 6)});
  }
  std::vector<uint8_t> rgb(uint64_t{width} * height * 3);
  uint8_t* to = rgb.data();
  for (uint32_t y = 0; y < height; ++y) {
    const double down = static_cast<double>(y) / height;
    for (uint32_t x = 0; x < width; ++x, to += 3) {
      const double across = static_cast<double>(x) / width;
      double r = 90 + 120 * down, g = 120 + 60 * across, b = 200 - 110 * down;
      for (const Disc& d : discs) {
        const double dx = x - d.x, dy = y - d.y;
        const double reach = (dx * dx + dy * dy) / (d.radius * d.radius);
        if (reach >= 4) continue;
        const double w = 0.7 * std::exp(-reach * reach);
        r += w * (d.r - r), g += w * (d.g - g), b += w * (d.b - b);
      }
      const double n = 24 * (grain(x, y) - 0.5);
      to[0] = level(r + n), to[1] = level(g + n), to[2] = level(b + n);
    }
  }
  return rgb;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 6) {
    std::fprintf(stderr, "usage: make-photo OUT.jpg WIDTH HEIGHT [ORIENTATION [QUALITY]]\n");
    return 2;
  }
  const uint32_t width = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
  const uint32_t height = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
  const unsigned orientation = argc > 4 ? static_cast<unsigned>(std::atoi(argv[4])) : 1;
  const int quality = argc > 5 ? std::atoi(argv[5]) : 90;
  if (width == 0 || height == 0 || orientation < 1 || orientation > 8) {
    std::fprintf(stderr, "make-photo: lengths of at least 1 and an orientation of 1 to 8\n");
    return 2;
  }
  std::string jpeg;
  if (!evopic::encodeJpeg(photograph(width, height).data(), width, height, quality, &jpeg)) {
    std::fprintf(stderr, "make-photo: the JPEG could not be made (lengths up to 65500)\n");
    return 1;
  }
  if (orientation != 1) {
    jpeg =
        evopic::testsupport::withApp1(jpeg, evopic::testsupport::exifOrientationBlock(orientation));
  }
  std::ofstream out(argv[1], std::ios::binary);
  if (!out.write(jpeg.data(), static_cast<std::streamsize>(jpeg.size())) || !out.flush()) {
    std::fprintf(stderr, "make-photo: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
