// Outside text made safe to quote in a one-line message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bottleneck_pairing {

// The first `shown` characters of text, each one outside printable ASCII
// replaced by '?' (so no control character reaches a terminal), and "..."
// after them when text is longer.
std::string printable(std::string_view text, std::size_t shown);

}  // namespace bottleneck_pairing
