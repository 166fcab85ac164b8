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

bool fail(int error, std::string* reason) {
  *reason = std::strerror(error);
  errno = error;
  return false;
}

}  // namespace

bool readWholeFile(const std::string& path, std::string* content, std::string* reason,
                   size_t limit) {
  content->clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(errno, reason);
  // A folder opens for reading; only its first read fails. It is named here,
  // before anything is read.
  struct stat status {};
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
    ::close(fd);
    return fail(error, reason);
  }
  if (S_ISREG(status.st_mode) && status.st_size > 0 &&
      static_cast<uint64_t>(status.st_size) <= limit) {
    content->reserve(static_cast<size_t>(status.st_size));
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return fail(error, reason);
    }
    if (static_cast<size_t>(n) > limit - content->size()) {
      ::close(fd);
      fail(EFBIG, reason);
      *reason = "it is longer than " + std::to_string(limit) + " bytes";
      return false;
    }
    content->append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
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
