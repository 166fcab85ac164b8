// The best-program line: every new best program is written to the best
// program file as one line,
//   TEXT;goodness : G distance to original : D time need : T greatness : N idv : I
// TEXT is the program's text form (which holds no ";"), G the goodness as the
// log prints it (six significant digits), D, T and N the program's measures,
// I its identifier. This file writes and reads that line; nothing else does.
#pragma once

#include <string>

#include "run/scorer.h"

// What starts the scores of a line. A program's text form never holds it, so
// text holding it has best-program lines in it.
inline constexpr const char* kBestLineScoreMark = ";goodness : ";

// The fields of a line, each as the text that was written.
struct BestProgramLine {
  std::string text;
  std::string goodness, distance, timeNeed, greatness, ident;
};

// The line for a program with this text, goodness, score and identifier,
// with its line end.
std::string formatBestLine(const std::string& text, double goodness, const Score& score,
                           unsigned ident);
// Reads one line, without its line end (trailing blanks are allowed); false,
// with *line unspecified, when it does not have the shape above.
bool parseBestLine(const std::string& row, BestProgramLine* line);
