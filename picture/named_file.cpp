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
#include "picture/bounded_read.h"

namespace evopic {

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
