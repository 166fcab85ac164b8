/*
 * Turns the recorded best programs of a picture evolution into output: a self-contained HTML page,
 * CSV rows, a share of frames for each best, and seed text. The bests come either from a text log
 * or from a history file, and both readers fill the same BestLine rows. Each program is redrawn
 * through a Scorer, and its canvas becomes an RGB image that can be resized, encoded as PNG and
 * embedded as base64. ReportPage takes the entries one at a time, in row order, and keeps their
 * HTML in a temporary file. Its write then puts the head and plots first and the entries after
 * them in reverse order.
 */
#include "tools/report/report.h"

#include <png.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>

#include "program/Program.h"
#include "run/best_line.h"
#include "run/history_file.h"
#include "vector/Color.h"

std::vector<BestLine> parseBestLines(const std::string& content, std::vector<unsigned>* skipped) {
  std::istringstream in(content);
  return parseBestLines(in, skipped);
}

// Line numbers count every physical row, blank and unreadable ones included, so they match what an
// editor shows. A row that does not parse is reported in skipped, if that is given, and has no
// influence on the run numbering.
std::vector<BestLine> parseBestLines(std::istream& in, std::vector<unsigned>* skipped) {
  std::vector<BestLine> lines;
  std::string row;
  unsigned number = 0;
  double lastIdent = -1, lastGoodness = 0;
  unsigned run = 0;
  while (std::getline(in, row)) {
    ++number;
    // getline leaves the carriage return of a file with Windows line ends, and it would otherwise
    // end up in the last field of the row.
    if (!row.empty() && row.back() == '\r') row.pop_back();
    if (row.find_first_not_of(" \t") == std::string::npos) continue;
    BestProgramLine fields;
    if (!parseBestLine(row, &fields)) {
      if (skipped) skipped->push_back(number);
      continue;
    }
    BestLine line;
    line.lineNumber = number;
    line.text = fields.text;
    line.goodness = fields.goodness;
    line.distance = fields.distance;
    line.timeNeed = fields.timeNeed;
    line.greatness = fields.greatness;
    line.ident = fields.ident;
    // The text of each number is kept for display and comparison, while the parsed value serves
    // sorting and plotting. strtod also accepts "inf", which is why svgPlot has to cope with
    // values that are not finite.
    line.goodnessValue = std::strtod(line.goodness.c_str(), nullptr);
    line.distanceValue = std::strtod(line.distance.c_str(), nullptr);
    line.identValue = std::strtod(line.ident.c_str(), nullptr);
    line.greatnessValue = std::strtod(line.greatness.c_str(), nullptr);
    // Within one run the identifier rises and the best goodness never falls
    // (two bests can print alike with six digits).
    if (!lines.empty() && (line.identValue <= lastIdent || line.goodnessValue < lastGoodness)) {
      // Either sign alone starts a new run. With identifiers 5, 9, 3 the rows get runs 0, 0, 1,
      // and the third row then becomes the one later rows are compared with. Run numbers therefore
      // never fall, and the last row holds the highest.
      ++run;
    }
    line.run = run;
    lastIdent = line.identValue;
    lastGoodness = line.goodnessValue;
    lines.push_back(line);
  }
  return lines;
}

// Replaces the contents of lines once the file is open. The program text of the entries is not
// filled in here, only hasProgram. The result is false for a failed read and also for a file
// without entries; in the first case the rows read so far stay in lines.
bool readHistoryLines(const std::string& path, std::vector<BestLine>* lines, std::string* error) {
  evopic::HistoryReader reader;
  if (!reader.open(path, error)) return false;
  evopic::HistoryEntry entry;
  lines->clear();
  while (reader.next(&entry, error, false)) {
    BestLine line;
    // The first entry gets number 2, the second 3, and so on.
    line.lineNumber = static_cast<unsigned>(lines->size() + 2);
    std::ostringstream goodness;
    goodness << entry.goodness;  // six digits, as the run's log prints it
    line.goodness = goodness.str();
    // entryHtml compares this text with std::to_string of the distance found on redrawing, so both
    // must be formatted the same way or an unchanged picture would get a warning.
    line.distance = std::to_string(entry.distance);
    line.timeNeed = std::to_string(entry.timeNeed);
    line.greatness = std::to_string(entry.greatness);
    line.ident = std::to_string(entry.ident);
    line.goodnessValue = entry.goodness;
    line.distanceValue = static_cast<double>(entry.distance);
    line.identValue = entry.ident;
    line.greatnessValue = entry.greatness;
    line.rmseValue = entry.rmse;
    line.secondsValue = entry.seconds;
    line.hasProgram = entry.hasProgram;
    lines->push_back(std::move(line));
  }
  // The end of the file and a failed read both end the loop, and only the text in error tells them
  // apart.
  if (!error->empty()) return false;
  if (lines->empty()) *error = path + " holds no entry yet";
  return !lines->empty();
}

// The names must stay in the order in which writeHistoryCsv appends its fields. The island column
// belongs with calls that pass an island number of 0 or more.
std::string csvHeader(bool islands) {
  return std::string(islands ? "island," : "") +
         "seconds,individuals,goodness,distance,rmse,ratio_to_flat,greatness,time_need\n";
}

