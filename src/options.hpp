// Command-line options.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace bottleneck_pairing {

struct Options {
  bool help = false;
  bool version = false;
};

// Thrown for arguments that are not a valid command line; what() is the
// one-line reason.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

Options parseOptions(const std::vector<std::string>& arguments);

// Quotes outside text for a message: printable characters only, cut short.
std::string quoted(const std::string& text);

}  // namespace bottleneck_pairing
