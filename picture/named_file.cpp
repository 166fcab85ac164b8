#include "picture/named_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "picture/atomic_file.h"

namespace evopic {
namespace {

// Read a block at a time: large enough that a big file reads at disk speed,
// small enough that a stop is seen within a few milliseconds.
constexpr size_t kBlock = size_t{1} << 20;

// Closes the descriptor when the read is over, whichever way.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string sizeText(uint64_t bytes) {
  const char* units[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
  unsigned unit = 0;
  while (unit < 4 && bytes >= 1024 && bytes % 1024 == 0) {
    bytes /= 1024;
    ++unit;
  }
  return std::to_string(bytes) + " " + units[unit];
}

bool readWholeFile(const std::string& path, const ReadLimits& limits, std::string* content,
                   std::string* why) {
  content->clear();
  const auto refuse = [&](const std::string& text, int error) {
    *why = text;
    content->clear();
    content->shrink_to_fit();
    errno = error;
    return false;
  };
  const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) {
    return refuse(std::string("it cannot be opened: ") + std::strerror(errno), errno);
  }
  // A folder opens, but reading it fails; say so the way opening it would.
  struct stat status {};
  if (::fstat(file.fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    return refuse(std::string("it cannot be opened: ") + std::strerror(EISDIR), EISDIR);
  }
  uint64_t lineLength = 0;  // of the line the last block ended in
  for (;;) {
    if (limits.stop != nullptr && *limits.stop != 0) {
      return refuse("reading it was broken off", EINTR);
    }
    const size_t before = content->size();
    const uint64_t room = limits.maxBytes - before;
    // One byte past the limit tells a file at the limit from a larger one.
    const size_t want = room >= kBlock ? kBlock : static_cast<size_t>(room + 1);
    content->resize(before + want);
    const ssize_t n = ::read(file.fd, &(*content)[before], want);
    if (n < 0 && errno == EINTR) {
      content->resize(before);
      continue;
    }
    if (n < 0) return refuse(std::string("it cannot be read: ") + std::strerror(errno), errno);
    content->resize(before + static_cast<size_t>(n));
    if (n == 0) return true;
    if (content->size() > limits.maxBytes) {
      return refuse("it is larger than " + sizeText(limits.maxBytes), EFBIG);
    }
    const char* at = content->data() + before;
    const char* end = content->data() + content->size();
    while (at < end) {
      const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', end - at));
      lineLength += static_cast<uint64_t>((lineEnd ? lineEnd : end) - at);
      if (lineLength > limits.maxLine) {
        return refuse("it holds a line longer than " + sizeText(limits.maxLine), EFBIG);
      }
      if (lineEnd == nullptr) break;
      lineLength = 0;
      at = lineEnd + 1;
    }
    if (limits.vet) {
      const std::string refusal = limits.vet(*content);
      if (!refusal.empty()) return refuse(refusal, EINVAL);
    }
  }
}

bool readWholeFile(const std::string& path, std::string* content, std::string* reason,
                   size_t limit) {
  ReadLimits limits;
  limits.maxBytes = limit;
  std::string why;
  if (readWholeFile(path, limits, content, &why)) return true;
  const int error = errno;
  *reason = error == EFBIG ? "it is longer than " + std::to_string(limit) + " bytes"
                           : std::strerror(error);
  errno = error;
  return false;
}

bool writeNamedFile(const std::string& path, const std::string& content) {
  struct stat status {};
  const bool exists = ::stat(path.c_str(), &status) == 0;
  if (exists && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
    std::ofstream out(path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    return static_cast<bool>(out);
  }
  // The file a link leads to is the one replaced; the link stays.
  char resolved[PATH_MAX];
  if (exists && S_ISREG(status.st_mode) && ::realpath(path.c_str(), resolved) != nullptr) {
    return replaceFile(resolved, content);
  }
  return replaceFile(path, content);
}

}  // namespace evopic
