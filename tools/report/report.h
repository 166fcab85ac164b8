// The pieces of evopic-report: reading a best-program file or a history
// (run/history_file.h), drawing each program back onto a canvas of the
// target's shape, encoding pictures as PNG and writing the HTML report and
// the seeding file.
//
// A best-program file holds one line per new best program:
//   TEXT;goodness : G distance to original : D time need : T greatness : N idv : I
// The numbers are kept as the text the run wrote, so the report shows them
// exactly. Several runs may have appended to the same file; a run starts
// where the identifier or the goodness stops rising.
//
// Ownership: every function returns values; nothing here keeps a pointer to
// the caller's pictures or programs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <string>
#include <vector>

#include "picture/PicturMatrix.h"
#include "picture/quality.h"
#include "run/scorer.h"

struct BestLine {
  unsigned lineNumber = 0;                                     // counted from 1 in the file
  std::string text;                                            // the program's text form
  std::string goodness, distance, timeNeed, greatness, ident;  // as written
  double goodnessValue = 0;
  double distanceValue = 0;
  double identValue = 0;
  double greatnessValue = 0;
  double rmseValue = 0;      // from a history, or once the program is drawn again
  double secondsValue = -1;  // from a history; below 0 where the time is unknown
  bool hasProgram = true;    // false: a history row whose program was not kept
  unsigned run = 0;          // counted from 0
};

// Reads the lines of a best-program file. Lines that do not have the shape
// above are left out; their numbers go to *skipped.
std::vector<BestLine> parseBestLines(const std::string& content, std::vector<unsigned>* skipped);
// The same read from in line by line, without holding the whole file.
std::vector<BestLine> parseBestLines(std::istream& in, std::vector<unsigned>* skipped);
// The rows of a history, without their texts (a report reads each text
// again when it draws the entry), those without a program among them; false,
// with *error set, when the history cannot be read or is damaged.
bool readHistoryLines(const std::string& path, std::vector<BestLine>* lines, std::string* error);

// The figures of a history as CSV: csvHeader, then one line a row with the
// seconds, individuals, goodness (every digit that counts), distance, RMSE
// and RMSE / flatRmse (both empty for a program that was not drawn),
// greatness and time need; islands' rows start with the island's number.
std::string csvHeader(bool islands);
// Writes the rows of the history at path to out, each starting with island
// unless it is below 0; false, with *error set, when the history cannot be
// read or is damaged (the rows before the damage are written) or out fails.
bool writeHistoryCsv(const std::string& path, double flatRmse, int island, std::ostream& out,
                     std::string* error);

// An 8-bit RGB picture, rows from the top.
struct RgbImage {
  unsigned width = 0, height = 0;
  std::vector<uint8_t> pixels;  // 3 bytes a pixel
};

// The picture's cells as colours on a screen. Three or more components are
// blue, green and red (the order of a bmp file); one or two are a grey level.
// Each component is scaled from its limit to 0..255 (a limit of 256 as is).
RgbImage toRgb(const PicturMatrix& picture);
// The same into *image, whose buffer is reused when it has the size already.
void toRgb(const PicturMatrix& picture, RgbImage* image);
// Each pixel becomes a factor x factor block.
RgbImage scaleUp(const RgbImage& image, unsigned factor);
// image at width x height: an output pixel is the mean of the source pixels
// its box covers (a box filter) when shrinking, and the source pixel it falls
// in when growing. REQUIRES: width and height at least 1.
RgbImage resizeImage(const RgbImage& image, unsigned width, unsigned height);

// The factor pictures are shown at: scale when it is above 0, otherwise one
// that brings the longer side to about 300 pixels (at most 16); then shrunk
// so that the width stays within maxWidth (0: no limit).
double displayFactor(unsigned width, unsigned height, double scale, unsigned maxWidth);
// A length times factor, rounded, at least 1.
unsigned scaledLength(unsigned length, double factor);

// Which of count entries the page shows before "show all": every one up to
// kShownAtOnce; beyond that the first, every k-th and the last ten, with k
// chosen so that about kShownAtOnce are shown.
constexpr size_t kShownAtOnce = 40;
std::vector<bool> shownAtFirst(size_t count);

// What keeps a page small however many bests there are: the pictures of the
// entries shown at first share kPictureBytes (a picture that would take more
// than its share is shown smaller), a text shows at most kTextShownBytes, the
// other entries show their numbers only, and only while there are at most
// kListedAtMost entries in all.
constexpr size_t kPictureBytes = size_t{5} << 20;
constexpr size_t kTextShownBytes = size_t{32} << 10;
constexpr size_t kListedAtMost = 1000;

