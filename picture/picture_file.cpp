// The choice of a picture file's format by its name, the reasons a picture
// file is refused, and what the PNG and JPEG readers share: the reading of
// their files as 8-bit pixels, and the making of a true-colour picture from
// those.
//
// load tells apart why a picture cannot be read: a file that is not there
// (with the folder it was looked for in), a folder, data of another format
// than the name says (the first bytes of the known formats), a picture the
// reader does not support, one too large. The reader of the chosen format
// says the rest.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "config/log.h"
#include "picture/PicturMatrix.h"
#include "picture/rgb_picture.h"

namespace {

// The text after the last "." of the name, or the whole name without one.
std::string extensionOf(const char* fileName) {
  const char* dot = std::strrchr(fileName, '.');
  return dot ? dot + 1 : fileName;
}

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

const char* kindOf(PicturMatrix::FileFormat format) {
  switch (format) {
    case PicturMatrix::FileFormat::kBmp:
      return "BMP";
    case PicturMatrix::FileFormat::kPng:
      return "PNG";
    case PicturMatrix::FileFormat::kJpeg:
      return "JPEG";
    default:
      return "";
  }
}

// Why the file cannot be opened: not found (and where it was looked for), or
// the system's reason.
std::string whyNotOpened(const char* fileName, int error) {
  if (error != ENOENT) return std::string("it cannot be opened: ") + std::strerror(error);
  std::error_code ignored;
  std::filesystem::path folder = std::filesystem::absolute(fileName, ignored).parent_path();
  return "not found in " + folder.string();
}

// A folder opens for reading, but reads as nothing.
bool isFolder(const char* fileName) {
  struct stat status {};
  return stat(fileName, &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::string PicturMatrix::kindOfData(const std::string& head) {
  const auto startsWith = [&head](const char* magic, size_t n, size_t at = 0) {
    return head.size() >= at + n && head.compare(at, n, magic, n) == 0;
  };
  if (startsWith("\x89PNG\r\n\x1a\n", 8)) return "PNG";
  if (startsWith("\xff\xd8\xff", 3)) return "JPEG";
  if (startsWith("GIF8", 4)) return "GIF";
  if (startsWith("RIFF", 4) && startsWith("WEBP", 4, 8)) return "WebP";
  if (startsWith("II*\0", 4) || startsWith("MM\0*", 4)) return "TIFF";
  if (startsWith("BM", 2)) return "BMP";
  return "";
}

PicturMatrix::FileFormat PicturMatrix::formatOf(const char* fileName) {
  const std::string extension = extensionOf(fileName);
  const std::string lower = lowered(extension);
  if (lower == "bmp") return FileFormat::kBmp;
  if (lower == "btx") return FileFormat::kBtx;
  if (lower == "png") return FileFormat::kPng;
  if (lower == "jpg" || lower == "jpeg") return FileFormat::kJpeg;
  if (extension.size() < 2) return FileFormat::kNone;
  if (extension[1] == 'm') return FileFormat::kBmp;
  if (extension[1] == 't') return FileFormat::kBtx;
  return FileFormat::kNone;
}

std::string PicturMatrix::checkLengths(uint64_t width, uint64_t height) {
  const std::string shape = std::to_string(width) + " x " + std::to_string(height);
  if (width == 0 || height == 0) return "empty: " + shape + " pixels";
  if (width > kMaxCells || height > kMaxCells || width * height > kMaxCells) {
    return "too large: " + shape + ", the limit is " + std::to_string(kMaxCells) + " pixels";
  }
  return "";
}

bool PicturMatrix::load(const char* fileName, Log& log, std::string* err) {
  return loadFile(fileName, &log, err);
}

namespace {

// Why a picture file cannot be read before its reader looks at it: a name of
// no known format, a file that cannot be opened, a folder, data of another
// format than the name says; "" when none of these holds.
std::string refusalBeforeReading(const char* fileName, PicturMatrix::FileFormat format) {
  std::ifstream in(fileName, std::ios::binary);
  const int openError = errno;
  const bool opened = in.is_open();
  std::string head(12, '\0');
  head.resize(opened ? static_cast<size_t>(in.read(&head[0], 12).gcount()) : 0);
  const std::string data = PicturMatrix::kindOfData(head);
  const std::string named = std::strchr(fileName, '.') ? "." + extensionOf(fileName) : fileName;
  if (format == PicturMatrix::FileFormat::kNone) {
    return "its name ends in none of .bmp, .btx, .png, .jpg and .jpeg";
  }
  if (!opened) return whyNotOpened(fileName, openError);
  if (isFolder(fileName)) return std::string("it cannot be read: ") + std::strerror(EISDIR);
  if (!data.empty() && data != kindOf(format)) return "is " + data + " data but named " + named;
  return "";
}

}  // namespace

bool PicturMatrix::loadFile(const char* fileName, Log* log, std::string* err) {
  // The name is logged with no line end; whatever the reader logs follows on
  // the same line.
  if (log != nullptr) *log << fileName;
  lastExifOrientation = 1;
  const FileFormat format = formatOf(fileName);
  std::string why = refusalBeforeReading(fileName, format);
  if (why.empty()) {
    bool loaded = false;
    switch (format) {
      case FileFormat::kBmp:
        loaded = loadBitmap(fileName, &why, log);
        break;
      case FileFormat::kBtx:
        loaded = load_btx(fileName, &why);
        break;
      case FileFormat::kPng:
        loaded = loadPng(fileName, &why);
        break;
      default:
        loaded = loadJpeg(fileName, &why);
        break;
    }
    if (loaded) return true;
  }
  if (err != nullptr) *err = why;
  return false;
}

namespace evopic {

bool readsAsRgb(const char* fileName) {
  const PicturMatrix::FileFormat format = PicturMatrix::formatOf(fileName);
  return format == PicturMatrix::FileFormat::kPng || format == PicturMatrix::FileFormat::kJpeg;
}

bool loadRgbPicture(const char* fileName, RgbPicture* picture, std::string* err,
                    unsigned* orientation) {
  *picture = RgbPicture();
  if (orientation != nullptr) *orientation = 1;
  const PicturMatrix::FileFormat format = PicturMatrix::formatOf(fileName);
  std::string why = refusalBeforeReading(fileName, format);
  bool loaded = false;
  if (why.empty() && format == PicturMatrix::FileFormat::kPng) {
    loaded = readPngPixels(fileName, picture, &why);
  } else if (why.empty() && format == PicturMatrix::FileFormat::kJpeg) {
    loaded = readJpegPixels(fileName, picture, orientation, &why);
  } else if (why.empty()) {
    why = "only PNG and JPEG pictures are read as pixels";
  }
  if (!loaded && err != nullptr) *err = why;
  return loaded;
}

}  // namespace evopic

bool PicturMatrix::store(const char* fileName) const {
  switch (formatOf(fileName)) {
    case FileFormat::kBmp:
      return saveBitmap(fileName);
    case FileFormat::kBtx:
      return save_btx(fileName);
    case FileFormat::kPng:
      return savePng(fileName);
    case FileFormat::kJpeg:
      return saveJpeg(fileName);
    default:
      return false;
  }
}

bool PicturMatrix::startTrueColor(uint64_t height, uint64_t width, std::string* err) {
  const std::string refusal = checkLengths(width, height);
  if (!refusal.empty()) {
    if (err != nullptr) *err = refusal;
    return false;
  }
  const uint32_t lengths[4] = {static_cast<uint32_t>(height), static_cast<uint32_t>(width), 1, 1};
  if (!reshape(lengths, 3)) {
    if (err != nullptr) *err = "there is not enough memory for its pixels";
    return false;
  }
  numberOfDimensions = 2;
  numberOfComponents = 3;
  colorLimits.assign(3, 256);
  touch();
  forgetDrawnCells();  // every cell is about to be filled
  setBackground(new Color(3));
  return true;
}

std::vector<uint8_t> PicturMatrix::rgbPixels() const {
  const uint32_t height = size[0], width = size[1];
  // Red is component 3, as in a bmp; a picture of other components shows
  // component 1 as grey, scaled from its limit.
  std::vector<uint8_t> rgb(uint64_t{width} * height * 3);
  const bool trueColor = numberOfComponents >= 3;
  const int32_t top =
      colorLimits.empty() || colorLimits[0] < 2 ? 255 : static_cast<int32_t>(colorLimits[0]) - 1;
  uint8_t* to = rgb.data();
  for (uint32_t r = 0; r < height; ++r) {
    for (uint32_t c = 0; c < width; ++c, to += 3) {
      const uint32_t position[4] = {r, c, 0, 0};
      unsigned n;
      const int32_t* values = colorValuesAt(position, &n);
      const auto level = [&](unsigned k) {
        const int64_t v = k < n ? values[k] : 0;
        return static_cast<uint8_t>(std::clamp<int64_t>(trueColor ? v : v * 255 / top, 0, 255));
      };
      to[0] = level(trueColor ? 2 : 0), to[1] = level(trueColor ? 1 : 0), to[2] = level(0);
    }
  }
  return rgb;
}

bool PicturMatrix::takePixels(const evopic::RgbPicture& picture, std::string* err) {
  if (!startTrueColor(picture.height, picture.width, err)) return false;
  for (uint32_t r = 0; r < picture.height; ++r) storeRgbRow(r, picture.at(r, 0), 3);
  return true;
}

void PicturMatrix::storeRgbRow(uint32_t r, const uint8_t* pixels, unsigned channels) {
  const bool grey = channels < 3;
  for (uint32_t c = 0; c < size[1]; ++c, pixels += channels) {
    // Components in the order of a bmp's bytes: blue, green, red.
    const int32_t values[3] = {pixels[grey ? 0 : 2], pixels[grey ? 0 : 1], pixels[0]};
    const uint32_t position[4] = {r, c, 0, 0};
    storeCell(indexOf(position), values, 3);
  }
}
