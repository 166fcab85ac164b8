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

namespace testsupport {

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

}  // namespace testsupport
