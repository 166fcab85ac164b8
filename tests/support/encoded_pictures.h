// Writers of PNG and JPEG files for tests, through the same libraries the
// readers use (libpng's simplified interface, libjpeg), so fixtures are made
// where they are needed instead of kept as binary files. Header-only; each
// writer exists only where its library was found (EVOPIC_HAVE_PNG,
// EVOPIC_HAVE_JPEG).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#ifdef EVOPIC_HAVE_PNG
#include <png.h>
#endif
#ifdef EVOPIC_HAVE_JPEG
#include <jpeglib.h>
#endif

namespace evopic::testsupport {

// One entry of an Exif directory: tag, field type, count and the value held
// in the entry (a short sits in its first two bytes).
struct ExifEntry {
  uint16_t tag;
  uint16_t type;
  uint32_t count;
  uint32_t value;
};

// An Exif block, as an APP1 segment carries it: "Exif\0\0", a TIFF header
// in the given byte order whose IFD0 (at byte 8) holds entries, then the
// offset of the next directory.
inline std::string exifBlock(bool bigEndian, const std::vector<ExifEntry>& entries,
                             uint32_t nextDirectory = 0) {
  std::string tiff = bigEndian ? "MM" : "II";
  const auto put = [&tiff, bigEndian](uint32_t value, unsigned bytes) {
    for (unsigned i = 0; i < bytes; ++i) {
      const unsigned shift = bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
      tiff.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
  };
  put(42, 2);
  put(8, 4);
  put(static_cast<uint32_t>(entries.size()), 2);
  for (const ExifEntry& e : entries) {
    put(e.tag, 2);
    put(e.type, 2);
    put(e.count, 4);
    if (e.type == 3) {
      put(e.value, 2);
      put(0, 2);
    } else {
      put(e.value, 4);
    }
  }
  put(nextDirectory, 4);
  return std::string("Exif\0\0", 6) + tiff;
}

// The Exif block of a camera that records only the orientation.
inline std::string exifOrientationBlock(unsigned orientation, bool bigEndian = false) {
  return exifBlock(bigEndian, {{0x010F, 2, 4, 0}, {0x0112, 3, 1, orientation}});
}

// The JPEG file jpeg with an APP1 segment holding payload right after its
// start-of-image marker.
inline std::string withApp1(const std::string& jpeg, const std::string& payload) {
  const size_t length = payload.size() + 2;
  return jpeg.substr(0, 2) + "\xff\xe1" + static_cast<char>(length >> 8) +
         static_cast<char>(length & 0xFF) + payload + jpeg.substr(2);
}

#ifdef EVOPIC_HAVE_PNG
// Writes pixels (rows top first, in the channel order of format, for example
// PNG_FORMAT_RGBA or PNG_FORMAT_GRAY) as a PNG; false when libpng refuses.
// With a colour-map format, pixels are indices into colormap (RGB entries).
inline bool writePng(const std::string& path, uint32_t width, uint32_t height, uint32_t format,
                     const std::vector<uint8_t>& pixels,
                     const std::vector<uint8_t>& colormap = {}) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = width;
  png.height = height;
  png.format = format;
  png.colormap_entries = static_cast<uint32_t>(colormap.size() / 3);
  return png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0,
                                 colormap.empty() ? nullptr : colormap.data()) != 0;
}
#endif

#ifdef EVOPIC_HAVE_JPEG
// Writes pixels (rows top first; components 3 for RGB, 1 for grey) as a
// baseline JPEG of the given quality, without chroma subsampling.
inline void writeJpeg(const std::string& path, uint32_t width, uint32_t height, int components,
                      const std::vector<uint8_t>& pixels, int quality = 100) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = width;
  info.image_height = height;
  info.input_components = components;
  info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  // No chroma subsampling, so flat colour blocks keep sharp edges.
  for (int k = 0; k < info.num_components; ++k) {
    info.comp_info[k].h_samp_factor = 1;
    info.comp_info[k].v_samp_factor = 1;
  }
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < height) {
    JSAMPROW row = const_cast<uint8_t*>(&pixels[uint64_t{info.next_scanline} * width * components]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(file);
}
#endif

}  // namespace evopic::testsupport
