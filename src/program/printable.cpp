/*
 * Copies byte by byte, so a multi-byte UTF-8 character becomes one '?' per byte.
 */
#include "printable.hpp"

namespace bottleneck_pairing {

std::string printable(std::string_view text, std::size_t shown) {
  std::string out;
  for (const char c : text.substr(0, shown)) out += (c >= ' ' && c <= '~') ? c : '?';
  if (text.size() > shown) out += "...";
  return out;
}

}  // namespace bottleneck_pairing
