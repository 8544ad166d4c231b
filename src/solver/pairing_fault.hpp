// Whether a pairing is what it claims to be: a one-to-one pairing of left
// with right whose smallest pair is its stated value.  Says nothing about
// whether a better pairing exists; that is the certificate's part.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "bottleneck_pairing/bottleneck_pairing.hpp"

namespace bottleneck_pairing {

// "" when partner is a permutation of 0 .. n-1 and the smallest squared
// distance of a pair is pairing.squared; otherwise what is wrong.  O(n).
// Precondition: every squared distance between left and right fits in a
// signed 64-bit integer.
std::string pairingFault(std::span<const Point> left, std::span<const Point> right,
                         const Pairing& pairing);

}  // namespace bottleneck_pairing
