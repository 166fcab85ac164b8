// evopic-quality: measures how close pictures look to their target and lays
// results out side by side; the tool behind `make quality`.
//   evopic-quality measure TARGET PICTURE [BEST_PROGRAM_FILE]
//     prints one line: rmse, psnr, the flat colour's rmse, their ratio, and
//     the greatness of the last program in BEST_PROGRAM_FILE (- without one)
//   evopic-quality sheet OUT.png COLUMNS [--scale N] PICTURE...
//     writes a contact sheet: the pictures in rows of COLUMNS, each scaled up
//     to about 200 pixels across (N times with --scale); a missing picture
//     leaves its place grey
//   evopic-quality starters TARGET SEEDING_FILE [OUT]
//     draws every program of the seeding file as a run scores it before any
//     breeding and prints the measure line of the closest (lowest RMSE), with
//     the number of programs drawn and the line of the closest; writes the
//     closest's picture to OUT when given
//   evopic-quality enlarge ORIGINAL PICTURE OUT
//     writes PICTURE (a run's best on a smaller copy of ORIGINAL) brought to
//     ORIGINAL's size as evopic --target does, and prints its measure line
//     against ORIGINAL
//   evopic-quality jpeg TARGET PICTURE
//     prints the picture's RMSE and the byte size and quality of the smallest
//     JPEG of the target that comes as close, or "none" when even quality 100
//     does not
//   evopic-quality fit PICTURE LONG_SIDE OUT.png
//     writes PICTURE brought down so that its longer side is LONG_SIDE, as
//     the front door brings a target down to its working size; a picture no
//     larger is written as it is
// Exit status: 0 done, 1 an input could not be read or the output written,
// 2 usage error.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/exit_status.h"
#include "picture/PicturMatrix.h"
#include "picture/exif.h"
#include "picture/jpeg_codec.h"
#include "picture/named_file.h"
#include "picture/quality.h"
#include "picture/resample.h"
#include "picture/rgb_picture.h"
#include "program/Program.h"
#include "program/large_stack.h"
#include "run/scorer.h"
#include "tools/report/report.h"

namespace {

using evopic::kExitFailed;
using evopic::kExitNormal;
using evopic::kExitUsage;

constexpr const char* kUsage =
    "usage: evopic-quality measure TARGET PICTURE [BEST_PROGRAM_FILE]\n"
    "       evopic-quality sheet OUT.png COLUMNS [--scale N] PICTURE...\n"
    "       evopic-quality starters TARGET SEEDING_FILE [OUT]\n"
    "       evopic-quality enlarge ORIGINAL PICTURE OUT\n"
    "       evopic-quality jpeg TARGET PICTURE\n"
    "       evopic-quality fit PICTURE LONG_SIDE OUT.png\n";

constexpr const char* kHelp =
    "Measures how close pictures look to their target, and lays pictures out side by side.\n"
    "\n"
    "Commands:\n"
    "  measure TARGET PICTURE [BEST_PROGRAM_FILE]\n"
    "                      print rmse, psnr, the flat colour's rmse, their ratio and the\n"
    "                      greatness of the last program in BEST_PROGRAM_FILE (- without one)\n"
    "  sheet OUT.png COLUMNS [--scale N] PICTURE...\n"
    "                      write the pictures in rows of COLUMNS as one PNG, each scaled up\n"
    "                      to about 200 pixels across, or N times (1 to 8) with --scale; a\n"
    "                      picture that cannot be read leaves its place grey\n"
    "  starters TARGET SEEDING_FILE [OUT]\n"
    "                      draw each program of the seeding file on an empty canvas, as a\n"
    "                      run scores its starters before any breeding, and print the\n"
    "                      measure line of the closest (lowest RMSE): rmse, psnr, flat,\n"
    "                      ratio, then the programs drawn and the line of the closest;\n"
    "                      a program the run would refuse (too costly to draw) is skipped;\n"
    "                      OUT gets the closest one's picture\n"
    "  enlarge ORIGINAL PICTURE OUT\n"
    "                      write PICTURE (a best of a run on a smaller copy of ORIGINAL)\n"
    "                      at ORIGINAL's size, smoothly enlarged as evopic --target draws\n"
    "                      best-full.png, and print its measure line against ORIGINAL\n"
    "  jpeg TARGET PICTURE\n"
    "                      print the picture's RMSE, then the byte size, quality and RMSE\n"
    "                      of the smallest JPEG of the target (libjpeg's quality searched\n"
    "                      from 1 to 100) whose RMSE is at most the picture's; \"jpeg none\"\n"
    "                      with quality 100's RMSE when no JPEG comes that close\n"
    "  fit PICTURE LONG_SIDE OUT.png\n"
    "                      write PICTURE (PNG or JPEG) brought down so that its longer side\n"
    "                      is LONG_SIDE pixels, as evopic --target brings a target down to\n"
    "                      its working size, and print its new width and height\n"
    "Options:\n"
    "  -h, --help          print this help\n"
    "  --version           print the version\n"
    "\n"
    "Example: evopic-quality measure target.bmp best.bmp best.txt\n";

// Loads a picture without a word on standard output, which is the tool's own.
bool loadQuietly(const std::string& path, PicturMatrix* picture) {
  return picture->load(path.c_str()) && picture->getNumberOfCells() > 0;
}

// Loads the picture what (say "the target picture") from path, or says on
// standard error that it cannot.
bool loadOrSay(const char* path, const char* what, PicturMatrix* picture) {
  if (loadQuietly(path, picture)) return true;
  std::cerr << "evopic-quality: cannot read " << what << ' ' << path << '\n';
  return false;
}

int measure(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::cerr << kUsage;
    return kExitUsage;
  }
  PicturMatrix target, picture;
  if (!loadOrSay(argv[2], "the target picture", &target)) return kExitFailed;
  const std::string upright =
      evopic::orientationNote(std::string("the target ") + argv[2], target.exifOrientation());
  if (!upright.empty()) std::cerr << "evopic-quality: " << upright << '\n';
  if (!loadOrSay(argv[3], "the picture", &picture)) return kExitFailed;
  std::string greatness = "-";
  std::string content, reason;
  if (argc == 5 && !evopic::readWholeFile(argv[4], &content, &reason)) {
    // The measure of the picture stands without it.
    std::cerr << "evopic-quality: note: cannot read the best-program file " << argv[4] << ": "
              << reason << "; its greatness is shown as -\n";
  }
  std::vector<BestLine> lines = parseBestLines(content, nullptr);
  if (!lines.empty()) greatness = lines.back().greatness;
  PictureQuality q = measureQuality(target, picture);
  char line[160];
  std::snprintf(line, sizeof line, "rmse %.2f psnr %.2f flat %.2f ratio %.3f greatness %s", q.rmse,
                q.psnr, q.flatRmse, q.flatRatio, greatness.c_str());
  std::cout << line << '\n';
  return kExitNormal;
}