namespace {

// The shortest text that reads back as value.
std::string shortest(double value) {
  char text[64];
  // to_chars writes no terminating zero, so the string is built from the two ends. The shortest
  // form of a double takes far fewer than 64 characters, and it does not depend on the locale.
  const auto end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

}  // namespace

// Appends rows only; the header comes from csvHeader, so several islands can share one stream. A
// negative island leaves out the island column. Success needs both a clean end of the history and
// a stream that is still good.
bool writeHistoryCsv(const std::string& path, double flatRmse, int island, std::ostream& out,
                     std::string* error) {
  evopic::HistoryReader reader;
  if (!reader.open(path, error)) return false;
  evopic::HistoryEntry entry;
  std::string row;
  while (reader.next(&entry, error, false)) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", entry.seconds);
    row.clear();
    if (island >= 0) row += std::to_string(island) + ",";
    row += seconds;
    row += "," + std::to_string(entry.ident) + "," + shortest(entry.goodness) + "," +
           std::to_string(entry.distance) + ",";
    // An RMSE of "-" (not drawn) leaves its fields empty.
    if (entry.rmse >= 0) {
      char rmse[64];
      std::snprintf(rmse, sizeof rmse, "%.4f,", entry.rmse);
      row += rmse;
      // The RMSE above already ended with its comma. Without a positive flat RMSE there is nothing
      // to divide by, so the ratio stays empty but its column remains, as in "12.3456,,".
      if (flatRmse > 0) {
        std::snprintf(rmse, sizeof rmse, "%.4f", entry.rmse / flatRmse);
        row += rmse;
      }
    } else {
      // This comma closes the empty RMSE field, and the one that starts the next append closes the
      // empty ratio. The row thus reads "distance,,,greatness" and keeps its number of columns.
      row += ",";
    }
    row += "," + std::to_string(entry.greatness) + "," + std::to_string(entry.timeNeed) + "\n";
    out << row;
  }
  return error->empty() && static_cast<bool>(out);
}

// Spreads the slots evenly over the axis and counts how many fall to each line, so the counts add
// up to slots unless lines is empty. The first slot shows the first line and the last slot the
// last line; a line whose stretch of the axis is short may get none. With a single slot only the
// last line is shown.
std::vector<unsigned> frameSlots(const std::vector<BestLine>& lines, size_t slots, FrameAxis axis) {
  std::vector<unsigned> counts(lines.size(), 0);
  if (lines.empty()) return counts;
  // A line whose RMSE is unknown (it was not drawn) stands where the line
  // before it stands; without any RMSE the frames go by time.
  const auto known = std::find_if(lines.begin(), lines.end(),
                                  [](const BestLine& line) { return line.rmseValue >= 0; });
  // From here on the RMSE axis implies that known points to a real line, which the dereference
  // below relies on.
  if (known == lines.end()) axis = FrameAxis::kTime;
  // Each line's place on the axis, never falling from line to line: its
  // time, or the RMSE it has gained.
  std::vector<double> at(lines.size());
  // RMSE is negated so that progress rises like time does. Lines ahead of the first known RMSE
  // start at that first known value.
  double value = axis == FrameAxis::kRmse ? -known->rmseValue : 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    const BestLine& line = lines[k];
    if (axis == FrameAxis::kTime) {
      // A line without a recorded time is placed by its identifier instead, as for rows read from
      // a log that has no seconds.
      value = line.secondsValue >= 0 ? line.secondsValue : line.identValue;
    } else if (line.rmseValue >= 0) {
      value = -line.rmseValue;
    }
    // The search below only moves forward and needs places that never fall. A line whose RMSE is
    // worse than an earlier one therefore shares the place of the line before it.
    at[k] = k == 0 ? value : std::max(at[k - 1], value);
  }
  const double from = at.front(), to = at.back();
  size_t k = 0;
  // On the time axis a slot shows the best that was current at that moment: times 0, 2, 10 and six
  // slots give points 0, 2, 4, 6, 8, 10 and counts 1, 4, 1. On the RMSE axis it shows the first
  // line that has reached the point: RMSE 100, 60, 50 gives points -100, -90, -80, -70, -60, -50
  // and again counts 1, 4, 1.
  for (size_t j = 0; j < slots; ++j) {
    const double point =
        from + (to - from) * static_cast<double>(j) / static_cast<double>(slots - 1);
    // Setting the last slot directly keeps rounding in point from missing the final line. It also
    // covers a single slot, where point is 0/0 and must not be used.
    if (j + 1 == slots) {
      k = lines.size() - 1;
    } else if (j > 0 && axis == FrameAxis::kTime) {
      while (k + 1 < lines.size() && at[k + 1] <= point) ++k;
    } else if (j > 0) {
      while (k + 1 < lines.size() && at[k] < point) ++k;
    }
    ++counts[k];
  }
  return counts;
}

RgbImage toRgb(const PicturMatrix& picture) {
  RgbImage image;
  toRgb(picture, &image);
  return image;
}

