// Whole-file reads and writes for the files a person names to the tools: a
// parameter file, a TOML file, a best-program file, an output. Such a name
// may point at a folder, at something unreadable, at a file that never ends
// (/dev/zero) or at a device (/dev/stdout); each comes back as a reason to
// show, never as an exception or an endless read, and a failed write removes
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace evopic {

// Reads the file at path into *content, taking at most limit bytes. False
// when it cannot be read whole, with *reason saying why in a few words: the
// system's reason ("No such file or directory", "Is a directory", ...) or
// "it is longer than LIMIT bytes"; errno then holds the cause (EFBIG for a
// file past the limit). *content is unspecified after a failure. (The
// reader of bounded_read.h with a size limit only, in the tools' words.)
bool readWholeFile(const std::string& path, std::string* content, std::string* reason,
                   size_t limit = SIZE_MAX);

// Writes content as the file at path: a file (or the file a symbolic link
// leads to) is replaced whole with replaceFile, so that a failed write leaves
// it, or the folder that has its name, as it was; a device or a pipe is
// written through. False when it cannot be written, with errno saying why.
bool writeNamedFile(const std::string& path, const std::string& content);

}  // namespace evopic
