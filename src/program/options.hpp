// Command-line options.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bottleneck_pairing {

struct Options {
  bool help = false;
  bool version = false;
  bool pairs = false;        // print the pairing after the value
  bool certificate = false;  // print the certificate after the value and any pairs
  std::optional<std::string> svgFile;  // draw the instance and its answer there
};

// Thrown for arguments that are not a valid command line; what() is the
// one-line reason.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Options may come in any order.  The file name of --svg is the next
// argument or follows '='; a next argument that starts with '-' is taken for
// a forgotten name rather than a file, so such a name needs --svg=NAME.
Options parseOptions(const std::vector<std::string>& arguments);

// Quotes outside text for a message: printable characters only, cut short
// after `shown` characters.
std::string quoted(const std::string& text, std::size_t shown = 40);

}  // namespace bottleneck_pairing
