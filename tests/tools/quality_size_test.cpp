// How many bytes a likeness takes, as `make quality` reports it: the JPEG of
// the target that evopic-quality finds as close as a picture (the first
// quality whose RMSE is at most the picture's, by halving 1..100), and the
// quality table's gzipped best program beside that JPEG. Also the sizes of
// what the quality set is made of and shown on: a photograph brought down to
// the working size, and a contact sheet drawn at a chosen scale.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "picture/jpeg_codec.h"
#include "picture/quality.h"
#include "tests/support/command_run.h"

namespace {

using evopic::testsupport::CommandResult;
using evopic::testsupport::Pixel;
using evopic::testsupport::ScratchDir;

constexpr uint32_t kHeight = 24, kWidth = 32;

// A smooth picture with a little noise, so that JPEG's error falls with its
// quality over the whole range.
std::vector<Pixel> targetPixels() {
  std::vector<Pixel> pixels;
  uint32_t state = 11;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      state = state * 1103515245u + 12345u;
      const int noise = static_cast<int>(state >> 28) - 8;
      pixels.push_back({static_cast<uint8_t>(40 + 5 * x + noise),
                        static_cast<uint8_t>(200 - 6 * y + noise),
                        static_cast<uint8_t>(120 + 2 * (x + y))});
    }
  }
  return pixels;
}

// The target with every level moved by offset, as far as it goes.
std::vector<Pixel> moved(const std::vector<Pixel>& pixels, int offset) {
  auto move = [offset](uint8_t v) { return static_cast<uint8_t>(std::clamp(v + offset, 0, 255)); };
  std::vector<Pixel> result;
  for (const Pixel& p : pixels) result.push_back({move(p.c1), move(p.c2), move(p.c3)});
  return result;
}

// Red, green, blue levels, as the JPEG writer takes them (a bmp pixel holds
// blue first).
std::vector<uint8_t> rgbOf(const std::vector<Pixel>& pixels) {
  std::vector<uint8_t> rgb;
  for (const Pixel& p : pixels) rgb.insert(rgb.end(), {p.c3, p.c2, p.c1});
  return rgb;
}

struct Jpeg {
  size_t bytes = 0;
  double rmse = 0;
};

// The target's JPEG at quality, and its RMSE against the target.
Jpeg jpegAt(const std::vector<uint8_t>& rgb, int quality) {
  std::string encoded;
  std::vector<uint8_t> decoded;
  uint32_t width = 0, height = 0;
  EXPECT_TRUE(evopic::encodeJpeg(rgb.data(), kWidth, kHeight, quality, &encoded));
  EXPECT_TRUE(evopic::decodeJpeg(encoded, &decoded, &width, &height));
  EXPECT_EQ(decoded.size(), rgb.size());
  return {encoded.size(), rmseOfLevels(rgb.data(), decoded.data(), rgb.size())};
}

std::string fixed(double value, int places) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", places, value);
  return text;
}

// Pictures ever further from the target each find a lower quality, and each
// quality found is the first that comes as close: one below is further off.
TEST(QualitySize, TheJpegFoundIsTheFirstQualityAsClose) {
  if (!evopic::haveJpeg()) GTEST_SKIP() << "built without libjpeg";
  ScratchDir dir("quality_first_jpeg");
  const std::vector<Pixel> target = targetPixels();
  const std::vector<uint8_t> rgb = rgbOf(target);
  evopic::testsupport::writeBmp24(dir.file("target.bmp"), kHeight, kWidth, target);
  int previous = 101;
  for (int offset : {3, 6, 12, 24, 48}) {
    SCOPED_TRACE(offset);
    const std::vector<Pixel> picture = moved(target, offset);
    evopic::testsupport::writeBmp24(dir.file("picture.bmp"), kHeight, kWidth, picture);
    const std::vector<uint8_t> pictureRgb = rgbOf(picture);
    const double rmse = rmseOfLevels(rgb.data(), pictureRgb.data(), rgb.size());
    CommandResult r =
        evopic::testsupport::runIn(dir, EVOPIC_QUALITY_TOOL, "jpeg target.bmp picture.bmp");
    ASSERT_EQ(r.status, 0) << r.err;
    double shownRmse = 0, shownJpegRmse = 0;
    unsigned long bytes = 0;
    int quality = 0;
    ASSERT_EQ(std::sscanf(r.out.c_str(), "rmse %lf jpeg %lu quality %d jpeg-rmse %lf", &shownRmse,
                          &bytes, &quality, &shownJpegRmse),
              4)
        << r.out;
    EXPECT_EQ(fixed(shownRmse, 2), fixed(rmse, 2));
    const Jpeg found = jpegAt(rgb, quality);
    EXPECT_EQ(bytes, found.bytes);
    EXPECT_EQ(fixed(shownJpegRmse, 2), fixed(found.rmse, 2));
    EXPECT_LE(found.rmse, rmse);
    if (quality > 1) {
      EXPECT_GT(jpegAt(rgb, quality - 1).rmse, rmse) << "quality " << quality;
    }
    EXPECT_LT(quality, previous);
    previous = quality;
  }
}

