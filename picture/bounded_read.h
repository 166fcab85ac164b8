// Reading a whole file that cannot be trusted to be one: a folder, a device
// that never ends (/dev/zero), a file far larger than anything evopic writes.
// readWholeFile refuses a folder, stops at a size limit and at a line limit
// instead of taking in what comes, lets the caller refuse the content as soon
// as its first bytes show what it is not, and looks at a stop flag (set by a
// signal handler) between blocks, so a person can break a long read off.
//
// Nothing here owns anything beyond the caller's string it fills.
#pragma once

#include <csignal>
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

// A size as people read it: "16 MiB", "4 GiB", "1000 bytes".
std::string sizeText(uint64_t bytes);

}  // namespace evopic
