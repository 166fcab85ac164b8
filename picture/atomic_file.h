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
// When either fails, errno holds the system's reason for the failure.
//
// whyCannotReplace and whyCannotAppend tell before a run whether those calls
// can write a file at all, without writing anything: a full disk shows only
// when the data is written.
#pragma once

#include <cstddef>
#include <string>

namespace evopic {

// Replaces the file at path by content; false when it could not be written
// (the old file, if any, is then left as it was, no temporary remains, and
// errno says why).
bool replaceFile(const std::string& path, const std::string& content);
// The same for the size bytes at data.
bool replaceFile(const std::string& path, const char* data, size_t size);

// Appends line (its line end included) to the file at path, creating it if
// needed; false when the file could not be opened or written, and then the
// file is cut back to its former length (a full disk leaves no half line).
bool appendLine(const std::string& path, const std::string& line);

// Why replaceFile cannot write path: its folder is missing or takes no new
// file, or path is a folder or not a plain file (a device would be replaced
// by a plain file). The system's words ("No such file or directory", "Is a
// directory"); empty when it can be written.
std::string whyCannotReplace(const std::string& path);
// The same for appendLine: a file that is there must take writes (a device
// such as /dev/null may); a new one, its folder.
std::string whyCannotAppend(const std::string& path);

}  // namespace evopic