int sheet(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << kUsage;
    return kExitUsage;
  }
  const std::string out = argv[2];
  unsigned columns = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10));
  if (columns == 0) {
    std::cerr << "evopic-quality: COLUMNS must be a positive number\n";
    return kExitUsage;
  }
  // Pixels drawn as blocks of scale x scale, so that a best's box edges
  // and single points show as they are; 0 picks the scale itself.
  unsigned chosen = 0;
  int first = 4;
  if (std::string(argv[4]) == "--scale") {
    chosen = argc > 6 ? static_cast<unsigned>(std::strtoul(argv[5], nullptr, 10)) : 0;
    if (chosen == 0 || chosen > 8) {
      std::cerr << "evopic-quality: --scale takes a whole number from 1 to 8, then the pictures\n";
      return kExitUsage;
    }
    first = 6;
  }
  std::vector<RgbImage> images;
  unsigned width = 1, height = 1;
  for (int i = first; i < argc; ++i) {
    PicturMatrix picture;
    RgbImage image;
    if (loadQuietly(argv[i], &picture)) image = toRgb(picture);
    width = std::max(width, image.width);
    height = std::max(height, image.height);
    images.push_back(image);
  }
  const unsigned scale = chosen != 0 ? chosen : std::clamp(200u / width, 1u, 8u), gap = 6;
  const unsigned cellW = width * scale, cellH = height * scale;
  const unsigned rows = static_cast<unsigned>((images.size() + columns - 1) / columns);
  RgbImage page;
  page.width = columns * cellW + (columns + 1) * gap;
  page.height = rows * cellH + (rows + 1) * gap;
  page.pixels.assign(uint64_t{page.width} * page.height * 3, 255);
  for (size_t k = 0; k < images.size(); ++k) {
    unsigned x0 = gap + static_cast<unsigned>(k % columns) * (cellW + gap);
    unsigned y0 = gap + static_cast<unsigned>(k / columns) * (cellH + gap);
    RgbImage big = scaleUp(images[k], scale);
    for (unsigned y = 0; y < cellH; ++y) {
      for (unsigned x = 0; x < cellW; ++x) {
        uint8_t* to = &page.pixels[(uint64_t{y0 + y} * page.width + x0 + x) * 3];
        if (y < big.height && x < big.width) {
          std::copy_n(&big.pixels[(uint64_t{y} * big.width + x) * 3], 3, to);
        } else {
          std::fill_n(to, 3, 200);
        }
      }
    }
  }
  std::vector<uint8_t> png = encodePng(page);
  if (png.empty()) {
    std::cerr << "evopic-quality: cannot encode " << out << '\n';
    return kExitFailed;
  }
  if (!evopic::writeNamedFile(out, std::string(png.begin(), png.end()))) {
    std::cerr << "evopic-quality: cannot write " << out << ": " << std::strerror(errno) << '\n';
    return kExitFailed;
  }
  return kExitNormal;
}