// How an animation picks its frames: evenly in time (in individuals created
// where the time is unknown) or evenly in RMSE.
enum class FrameAxis { kTime, kRmse };
// How many of slots frames show each of lines: slots points evenly spread
// from the first line to the last, each showing the line that was the best
// at that point (in time: the newest up to it; in RMSE: the first as good as
// it). The first and the last line always have a slot. REQUIRES: slots >= 2.
std::vector<unsigned> frameSlots(const std::vector<BestLine>& lines, size_t slots, FrameAxis axis);

// PNG file bytes of image; empty when the encoder fails.
std::vector<uint8_t> encodePng(const RgbImage& image);
std::string base64(const std::vector<uint8_t>& bytes);

// A best program drawn again.
struct Redrawn {
  bool readable = false;   // the text reads back as a program
  bool drawn = false;      // its time need was within the limit, so it was drawn
  uint64_t distance = 0;   // the target's distance to the drawing (or to the empty canvas)
  PictureQuality quality;  // of the drawing (or of the empty canvas) against the target
  RgbImage image;          // at the target's size
};
// What every drawing is measured against: the target's flatColourRmse and,
// for a flat three-component target whose levels are its values, the target
// as shown, from which the RMSE of a drawing as shown is its RMSE (one pass
// over two small images instead of a walk of both pictures).
struct RedrawTarget {
  double flatRmse = 0;
  RgbImage shown;  // empty when the RMSE must walk the pictures
};
RedrawTarget redrawTarget(const PicturMatrix& target);
// Reads text back and has scorer draw and measure it, as the run did for its
// best picture: only when its time need is within the limit. target is
// redrawTarget of the scorer's target. Every field of *result is set; its
// picture's buffer is reused from one drawing to the next.
void redraw(const std::string& text, Scorer* scorer, const RedrawTarget& target, Redrawn* result);

struct ReportInput {
  std::string title;       // names the run (the parameter file)
  std::string targetName;  // the target picture's file name
  const PicturMatrix* target = nullptr;
  std::vector<BestLine> lines;
  // Every row of a history, those without a program too, for the plots;
  // empty: the plots show the lines.
  std::vector<BestLine> figures;
  double displayFactor = 1;  // pictures are shown this many times their size
  // A page of islands: one caption per line (such as "island 2"), shown
  // with its scores, and no plots; the lines are then no history of a run.
  std::vector<std::string> captions;
};

// The self-contained HTML page, built one best at a time so that only one
// picture is held at once: each entry is written to a temporary file as it
// is drawn, oldest first; the page then comes out with the plots (which
// need every entry's numbers) on top and the entries newest first.
//
// Ownership: keeps a pointer to input, which must outlive the page, and owns
// its temporary file.
class ReportPage {
 public:
  explicit ReportPage(const ReportInput& input);
  ~ReportPage();
  ReportPage(const ReportPage&) = delete;
  ReportPage& operator=(const ReportPage&) = delete;

  // Adds the entry of input.lines[k], whose program has text, with its
  // drawing (null where it was not drawn: the RMSE is then the line's), its
  // picture encoded now at the display factor; false when k is not the
  // number of entries added so far or the temporary file cannot be written.
  bool addEntry(size_t k, const Redrawn* drawing, const std::string& text);
  // Whether the page shows entry k with its picture and text (the others
  // need not be drawn unless their RMSE is unknown).
  bool showsWhole(size_t k) const { return shown_[k]; }
  // Writes the whole page to out; false when the entries cannot be read back
  // or out fails.
  bool write(std::ostream& out) const;

 private:
  // Everything above the entries: the summary, the plots, the selection note.
  void writeHead(std::ostream& html) const;

  const ReportInput& input_;
  std::FILE* entries_;             // the entries' HTML, oldest first
  std::vector<long> entryStarts_;  // offset of each entry, and the end
  std::vector<double> rmse_;       // of each drawing, for the plots
  PictureQuality newest_;          // the newest drawing's quality
  std::vector<bool> shown_;        // shownAtFirst of the lines
  bool listsAll_;                  // every entry is on the page, if only by its numbers
  double flatRmse_;                // of the target, for entries that were not drawn
};

// Whether dir is a folder evopic-islands wrote into (island-N or
// island-best): the run's inputs are then named from its parent folder.
bool isIslandFolder(const std::string& dir);
// The folder the run in dir named its inputs (target, seeding file) from:
// dir itself, or the parent of an island's folder ("" for the current one).
std::string inputFolder(const std::string& dir);

// The programs of lines, best first, each once, one a line: a seeding file.
std::string seedsText(const std::vector<BestLine>& lines);
