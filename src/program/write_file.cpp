#include "write_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "temporary_file.hpp"

namespace bottleneck_pairing {

namespace {

[[noreturn]] void failWith(int error) { throw WriteError(std::strerror(error)); }

// 0, or the errno of the write that failed.
int writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t newFileMode() {
  // umask can only be read by setting it; the program has a single thread.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void writeInPlace(const std::string& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) failWith(errno);
  int error = writeAll(fd, text);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) failWith(error);
}

// Whether the directory refused to take the temporary file, as opposed to a
// failure that writing in place would meet too (a full disk, say).  procfs
// says ENOENT.
bool directoryRefusesNewFiles(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ENOENT;
}

}  // namespace

void writeFile(const std::string& path, std::string_view text) {
  struct stat existing {};
  const bool exists = ::lstat(path.c_str(), &existing) == 0;
  if (exists ? !S_ISREG(existing.st_mode) : errno != ENOENT) {
    // Not a regular file, or lstat cannot tell (the open then says why).
    writeInPlace(path, text);
    return;
  }
  // A file the user may not write is refused, as the shell's '>' refuses
  // it, although the directory would let it be replaced.
  if (exists && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) failWith(errno);
  // A fixed short name, so that the temporary name is valid wherever path is.
  std::string temporaryName = directoryOf(path) + "/.bottleneck-pairing-XXXXXX";
  TemporaryFile temporary;
  const int fd = temporary.make(temporaryName);
  if (fd < 0) {
    // A file that may be written, in a directory that takes no new file, is
    // written in place.
    if (exists && directoryRefusesNewFiles(errno)) {
      writeInPlace(path, text);
      return;
    }
    failWith(errno);
  }
  struct stat made {};
  int error = ::fstat(fd, &made) != 0 ? errno : 0;
  if (error == 0 && exists && (made.st_uid != existing.st_uid || made.st_gid != existing.st_gid) &&
      ::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
    // The replacement could not keep the file's owner: write the file
    // itself, which keeps it.
    ::close(fd);
    temporary.remove();
    writeInPlace(path, text);
    return;
  }
  const mode_t mode = exists ? existing.st_mode & 07777 : newFileMode();
  if (error == 0 && ::fchmod(fd, mode) != 0) error = errno;
  if (error == 0) error = writeAll(fd, text);
  // Flushed to disk before the rename, or a crash could leave an empty file
  // where the old one was.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0) error = temporary.renameTo(path);
  if (error != 0) failWith(error);  // the temporary file goes with `temporary`
}

}  // namespace bottleneck_pairing
