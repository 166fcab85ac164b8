// PNG and JPEG pictures: what the readers make of each kind of file, what the
// PNG writer gives back, and headers that are refused before any pixel is
// decoded. The files are written here with libpng and libjpeg.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/PicturMatrix.h"
#include "picture/rgb_picture.h"
#include "tests/support/encoded_pictures.h"
#include "tests/support/picture_files.h"
#include "tests/support/string_log.h"

namespace {

using namespace evopic::testsupport;

// The colours a picture shows, row by row.
std::vector<std::vector<int>> shownColours(const PicturMatrix& picture) {
  std::vector<std::vector<int>> colours;
  for (uint32_t r = 0; r < picture.getLength(0); ++r) {
    for (uint32_t c = 0; c < picture.getLength(1); ++c) colours.push_back(shownAt(picture, r, c));
  }
  return colours;
}

#ifdef EVOPIC_HAVE_PNG

// Six pixels, 3 x 2: red, green and blue levels of pixel i.
uint8_t level(unsigned i, unsigned channel) {
  return static_cast<uint8_t>(40 * i + 7 * channel + 3);
}

// Every kind of PNG becomes three 8-bit components in bmp order (blue, green,
// red); grey gives three equal components and alpha is dropped.
TEST(PngFile, EveryKindReadsAsThreeComponents) {
  const struct {
    const char* name;
    uint32_t format;
    unsigned channels;  // bytes per pixel in the file's order
    bool grey;
    bool colormap;
  } cases[] = {
      {"rgb", PNG_FORMAT_RGB, 3, false, false},
      {"rgba", PNG_FORMAT_RGBA, 4, false, false},
      {"grey", PNG_FORMAT_GRAY, 1, true, false},
      {"grey and alpha", PNG_FORMAT_GA, 2, true, false},
      {"palette", PNG_FORMAT_RGB_COLORMAP, 1, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> pixels, colormap;
    std::vector<std::vector<int>> expected;
    for (unsigned i = 0; i < 6; ++i) {
      if (c.colormap) {
        pixels.push_back(static_cast<uint8_t>(5 - i));  // entry 5 - i holds pixel i's colour
      } else {
        for (unsigned k = 0; k < c.channels; ++k) {
          // Alpha runs from transparent to opaque: it must not matter.
          const bool alpha = k == c.channels - 1 && (c.channels == 2 || c.channels == 4);
          pixels.push_back(alpha ? static_cast<uint8_t>(51 * i) : level(i, k));
        }
      }
      if (c.grey) {
        expected.push_back({level(i, 0), level(i, 0), level(i, 0)});
      } else {
        expected.push_back({level(i, 2), level(i, 1), level(i, 0)});
      }
    }
    if (c.colormap) {
      for (unsigned entry = 0; entry < 6; ++entry) {
        for (unsigned k = 0; k < 3; ++k) colormap.push_back(level(5 - entry, k));
      }
    }
    const std::string path = scratchPath("kind.png");
    ASSERT_TRUE(writePng(path, 3, 2, c.format, pixels, colormap));
    PicturMatrix picture;
    std::string err;
    ASSERT_TRUE(picture.loadPng(path.c_str(), &err)) << err;
    EXPECT_EQ(lengthsOf(picture), (std::vector<uint32_t>{2, 3, 1, 1}));
    EXPECT_EQ(picture.getNumberOfDimensions(), 2u);
    EXPECT_EQ(picture.getColorLimits(), (std::vector<unsigned>{256, 256, 256}));
    EXPECT_EQ(valuesOf(picture.getBackground()), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(shownColours(picture), expected);
  }
}

// A picture stored as PNG reads back the same, empty cells as the background;
// a picture of one component (a btx target's canvas) is written as grey.
TEST(PngFile, WrittenPicturesReadBack) {
  PicturMatrix picture = rgbPicture(4, 5);
  std::srand(7);
  for (uint32_t i = 0; i < 20; ++i) {
    if (i % 3 == 0) continue;  // left empty
    paint(&picture, i / 5, i % 5,
          colorOf({std::rand() % 256, std::rand() % 256, std::rand() % 256}));
  }
  paint(&picture, 0, 1, colorOf({300, -5, 128}));  // written clamped
  const std::string path = scratchPath("written.png");
  ASSERT_TRUE(picture.store(path.c_str()));
  PicturMatrix loaded;
  ASSERT_TRUE(loaded.loadPng(path.c_str()));
  std::vector<std::vector<int>> expected = shownColours(picture);
  expected[1] = {255, 0, 128};
  EXPECT_EQ(shownColours(loaded), expected);

  const uint32_t lengths[4] = {1, 3, 1, 1};
  const unsigned two[1] = {2};
  PicturMatrix twoColour(lengths, 1, two);
  paint(&twoColour, 0, 1, colorOf({1}));
  ASSERT_TRUE(twoColour.store(path.c_str()));
  ASSERT_TRUE(loaded.loadPng(path.c_str()));
  EXPECT_EQ(shownColours(loaded),
            (std::vector<std::vector<int>>{{0, 0, 0}, {255, 255, 255}, {0, 0, 0}}));
}

// The bytes of a PNG chunk: length, type, data and its CRC.
std::string chunk(const std::string& type, const std::string& data) {
  const std::string body = type + data;
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : body) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  crc ^= 0xFFFFFFFFu;
  const auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  return be32(static_cast<uint32_t>(data.size())) + body + be32(crc);
}

// A header that promises a picture beyond the limit is refused from the
// header alone; the picture is left as it was.
TEST(PngFile, TooLargeHeaderIsRefusedBeforeDecoding) {
  const auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  const std::string header = be32(20000) + be32(9000) + std::string("\x08\x02\x00\x00\x00", 5);
  const std::string path = scratchPath("huge.png");
  writeFile(path,
            "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + chunk("IDAT", "") + chunk("IEND", ""));
  PicturMatrix picture = rgbPicture(1, 2);
  paint(&picture, 0, 1, colorOf({4, 5, 6}));
  std::string err;
  EXPECT_FALSE(picture.loadPng(path.c_str(), &err));
  EXPECT_EQ(err, "too large: 20000 x 9000, the limit is 67108864 pixels");
  EXPECT_EQ(shownAt(picture, 0, 1), (std::vector<int>{4, 5, 6}));
}

// A file cut short is refused with its length; libpng alone would only say
// "Read Error".
TEST(PngFile, AFileCutShortSaysWhereItEnds) {
  const std::string path = scratchPath("cut.png");
  std::vector<uint8_t> pixels;
  for (uint32_t i = 0; i < 32 * 32 * 3; ++i) pixels.push_back(static_cast<uint8_t>(i * 37 % 251));
  ASSERT_TRUE(writePng(path, 32, 32, PNG_FORMAT_RGB, pixels));
  const std::string file = readFile(path);
  const size_t data = file.find("IDAT");
  ASSERT_NE(data, std::string::npos);
  for (size_t length : {size_t{20}, data + 40}) {
    SCOPED_TRACE(length);
    writeFile(path, file.substr(0, length));
    PicturMatrix picture;
    std::string err;
    EXPECT_FALSE(picture.loadPng(path.c_str(), &err));
    EXPECT_EQ(err, "it is not a PNG picture evopic reads (its data ends early, after " +
                       std::to_string(length) + " bytes)");
  }
}

#endif  // EVOPIC_HAVE_PNG

#ifdef EVOPIC_HAVE_JPEG

// JPEG is lossy: flat 8 x 8 blocks at quality 100 come back within a few
// levels. Grey gives three equal components.
TEST(JpegFile, ColourAndGreyReadAsThreeComponents) {
  const uint8_t colours[4][3] = {{200, 30, 40}, {20, 180, 60}, {10, 20, 230}, {128, 128, 128}};
  for (int components : {3, 1}) {
    SCOPED_TRACE(components);
    // 16 x 16 pixels, one flat block of 8 x 8 per colour.
    std::vector<uint8_t> pixels;
    for (uint32_t r = 0; r < 16; ++r) {
      for (uint32_t c = 0; c < 16; ++c) {
        const uint8_t* colour = colours[(r / 8) * 2 + c / 8];
        for (int k = 0; k < components; ++k) pixels.push_back(colour[k]);
      }
    }
    const std::string path = scratchPath("blocks.jpg");
    writeJpeg(path, 16, 16, components, pixels);
    PicturMatrix picture;
    std::string err;
    StringLog log;
    const bool loaded = picture.load(path.c_str(), log.log, &err);
    EXPECT_EQ(log.take(), path) << "load names the file";
    ASSERT_TRUE(loaded) << err;
    EXPECT_EQ(lengthsOf(picture), (std::vector<uint32_t>{16, 16, 1, 1}));
    EXPECT_EQ(picture.getColorLimits(), (std::vector<unsigned>{256, 256, 256}));
    for (uint32_t r = 0; r < 16; ++r) {
      for (uint32_t c = 0; c < 16; ++c) {
        const uint8_t* colour = colours[(r / 8) * 2 + c / 8];
        const std::vector<int> shown = shownAt(picture, r, c);
        for (int k = 0; k < 3; ++k) {
          // Components in bmp order: blue first; grey is the first channel.
          const int wanted = components == 3 ? colour[2 - k] : colour[0];
          EXPECT_NEAR(shown[k], wanted, 4) << r << "," << c << " component " << k;
        }
        if (components == 1) {
          EXPECT_TRUE(shown[0] == shown[1] && shown[1] == shown[2]);
        }
      }
    }
  }
}

// A frame header that promises a picture beyond the limit is refused before
// any pixel is decoded; the picture is left as it was.
TEST(JpegFile, TooLargeHeaderIsRefusedBeforeDecoding) {
  const std::string path = scratchPath("huge.jpg");
  writeJpeg(path, 8, 8, 3, std::vector<uint8_t>(8 * 8 * 3, 100));
  std::string file = readFile(path);
  const size_t frame = file.find("\xff\xc0");  // baseline frame: length, precision, height, width
  ASSERT_NE(frame, std::string::npos);
  file.replace(frame + 5, 4, std::string("\x23\x28\x4e\x20", 4));  // 9000 rows, 20000 columns
  writeFile(path, file);
  PicturMatrix picture = rgbPicture(1, 2);
  paint(&picture, 0, 1, colorOf({4, 5, 6}));
  std::string err;
  EXPECT_FALSE(picture.loadJpeg(path.c_str(), &err));
  EXPECT_EQ(err, "too large: 20000 x 9000, the limit is 67108864 pixels");
  EXPECT_EQ(shownAt(picture, 0, 1), (std::vector<int>{4, 5, 6}));
}

// A file cut short inside its pixels is refused: libjpeg would fill the
// rest with grey, so a few bytes could stand for a large grey target.
TEST(JpegFile, AFileCutShortInItsPixelsIsRefused) {
  const std::string path = scratchPath("cut.jpg");
  std::vector<uint8_t> pixels;
  for (uint32_t i = 0; i < 64 * 64 * 3; ++i) pixels.push_back(static_cast<uint8_t>(i * 37 % 251));
  writeJpeg(path, 64, 64, 3, pixels);
  const std::string file = readFile(path);
  const size_t scan = file.find("\xff\xda");  // start of scan: the pixels follow
  ASSERT_NE(scan, std::string::npos);
  writeFile(path, file.substr(0, scan + (file.size() - scan) / 2));
  PicturMatrix picture;
  std::string err;
  EXPECT_FALSE(picture.loadJpeg(path.c_str(), &err));
  EXPECT_EQ(err, "it is not a JPEG picture evopic reads (its pixel data ends early)");
}

#endif  // EVOPIC_HAVE_JPEG

#if defined(EVOPIC_HAVE_PNG) && defined(EVOPIC_HAVE_JPEG)

// A photograph read as 8-bit pixels is the picture load reads, set upright
// the same way, and written as PNG it gives the bytes store gives. A file
// that load refuses is refused with the same reason.
TEST(RgbPicture, PixelsAreThePictureLoadReads) {
  std::vector<uint8_t> rgb, grey;
  for (uint32_t i = 0; i < 24 * 16; ++i) {
    for (unsigned k = 0; k < 3; ++k) rgb.push_back(static_cast<uint8_t>((i * 37 + k * 91) % 256));
    grey.push_back(static_cast<uint8_t>(i * 53 % 256));
  }
  std::vector<uint8_t> rgba;
  for (uint32_t i = 0; i < 24 * 16; ++i) {
    rgba.insert(rgba.end(), &rgb[3 * i], &rgb[3 * i] + 3);
    rgba.push_back(static_cast<uint8_t>(i));
  }
  const std::string jpeg = scratchPath("plain.jpg"), greyJpeg = scratchPath("grey.jpg");
  writeJpeg(jpeg, 24, 16, 3, rgb, 90);
  writeJpeg(greyJpeg, 24, 16, 1, grey, 90);
  const struct {
    const char* name;
    std::string file;  // the file's bytes
    unsigned orientation;
  } cases[] = {
      {"photo.jpg", readFile(jpeg), 1},
      {"grey.jpg", readFile(greyJpeg), 1},
      {"turned.jpg", withApp1(readFile(jpeg), exifOrientationBlock(3)), 3},
      {"sideways.jpeg", withApp1(readFile(jpeg), exifOrientationBlock(6)), 6},
      {"other way.JPG", withApp1(readFile(jpeg), exifOrientationBlock(8, true)), 8},
      {"mirrored.jpg", withApp1(readFile(jpeg), exifOrientationBlock(5)), 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = scratchPath(c.name);
    writeFile(path, c.file);
    PicturMatrix picture;
    std::string err;
    ASSERT_TRUE(picture.load(path.c_str(), &err)) << err;
    evopic::RgbPicture pixels;
    unsigned orientation = 0;
    ASSERT_TRUE(evopic::loadRgbPicture(path.c_str(), &pixels, &err, &orientation)) << err;
    EXPECT_EQ(orientation, c.orientation);
    EXPECT_EQ(picture.exifOrientation(), c.orientation);
    EXPECT_EQ(pixels.width, picture.getLength(1));
    EXPECT_EQ(pixels.height, picture.getLength(0));
    PicturMatrix fromPixels;
    ASSERT_TRUE(fromPixels.takePixels(pixels));
    EXPECT_EQ(lengthsOf(fromPixels), lengthsOf(picture));
    EXPECT_EQ(allValuesOf(fromPixels), allValuesOf(picture));
    const std::string stored = scratchPath("stored.png"), written = scratchPath("written.png");
    ASSERT_TRUE(picture.store(stored.c_str()));
    ASSERT_TRUE(evopic::storePng(written.c_str(), pixels));
    EXPECT_TRUE(readFile(stored) == readFile(written));
  }
  // PNG of every kind.
  const struct {
    const char* name;
    uint32_t format;
    const std::vector<uint8_t>* pixels;
  } pngs[] = {{"rgb.png", PNG_FORMAT_RGB, &rgb},
              {"rgba.png", PNG_FORMAT_RGBA, &rgba},
              {"grey.png", PNG_FORMAT_GRAY, &grey}};
  for (const auto& c : pngs) {
    SCOPED_TRACE(c.name);
    const std::string path = scratchPath(c.name);
    ASSERT_TRUE(writePng(path, 24, 16, c.format, *c.pixels));
    PicturMatrix picture, fromPixels;
    evopic::RgbPicture pixels;
    std::string err;
    ASSERT_TRUE(picture.load(path.c_str(), &err)) << err;
    ASSERT_TRUE(evopic::loadRgbPicture(path.c_str(), &pixels, &err)) << err;
    ASSERT_TRUE(fromPixels.takePixels(pixels));
    EXPECT_EQ(lengthsOf(fromPixels), lengthsOf(picture));
    EXPECT_EQ(allValuesOf(fromPixels), allValuesOf(picture));
  }

  // Refusals.
  const std::string folder = scratchPath("folder.png");
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::string plain = readFile(jpeg);
  const struct {
    const char* name;
    std::string file;  // not written when empty
  } refused[] = {
      {"missing.jpg", ""},
      {"jpeg data.png", plain},
      {"cut.jpg", plain.substr(0, plain.size() / 2)},
      {"not a picture.jpg", "just some text, not a JPEG"},
      {"cut.png", readFile(scratchPath("rgb.png")).substr(0, 60)},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    const std::string path = scratchPath(c.name);
    if (!c.file.empty()) writeFile(path, c.file);
    PicturMatrix picture;
    evopic::RgbPicture pixels;
    std::string want, got;
    EXPECT_FALSE(picture.load(path.c_str(), &want));
    EXPECT_FALSE(evopic::loadRgbPicture(path.c_str(), &pixels, &got));
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(got, want);
    EXPECT_TRUE(pixels.pixels.empty());
  }
  PicturMatrix picture;
  evopic::RgbPicture pixels;
  std::string want, got;
  EXPECT_FALSE(picture.load(folder.c_str(), &want));
  EXPECT_FALSE(evopic::loadRgbPicture(folder.c_str(), &pixels, &got));
  EXPECT_EQ(got, want);
  std::filesystem::remove(folder);
}

#endif  // EVOPIC_HAVE_PNG && EVOPIC_HAVE_JPEG

}  // namespace