// The fields of a line of the table.
std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

// The quality table's rows: each line of table.tsv after the header, by
// column name.
std::vector<std::map<std::string, std::string>> tableRows(const std::string& tsv) {
  std::istringstream in(tsv);
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> names = fieldsOf(line);
  std::vector<std::map<std::string, std::string>> rows;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = fieldsOf(line);
    EXPECT_EQ(fields.size(), names.size()) << line;
    std::map<std::string, std::string> row;
    for (size_t i = 0; i < names.size() && i < fields.size(); ++i) row[names[i]] = fields[i];
    rows.push_back(row);
  }
  return rows;
}

// text with the line that starts with key (a TOML setting at the start of
// a line) in place of line.
std::string withLine(const std::string& text, const std::string& key, const std::string& line) {
  std::istringstream in(text);
  std::string result;
  for (std::string old; std::getline(in, old);) {
    result += (old.rfind(key, 0) == 0 ? line : old) + "\n";
  }
  return result;
}

// The paint preset's TOML for a run on target.bmp, with changes.
std::string paintToml(const std::string& maxIndividuals = "") {
  std::string toml = evopic::testsupport::readFile(EVOPIC_SOURCE_DIR "/examples/paint.toml");
  toml = withLine(toml, "targetPictureFile ", "targetPictureFile = \"target.bmp\"");
  if (!maxIndividuals.empty()) {
    toml = withLine(toml, "maxIndividuals ", "maxIndividuals = " + maxIndividuals);
  }
  return toml;
}

// The table's columns of size: the newest best program's text (the last
// line of the best-program file, without its score) in bytes and gzipped,
// the JPEG as close, and the one over the other; a best that no JPEG
// reaches has no quotient. The median line counts only the runs a JPEG
// reaches. The individuals come from the line a run ends with, whatever
// ended it.
TEST(QualitySize, TheTableSetsTheGzippedBestBesideTheJpeg) {
  if (!evopic::haveJpeg()) GTEST_SKIP() << "built without libjpeg";
  ScratchDir dir("quality_table_sizes");
  const std::vector<Pixel> target = targetPixels();
  evopic::testsupport::writeBmp24(dir.file("target.bmp"), kHeight, kWidth, target);
  const std::string older =
      "P(1,2,3);goodness : 0.5 distance to original : 9 time need : 4 "
      "greatness : 13 idv : 1\n";
  std::string text;
  for (int i = 0; i < 40; ++i) text += "J(P(" + std::to_string(i % 7) + ",20,30)),";
  const std::string newest =
      text + ";goodness : 0.75 distance to original : 5 time need : 6 greatness : 7 idv : 8\n";
  // Seed 1's best is a little off the target and its run ended at the
  // preset's count; seed 2's is the target itself, at the budget.
  const struct {
    int seed;
    int offset;
    const char* end;    // the run's last line on standard error
    const char* times;  // what the shell's times wrote after it
    const char* individuals;
  } runs[] = {
      {1, 6,
       "evopic: maxIndividuals = 200000 reached after 200000 individuals (51 s, 50 s of CPU "
       "time)\n",
       "0m0.000s 0m0.000s\n0m49.500s 0m0.500s\n", "200000"},
      {2, 0, "evopic: time budget reached after 7000 individuals (1 s, 1 s of CPU time)\n",
       "0m0.000s 0m0.000s\n0m1.750s 0m0.000s\n", "7000"},
  };
  for (const auto& run : runs) {
    const std::string folder = "q/target/b1-s" + std::to_string(run.seed);
    std::filesystem::create_directories(dir.file(folder));
    evopic::testsupport::writeBmp24(dir.file(folder + "/target.bmp"), kHeight, kWidth, target);
    evopic::testsupport::writeBmp24(dir.file(folder + "/best.bmp"), kHeight, kWidth,
                                    moved(target, run.offset));
    dir.write(folder + "/run.toml", paintToml());
    dir.write(folder + "/best.txt", older + newest);
    dir.write(folder + "/stderr.txt", std::string("evopic: a note\n") + run.end);
    dir.write(folder + "/times.txt", run.times);
    ASSERT_EQ(evopic::testsupport::runIn(dir, EVOPIC_PARAM_TOOL,
                                         "build " + folder + "/run.toml " + folder + "/run.par")
                  .status,
              0);
  }
  dir.write("text.txt", text);
  CommandResult gzip = evopic::testsupport::runIn(dir, "sh", "-c 'gzip -9n <text.txt | wc -c'");
  ASSERT_EQ(gzip.status, 0) << gzip.err;
  const std::string gzipBytes = std::to_string(std::stoul(gzip.out));
  CommandResult jpeg = evopic::testsupport::runIn(dir, EVOPIC_QUALITY_TOOL,
                                                  "jpeg target.bmp q/target/b1-s1/best.bmp");
  unsigned long jpegBytes = 0;
  int jpegQuality = 0;
  ASSERT_EQ(std::sscanf(jpeg.out.c_str(), "rmse %*f jpeg %lu quality %d", &jpegBytes, &jpegQuality),
            2)
      << jpeg.out;
  const std::string times = fixed(std::stod(gzipBytes) / static_cast<double>(jpegBytes), 2);

  CommandResult r = evopic::testsupport::runIn(
      dir, "bash",
      std::string(EVOPIC_SOURCE_DIR) + "/scripts/quality " + EVOPIC_BUILD_DIR +
          " --no-run --targets target.bmp --budgets 1 --seeds '1 2' --out q");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = tableRows(dir.read("q/table.tsv"));
  ASSERT_EQ(rows.size(), 2u);
  const std::map<std::string, std::string> expected[] = {
      {{"seed", "1"},
       {"individuals", "200000"},
       {"individuals_per_cpu_s", "4000"},
       {"text_bytes", std::to_string(text.size())},
       {"gzip_bytes", gzipBytes},
       {"jpeg_bytes", std::to_string(jpegBytes)},
       {"jpeg_quality", std::to_string(jpegQuality)},
       {"gzip_per_jpeg", times}},
      {{"seed", "2"},
       {"individuals", "7000"},
       {"individuals_per_cpu_s", "4000"},
       {"text_bytes", std::to_string(text.size())},
       {"gzip_bytes", gzipBytes},
       {"jpeg_bytes", "no JPEG reaches it"},
       {"jpeg_quality", "-"},
       {"gzip_per_jpeg", "-"}},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    for (const auto& [column, value] : expected[i]) {
      EXPECT_EQ(rows[i].at(column), value) << "row " << i << ", " << column;
    }
  }
  EXPECT_NE(r.out.find("gzipped " + times + " x a JPEG (1 runs)"), std::string::npos) << r.out;
}

