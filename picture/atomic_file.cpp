#include "picture/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace evopic {
namespace {

// Writes the size bytes at data to fd, going on after partial writes and
// signals.
bool writeAll(int fd, const char* data, size_t size) {
  const char* at = data;
  size_t left = size;
  while (left > 0) {
    const ssize_t n = ::write(fd, at, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    at += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool replaceFile(const std::string& path, const std::string& content) {
  return replaceFile(path, content.data(), content.size());
}

bool replaceFile(const std::string& path, const char* data, size_t size) {
  // The temporary lies beside the file, so the rename stays within one file
  // system and is atomic. Mode 0666 under the umask gives the permissions a
  // plain create would. A name still taken (left by a killed run with the
  // same process id) is skipped.
  std::string temporary;
  int fd = -1;
  for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  const bool written = writeAll(fd, data, size);
  int reason = errno;
  const bool closed = ::close(fd) == 0;
  if (written && !closed) reason = errno;
  if (written && closed && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  if (written && closed) reason = errno;
  std::remove(temporary.c_str());
  errno = reason;
  return false;
}

bool appendLine(const std::string& path, const std::string& line) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // One write on an O_APPEND file puts the whole line at the end, after any
  // other writer's lines. A write cut short (a full disk) is taken back, so
  // the file keeps whole lines only.
  struct stat before {};
  const bool sized = ::fstat(fd, &before) == 0;
  const bool written = writeAll(fd, line.data(), line.size());
  const int reason = errno;
  if (!written && sized) (void)::ftruncate(fd, before.st_size);
  const bool closed = ::close(fd) == 0;
  if (!written) errno = reason;
  return closed && written;
}

namespace {

// The folder a file of that name goes into.
std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Why no new file can be made in path's folder: it is missing, no folder,
// or not writable (effective ids, as open checks them).
std::string whyFolderTakesNoFile(const std::string& path) {
  const std::string folder = folderOf(path);
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) return std::strerror(errno);
  if (!S_ISDIR(status.st_mode)) return std::strerror(ENOTDIR);
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return std::strerror(errno);
  }
  return "";
}

}  // namespace

std::string whyCannotReplace(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
    if (!S_ISREG(status.st_mode)) return "it is not a plain file";
  }
  return whyFolderTakesNoFile(path);
}

std::string whyCannotAppend(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return whyFolderTakesNoFile(path);
  if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return std::strerror(errno);
  return "";
}

}  // namespace evopic
