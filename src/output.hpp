// Text of the answer line.
#pragma once

#include <cstdint>
#include <string>

namespace bottleneck_pairing {

// sqrt(squared) in fixed-point notation with nine digits after the point,
// then a line feed.  The root is taken once, in 80-bit long double (every
// signed 64-bit value converts to it exactly), and printed in the classic
// locale, rounded to nearest.  Precondition: squared >= 0.
std::string formatAnswer(std::int64_t squared);

}  // namespace bottleneck_pairing
