// Text of the answer: the value line, and on request the pairing and the
// certificate after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bottleneck_pairing/bottleneck_pairing.hpp"

namespace bottleneck_pairing {

// sqrt(squared) in fixed-point notation with nine digits after the point,
// then a line feed.  The root is taken once, in 80-bit long double (every
// signed 64-bit value converts to it exactly), and printed in the classic
// locale, rounded to nearest.  Precondition: squared >= 0.
std::string formatAnswer(std::int64_t squared);

// One line "i j" per paired left point i, in ascending order, with
// j = partner[i]: a line per point of the smaller set.
std::string formatPairs(const std::vector<std::size_t>& partner);

// Two lines, "left:" and "right:", each followed by its indices, every one
// after a single blank.
std::string formatCertificate(const Certificate& certificate);

}  // namespace bottleneck_pairing
