// Whole-file writes for the files a run rewrites while people (or other
// programs) watch them: the best picture and the best-program file.
//
// replaceFile writes the new content to a temporary file in the same folder
// and renames it over the old file, so a reader sees either the old file or
// the new one, never half of one, and a run killed while writing leaves the
// old file intact. appendLine adds one line with a single write to a file
// opened for appending, so lines of an interrupted run are whole.
//
// Neither call fsyncs: they guard against the program dying, not the machine.
#pragma once

#include <string>

namespace evopic {

// Replaces the file at path by content; false when it could not be written
// (the old file, if any, is then left as it was, no temporary remains, and
// errno says why).
bool replaceFile(const std::string& path, const std::string& content);

// Appends line (its line end included) to the file at path, creating it if
// needed; false when the file could not be opened or written, and then the
// file is cut back to its former length (a full disk leaves no half line).
bool appendLine(const std::string& path, const std::string& line);

}  // namespace evopic