// Writes into an existing image so that repeated calls can reuse its pixel buffer. With three or
// more components the bytes are taken in the order 3, 2, 1; with fewer, the first component fills
// all three bytes and gives a grey.
void toRgb(const PicturMatrix& picture, RgbImage* target) {
  RgbImage& image = *target;
  image.height = picture.getLength(0);
  image.width = picture.getLength(1);
  // The product is widened to 64 bits before multiplying, since 32 bits could overflow for a large
  // picture.
  image.pixels.resize(uint64_t{image.width} * image.height * 3);
  const unsigned components = picture.getNumberOfComponents();
  // The limit of component k (from 1), read once for the three shown.
  unsigned limits[4] = {256, 256, 256, 256};
  for (unsigned k = 1; k <= 3 && k <= components; ++k) limits[k] = picture.getColorLimit(k - 1);
  // Component k (from 1) of a cell's values as a 0..255 level.
  auto level = [&](const int32_t* values, unsigned n, unsigned k) -> uint8_t {
    // A cell may hold fewer values than the component asked for, and a missing one counts as 0.
    long value = k <= n ? values[k - 1] : 0;
    const unsigned limit = limits[k];
    // Stretches 0..limit-1 to 0..255: with a limit of 32, level 31 becomes 31 * 255 / 31 = 255 and
    // level 16 becomes 131. A limit of 256 needs no change, and a limit of 1 or less would divide
    // by zero or less.
    if (limit > 1 && limit != 256) value = value * 255 / static_cast<long>(limit - 1);
    return static_cast<uint8_t>(std::clamp(value, 0L, 255L));
  };
  // Cells lie with the last two dimensions innermost, so stepping by their product visits one cell
  // per row and column, the one at position 0 in both.
  const uint64_t slice = uint64_t{picture.getLength(2)} * picture.getLength(3);
  uint8_t* out = image.pixels.data();
  uint64_t index = 0;  // the flat index of (row, column, 0, 0)
  for (uint32_t row = 0; row < image.height; ++row) {
    for (uint32_t column = 0; column < image.width; ++column, index += slice) {
      unsigned n = 0;
      const int32_t* values = picture.colorValuesAtIndex(index, &n);
      if (components >= 3) {
        *out++ = level(values, n, 3);
        *out++ = level(values, n, 2);
        *out++ = level(values, n, 1);
      } else {
        out = std::fill_n(out, 3, level(values, n, 1));
      }
    }
  }
}

// Repeats each pixel factor times in both directions without blending, so edges stay sharp. A
// factor of 0 or 1 returns a plain copy.
RgbImage scaleUp(const RgbImage& image, unsigned factor) {
  if (factor <= 1) return image;
  RgbImage big;
  big.width = image.width * factor;
  big.height = image.height * factor;
  big.pixels.reserve(uint64_t{big.width} * big.height * 3);
  for (unsigned row = 0; row < big.height; ++row) {
    const uint8_t* source = &image.pixels[uint64_t{row / factor} * image.width * 3];
    for (unsigned column = 0; column < big.width; ++column) {
      const uint8_t* pixel = source + uint64_t{column / factor} * 3;
      big.pixels.insert(big.pixels.end(), pixel, pixel + 3);
    }
  }
  return big;
}

namespace {

// The source range [*from, *to) that output index i of out covers in a
// length of in: at least one source index.
void sourceRange(unsigned i, unsigned out, unsigned in, unsigned* from, unsigned* to) {
  *from = static_cast<unsigned>(uint64_t{i} * in / out);
  *to = std::max(*from + 1, static_cast<unsigned>(uint64_t{i + 1} * in / out));
}

}  // namespace

// Each output pixel is the mean of the source rectangle that sourceRange assigns to it, so
// shrinking averages and enlarging repeats pixels. The proportions are not kept unless the caller
// passes matching lengths.
RgbImage resizeImage(const RgbImage& image, unsigned width, unsigned height) {
  RgbImage out;
  out.width = width;
  out.height = height;
  out.pixels.resize(uint64_t{width} * height * 3);
  uint8_t* to = out.pixels.data();
  for (unsigned row = 0; row < height; ++row) {
    unsigned rowFrom, rowTo;
    sourceRange(row, height, image.height, &rowFrom, &rowTo);
    for (unsigned column = 0; column < width; ++column) {
      unsigned columnFrom, columnTo;
      sourceRange(column, width, image.width, &columnFrom, &columnTo);
      uint64_t sum[3] = {0, 0, 0};
      for (unsigned y = rowFrom; y < rowTo; ++y) {
        const uint8_t* from = &image.pixels[(uint64_t{y} * image.width + columnFrom) * 3];
        for (unsigned x = columnFrom; x < columnTo; ++x, from += 3) {
          for (int c = 0; c < 3; ++c) sum[c] += from[c];
        }
      }
      const uint64_t count = uint64_t{rowTo - rowFrom} * (columnTo - columnFrom);
      // Adding half the count rounds to the nearest level: a sum of 10 over 4 pixels gives (10 +
      // 2) / 4 = 3. The count is at least 1 because sourceRange never returns an empty range.
      for (int c = 0; c < 3; ++c) *to++ = static_cast<uint8_t>((sum[c] + count / 2) / count);
    }
  }
  return out;
}

double displayFactor(unsigned width, unsigned height, double scale, unsigned maxWidth) {
  double factor = scale;
  // Written as a negation so that NaN, like zero and negative scales, selects the automatic
  // factor. That is a whole number from 1 to 16 that brings the longer side to about 300: 20 x 30
  // gets 10, 10 x 10 is held at 16, and 1000 x 500 stays at 1.
  if (!(factor > 0)) {
    unsigned longer = std::max({width, height, 1u});
    factor = std::clamp(300u / longer, 1u, 16u);
  }
  // The width limit also overrides a scale that was asked for, and may bring the factor below 1. A
  // width of 0 never exceeds the limit, so the division is not reached with it.
  if (maxWidth > 0 && width * factor > maxWidth) factor = static_cast<double>(maxWidth) / width;
  return factor;
}

unsigned scaledLength(unsigned length, double factor) {
  // A strong reduction would round to 0, and a picture without a side cannot be encoded.
  return std::max(1u, static_cast<unsigned>(std::lround(length * factor)));
}

