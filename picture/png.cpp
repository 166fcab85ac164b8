// PNG pictures through libpng's simplified interface: any PNG is read as 8-bit
// red, green, blue and alpha (grey becomes three equal components, alpha is
// dropped), and a picture is written as 8-bit RGB. Without libpng (no
// EVOPIC_HAVE_PNG) both refuse, saying so.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "picture/PicturMatrix.h"
#include "picture/atomic_file.h"
#include "picture/rgb_picture.h"

#ifdef EVOPIC_HAVE_PNG
#include <png.h>

namespace evopic {

bool readPngPixels(const char* fileName, RgbPicture* picture, std::string* err) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName, "rb"),
                                                             &std::fclose);
  if (!file) {
    if (err != nullptr) *err = std::string("it cannot be opened: ") + std::strerror(errno);
    return false;
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  // libpng says only "Read Error" when a read fails; the file tells why.
  const auto refuse = [err, &file, &png]() {
    if (err == nullptr) return false;
    std::string why = png.message;
    if (std::ferror(file.get())) {
      why = std::strerror(errno);
    } else if (std::feof(file.get())) {
      why = "its data ends early, after " + std::to_string(std::ftell(file.get())) + " bytes";
    }
    *err = "it is not a PNG picture evopic reads (" + why + ")";
    return false;
  };
  if (!png_image_begin_read_from_stdio(&png, file.get())) return refuse();
  // Checked before the pixels are decoded: the header alone may be hostile.
  const std::string lengths = PicturMatrix::checkLengths(png.width, png.height);
  if (!lengths.empty()) {
    png_image_free(&png);
    if (err != nullptr) *err = lengths;
    return false;
  }
  // Read with alpha, which is then dropped: read without it, libpng would
  // blend the picture into a background instead.
  png.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t>& pixels = picture->pixels;
  pixels.assign(PNG_IMAGE_SIZE(png), 0);
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
    *picture = RgbPicture();
    return refuse();
  }
  const uint64_t count = uint64_t{png.width} * png.height;
  for (uint64_t i = 0; i < count; ++i) std::memmove(&pixels[3 * i], &pixels[4 * i], 3);
  pixels.resize(3 * count);
  picture->width = png.width;
  picture->height = png.height;
  return true;
}

bool storePng(const char* fileName, const RgbPicture& picture) {
  const uint32_t height = picture.height, width = picture.width;
  if (height == 0 || width == 0) return false;
  // Encoding is the dear part of a best picture, so the picture is encoded
  // once, into room for the largest stream libpng can make of it. The room
  // is kept from one picture to the next: a run writes its best picture
  // again and again, and fresh room for each would be cleared and faulted
  // in every time. Where the bound falls short (it may wrap for huge
  // pictures), the write fails naming the size it needs, and a second try
  // has it.
  thread_local std::vector<uint8_t> room;
  png_alloc_size_t needed = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    png.format = PNG_FORMAT_RGB;
    if (attempt == 0) needed = PNG_IMAGE_PNG_SIZE_MAX(png);
    if (room.size() < needed) room.resize(needed);
    png_alloc_size_t bytes = room.size();
    if (png_image_write_to_memory(&png, room.data(), &bytes, 0, picture.pixels.data(), 0,
                                  nullptr)) {
      return replaceFile(fileName, reinterpret_cast<const char*>(room.data()), bytes);
    }
    // Too little room leaves the size it needs in bytes; any other failure
    // leaves no more than the room it had.
    if (bytes <= room.size()) return false;
    needed = bytes;
  }
  return false;
}

bool encodePng(const RgbPicture& picture, std::string* bytes) {
  if (picture.height == 0 || picture.width == 0) return false;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = picture.width;
  png.height = picture.height;
  png.format = PNG_FORMAT_RGB;
  for (png_alloc_size_t room = PNG_IMAGE_PNG_SIZE_MAX(png), attempt = 0; attempt < 2; ++attempt) {
    bytes->resize(room);
    png_alloc_size_t size = room;
    if (png_image_write_to_memory(&png, bytes->data(), &size, 0, picture.pixels.data(), 0,
                                  nullptr)) {
      bytes->resize(size);
      return true;
    }
    if (size <= room) break;
    room = size;
  }
  bytes->clear();
  return false;
}

}  // namespace evopic

bool PicturMatrix::loadPng(const char* fileName, std::string* err) {
  evopic::RgbPicture picture;
  return evopic::readPngPixels(fileName, &picture, err) && takePixels(picture, err);
}

bool PicturMatrix::savePng(const char* fileName) const {
  evopic::RgbPicture picture;
  picture.height = size[0];
  picture.width = size[1];
  if (picture.height == 0 || picture.width == 0) return false;
  picture.pixels = rgbPixels();
  return evopic::storePng(fileName, picture);
}

#else

namespace evopic {

bool readPngPixels(const char*, RgbPicture*, std::string* err) {
  if (err != nullptr) {
    *err =
        "this evopic was built without libpng and reads no PNG (install libpng-dev and build "
        "again, or convert the picture to bmp)";
  }
  return false;
}

bool storePng(const char*, const RgbPicture&) { return false; }

bool encodePng(const RgbPicture&, std::string* bytes) {
  bytes->clear();
  return false;
}

}  // namespace evopic

bool PicturMatrix::loadPng(const char* fileName, std::string* err) {
  evopic::RgbPicture picture;
  return evopic::readPngPixels(fileName, &picture, err);
}

bool PicturMatrix::savePng(const char*) const { return false; }

#endif
