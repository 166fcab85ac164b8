// Whole-file reads and writes of files that cannot be trusted to be what
// their name says: a parameter file, a checkpoint, a seeding file, a TOML
// file, a best-program file or an output a person names. Such a name may
// point at a folder, at something unreadable, at a file far larger than
// anything evopic writes, at a file that never ends (/dev/zero) or at a
// device (/dev/stdout); each comes back as a reason to show, never as an
// exception or an endless read, and a failed write removes nothing.
//
// readWholeFile refuses a folder, stops at a size limit and at a line limit
// instead of taking in what comes, lets the caller refuse the content as soon
// as its first bytes show what it is not, and looks at a stop flag (set by a
// signal handler) between blocks, so a person can break a long read off.
// Every whole-file read of the programs goes through it.
//
// Nothing here owns anything beyond the caller's string it fills.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace evopic {

struct ReadLimits {
  uint64_t maxBytes = UINT64_MAX;  // the file may hold at most this many bytes
  uint64_t maxLine = UINT64_MAX;   // and no line longer than this (its line end not counted)
  // Read when not null; reading stops once *stop is not 0.
  const volatile std::sig_atomic_t* stop = nullptr;
  // Called with what has been read so far after each block; a text that is
  // not empty refuses the file with that reason at once.
  std::function<std::string(const std::string& readSoFar)> vet;
};

// Reads the file at path into *content. False, with *why saying what
// happened, when it cannot be opened or read ("it cannot be opened: Is a
// directory"), breaks a limit ("it is larger than 4 GiB"), is refused by
// vet, or when the stop flag was set ("reading it was broken off"); errno
// then holds the system's reason, or EFBIG for a limit, EINVAL for vet's
// refusal and EINTR for a stop. *content is empty after a failure.
bool readWholeFile(const std::string& path, const ReadLimits& limits, std::string* content,
                   std::string* why);

// The same read with a size limit only, in the tools' words: false when it
// cannot be read whole, with *reason saying why in a few words: the system's
// reason ("No such file or directory", "Is a directory", ...) or "it is
// longer than LIMIT bytes"; errno then holds the cause (EFBIG for a file past
// the limit). *content is unspecified after a failure.
bool readWholeFile(const std::string& path, std::string* content, std::string* reason,
                   size_t limit = SIZE_MAX);

// A size as people read it: "16 MiB", "4 GiB", "1000 bytes".
std::string sizeText(uint64_t bytes);

// Writes content as the file at path: a file (or the file a symbolic link
// leads to) is replaced whole with replaceFile, so that a failed write leaves
// it, or the folder that has its name, as it was; a device or a pipe is
// written through. False when it cannot be written, with errno saying why.
bool writeNamedFile(const std::string& path, const std::string& content);

}  // namespace evopic
