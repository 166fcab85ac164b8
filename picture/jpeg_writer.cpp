// JPEG best pictures through libjpeg: 8-bit red, green and blue at quality 92
// (a photograph's detail kept, a fifth of a bmp's size), encoded in memory and
// put in place whole like every other picture file. libjpeg reports an error
// by calling its error_exit, which here jumps back, so a failure is a false
// result rather than the end of the program. Without libjpeg (no
// EVOPIC_HAVE_JPEG) nothing is written.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "picture/PicturMatrix.h"
#include "picture/atomic_file.h"
#include "picture/jpeg_codec.h"

#ifdef EVOPIC_HAVE_JPEG
#include <jpeglib.h>

#include <csetjmp>

namespace {

constexpr int kQuality = 92;

struct JpegWriteErrors {
  jpeg_error_mgr manager;  // first, so libjpeg's pointer to it is one to this
  std::jmp_buf back;
};

void jumpBackFromWrite(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegWriteErrors*>(info->err)->back, 1);
}

// Encodes height rows of width pixels (rgb, 3 bytes a pixel) into a buffer
// that libjpeg allocates with malloc and the caller frees; false when
// libjpeg gave up. Only plain C objects live in the frame it jumps back to.
bool encode(const uint8_t* rgb, uint32_t width, uint32_t height, int quality, unsigned char** out,
            unsigned long* bytes) {
  jpeg_compress_struct info;
  JpegWriteErrors errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jumpBackFromWrite;
  if (setjmp(errors.back)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, out, bytes);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(rgb + uint64_t{info.next_scanline} * width * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

namespace evopic {

bool haveJpeg() { return true; }

bool encodeJpeg(const uint8_t* rgb, uint32_t width, uint32_t height, int quality,
                std::string* out) {
  // JPEG's lengths are 16-bit.
  if (height == 0 || width == 0 || height > 65500 || width > 65500) return false;
  unsigned char* encoded = nullptr;
  unsigned long bytes = 0;
  const bool made = encode(rgb, width, height, quality, &encoded, &bytes);
  *out = made ? std::string(reinterpret_cast<char*>(encoded), bytes) : "";
  std::free(encoded);
  return made;
}

}  // namespace evopic

bool PicturMatrix::saveJpeg(const char* fileName) const {
  // JPEG's lengths are 16-bit: nothing to gather for a larger picture.
  if (size[0] == 0 || size[1] == 0 || size[0] > 65500 || size[1] > 65500) return false;
  const std::vector<uint8_t> rgb = rgbPixels();
  std::string content;
  return evopic::encodeJpeg(rgb.data(), size[1], size[0], kQuality, &content) &&
         evopic::replaceFile(fileName, content);
}

#else

namespace evopic {

bool haveJpeg() { return false; }
bool encodeJpeg(const uint8_t*, uint32_t, uint32_t, int, std::string*) { return false; }

}  // namespace evopic

bool PicturMatrix::saveJpeg(const char*) const { return false; }

#endif
