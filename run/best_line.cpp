/*
 * Writes and parses the one-line record of a best program; formatBestLine and parseBestLine share
 * kBestLineScoreMark and the same order of fields, so wording changed on one side has to change on
 * the other.
 */
#include "run/best_line.h"

#include <regex>
#include <sstream>

std::string formatBestLine(const std::string& text, double goodness, const Score& score,
                           unsigned ident) {
  std::ostringstream line;
  line << text << kBestLineScoreMark << goodness << " distance to original : " << score.distance
       << " time need : " << score.timeNeed << " greatness : " << score.greatness
       << " idv : " << ident << '\n';
  return line.str();
}

bool parseBestLine(const std::string& row, BestProgramLine* line) {
  // Only the scores go through the pattern: a program's text can be hundreds
  // of kilobytes long, too long for a backtracking match.
  static const std::regex scores(std::string(kBestLineScoreMark) +
                                 R"((\S+) distance to original : (\d+) time need : (\d+))"
                                 R"( greatness : (\d+) idv : (\d+)\s*)");
  // The last mark splits the row, so the pattern sees just the short tail; a mark at position 0
  // would leave the program's text empty and is refused.
  const size_t split = row.rfind(kBestLineScoreMark);
  if (split == 0 || split == std::string::npos) return false;
  const std::string tail = row.substr(split);
  std::smatch m;
  if (!std::regex_match(tail, m, scores)) return false;
  line->text = row.substr(0, split);
  line->goodness = m[1];
  line->distance = m[2];
  line->timeNeed = m[3];
  line->greatness = m[4];
  line->ident = m[5];
  return true;
}
