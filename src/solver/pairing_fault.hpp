// Whether a pairing is what it claims to be: a one-to-one pairing of the
// smaller set, whole, with points of the larger, whose smallest pair is its
// stated value.  Says nothing about whether a better pairing exists; that is
// the certificate's part.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "bottleneck_pairing/bottleneck_pairing.hpp"

namespace bottleneck_pairing {

// "" when partner has one entry per left point, pairs every point of the
// smaller set (left when the sizes are equal) with its own point of the
// other, leaves the rest kUnpaired, names the smaller set as the whole one,
// and its smallest pair's squared distance is pairing.squared; otherwise
// what is wrong.  O(m + n).
// Precondition: every squared distance between left and right fits in a
// signed 64-bit integer.
std::string pairingFault(std::span<const Point> left, std::span<const Point> right,
                         const Pairing& pairing);

}  // namespace bottleneck_pairing
