/*
 * Turns the argument list into two flags, throwing UsageError at the first argument that is
 * neither known spelling.
 */
#include "options.hpp"

namespace bottleneck_pairing {

std::string quoted(const std::string& text) {
  constexpr std::size_t kShown = 40;
  std::string out = "'";
  for (const char c : text.substr(0, kShown)) out += (c >= ' ' && c <= '~') ? c : '?';
  // A text of exactly 40 characters is closed by a plain quote; one of 41 loses its last character
  // to "...'".
  return out + (text.size() > kShown ? "...'" : "'");
}

Options parseOptions(const std::vector<std::string>& arguments) {
  Options options;
  for (const std::string& argument : arguments) {
    if (argument == "--help")
      options.help = true;
    else if (argument == "--version")
      options.version = true;
    else
      throw UsageError("unknown argument " + quoted(argument));
  }
  return options;
}

}  // namespace bottleneck_pairing