// A run of the table ends at its budget, not at the preset's count of
// individuals, which a fast run on a small target would reach first.
TEST(QualitySize, ARunEndsAtItsBudget) {
  if (!evopic::testsupport::haveCommand("faketime")) GTEST_SKIP() << "faketime is missing";
  ScratchDir dir("quality_budget");
  evopic::testsupport::writeBmp24(dir.file("target.bmp"), 6, 8, moved(targetPixels(), 0));
  dir.write("few.toml", paintToml("100.0"));
  // The script runs evopic behind faketime.
  CommandResult r = evopic::testsupport::runIn(
      dir, "env",
      evopic::testsupport::preloadFriendly() + "bash " + EVOPIC_SOURCE_DIR + "/scripts/quality " +
          EVOPIC_BUILD_DIR +
          " --preset few.toml --targets target.bmp --budgets 1 --seeds 1 --jobs 1 --out q");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(dir.read("q/target/b1-s1/stderr.txt").find("evopic: time budget reached after "),
            std::string::npos)
      << dir.read("q/target/b1-s1/stderr.txt");
  const auto rows = tableRows(dir.read("q/table.tsv"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_GT(std::stoul(rows[0].at("individuals")), 100u);
}

// The width and height in a PNG's header; 0 x 0 when it is none.
std::pair<uint32_t, uint32_t> pngSize(const std::string& png) {
  if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
  auto word = [&png](size_t at) {
    uint32_t value = 0;
    for (size_t i = at; i < at + 4; ++i) value = value << 8 | static_cast<uint8_t>(png[i]);
    return value;
  };
  return {word(16), word(20)};
}

TEST(QualitySize, FitBringsAPhotographDownAndTheSheetTakesAScale) {
  if (!evopic::haveJpeg()) GTEST_SKIP() << "built without libjpeg";
  ScratchDir dir("quality_fit");
  const std::vector<uint8_t> grey(30 * 20 * 3, 128);
  std::string jpeg;
  ASSERT_TRUE(evopic::encodeJpeg(grey.data(), 30, 20, 90, &jpeg));
  dir.write("photo.jpg", jpeg);
  evopic::testsupport::writeBmp24(dir.file("photo.bmp"), 2, 2, std::vector<Pixel>(4));
  const struct {
    const char* args;
    int status;
    const char* out;
    uint32_t width, height;  // of OUT, 0 where none is written
  } cases[] = {
      {"fit photo.jpg 10 out.png", 0, "10 7\n", 10, 7},
      {"fit photo.jpg 40 out.png", 0, "30 20\n", 30, 20},
      {"fit photo.jpg 0 out.png", 2, "", 0, 0},
      {"fit photo.jpg ten out.png", 2, "", 0, 0},
      {"fit photo.bmp 10 out.png", 1, "", 0, 0},
      {"sheet out.png 1 --scale 3 photo.jpg", 0, "", 30 * 3 + 12, 20 * 3 + 12},
      {"sheet out.png 1 --scale 9 photo.jpg", 2, "", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    std::filesystem::remove(dir.file("out.png"));
    CommandResult r = evopic::testsupport::runIn(dir, EVOPIC_QUALITY_TOOL, c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err.empty(), c.status == 0) << r.err;
    EXPECT_EQ(pngSize(dir.read("out.png")), std::make_pair(c.width, c.height));
  }
}

}  // namespace
