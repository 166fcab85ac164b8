// JPEG pictures through libjpeg (libjpeg-turbo): decoded to 8-bit red, green
// and blue, grey ones to three equal components. libjpeg reports an error by
// calling its error_exit, which here jumps back to the reader, so a damaged
// file is refused rather than ending the program. Without libjpeg (no
// EVOPIC_HAVE_JPEG) the reader refuses, saying so.
#include <cstdio>
#include <string>
#include <vector>

#include "picture/PicturMatrix.h"

#ifdef EVOPIC_HAVE_JPEG
#include <jpeglib.h>

#include <csetjmp>

namespace {

struct JpegErrors {
  jpeg_error_mgr manager;  // first, so libjpeg's pointer to it is one to this
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

void jumpBack(j_common_ptr info) {
  JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
  errors->manager.format_message(info, errors->message);
  std::longjmp(errors->back, 1);
}

// Warnings (a corrupt but readable stream) stay quiet.
void ignoreMessage(j_common_ptr) {}

// Reads the file into rgb (3 bytes a pixel, rows top first); false with *why.
// Kept free of C++ objects with destructors across the jump, but for rgb,
// which is only resized while no jump can come.
bool decode(std::FILE* file, uint32_t* width, uint32_t* height, std::vector<uint8_t>* rgb,
            std::string* why) {
  jpeg_decompress_struct info;
  JpegErrors errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jumpBack;
  errors.manager.output_message = ignoreMessage;
  if (setjmp(errors.back)) {
    *why = std::string("it is not a JPEG picture evopic reads (") + errors.message + ")";
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  *why = PicturMatrix::checkLengths(info.image_width, info.image_height);
  if (!why->empty()) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_RGB;  // grey is widened to three equal components
  jpeg_start_decompress(&info);
  *width = info.output_width;
  *height = info.output_height;
  rgb->assign(uint64_t{*width} * *height * 3, 0);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rgb->data() + uint64_t{info.output_scanline} * *width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

bool PicturMatrix::loadJpeg(const char* fileName, std::string* err) {
  std::FILE* file = std::fopen(fileName, "rb");
  if (file == nullptr) {
    if (err != nullptr) *err = "it cannot be opened";
    return false;
  }
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
  std::string why;
  const bool decoded = decode(file, &width, &height, &rgb, &why);
  std::fclose(file);
  if (!decoded) {
    if (err != nullptr) *err = why;
    return false;
  }
  if (!startTrueColor(height, width, err)) return false;
  for (uint32_t r = 0; r < height; ++r) storeRgbRow(r, &rgb[uint64_t{r} * width * 3], 3);
  return true;
}

#else

bool PicturMatrix::loadJpeg(const char*, std::string* err) {
  if (err != nullptr) {
    *err = "this evopic was built without libjpeg and reads no JPEG (install libjpeg-dev and "
           "build again, or convert the picture to bmp)";
  }
  return false;
}

#endif