// The programs of a seeding file, one a line as evopic-seed writes them, each
// drawn on an empty canvas of the target's shape as the run draws a program
// it scores; prints the closest.
int starters(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::cerr << kUsage;
    return kExitUsage;
  }
  PicturMatrix target;
  if (!loadOrSay(argv[2], "the target picture", &target)) return kExitFailed;
  std::string content, reason;
  if (!evopic::readWholeFile(argv[3], &content, &reason)) {
    std::cerr << "evopic-quality: cannot read the seeding file " << argv[3] << ": " << reason
              << '\n';
    return kExitFailed;
  }
  const uint32_t limit =
      timeLimitOf(target.getLength(0), target.getLength(1), target.getLength(2), kRunTimeFactor);
  std::istringstream lines(content);
  std::string line;
  unsigned number = 0, drawn = 0, closest = 0;
  double closestRmse = 0;
  // The closest's drawing, kept for OUT.
  std::unique_ptr<PicturMatrix> closestCanvas;
  while (std::getline(lines, line)) {
    ++number;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::istringstream in(line);
    evopic::Program program;
    if (!program.restore(in)) {
      std::cerr << "evopic-quality: note: line " << number << " of " << argv[3]
                << " is not a program; skipped\n";
      continue;
    }
    if (program.getTimeNeed(limit) > limit) {
      std::cerr << "evopic-quality: note: the program on line " << number << " of " << argv[3]
                << " costs more to draw than a run allows; skipped\n";
      continue;
    }
    auto canvas = std::make_unique<PicturMatrix>(target, false);
    program.makeMatrix(canvas.get());
    const double rmse = rmseOf(target, *canvas);
    ++drawn;
    if (closest == 0 || rmse < closestRmse) {
      closest = number;
      closestRmse = rmse;
      if (argc == 5) closestCanvas = std::move(canvas);
    }
  }
  if (drawn == 0) {
    std::cerr << "evopic-quality: no program of " << argv[3] << " could be drawn\n";
    return kExitFailed;
  }
  if (argc == 5 && !closestCanvas->store(argv[4])) {
    std::cerr << "evopic-quality: cannot write " << argv[4] << ": " << std::strerror(errno) << '\n';
    return kExitFailed;
  }
  const PictureQuality q = qualityOf(closestRmse, flatColourRmse(target));
  char text[200];
  std::snprintf(text, sizeof text, "rmse %.2f psnr %.2f flat %.2f ratio %.3f programs %u line %u",
                q.rmse, q.psnr, q.flatRmse, q.flatRatio, drawn, closest);
  std::cout << text << '\n';
  return kExitNormal;
}

// A run's best on a smaller copy of the original, at the original's size.
int enlarge(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << kUsage;
    return kExitUsage;
  }
  PicturMatrix original, picture;
  if (!loadOrSay(argv[2], "the original picture", &original)) return kExitFailed;
  if (!loadOrSay(argv[3], "the picture", &picture)) return kExitFailed;
  const std::unique_ptr<PicturMatrix> full =
      evopic::resampled(picture, original.getLength(0), original.getLength(1));
  if (!full) {
    std::cerr << "evopic-quality: cannot enlarge " << argv[3] << " (a picture of rows and "
              << "columns only)\n";
    return kExitFailed;
  }
  if (!full->store(argv[4])) {
    std::cerr << "evopic-quality: cannot write " << argv[4] << ": " << std::strerror(errno) << '\n';
    return kExitFailed;
  }
  const PictureQuality q = measureQuality(original, *full);
  char line[160];
  std::snprintf(line, sizeof line, "rmse %.2f psnr %.2f flat %.2f ratio %.3f", q.rmse, q.psnr,
                q.flatRmse, q.flatRatio);
  std::cout << line << '\n';
  return kExitNormal;
}

// The RMSE of the target's JPEG at quality against the target's levels
// (rgb); negative when libjpeg failed. *bytes gets the JPEG's size.
double jpegRmse(const RgbImage& rgb, int quality, size_t* bytes) {
  std::string encoded;
  std::vector<uint8_t> decoded;
  uint32_t width = 0, height = 0;
  if (!evopic::encodeJpeg(rgb.pixels.data(), rgb.width, rgb.height, quality, &encoded) ||
      !evopic::decodeJpeg(encoded, &decoded, &width, &height) || width != rgb.width ||
      height != rgb.height) {
    return -1;
  }
  *bytes = encoded.size();
  return rmseOfLevels(rgb.pixels.data(), decoded.data(), decoded.size());
}

