// Writing a whole file, such as a picture, so that a failure is reported
// with its reason and never leaves half a file in place of a good one.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace bottleneck_pairing {

// Thrown when the file cannot be written; what() is the system's reason,
// such as "No such file or directory".
class WriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes text as the whole content of the file at path, used as a plain
// path (no shell, no expansion).  A new file, or an existing regular file, is
// written to a temporary file in the same directory and renamed over path
// once complete, so a failure leaves any old file as it was; an existing file
// keeps its permissions and owner, a new one gets 0666 less the umask.  An
// interrupt (SIGINT, SIGTERM, SIGHUP) removes the temporary file before it
// ends the process.  The permissions are those of the shell's '>': an
// existing file the user may not write is refused; one that may be written
// is written in place when its directory takes no new file or its owner
// could not be kept.  Anything else at path (a symbolic link, a device such
// as /dev/null, a pipe) is opened and written in place, so that it is never
// replaced by a regular file.  Throws WriteError.
void writeFile(const std::string& path, std::string_view text);

}  // namespace bottleneck_pairing
