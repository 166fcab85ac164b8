// JPEG pictures through libjpeg (libjpeg-turbo): decoded to 8-bit red, green
// and blue, grey ones to three equal components, each row put straight into
// its place in the upright picture as the Exif orientation says
// (picture/exif.h), so that a photograph is held once. libjpeg reports an
// error by calling its error_exit, which here jumps back to the reader, so a
// damaged file is refused rather than ending the program. Without libjpeg (no
// EVOPIC_HAVE_JPEG) the reader refuses, saying so.
#include <cstdio>
#include <string>
#include <vector>

#include "picture/PicturMatrix.h"
#include "picture/exif.h"
#include "picture/jpeg_codec.h"
#include "picture/rgb_picture.h"

#ifdef EVOPIC_HAVE_JPEG
#include <jpeglib.h>
// jerror.h after jpeglib.h: it names the warning of a file cut short.
#include <jerror.h>

#include <csetjmp>
#include <cstring>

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

// Warnings (a corrupt but readable stream) stay quiet, but a file whose
// pixel data ends early (the file itself, or a marker in the middle of the
// data) is refused: libjpeg would fill the rest with grey, so a few hundred
// bytes could claim a picture of millions of cells.
void ignoreMessage(j_common_ptr) {}
void refuseEarlyEnd(j_common_ptr info, int level) {
  const int code = info->err->msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) {
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
    std::snprintf(errors->message, sizeof errors->message, "%s", "its pixel data ends early");
    std::longjmp(errors->back, 1);
  }
}

// Reads the picture into picture once its header is read, each row put in
// its upright place as orientation says (values outside 2 to 8 leave the
// picture as stored); false when its lengths are refused (the picture then
// stays empty). Only one copy of the pixels is ever made. libjpeg may jump
// out of any call here: nothing in this frame needs a destructor, and the
// row and the picture are the caller's.
bool decodePixels(jpeg_decompress_struct* info, unsigned orientation, std::vector<uint8_t>* row,
                  evopic::RgbPicture* picture) {
  if (!PicturMatrix::checkLengths(info->image_width, info->image_height).empty()) return false;
  info->out_color_space = JCS_RGB;  // grey is widened to three equal components
  jpeg_start_decompress(info);
  const uint32_t width = info->output_width, height = info->output_height;
  const uint64_t rowBytes = uint64_t{width} * 3;
  const bool asStored = orientation < 2 || orientation > 8;
  picture->pixels.assign(rowBytes * height, 0);
  picture->width = width;
  picture->height = height;
  evopic::uprightLengths(orientation, &picture->width, &picture->height);
  row->assign(asStored ? 0 : rowBytes, 0);
  while (info->output_scanline < height) {
    const uint32_t r = info->output_scanline;
    JSAMPROW to = asStored ? picture->pixels.data() + r * rowBytes : row->data();
    jpeg_read_scanlines(info, &to, 1);
    if (!asStored) {
      evopic::placeRowUpright(orientation, width, height, r, row->data(), picture->pixels.data());
    }
  }
  jpeg_finish_decompress(info);
  return true;
}

// The orientation the saved APP1 segments record: that of the first whose
// Exif block gives one other than 1.
unsigned orientationOf(const jpeg_decompress_struct& info) {
  for (jpeg_saved_marker_ptr m = info.marker_list; m != nullptr; m = m->next) {
    const unsigned orientation = evopic::exifOrientation(m->data, m->data_length);
    if (orientation != 1) return orientation;
  }
  return 1;
}

// Reads the file, or the bytes in memory when file is null, into picture
// with its Exif orientation, set upright by it when upright is true; 0 when
// done, 1 when the lengths are refused (width and height then hold them), 2
// when libjpeg gave up (message then holds why). Only plain C objects live
// in the frame that libjpeg jumps back to.
int decode(std::FILE* file, const std::string* memory, bool upright, uint32_t* width,
           uint32_t* height, unsigned* orientation, std::vector<uint8_t>* row,
           evopic::RgbPicture* picture, char* message) {
  jpeg_decompress_struct info;
  JpegErrors errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jumpBack;
  errors.manager.output_message = ignoreMessage;
  errors.manager.emit_message = refuseEarlyEnd;
  if (setjmp(errors.back)) {
    std::memcpy(message, errors.message, sizeof errors.message);
    jpeg_destroy_decompress(&info);
    return 2;
  }
  jpeg_create_decompress(&info);
  if (file != nullptr) {
    jpeg_stdio_src(&info, file);
  } else {
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(memory->data()),
                 static_cast<unsigned long>(memory->size()));
  }
  // APP1 segments (the Exif block among them), each at most 64 KB.
  jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&info, TRUE);
  *width = info.image_width;
  *height = info.image_height;
  *orientation = orientationOf(info);
  const bool decoded = decodePixels(&info, upright ? *orientation : 1, row, picture);
  jpeg_destroy_decompress(&info);
  return decoded ? 0 : 1;
}

}  // namespace

namespace evopic {

bool readJpegPixels(const char* fileName, RgbPicture* picture, unsigned* orientation,
                    std::string* err) {
  std::FILE* file = std::fopen(fileName, "rb");
  if (file == nullptr) {
    if (err != nullptr) *err = "it cannot be opened";
    return false;
  }
  uint32_t width = 0, height = 0;
  unsigned turned = 1;
  std::vector<uint8_t> row;
  char message[JMSG_LENGTH_MAX] = "";
  const int outcome = decode(file, nullptr, true, &width, &height, &turned, &row, picture, message);
  std::fclose(file);
  if (orientation != nullptr) *orientation = turned;
  if (outcome == 0) return true;
  *picture = RgbPicture();
  if (err != nullptr) {
    *err = outcome == 1 ? PicturMatrix::checkLengths(width, height)
                        : std::string("it is not a JPEG picture evopic reads (") + message + ")";
  }
  return false;
}

bool decodeJpeg(const std::string& data, std::vector<uint8_t>* rgb, uint32_t* width,
                uint32_t* height) {
  unsigned orientation = 1;
  std::vector<uint8_t> row;
  RgbPicture picture;
  char message[JMSG_LENGTH_MAX] = "";
  if (decode(nullptr, &data, false, width, height, &orientation, &row, &picture, message) != 0) {
    return false;
  }
  rgb->swap(picture.pixels);
  return true;
}

}  // namespace evopic

bool PicturMatrix::loadJpeg(const char* fileName, std::string* err) {
  evopic::RgbPicture picture;
  unsigned orientation = 1;
  if (!evopic::readJpegPixels(fileName, &picture, &orientation, err) || !takePixels(picture, err)) {
    return false;
  }
  lastExifOrientation = orientation;
  return true;
}

#else

namespace evopic {

bool decodeJpeg(const std::string&, std::vector<uint8_t>*, uint32_t*, uint32_t*) { return false; }

bool readJpegPixels(const char*, RgbPicture*, unsigned*, std::string* err) {
  if (err != nullptr) {
    *err =
        "this evopic was built without libjpeg and reads no JPEG (install libjpeg-dev and "
        "build again, or convert the picture to bmp)";
  }
  return false;
}

}  // namespace evopic

bool PicturMatrix::loadJpeg(const char* fileName, std::string* err) {
  evopic::RgbPicture picture;
  return evopic::readJpegPixels(fileName, &picture, nullptr, err);
}

#endif