std::vector<bool> shownAtFirst(size_t count) {
  std::vector<bool> shown(count, count <= kShownAtOnce);
  if (count <= kShownAtOnce) return shown;
  const size_t last = 10;
  // This is (count - last) / (kShownAtOnce - last) rounded up, which keeps the selection within
  // kShownAtOnce. Were that limit 50, then 210 lines would give step (200 + 39) / 40 = 5, so 40
  // spaced lines plus the last ten. The limit must stay above last, or the divisor is no longer
  // positive.
  const size_t step = (count - last + kShownAtOnce - last - 1) / (kShownAtOnce - last);
  for (size_t k = 0; k < count; ++k) shown[k] = k % step == 0 || k + last >= count;
  return shown;
}

// An empty result stands for failure as well as for a picture without area; imgTag turns it into a
// "(no picture)" note. Rows are passed with stride 0, which tells libpng that they follow each
// other without padding.
std::vector<uint8_t> encodePng(const RgbImage& image) {
  if (image.width == 0 || image.height == 0) return {};
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // The first call measures, the second writes.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr)) {
    return {};
  }
  std::vector<uint8_t> bytes(size);
  if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr)) {
    return {};
  }
  bytes.resize(size);
  return bytes;
}

std::string base64(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Three bytes form 24 bits, read as four groups of six from the top. Missing bytes count as
    // zero bits and their digits become "=": the single byte 0x4D gives the groups 19 and 16 and
    // so "TQ==".
    uint32_t chunk = uint32_t{bytes[i]} << 16;
    if (i + 1 < bytes.size()) chunk |= uint32_t{bytes[i + 1]} << 8;
    if (i + 2 < bytes.size()) chunk |= bytes[i + 2];
    out += kDigits[chunk >> 18 & 63];
    out += kDigits[chunk >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[chunk >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[chunk & 63] : '=';
  }
  return out;
}

// Prepares what is the same for every redraw of one target. The RGB copy is made only if its bytes
// can stand for the target's values; otherwise shown stays empty, which is the sign redraw goes
// by.
RedrawTarget redrawTarget(const PicturMatrix& target) {
  RedrawTarget measure;
  measure.flatRmse = flatColourRmse(target);
  const bool flat = target.getLength(2) == 1 && target.getLength(3) == 1;
  if (flat && target.getNumberOfComponents() == 3 && levelsAreValues(target)) {
    measure.shown = toRgb(target);
  }
  return measure;
}

// Fills every field for each outcome, so one Redrawn can serve many calls. If the text does not
// restore, the canvas is cleared and the picture, distance and quality are those of the cleared
// canvas.
void redraw(const std::string& text, Scorer* scorer, const RedrawTarget& target, Redrawn* result) {
  std::istringstream in(text);
  evopic::Program program;
  result->readable = program.restore(in);
  result->drawn = false;
  if (result->readable) {
    // A program over the limit could take any time to draw; the run did not
    // draw it either.
    const Score score = scorer->score(program);
    result->drawn = score.drawn;
    result->distance = score.distance;
  } else {
    result->distance = scorer->clearCanvas();
  }
  // The canvas is valid only after score or clearCanvas above, so the picture has to be taken here
  // and not earlier.
  toRgb(scorer->canvas(), &result->image);
  const std::vector<uint8_t>& shown = target.shown.pixels;
  // Comparing bytes works because both images went through toRgb and have the same channel order.
  // They must also have the same size, since only the length of the target's bytes is passed.
  result->quality =
      shown.empty()
          ? measureQuality(scorer->target(), scorer->canvas(), target.flatRmse)
          : qualityOf(rmseOfLevels(shown.data(), result->image.pixels.data(), shown.size()),
                      target.flatRmse);
}

namespace {

// Works character by character, so an ampersand it has written is not escaped again. Single quotes
// pass unchanged, which means attributes filled with the result have to stand in double quotes.
std::string escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Six significant digits as the run prints them, but large values in full
// rather than in exponent form, which is hard to read on an axis.
std::string number(double value) {
  std::ostringstream out;
  // A stream with default settings prints 1234567 as 1.23457e+06, while this branch gives 1234567.
  // The upper bound keeps the value well within the range of long long.
  if (std::fabs(value) >= 1e5 && std::fabs(value) < 1e15) {
    out << static_cast<long long>(std::llround(value));
  } else {
    out << value;
  }
  return out.str();
}

// The picture shown at factor times its size: shrunk in the file when the
// factor is below 1, enlarged by the browser (with sharp pixels) otherwise.
// A picture whose file would take more than maxBytes is stored smaller (and
// shown at the same size).
std::string imgTag(const RgbImage& image, double factor, const std::string& alt, size_t maxBytes) {
  const unsigned width = scaledLength(image.width, factor);
  const unsigned height = scaledLength(image.height, factor);
  // The stored size never exceeds the original, as the browser does the enlarging. The width and
  // height attributes come from factor alone, so storing fewer pixels does not change the size on
  // the page.
  double stored = std::min(factor, 1.0);
  std::vector<uint8_t> png;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const unsigned w = scaledLength(image.width, stored), h = scaledLength(image.height, stored);
    png = encodePng(stored < 1 && image.width > 0 ? resizeImage(image, w, h) : image);
    // Base64 takes four bytes for three.
    const size_t bytes = (png.size() + 2) / 3 * 4;
    if (bytes <= maxBytes || png.empty() || (w == 1 && h == 1)) break;
    // File size grows roughly with the area, hence the square root for a length, and the 0.9
    // leaves some room. A file four times too large scales the lengths by 0.9 * 0.5 = 0.45. After
    // eight attempts the last PNG is used even if it is still over the limit.
    stored *= 0.9 * std::sqrt(static_cast<double>(maxBytes) / static_cast<double>(bytes));
  }
  if (png.empty()) return "<span class=\"none\">(no picture)</span>";
  return "<img src=\"data:image/png;base64," + base64(png) + "\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" alt=\"" + escape(alt) + "\">";
}

// The anchor of line k's entry.
std::string entryId(size_t k) { return "best-" + std::to_string(k + 1); }

const char* const kRunColours[] = {"#1f77b4", "#d62728", "#2ca02c",
                                   "#9467bd", "#ff7f0e", "#8c564b"};

// A step plot of value over the identifier, one line per run: a value holds
// until the next best replaces it.
// Points closer than half a pixel to the one before are left out of the
// line, and only rows whose entry is on the page (entryOf not below 0) get a
// point of their own, which links to it.
std::string svgPlot(const std::vector<BestLine>& lines, double BestLine::*value,
                    const std::string& title, const std::vector<long>& entryOf) {
  const double width = 580, height = 220, left = 84, right = 24, top = 28, bottom = 36;
  // lines must not be empty, and entryOf needs one element for each line; writeHead sees to both
  // before it calls.
  double xMin = lines.front().identValue, xMax = xMin;
  double yMin = lines.front().*value, yMax = yMin;
  for (const BestLine& line : lines) {
    xMin = std::min(xMin, line.identValue);
    xMax = std::max(xMax, line.identValue);
    if (std::isfinite(line.*value)) {
      yMin = std::min(yMin, line.*value);
      yMax = std::max(yMax, line.*value);
    }
  }
  // A single point or a constant value would make the range 0 and divide by it in the mappings
  // below.
  if (!(xMax > xMin)) xMax = xMin + 1;
  if (!(yMax > yMin)) yMax = yMin + 1;
  auto x = [&](double v) { return left + (v - xMin) / (xMax - xMin) * (width - left - right); };
  auto y = [&](double v) {
    // Values that are not finite are left out of the range above and drawn at the top edge. Screen
    // y grows downwards, so yMax lands at 28 and yMin at 184.
    if (!std::isfinite(v)) v = yMax;
    return top + (yMax - v) / (yMax - yMin) * (height - top - bottom);
  };
  std::ostringstream svg;
  svg << "<svg class=\"plot\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " << width << ' '
      << height << "\" width=\"" << width << "\" height=\"" << height << "\">\n"
      << "<title>" << escape(title) << "</title>\n"
      << "<text x=\"" << left << "\" y=\"16\" class=\"ptitle\">" << escape(title) << "</text>\n"
      << "<line x1=\"" << left << "\" y1=\"" << height - bottom << "\" x2=\"" << width - right
      << "\" y2=\"" << height - bottom << "\" class=\"axis\"/>\n"
      << "<line x1=\"" << left << "\" y1=\"" << top << "\" x2=\"" << left << "\" y2=\""
      << height - bottom << "\" class=\"axis\"/>\n";
  for (double v : {yMin, (yMin + yMax) / 2, yMax}) {
    svg << "<text x=\"" << left - 6 << "\" y=\"" << y(v) + 4 << "\" class=\"ytick\">" << number(v)
        << "</text>\n";
  }
  for (double v : {xMin, (xMin + xMax) / 2, xMax}) {
    // A middle tick between close whole numbers would repeat one of them.
    if (v != xMin && v != xMax && xMax - xMin < 4) continue;
    svg << "<text x=\"" << x(v) << "\" y=\"" << height - bottom + 16 << "\" class=\"xtick\">"
        << number(std::round(v)) << "</text>\n";
  }
  svg << "<text x=\"" << (left + width - right) / 2 << "\" y=\"" << height - 4
      << "\" class=\"xtick\">individuals created (idv)</text>\n";
  size_t begin = 0;
  // Rows of one run are contiguous because the run number never falls, so each pass takes one run
  // as a polyline of its own and nothing joins two runs.
  while (begin < lines.size()) {
    size_t end = begin;
    while (end < lines.size() && lines[end].run == lines[begin].run) ++end;
    const char* colour = kRunColours[lines[begin].run % std::size(kRunColours)];
    svg << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"1.5\" points=\"";
    double lastX = -1;
    for (size_t i = begin; i < end; ++i) {
      const double at = x(lines[i].identValue);
      // The first and last row of a run are kept regardless of distance, so the line covers the
      // whole run.
      if (i > begin && i + 1 < end && at - lastX < 0.5) continue;
      // The extra point carries the previous value across to the new identifier, which makes the
      // step. It uses row i - 1 even if that row was thinned out, so the jump starts from the
      // value that really came before.
      if (i > begin) svg << at << ',' << y(lines[i - 1].*value) << ' ';
      svg << at << ',' << y(lines[i].*value) << ' ';
      lastX = at;
    }
    svg << "\"/>\n";
    // Each point links to its entry.
    for (size_t i = begin; i < end; ++i) {
      if (entryOf[i] < 0) continue;
      svg << "<a href=\"#" << entryId(static_cast<size_t>(entryOf[i])) << "\"><circle cx=\""
          << x(lines[i].identValue) << "\" cy=\"" << y(lines[i].*value) << "\" r=\"2.5\" fill=\""
          << colour << "\"><title>idv " << lines[i].ident << ": " << number(lines[i].*value)
          << "</title></circle></a>\n";
    }
    begin = end;
  }
  svg << "</svg>\n";
  return svg.str();
}

// Entries marked data-more are hidden until the button from selectionHtml puts the class "all" on
// body, or until a link from a plot makes one of them the :target. Renaming any of these here must
// be matched in the functions that write the HTML.
const char* const kStyle = R"(
body{font-family:system-ui,sans-serif;margin:1.5em;color:#222;background:#fafafa}
h1{font-size:1.4em;margin:0 0 .3em}
.summary{margin:0 0 1em;color:#444}
.plots{display:flex;flex-wrap:wrap;gap:1em;margin-bottom:1em}
.plot{background:#fff;border:1px solid #ddd}
.plot .axis{stroke:#444;stroke-width:1}
.plot text{font-size:11px;fill:#333}
.plot .ytick{text-anchor:end}
.plot .xtick{text-anchor:middle}
.plot .ptitle{font-size:13px;font-weight:600}
.layout{display:flex;gap:1.5em;align-items:flex-start}
.target{position:sticky;top:1em;background:#fff;border:1px solid #ddd;padding:.6em}
.bests{display:flex;flex-direction:column;gap:.8em;min-width:0;flex:1}
.best{display:flex;gap:1em;background:#fff;border:1px solid #ddd;padding:.6em}
img{image-rendering:pixelated;image-rendering:crisp-edges;border:1px solid #999;background:#000}
table.scores td{padding:0 .6em 0 0}
table.scores td:first-child{color:#666}
code{word-break:break-all;font-size:.8em}
details{margin-top:.3em;max-width:60em}
.warn{color:#a00}
section.best[data-more]{display:none}
body.all section.best[data-more],section.best[data-more]:target{display:flex}
section.best:target{outline:2px solid #1f77b4}
.none{color:#a00}
.left{color:#666;font-size:.8em}
)";

}  // namespace

// RMSE and PSNR as a person reads them: two decimals, "inf" for a copy.
std::string decimals(double value) {
  if (std::isinf(value)) return "inf";
  std::ostringstream out;
  out.setf(std::ios::fixed);
  // Values below 10 get three decimals, so that small ratios remain distinguishable: 0.8 prints as
  // 0.800 and 12.3 as 12.30.
  out.precision(value < 10 ? 3 : 2);
  out << value;
  return out.str();
}

namespace {

// What an entry shows: the picture, text and measures of a drawing, or (with
// drawing null) the numbers of the line only.
struct EntryView {
  const Redrawn* drawing;
  // Held by reference, so a view must not outlive the string it was built from; addEntry builds it
  // just for the one call.
  const std::string& text;
  PictureQuality quality;
  bool shown;           // at first, with picture and text
  size_t pictureBytes;  // the share of the pictures it may take
};

// The entry of one best program: its picture, scores and text.
std::string entryHtml(const BestLine& line, const EntryView& view, size_t k, bool severalRuns,
                      double factor, const std::string& caption) {
  const PictureQuality& quality = view.quality;
  std::ostringstream html;
  html << "<section class=\"best\" data-idv=\"" << escape(line.ident) << "\" data-goodness=\""
       << escape(line.goodness) << "\" data-distance=\"" << escape(line.distance)
       << "\" data-timeneed=\"" << escape(line.timeNeed) << "\" data-greatness=\""
       << escape(line.greatness) << "\" data-line=\"" << line.lineNumber << "\" data-rmse=\""
       << decimals(quality.rmse) << "\"";
  if (line.secondsValue >= 0) html << " data-seconds=\"" << decimals(line.secondsValue) << "\"";
  // An entry outside the selection is still written with its numbers, and data-more lets the style
  // sheet hide it.
  html << " id=\"" << entryId(k) << "\"" << (view.shown ? "" : " data-more") << ">\n<div>";
  if (view.shown && view.drawing != nullptr) {
    html << imgTag(view.drawing->image, factor, "best program, idv " + line.ident,
                   view.pictureBytes);
  } else {
    html << "<span class=\"left\">(picture left out to keep the page small; --frames writes "
            "it)</span>";
  }
  html << "</div>\n<div>\n<table class=\"scores\">"
       << "<tr><td>idv</td><td>" << escape(line.ident) << "</td></tr>"
       << "<tr><td>goodness</td><td>" << escape(line.goodness) << "</td></tr>"
       << "<tr><td>distance</td><td>" << escape(line.distance) << "</td></tr>"
       << "<tr><td>time need</td><td>" << escape(line.timeNeed) << "</td></tr>"
       << "<tr><td>greatness</td><td>" << escape(line.greatness) << "</td></tr>"
       << "<tr><td>RMSE</td><td>" << decimals(quality.rmse) << "</td></tr>"
       << "<tr><td>PSNR</td><td>" << decimals(quality.psnr) << " dB</td></tr>"
       << "<tr><td>RMSE / flat</td><td>" << decimals(quality.flatRatio) << "</td></tr>";
  if (line.secondsValue >= 0) {
    html << "<tr><td>time</td><td>" << decimals(line.secondsValue) << " s</td></tr>";
  }
  if (!caption.empty()) html << "<tr><td>of</td><td>" << escape(caption) << "</td></tr>";
  if (severalRuns) html << "<tr><td>run</td><td>" << line.run + 1 << "</td></tr>";
  html << "</table>\n";
  if (const Redrawn* drawing = view.drawing) {
    // The order matters: an unreadable text is also not drawn, and would get the wrong explanation
    // if drawn were tested first. The distance is compared only once the program has really been
    // drawn.
    if (!drawing->readable) {
      html << "<p class=\"warn\">The text does not read back as a program.</p>\n";
    } else if (!drawing->drawn) {
      html << "<p class=\"warn\">Not drawn: its time need is above the limit.</p>\n";
    } else if (std::to_string(drawing->distance) != line.distance) {
      html << "<p class=\"warn\">Drawn again, its distance is " << drawing->distance
           << ", not the distance in the file.</p>\n";
    }
  }
  if (view.shown) {
    const std::string& text = view.text;
    // The text is cut before escaping, so the cut cannot split an entity such as "&amp;".
    html << "<details><summary>text (" << text.size() << " characters)</summary><code>"
         << escape(text.substr(0, kTextShownBytes)) << "</code>";
    if (text.size() > kTextShownBytes) {
      html << "<p>&hellip; the first " << kTextShownBytes << " characters; the whole program is "
           << "on line " << line.lineNumber << " of the file the report read.</p>";
    }
    html << "</details>\n";
  }
  html << "</div>\n</section>\n";
  return html.str();
}

// The line above the entries when only a selection is shown, with the
// button that shows the rest (by their numbers) when they are on the page.
std::string selectionHtml(const std::vector<bool>& shown, bool listsAll) {
  const size_t count = static_cast<size_t>(std::count(shown.begin(), shown.end(), true));
  // With nothing left out, there is no need for a note or a button.
  if (count == shown.size()) return "";
  if (!listsAll) {
    return "<p class=\"selection\">Shown: " + std::to_string(count) + " of " +
           std::to_string(shown.size()) +
           " best programs (the first, then evenly spaced ones, and the last ten); the plots show "
           "them all. --frames writes every picture.</p>\n";
  }
  const std::string all = "show all " + std::to_string(shown.size());
  std::ostringstream html;
  html << "<p class=\"selection\">Shown: " << count << " of " << shown.size()
       << " best programs (the first, then evenly spaced ones, and the last ten); a point of a "
          "plot opens its own. <button type=\"button\" onclick=\"var all=document.body."
          "classList.toggle('all');this.textContent=all?'show the selection':'"
       << all << "'\">" << all << "</button></p>\n";
  return html.str();
}

}  // namespace

// The temporary file keeps the finished entries, with their embedded pictures, out of memory. If
// it cannot be created, entries_ is null and both addEntry and write return false.
ReportPage::ReportPage(const ReportInput& input)
    : input_(input),
      entries_(std::tmpfile()),
      shown_(shownAtFirst(input.lines.size())),
      listsAll_(input.lines.size() <= kListedAtMost),
      flatRmse_(flatColourRmse(*input.target)) {
  // One start more than there are entries: entry k occupies the bytes from entryStarts_[k] up to
  // entryStarts_[k + 1].
  entryStarts_.push_back(0);
}

ReportPage::~ReportPage() {
  if (entries_) std::fclose(entries_);
}

bool ReportPage::addEntry(size_t k, const Redrawn* drawing, const std::string& text) {
  // Entries must arrive in order, each once, beginning with 0: rmse_ grows by one per accepted
  // entry, so its size is the index expected next.
  if (!entries_ || k >= input_.lines.size() || k != rmse_.size()) return false;
  const BestLine& line = input_.lines[k];
  PictureQuality quality;
  if (drawing != nullptr) {
    quality = drawing->quality;
  } else {
    // Without a drawing, the RMSE stored with the line is the only source for the quality figures.
    quality = qualityOf(line.rmseValue, flatRmse_);
  }
  const bool islands = !input_.captions.empty();
  const bool severalRuns = !islands && input_.lines.back().run > 0;
  // The target takes a share of the pictures too.
  const size_t shares = static_cast<size_t>(std::count(shown_.begin(), shown_.end(), true)) + 1;
  std::string html;
  if (shown_[k] || listsAll_) {
    html = entryHtml(line, {drawing, text, quality, shown_[k], kPictureBytes / shares}, k,
                     severalRuns, input_.displayFactor, islands ? input_.captions[k] : "");
  }
  if (std::fwrite(html.data(), 1, html.size(), entries_) != html.size()) return false;
  // An entry that is not listed has no bytes but still gets its start and its RMSE, so the indexes
  // continue to match the lines.
  entryStarts_.push_back(entryStarts_.back() + static_cast<long>(html.size()));
  rmse_.push_back(quality.rmse);
  newest_ = quality;
  return true;
}

void ReportPage::writeHead(std::ostream& html) const {
  // The plots need the numbers only: the texts stay out of the copy.
  std::vector<BestLine> lines;
  lines.reserve(input_.lines.size());
  for (const BestLine& line : input_.lines) {
    lines.push_back(line);
    // clear() would keep the memory. The swap frees each text right after its row is copied, so no
    // more than one copied text exists at a time.
    std::string().swap(lines.back().text);
  }
  for (size_t k = 0; k < lines.size() && k < rmse_.size(); ++k) lines[k].rmseValue = rmse_[k];
  std::vector<bool> listed = shown_;
  if (listsAll_) listed.assign(shown_.size(), true);
  // The plots show the figures where there are any (every row of a
  // history), each row linked to its entry if it has one on the page.
  std::vector<BestLine> rows = input_.figures.empty() ? lines : input_.figures;
  std::vector<long> entryOf(rows.size(), -1);
  for (size_t k = 0, entry = 0; k < rows.size(); ++k) {
    if (input_.figures.empty()) {
      entry = k;
    } else {
      while (entry < lines.size() && lines[entry].identValue < rows[k].identValue) ++entry;
    }
    const bool same = entry < lines.size() && lines[entry].identValue == rows[k].identValue;
    if (same && listed[entry]) entryOf[k] = static_cast<long>(entry);
  }
  // A row not drawn (its time need above the limit) has no RMSE of its
  // own: its plot holds the RMSE before it.
  for (size_t k = 0; k < rows.size(); ++k) {
    // Going forward lets a known RMSE carry over several undrawn rows in a row. If the very first
    // row has none, it takes the RMSE of the flat picture.
    if (rows[k].rmseValue < 0) rows[k].rmseValue = k > 0 ? rows[k - 1].rmseValue : flatRmse_;
  }
  const bool islands = !input_.captions.empty();
  const unsigned runs = lines.empty() || islands ? 0 : lines.back().run + 1;
  html << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       << "<title>evopic report: " << escape(input_.title) << "</title>\n<style>" << kStyle
       << "</style>\n</head>\n<body>\n"
       << "<h1>evopic report: " << escape(input_.title) << "</h1>\n"
       << "<p class=\"summary\">Target " << escape(input_.targetName) << ", "
       << input_.target->getLength(0) << " rows &times; " << input_.target->getLength(1)
       << " columns. ";
  if (islands) {
    html << "The best program of each island, and the overall best.";
  } else {
    if (input_.figures.empty()) {
      html << lines.size() << " new best program" << (lines.size() == 1 ? "" : "s");
    } else {
      html << rows.size() << " new best" << (rows.size() == 1 ? "" : "s") << " in the plots, "
           << lines.size() << " of them kept with their program" << (lines.size() == 1 ? "" : "s");
    }
    if (runs > 1) html << " from " << runs << " runs appended to one file";
    if (!lines.empty()) html << "; best goodness " << escape(lines.back().goodness);
    html << ".";
  }
  // newest_ belongs to the entry added last, so with islands the overall best has to be the last
  // line for this sentence to hold.
  if (!rmse_.empty()) {
    html << (islands ? " The overall best has RMSE " : " The newest best has RMSE ")
         << decimals(newest_.rmse) << " (PSNR " << decimals(newest_.psnr) << " dB), "
         << decimals(newest_.flatRatio)
         << " times the RMSE of a flat picture in the target's mean colour ("
         << decimals(newest_.flatRmse) << "); below 1 it looks closer than that flat picture.";
  }
  html << "</p>\n";
  if (!lines.empty() && !islands) {
    html << "<div class=\"plots\">\n"
         << svgPlot(rows, &BestLine::goodnessValue, "goodness of each new best", entryOf)
         << svgPlot(rows, &BestLine::distanceValue, "distance to the target", entryOf)
         << svgPlot(rows, &BestLine::rmseValue, "RMSE against the target (0..255)", entryOf)
         << svgPlot(rows, &BestLine::greatnessValue, "greatness (program size)", entryOf)
         << "</div>\n";
  }
  html << selectionHtml(shown_, listsAll_);
}

// Call this after the last addEntry: reading moves the position in the temporary file, and
// addEntry writes wherever that position is. A false result can leave part of the page in the
// stream.
bool ReportPage::write(std::ostream& html) const {
  // The stream must be flushed between writing to it and reading from it, and this is also where a
  // delayed write error shows up.
  if (!entries_ || std::fflush(entries_) != 0) return false;
  writeHead(html);
  html << "<div class=\"layout\">\n<div class=\"target\"><div>target</div>"
       << imgTag(toRgb(*input_.target), input_.displayFactor, "target",
                 kPictureBytes / (std::count(shown_.begin(), shown_.end(), true) + 1))
       << "</div>\n"
       << "<div class=\"bests\">\n";
  // Newest first: the best picture so far sits next to the target.
  std::vector<char> buffer;
  // Testing before the decrement lets the unsigned index reach 0 and then stop. Lines that were
  // never added are not visited.
  for (size_t k = rmse_.size(); k-- > 0;) {
    buffer.resize(static_cast<size_t>(entryStarts_[k + 1] - entryStarts_[k]));
    if (std::fseek(entries_, entryStarts_[k], SEEK_SET) != 0 ||
        std::fread(buffer.data(), 1, buffer.size(), entries_) != buffer.size()) {
      return false;
    }
    html.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  }
  html << "</div>\n</div>\n</body>\n</html>\n";
  return static_cast<bool>(html);
}

namespace {

// dir without a trailing separator: "a/island-2/" is "a/island-2".
std::filesystem::path folderPath(const std::string& dir) {
  std::filesystem::path path = std::filesystem::path(dir).lexically_normal();
  // After normalising, a trailing separator leaves an empty filename, and the parent path is then
  // the folder without that separator.
  return path.has_filename() ? path : path.parent_path();
}

}  // namespace

bool isIslandFolder(const std::string& dir) {
  const std::string name = folderPath(dir).filename().string();
  if (name == "island-best") return true;
  const std::string prefix = "island-";
  // At least one character must follow the prefix: "island-12" passes, whereas "island-" is turned
  // away here and "island-2b" by the digit test below.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  return name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

std::string inputFolder(const std::string& dir) {
  // For an island folder the result is the folder that contains it: "a/island-2/" gives "a". Other
  // folders come back exactly as given, without normalising.
  return isIslandFolder(dir) ? folderPath(dir).parent_path().string() : dir;
}

std::string seedsText(const std::vector<BestLine>& lines) {
  std::string out;
  std::set<std::string> seen;
  std::vector<const BestLine*> order;
  for (const BestLine& line : lines) order.push_back(&line);
  // Best goodness first, and the stable sort leaves equal ones in file order. Only pointers are
  // moved, so the program texts are not copied for sorting.
  std::stable_sort(order.begin(), order.end(), [](const BestLine* a, const BestLine* b) {
    return a->goodnessValue > b->goodnessValue;
  });
  for (const BestLine* line : order) {
    // insert reports whether the text is new, so a repeated program appears once, at its best
    // rank. Texts A, B, A with goodness 3, 5, 5 sort to B, A, A and give the two rows B and A.
    if (seen.insert(line->text).second) out += line->text + "\n";
  }
  return out;
}