// The smallest JPEG of the target that comes as close as the picture: the
// lowest quality whose RMSE is at most the picture's, found by halving the
// range 1..100, as the RMSE falls with the quality.
int jpeg(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << kUsage;
    return kExitUsage;
  }
  if (!evopic::haveJpeg()) {
    std::cerr << "evopic-quality: this evopic was built without libjpeg and writes no JPEG\n";
    return kExitFailed;
  }
  PicturMatrix target, picture;
  if (!loadOrSay(argv[2], "the target picture", &target)) return kExitFailed;
  if (!loadOrSay(argv[3], "the picture", &picture)) return kExitFailed;
  const double rmse = rmseOf(target, picture);
  const RgbImage rgb = toRgb(target);
  size_t bytes = 0;
  const double best = jpegRmse(rgb, 100, &bytes);
  if (best < 0) {
    std::cerr << "evopic-quality: libjpeg cannot encode the target " << argv[2] << '\n';
    return kExitFailed;
  }
  char text[200];
  if (best > rmse) {
    std::snprintf(text, sizeof text, "rmse %.2f jpeg none quality 100 jpeg-rmse %.2f", rmse, best);
    std::cout << text << '\n';
    return kExitNormal;
  }
  int low = 1, high = 100;  // high reaches the picture's RMSE
  size_t highBytes = bytes;
  double highRmse = best;
  while (low < high) {
    const int middle = (low + high) / 2;
    size_t middleBytes = 0;
    const double middleRmse = jpegRmse(rgb, middle, &middleBytes);
    if (middleRmse >= 0 && middleRmse <= rmse) {
      high = middle;
      highBytes = middleBytes;
      highRmse = middleRmse;
    } else {
      low = middle + 1;
    }
  }
  std::snprintf(text, sizeof text, "rmse %.2f jpeg %zu quality %d jpeg-rmse %.2f", rmse, highBytes,
                high, highRmse);
  std::cout << text << '\n';
  return kExitNormal;
}

// A copy of a photograph at the size a run works at. The pixels are read and
// brought down as 8-bit pixels, as the front door does, so a picture of
// tens of megapixels needs little more room than its own pixels.
int fit(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << kUsage;
    return kExitUsage;
  }
  char* end = nullptr;
  errno = 0;
  const unsigned long longSide = std::strtoul(argv[3], &end, 10);
  if (end == argv[3] || *end != '\0' || errno != 0 || longSide == 0 || longSide > 1u << 16) {
    std::cerr << "evopic-quality: LONG_SIDE must be a number of pixels from 1 to 65536, not "
              << argv[3] << '\n';
    return kExitUsage;
  }
  evopic::RgbPicture picture;
  std::string why;
  if (!evopic::readsAsRgb(argv[2]) || !evopic::loadRgbPicture(argv[2], &picture, &why)) {
    std::cerr << "evopic-quality: cannot read the picture " << argv[2]
              << (why.empty() ? std::string(" (fit reads PNG and JPEG files)") : ": " + why)
              << '\n';
    return kExitFailed;
  }
  const evopic::PictureLengths lengths =
      evopic::fitWithin(picture.height, picture.width, static_cast<uint32_t>(longSide));
  evopic::RgbPicture copy;
  if (!evopic::resampled(picture, lengths.height, lengths.width, &copy)) {
    std::cerr << "evopic-quality: cannot bring " << argv[2] << " down\n";
    return kExitFailed;
  }
  if (!evopic::storePng(argv[4], copy)) {
    std::cerr << "evopic-quality: cannot write " << argv[4] << ": " << std::strerror(errno) << '\n';
    return kExitFailed;
  }
  std::cout << copy.width << ' ' << copy.height << '\n';
  return kExitNormal;
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "measure") return measure(argc, argv);
  if (command == "sheet") return sheet(argc, argv);
  if (command == "starters") {
    return evopic::runForDeepPrograms([&]() { return starters(argc, argv); });
  }
  if (command == "jpeg") return jpeg(argc, argv);
  if (command == "enlarge") return enlarge(argc, argv);
  if (command == "fit") return fit(argc, argv);
  if (command == "--help" || command == "-h") {
    std::cout << kUsage << '\n' << kHelp;
    return kExitNormal;
  }
  if (command == "--version") {
    std::cout << "evopic-quality " << EVOPIC_VERSION << '\n';
    return kExitNormal;
  }
  std::cerr << kUsage;
  return kExitUsage;
}
