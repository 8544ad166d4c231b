// A temporary file that an interrupt does not leave behind.
#pragma once

#include <string>

namespace bottleneck_pairing {

// One temporary file at a time, made from a mkstemp pattern.  While it
// exists, SIGINT, SIGTERM and SIGHUP remove it and then end the process as
// they would have; a signal that was ignored stays ignored.  The handlers
// are in place for the object's lifetime and restored after; the file, if
// neither renamed nor removed by then, is removed too.  Not for threads:
// the program has one.
class TemporaryFile {
 public:
  TemporaryFile();
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // mkstemp(pattern): the open descriptor, or -1 with errno set.
  int make(std::string& pattern);
  // Renames the file to path: 0, or the errno of the failure.
  int renameTo(const std::string& path);
  // Removes the file.
  void remove();

 private:
  std::string path_;
};

}  // namespace bottleneck_pairing
