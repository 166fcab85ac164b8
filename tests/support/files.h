// Files for tests and benchmarks: a scratch directory that removes itself,
// whole-file reads and writes, and a writer of 24-bit bmp pictures.
// Header-only; depends on the standard library alone.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace evopic::testsupport {

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh directory named TAG_XXXXXX under base (by default the system's
// temporary directory, $TMPDIR when set), removed with everything in it when
// the object is destroyed.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& tag,
                      const std::string& base = std::filesystem::temp_directory_path().string()) {
    std::string pattern = (std::filesystem::path(base) / (tag + "_XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    path_ = mkdtemp(buffer.data());
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  void write(const std::string& name, const std::string& content) const {
    writeFile(file(name), content);
  }
  std::string read(const std::string& name) const { return readFile(file(name)); }
  bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

 private:
  std::string path_;
};

// The three bytes of a 24-bit pixel, as colour components 1 to 3.
struct Pixel {
  uint8_t c1, c2, c3;
};

// Writes an uncompressed, bottom-up 24-bit bmp; pixels[row * width + column],
// row 0 the top row of the picture.
inline void writeBmp24(const std::string& path, uint32_t height, uint32_t width,
                       const std::vector<Pixel>& pixels) {
  const uint32_t rowBytes = (3 * width + 3) / 4 * 4;
  std::string bytes = "BM";
  const auto put = [&bytes](uint32_t value, int n) {
    for (int i = 0; i < n; ++i, value >>= 8) bytes.push_back(static_cast<char>(value & 0xff));
  };
  put(54 + rowBytes * height, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(width, 4);
  put(height, 4);
  put(1, 2);
  put(24, 2);
  put(0, 4);
  put(rowBytes * height, 4);
  for (int i = 0; i < 4; ++i) put(0, 4);
  for (uint32_t row = height; row-- > 0;) {
    for (uint32_t column = 0; column < width; ++column) {
      const Pixel& p = pixels[row * width + column];
      bytes += {static_cast<char>(p.c1), static_cast<char>(p.c2), static_cast<char>(p.c3)};
    }
    bytes.append(rowBytes - 3 * width, '\0');
  }
  writeFile(path, bytes);
}

// The small target of the run and islands tests: 6 x 8 pixels of graded
// colours.
inline void writeGradedTarget(const std::string& path) {
  std::vector<Pixel> pixels;
  for (uint8_t k = 0; k < 48; ++k) {
    pixels.push_back({static_cast<uint8_t>(5 * k), static_cast<uint8_t>(200 - 3 * k), 90});
  }
  writeBmp24(path, 6, 8, pixels);
}

}  // namespace evopic::testsupport
