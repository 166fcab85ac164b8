// The Exif orientation of JPEG pictures: what is read from the Exif block,
// what hostile blocks give, and how each of the eight orientations sets a
// photograph upright.
#include "picture/exif.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "picture/PicturMatrix.h"
#include "tests/support/encoded_pictures.h"
#include "tests/support/picture_files.h"

namespace {

using namespace evopic::testsupport;

unsigned orientationOf(const std::string& block) {
  return evopic::exifOrientation(reinterpret_cast<const uint8_t*>(block.data()), block.size());
}

// Blocks from cameras and blocks made to mislead: only an orientation that
// is there, in range and well-formed counts; everything else reads as 1.
TEST(ExifOrientation, ReadsTheTagAndDistrustsTheRest) {
  const std::string six = exifOrientationBlock(6);
  const size_t entry = 6 + 8 + 2 + 12;  // the orientation: the second entry of IFD0
  const auto replaced = [](std::string block, size_t at, const std::string& bytes) {
    return block.replace(at, bytes.size(), bytes);
  };
  const struct {
    const char* what;
    std::string block;
    unsigned orientation;
  } cases[] = {
      {"little-endian", six, 6},
      {"big-endian", exifOrientationBlock(8, true), 8},
      {"the only entry", exifBlock(false, {{0x0112, 3, 1, 3}}), 3},
      {"every value in range", exifOrientationBlock(5), 5},
      {"no orientation", exifBlock(false, {{0x010F, 2, 4, 0}}), 1},
      {"value 0", exifOrientationBlock(0), 1},
      {"value 9", exifOrientationBlock(9), 1},
      {"value 65535", exifOrientationBlock(65535), 1},
      {"not a short", exifBlock(false, {{0x0112, 4, 1, 6}}), 1},
      {"two values", exifBlock(false, {{0x0112, 3, 2, 6}}), 1},
      {"empty", "", 1},
      {"the name alone", std::string("Exif\0\0", 6), 1},
      {"another APP1 (XMP)", "http://ns.adobe.com/xap/1.0/" + six.substr(6), 1},
      {"unknown byte order", replaced(six, 6, "XX"), 1},
      {"not TIFF", replaced(six, 8, std::string("\x2b\0", 2)), 1},
      {"IFD0 past the end", replaced(six, 10, std::string("\xf0\0\0\0", 4)), 1},
      {"IFD0 at the largest offset", replaced(six, 10, "\xff\xff\xff\xff"), 1},
      {"IFD0 on the TIFF header (a loop)", replaced(six, 10, std::string(4, '\0')), 1},
      {"more entries than the block holds", replaced(six, 6 + 8, "\xff\xff"), 1},
      {"cut inside the orientation entry", six.substr(0, entry + 9), 1},
      {"cut before the next directory's offset", six.substr(0, entry + 12), 6},
      {"the next directory is IFD0 again", exifBlock(false, {{0x010F, 2, 4, 0}}, 8), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(orientationOf(c.block), c.orientation);
  }
}

#ifdef EVOPIC_HAVE_JPEG

// A photograph stored as 2 x 3 flat blocks A to F of 8 x 8 pixels:
//   A B C
//   D E F
// read with each orientation. The expected layouts are the upright pictures,
// written out by hand.
TEST(ExifOrientation, EachOrientationSetsThePictureUpright) {
  const uint8_t colours[6][3] = {{230, 20, 20},  {20, 230, 20},  {20, 20, 230},
                                 {230, 230, 20}, {20, 230, 230}, {230, 20, 230}};
  std::vector<uint8_t> stored;
  for (uint32_t r = 0; r < 16; ++r) {
    for (uint32_t c = 0; c < 24; ++c) {
      const uint8_t* colour = colours[(r / 8) * 3 + c / 8];
      stored.insert(stored.end(), colour, colour + 3);
    }
  }
  const std::string plain = scratchPath("plain.jpg");
  writeJpeg(plain, 24, 16, 3, stored);
  const std::string jpeg = readFile(plain);
  const struct {
    unsigned orientation;
    std::vector<std::string> upright;  // block rows
  } cases[] = {
      {1, {"ABC", "DEF"}},     {2, {"CBA", "FED"}},     {3, {"FED", "CBA"}},
      {4, {"DEF", "ABC"}},     {5, {"AD", "BE", "CF"}}, {6, {"DA", "EB", "FC"}},
      {7, {"FC", "EB", "DA"}}, {8, {"CF", "BE", "AD"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    const std::string path = scratchPath("turned.jpg");
    writeFile(path, withApp1(jpeg, exifOrientationBlock(c.orientation)));
    PicturMatrix picture;
    std::string err;
    const bool loaded = picture.load(path.c_str(), &err);
    ASSERT_TRUE(loaded) << err;
    EXPECT_EQ(picture.exifOrientation(), c.orientation);
    const uint32_t rows = static_cast<uint32_t>(c.upright.size());
    const uint32_t columns = static_cast<uint32_t>(c.upright[0].size());
    ASSERT_EQ(lengthsOf(picture), (std::vector<uint32_t>{8 * rows, 8 * columns, 1, 1}));
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t c2 = 0; c2 < columns; ++c2) {
        const uint8_t* colour = colours[c.upright[r][c2] - 'A'];
        // The block's middle, in bmp order (blue first).
        const std::vector<int> shown = shownAt(picture, 8 * r + 4, 8 * c2 + 4);
        for (int k = 0; k < 3; ++k) {
          EXPECT_NEAR(shown[k], colour[2 - k], 6) << "block " << r << "," << c2;
        }
      }
    }
  }
}

#endif  // EVOPIC_HAVE_JPEG

}  // namespace
